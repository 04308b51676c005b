// The DOS files of both machines: the same names give the same result on the virtual PC
// (its run directory) and on the terminal (the current directory).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "pc/virtual_pc.hh"
#include "temp_directory.hh"
#include "terminal/host_files.hh"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, std::string_view content) { std::ofstream(path, std::ios::binary) << content; }

// What a directory holds: each entry with the content of a regular file or its kind.
std::map<std::string, std::string> snapshot(const fs::path& directory) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const auto status = entry.symlink_status();
        const std::string name = entry.path().filename().string();
        if (fs::is_symlink(status))
            entries[name] = "<link>";
        else if (fs::is_regular_file(status))
            entries[name] = readFile(entry.path());
        else if (fs::is_fifo(status))
            entries[name] = "<fifo>";
        else if (fs::is_socket(status))
            entries[name] = "<socket>";
        else if (fs::is_character_file(status))
            entries[name] = "<device>";
        else
            entries[name] = "<other>";
    }
    return entries;
}

constexpr std::string_view text = "~1Fdocument\r\nline two\r\n";
constexpr std::string_view oldText = "the old content, longer than the text";

// The viewer's write-out on either machine: create, else open for reading and writing;
// one write; close.
struct Machine {
    virtual ~Machine() = default;
    virtual std::optional<FileHandle> create(std::span<const std::uint8_t> name) = 0;
    virtual std::optional<FileHandle> open(std::span<const std::uint8_t> name) = 0;
    virtual void write(FileHandle handle, std::span<const std::uint8_t> bytes) = 0;
    virtual void close(FileHandle handle) = 0;
    // What reached the printers, once the printing has ended.
    virtual std::string printed() = 0;

    bool writeOut(std::string_view name) {
        const auto nameBytes = bytesOf(name);
        auto handle = create(nameBytes);
        if (!handle) handle = open(nameBytes);
        if (!handle) return false;
        write(*handle, bytesOf(text));
        close(*handle);
        return true;
    }
};

struct VirtualMachine final : Machine {
    explicit VirtualMachine(const fs::path& directory) : pc(directory) {}
    std::optional<FileHandle> create(std::span<const std::uint8_t> name) override { return pc.createFile(name, 0); }
    std::optional<FileHandle> open(std::span<const std::uint8_t> name) override { return pc.openFile(name, 2); }
    void write(FileHandle handle, std::span<const std::uint8_t> bytes) override { pc.writeFile(handle, bytes); }
    void close(FileHandle handle) override { pc.closeFile(handle); }
    std::string printed() override {
        std::string all;
        for (const DosDevice printer : {DosDevice::lpt1, DosDevice::lpt2}) {
            const auto out = pc.deviceOutput(printer);
            all.append(out.begin(), out.end());
        }
        return all;
    }
    VirtualPc pc;
};

// The terminal's files in the current directory, printing through a spooler that appends
// what it reads to a file.
struct TerminalMachine final : Machine {
    TerminalMachine(const fs::path& spooler, fs::path printedFile)
        : files(spooler), printedFile(std::move(printedFile)) {}
    std::optional<FileHandle> create(std::span<const std::uint8_t> name) override { return files.create(name, 0); }
    std::optional<FileHandle> open(std::span<const std::uint8_t> name) override { return files.open(name, 2); }
    void write(FileHandle handle, std::span<const std::uint8_t> bytes) override { files.write(handle, bytes); }
    void close(FileHandle handle) override { files.close(handle); }
    std::string printed() override {
        for (int i = 0; i < 500 && files.spooler().running() > 0; ++i) std::this_thread::sleep_for(10ms);
        EXPECT_EQ(files.spooler().running(), 0u) << "the spooler has not ended";
        return readFile(printedFile);
    }
    HostFiles files;
    fs::path printedFile;
};

class DosFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        root_ = temp_.path();
        spooler_ = root_ / "spool";
        writeFile(spooler_, "#!/bin/sh\ncat >> '" + (root_ / "printed").string() + "'\n");
        fs::permissions(spooler_, fs::perms::owner_all);
        previous_ = fs::current_path();
    }
    void TearDown() override { fs::current_path(previous_); }

    // A fresh directory for a machine, with a file of each kind the names meet.
    fs::path prepare(const std::string& name) {
        const fs::path directory = root_ / name;
        fs::create_directory(directory);
        writeFile(directory / "OLD.TXT", oldText);
        writeFile(directory / "BUILD.SH", oldText);
        ::chmod((directory / "BUILD.SH").c_str(), 0755);  // a program: no hidden or system file
        writeFile(directory / "RO.TXT", oldText);
        ::chmod((directory / "RO.TXT").c_str(), 0444);
        fs::create_symlink(root_ / "outside", directory / "LINK.TXT");
        fs::create_symlink("/dev/tty", directory / "TTY");
        EXPECT_EQ(::mkfifo((directory / "PIPE").c_str(), 0644), 0);
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string sockPath = (directory / "SOCK").string();
        sockPath.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(sock);
        // A device node needs the privilege to make one; without it the row is left out.
        hasDevice_ = ::mknod((directory / "DEV").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        return directory;
    }

    TempDirectory temp_{"selfdoc-dosfiles"};
    fs::path root_;
    fs::path spooler_;
    fs::path previous_;
    bool hasDevice_ = false;
};

struct Outcome {
    bool written = false;
    std::map<std::string, std::string> files;
    std::string printed;
    std::string outside;
};

