/*
 * Runs the print command once per job, with the job's bytes waiting in an unnamed file whose
 * descriptor goes to the new process. A job is dropped silently when no command is found, its file
 * cannot be filled or the start fails. Process ids of started commands collect in `running_`, and
 * reap() takes out the ended ones before each print, at each count and on destruction.
 */
#include "terminal/print_spooler.hh"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/unique_fd.hh"
#include "terminal/host_command.hh"

extern char** environ;

namespace selfdoc {
namespace {

// The job in a file that lives in memory and has no name, so that the spooler reads it at
// its own pace and nothing is left behind.
UniqueFd jobFile(const std::vector<std::uint8_t>& job) {
    UniqueFd file(::memfd_create("selfdoc-print", MFD_CLOEXEC));
    if (!file.valid()) file = UniqueFd(::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!file.valid()) return {};
    for (std::size_t done = 0; done < job.size();) {
        const ssize_t n = ::write(file.get(), job.data() + done, job.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        done += static_cast<std::size_t>(n);
    }
    // The child reads from the descriptor's current offset, which the writes left at the end;
    // without the rewind it would find nothing to print.
    if (::lseek(file.get(), 0, SEEK_SET) != 0) return {};
    return file;
}

}  // namespace

PrintSpooler::PrintSpooler(std::filesystem::path program) : program_(std::move(program)) {}

PrintSpooler::~PrintSpooler() { reap(); }

std::optional<std::filesystem::path> PrintSpooler::program() const {
    // A program that was given but is not executable yields nothing; the search for `lp` is no
    // fallback for it.
    if (!program_.empty()) return isExecutableFile(program_) ? std::optional(program_) : std::nullopt;
    for (const char* directory : programDirectories) {
        const std::filesystem::path candidate = std::filesystem::path(directory) / "lp";
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

void PrintSpooler::print(DosDevice, std::vector<std::uint8_t> job) {
    reap();
    const auto command = program();
    if (!command) return;
    const UniqueFd file = jobFile(job);
    if (!file.valid()) return;
    if (const auto spooler = spawnProgram({command->string()}, environ, file.get(), true)) running_.push_back(*spooler);
}

void PrintSpooler::reap() {
    std::erase_if(running_, [](pid_t spooler) {
        int status = 0;
        pid_t result = 0;
        do {
            result = ::waitpid(spooler, &status, WNOHANG);
        } while (result < 0 && errno == EINTR);
        // 0 means still running, so the entry stays. A process id means it ended, and an error
        // means there is no such child to wait for; both drop the entry.
        return result != 0;
    });
}

std::size_t PrintSpooler::running() {
    reap();
    return running_.size();
}

}  // namespace selfdoc
