#pragma once
// The printers of the terminal: each job handed to the system's print command, `lp`, which
// reads it from a file in memory. The viewer never waits for it: a slow or stuck spooler
// holds nothing up, and each one that has ended is reaped at the next job.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "pc/dos_printer.hh"

namespace selfdoc {

class PrintSpooler final : public DosPrinter {
public:
    // The directories searched for `lp`, in order; PATH is not used, so that the
    // environment cannot name another program.
    static constexpr const char* programDirectories[] = {"/usr/local/bin", "/usr/bin", "/bin"};

    // `program` is the print command to run as it stands; empty, `lp` is looked up.
    explicit PrintSpooler(std::filesystem::path program = {});
    // Reaps the spoolers that have ended; the others finish on their own.
    ~PrintSpooler() override;
    PrintSpooler(const PrintSpooler&) = delete;
    PrintSpooler& operator=(const PrintSpooler&) = delete;

    bool ready() override { return program().has_value(); }
    void print(DosDevice printer, std::vector<std::uint8_t> job) override;

    // The spoolers started and not yet seen to end.
    std::size_t running();

private:
    std::optional<std::filesystem::path> program() const;
    void reap();

    std::filesystem::path program_;
    std::vector<pid_t> running_;
};

}  // namespace selfdoc