TEST_F(DosFiles, BothMachinesGiveEachNameTheSameResult) {
    struct Row {
        std::string name;
        bool written;
        // The entries that differ from the prepared directory; "" for one that is gone.
        std::map<std::string, std::string> changed;
        std::string printed;
    };
    const std::string text_(text);
    const std::string absolute = (root_ / "abs.txt").string();
    const std::vector<Row> rows = {
        // Refused: outside the directory, not a regular file, or a device DOS has not here.
        {"../x", false, {}, ""},
        {absolute, false, {}, ""},
        {"\\abs.txt", false, {}, ""},
        {"C:X", false, {}, ""},
        {"c:\\x", false, {}, ""},
        {"LINK.TXT", false, {}, ""},
        {"tty", false, {}, ""},
        {"PIPE", false, {}, ""},
        {"SOCK", false, {}, ""},
        {"DEV", false, {}, ""},
        {"RO.TXT", false, {}, ""},
        {"CON", false, {}, ""},
        {"aux", false, {}, ""},
        {"COM1", false, {}, ""},
        {"com4.txt", false, {}, ""},
        {"LPT3", false, {}, ""},
        {"CLOCK$", false, {}, ""},
        {"report:", false, {}, ""},
        // The devices that are there, in any case, with spaces after or a colon.
        {"NUL", true, {}, ""},
        {"nul.txt", true, {}, ""},
        {"LPT1", true, {}, text_},
        {"lpt2  ", true, {}, text_},
        {"Prn:", true, {}, text_},
        {"lpt1: ", true, {}, text_},
        {"sub\\LPT2.DOC", true, {}, text_},
        // Files: the old one kept as NAME~, found without regard to case.
        {"old.txt", true, {{"OLD.TXT", text_}, {"OLD.TXT~", std::string(oldText)}}, ""},
        {"build.sh", true, {{"BUILD.SH", text_}, {"BUILD.SH~", std::string(oldText)}}, ""},
        {"new.txt  ", true, {{"new.txt", text_}}, ""},
        {"averylongname.text", true, {{"averylon.tex", text_}}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("name \"" + row.name + "\"");
        fs::remove(root_ / "printed");
        fs::remove_all(root_ / "vpc");
        fs::remove_all(root_ / "term");
        writeFile(root_ / "outside", "outside");
        const fs::path vpcDirectory = prepare("vpc");
        const fs::path termDirectory = prepare("term");
        if (row.name == "DEV" && !hasDevice_) continue;
        fs::create_directory(vpcDirectory / "sub");
        fs::create_directory(termDirectory / "sub");
        auto expected = snapshot(vpcDirectory);
        for (const auto& [entry, content] : row.changed) expected[entry] = content;

        fs::current_path(termDirectory);
        VirtualMachine virtualPc(vpcDirectory);
        TerminalMachine terminal(spooler_, root_ / "printed");
        std::vector<std::pair<std::string, Machine*>> machines = {{"virtual PC", &virtualPc}, {"terminal", &terminal}};
        std::vector<Outcome> outcomes;
        for (const auto& [machineName, machine] : machines) {
            SCOPED_TRACE(machineName);
            fs::remove(root_ / "printed");
            // A name that waits to open (a FIFO without a reader) would hold the test: it is
            // freed by opening the other end, and fails.
            auto written =
                std::async(std::launch::async, [&row, machine = machine] { return machine->writeOut(row.name); });
            if (written.wait_for(5s) != std::future_status::ready) {
                ADD_FAILURE() << "the write-out did not return";
                const fs::path directory = machine == &virtualPc ? vpcDirectory : termDirectory;
                ::close(::open((directory / "PIPE").c_str(), O_RDONLY | O_NONBLOCK));
            }
            Outcome outcome;
            outcome.written = written.get();
            outcome.files = snapshot(machine == &virtualPc ? vpcDirectory : termDirectory);
            outcome.printed = machine->printed();
            outcome.outside = readFile(root_ / "outside");
            EXPECT_EQ(outcome.written, row.written);
            EXPECT_EQ(outcome.files, expected);
            EXPECT_EQ(outcome.printed, row.printed);
            EXPECT_EQ(outcome.outside, "outside");
            EXPECT_FALSE(fs::exists(root_ / "x") || fs::exists(root_ / "abs.txt") || fs::exists(root_ / "X"));
            outcomes.push_back(std::move(outcome));
        }
        EXPECT_EQ(outcomes[0].files, outcomes[1].files);
        EXPECT_EQ(outcomes[0].written, outcomes[1].written);
    }
}

class OneMachine : public DosFiles {
protected:
    void SetUp() override {
        DosFiles::SetUp();
        directory_ = root_ / "run";
        fs::create_directory(directory_);
        pc_ = std::make_unique<VirtualPc>(directory_);
    }
    bool writeOut(std::string_view name, std::string_view content) {
        auto handle = pc_->createFile(bytesOf(name), 0);
        if (!handle) handle = pc_->openFile(bytesOf(name), 2);
        if (!handle) return false;
        pc_->writeFile(*handle, bytesOf(content));
        pc_->closeFile(*handle);
        return true;
    }
    fs::path directory_;
    std::unique_ptr<VirtualPc> pc_;
};

TEST_F(OneMachine, EachWriteKeepsTheFileItReplaces) {
    writeFile(directory_ / "A.TXT", "first");
    ::chmod((directory_ / "A.TXT").c_str(), 0640);
    ASSERT_TRUE(writeOut("A.TXT", "second"));
    ASSERT_TRUE(writeOut("a.txt", "third"));
    // No replaced file is lost: the older NAME~ moves to the first numbered name.
    EXPECT_EQ(snapshot(directory_),
              (std::map<std::string, std::string>{{"A.TXT", "third"}, {"A.TXT~", "second"}, {"A.TXT.~1~", "first"}}));
    struct stat info {};
    ASSERT_EQ(::stat((directory_ / "A.TXT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the replacement has the mode of the file it replaces";
    // Until it is closed, the name holds the old content and nothing else is seen.
    const auto handle = pc_->createFile(bytesOf("A.TXT"), 0);
    ASSERT_TRUE(handle);
    pc_->writeFile(*handle, bytesOf("fourth"));
    EXPECT_EQ(readFile(directory_ / "A.TXT"), "third");
    pc_->closeFile(*handle);
    EXPECT_EQ(snapshot(directory_),
              (std::map<std::string, std::string>{
                  {"A.TXT", "fourth"}, {"A.TXT~", "third"}, {"A.TXT.~1~", "first"}, {"A.TXT.~2~", "second"}}));
}

TEST_F(OneMachine, AFailedWriteOrCloseLeavesTheOldFileAlone) {
    writeFile(directory_ / "A.TXT", "old");
    // A file that cannot grow past 4 bytes: the write stops short, as on a full disk.
    const auto handle = pc_->createFile(bytesOf("A.TXT"), 0);
    ASSERT_TRUE(handle);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const auto written = pc_->writeFile(*handle, bytesOf("a longer text"));
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(written, std::uint16_t{4});
    pc_->closeFile(*handle);
    EXPECT_EQ(pc_->trace().back(), "3Eh close handle 5 -> refused: access denied (5)");
    EXPECT_EQ(snapshot(directory_), (std::map<std::string, std::string>{{"A.TXT", "old"}}));

    // The old file cannot be kept (a directory has its NAME~): the name keeps it.
    fs::create_directory(directory_ / "A.TXT~");
    EXPECT_TRUE(writeOut("A.TXT", "new"));
    EXPECT_EQ(pc_->trace().back(), "3Eh close handle 5 -> refused: access denied (5)");
    EXPECT_EQ(snapshot(directory_), (std::map<std::string, std::string>{{"A.TXT", "old"}, {"A.TXT~", "<other>"}}));
    EXPECT_EQ(pc_->openFileHandles(), 0u);
}

TEST_F(DosFiles, PrintingNeverWaitsForTheSpooler) {
    // A spooler that takes its time before it reads anything, and a job far larger than a
    // pipe holds.
    const fs::path slow = root_ / "slow";
    writeFile(slow, "#!/bin/sh\nsleep 1\ncat > '" + (root_ / "printed").string() + "'\n");
    fs::permissions(slow, fs::perms::owner_all);
    fs::current_path(root_);
    HostFiles files(slow);
    const std::string job(1 << 20, 'x');
    const auto started = std::chrono::steady_clock::now();
    const auto handle = files.create(bytesOf("LPT1"), 0);
    ASSERT_TRUE(handle);
    EXPECT_EQ(files.write(*handle, bytesOf(std::string_view(job).substr(0, 0xFFFF))), std::uint16_t{0xFFFF});
    files.close(*handle);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
    EXPECT_EQ(files.spooler().running(), 1u);
    for (int i = 0; i < 500 && files.spooler().running() > 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(files.spooler().running(), 0u);
    EXPECT_EQ(readFile(root_ / "printed"), job.substr(0, 0xFFFF));

    // Without a spooler, the printers are missing devices.
    HostFiles none(root_ / "no-such-spooler");
    EXPECT_FALSE(none.create(bytesOf("PRN"), 0));
    EXPECT_FALSE(none.open(bytesOf("LPT2"), 2));
}

TEST(PrintSpooler, LooksForLpOnlyInTheSystemsProgramDirectories) {
    std::vector<std::string> directories(std::begin(PrintSpooler::programDirectories),
                                         std::end(PrintSpooler::programDirectories));
    EXPECT_EQ(directories, (std::vector<std::string>{"/usr/local/bin", "/usr/bin", "/bin"}));
    // PATH leads nowhere else: a directory of its own with an `lp` in it is not used.
    const fs::path directory = fs::temp_directory_path() / ("selfdoc-lp-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    writeFile(directory / "lp", "#!/bin/sh\n");
    fs::permissions(directory / "lp", fs::perms::owner_all);
    const std::string previous = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", directory.c_str(), 1);
    PrintSpooler spooler;
    const bool systemLp = std::any_of(directories.begin(), directories.end(),
                                      [](const std::string& d) { return ::access((d + "/lp").c_str(), X_OK) == 0; });
    EXPECT_EQ(spooler.ready(), systemLp);
    ::setenv("PATH", previous.c_str(), 1);
    fs::remove_all(directory);
}

}  // namespace
}  // namespace selfdoc
