#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal/host_command.hh"
#include "platform/terminal/host_files.hh"

namespace selfdoc {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class HostDirectory : public testing::Test {
protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() /
                     ("selfdoc-host-" + std::to_string(getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }
    std::vector<std::uint8_t> name(std::string_view file) const { return bytesOf((directory_ / file).string()); }

    std::filesystem::path directory_;
};

TEST(HostCommand, SplitsTheTailIntoSlashCAndOneCommand) {
    const std::vector<std::uint8_t> path = bytesOf("/bin/sh");
    EXPECT_EQ(commandArguments(path, bytesOf("\x0A/C dir  *.\r")), (std::vector<std::string>{"/bin/sh", "/C", "dir  *."}));
    EXPECT_EQ(commandArguments(path, bytesOf("\x03/C \r")), (std::vector<std::string>{"/bin/sh", "/C", ""}));
    EXPECT_EQ(commandArguments(path, bytesOf("\x06/c \x82t\xE9\r")), (std::vector<std::string>{"/bin/sh", "/C", "\xC3\xA9t\xCE\x98"}));
    EXPECT_EQ(commandArguments(path, bytesOf("\x04 ver\r")), (std::vector<std::string>{"/bin/sh", " ver"}));
    // A count beyond the tail is cut at its end.
    EXPECT_EQ(commandArguments(path, bytesOf("\x7F/C x")), (std::vector<std::string>{"/bin/sh", "/C", "x"}));
}

TEST_F(HostDirectory, HandsOnOnlyAComspecThatNamesAnExecutableFileByItsFullPath) {
    const std::string program = (directory_ / "interpreter").string();
    std::ofstream(program) << "#!/bin/sh\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string plain = (directory_ / "plain").string();
    std::ofstream(plain) << "text\n";
    std::filesystem::permissions(plain, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string link = (directory_ / "link").string();
    std::filesystem::create_symlink(program, link);
    const std::string none("\0", 1);
    struct Case {
        std::vector<std::string> settings;
        std::string block;
    };
    const std::vector<Case> cases = {
        {{"HOME=/root", "COMSPEC=" + program, "TERM=xterm"}, "COMSPEC=" + program + std::string("\0\0", 2)},
        {{"COMSPEC=" + link}, "COMSPEC=" + link + std::string("\0\0", 2)},
        {{"HOME=/root", "TERM=xterm"}, none},
        {{"MY_COMSPEC=" + program}, none},
        {{"FOO=xCOMSPEC=" + program}, none},
        {{"comspec=" + program}, none},
        {{"COMSPEC=interpreter"}, none},
        {{"COMSPEC=./interpreter"}, none},
        {{"COMSPEC="}, none},
        {{"COMSPEC=" + plain}, none},
        {{"COMSPEC=" + directory_.string()}, none},
        {{"COMSPEC=" + (directory_ / "missing").string()}, none},
        // The first setting is the one the shell and getenv see.
        {{"COMSPEC=interpreter", "COMSPEC=" + program}, none},
    };
    for (const Case& c : cases) {
        std::vector<std::string> settings = c.settings;
        std::vector<char*> environment;
        for (auto& setting : settings) environment.push_back(setting.data());
        environment.push_back(nullptr);
        const std::vector<std::uint8_t> block = hostEnvironmentBlock(environment.data());
        EXPECT_EQ(std::string(block.begin(), block.end()), c.block) << c.settings.front();
    }
    EXPECT_EQ(hostEnvironmentBlock(nullptr), std::vector<std::uint8_t>{0});
}

TEST(HostCommand, RunsAProgramWithTheDefaultSignalsAndWaits) {
    const auto program = spawnProgram({"/bin/sh", "-c", "exit 7"}, nullptr);
    ASSERT_TRUE(program);
    const int status = waitProgram(*program);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_FALSE(spawnProgram({"/no/such/interpreter", "/C", "x"}, nullptr));
}

TEST(HostFiles, KnowsThePrinterNamesAsDosDoes) {
    for (std::string_view name : {"LPT1", "lpt2", "Prn", "LPT1.TXT", "prn.doc  ", "sub/LPT2.X", "C:\\DOCS\\PRN"}) {
        EXPECT_TRUE(isPrinterName(bytesOf(name))) << name;
    }
    for (std::string_view name : {"LPT3", "PRNX", "LPT", "lpt1x.txt", "notes.txt", ""}) {
        EXPECT_FALSE(isPrinterName(bytesOf(name))) << name;
    }
}

TEST_F(HostDirectory, CreatesTheFileAsTypedWithoutTrailingSpaces) {
    HostFiles files;
    auto handle = files.create(bytesOf((directory_ / "Out \x82.txt  ").string()), 0);
    ASSERT_TRUE(handle);
    EXPECT_GE(*handle, HostFiles::firstHandle);
    EXPECT_EQ(files.write(*handle, bytesOf("line\r\n")), std::uint16_t{6});
    files.close(*handle);
    EXPECT_EQ(readFile(directory_ / "Out \xC3\xA9.txt"), "line\r\n");

    // Created again, the file is cut to length 0 first.
    handle = files.create(name("Out \x82.txt"), 0);
    ASSERT_TRUE(handle);
    files.write(*handle, bytesOf("x"));
    files.close(*handle);
    EXPECT_EQ(readFile(directory_ / "Out \xC3\xA9.txt"), "x");
}

TEST_F(HostDirectory, OpensOnlyWhatExistsAndIsNoDirectory) {
    HostFiles files;
    EXPECT_FALSE(files.open(name("missing.txt"), 2));
    EXPECT_FALSE(files.open(bytesOf(directory_.string()), 2));
    EXPECT_FALSE(files.create(bytesOf(directory_.string()), 0));
    EXPECT_FALSE(files.create(name("no/such/dir.txt"), 0));
    EXPECT_FALSE(files.create(bytesOf("   "), 0));
    {
        std::ofstream(directory_ / "old.txt") << "0123456789";
    }
    const auto handle = files.open(name("old.txt"), 2);
    ASSERT_TRUE(handle);
    files.write(*handle, bytesOf("ab"));
    files.close(*handle);
    EXPECT_EQ(readFile(directory_ / "old.txt"), "ab23456789");
    EXPECT_FALSE(files.write(*handle, bytesOf("z"))) << "a closed handle";
}

TEST_F(HostDirectory, SendsPrinterTextToTheSpoolerOrRefusesWithoutOne) {
    const std::filesystem::path spooler = directory_ / "spool";
    {
        std::ofstream script(spooler);
        script << "#!/bin/sh\ncat > '" << (directory_ / "printed").string() << "'\n";
    }
    std::filesystem::permissions(spooler, std::filesystem::perms::owner_all);
    HostFiles files(spooler.string());
    const auto handle = files.create(bytesOf("lpt1.txt"), 0);
    ASSERT_TRUE(handle);
    files.write(*handle, bytesOf("to print\r\n\f"));
    files.close(*handle);
    EXPECT_EQ(readFile(directory_ / "printed"), "to print\r\n\f");

    HostFiles noSpooler((directory_ / "no-such-spooler").string());
    EXPECT_FALSE(noSpooler.create(bytesOf("PRN"), 0));
    EXPECT_FALSE(noSpooler.open(bytesOf("LPT2"), 2));
}

}  // namespace
}  // namespace selfdoc
