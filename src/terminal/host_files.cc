/*
 * Hands the DOS file calls to files_ and reduces a result-or-DosError to an optional, so a caller
 * learns that a call failed but not with which error.
 */
#include "terminal/host_files.hh"

#include <variant>

namespace selfdoc {
namespace {

template <typename Result>
std::optional<Result> taken(const std::variant<Result, DosError>& result) {
    // get_if gives null when the variant holds the DosError.
    if (const auto* value = std::get_if<Result>(&result)) return *value;
    return std::nullopt;
}

}  // namespace

// The terminal writes the standard output itself; nothing else reaches the console here.
HostFiles::HostFiles(std::filesystem::path spooler)
    : spooler_(std::move(spooler)),
      files_(
          ".", [](std::uint8_t) {}, spooler_) {}

std::optional<FileHandle> HostFiles::create(std::span<const std::uint8_t> name, std::uint16_t attribute) {
    return taken(files_.create(name, attribute));
}

std::optional<FileHandle> HostFiles::open(std::span<const std::uint8_t> name, std::uint8_t accessCode) {
    return taken(files_.open(name, accessCode));
}

std::optional<std::uint16_t> HostFiles::write(FileHandle handle, std::span<const std::uint8_t> bytes) {
    return taken(files_.write(handle, bytes));
}

// The cast marks the result as dropped: the caller hears nothing of a close that failed.
void HostFiles::close(FileHandle handle) { (void)files_.close(handle); }

}  // namespace selfdoc
