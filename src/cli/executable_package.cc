/*
 * Joins a program and a package into one executable and finds the package again. The layout is
 * program, package, eight length bytes, eight mark bytes, so a search starts at the end of the
 * file and works backwards. One function decides whether a trailer is believable, both for a file
 * held in memory and for the running program, where just the trailer and then the package are
 * read.
 */
#include "cli/executable_package.hh"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "package/layout.hh"

namespace selfdoc {
namespace {

constexpr std::string_view mark = "SDOCPKG1";

std::uint64_t readLength(std::span<const std::uint8_t, executableTrailerSize> trailer) {
    std::uint64_t n = 0;
    // The length is stored low byte first, so the loop begins with the highest byte: 2C 01
    // followed by six zeros gives 300.
    for (int i = 7; i >= 0; --i) n = n << 8 | trailer[static_cast<std::size_t>(i)];
    return n;
}

bool hasMark(std::span<const std::uint8_t, executableTrailerSize> trailer) {
    return std::equal(mark.begin(), mark.end(), trailer.begin() + 8);
}

// A trailer whose length could not be a self-displaying file marks no package.
std::optional<std::uint64_t> packageLength(std::span<const std::uint8_t, executableTrailerSize> trailer,
                                           std::uint64_t fileSize) {
    if (!hasMark(trailer)) return std::nullopt;
    const std::uint64_t length = readLength(trailer);
    // The subtraction is unsigned, so callers must first check that the file is at least as long
    // as a trailer.
    if (length == 0 || length > layout::maxFileSize || length > fileSize - executableTrailerSize) return std::nullopt;
    return length;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> appendedPackage(std::span<const std::uint8_t> file) {
    if (file.size() < executableTrailerSize) return std::nullopt;
    const auto trailer = file.last<executableTrailerSize>();
    const auto length = packageLength(trailer, file.size());
    if (!length) return std::nullopt;
    // With a file of 1000 bytes and a length of 300 the package starts at 684 and ends at 984,
    // where the trailer begins.
    return file.subspan(file.size() - executableTrailerSize - *length, *length);
}

std::span<const std::uint8_t> programPart(std::span<const std::uint8_t> file) {
    if (auto package = appendedPackage(file)) return file.first(file.size() - executableTrailerSize - package->size());
    return file;
}

std::vector<std::uint8_t> joinExecutable(std::span<const std::uint8_t> program, std::span<const std::uint8_t> package) {
    std::vector<std::uint8_t> out(program.begin(), program.end());
    out.insert(out.end(), package.begin(), package.end());
    std::uint64_t length = package.size();
    // Low byte first, as readLength expects.
    for (int i = 0; i < 8; ++i, length >>= 8) out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), mark.begin(), mark.end());
    return out;
}

std::string runningProgramPath() { return "/proc/self/exe"; }

std::optional<std::vector<std::uint8_t>> packageOfRunningProgram() {
    const int fd = ::open(runningProgramPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> result;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    std::array<std::uint8_t, executableTrailerSize> trailer{};
    // A failed lseek gives -1, which the signed comparison rejects along with files too short for
    // a trailer.
    if (size >= static_cast<off_t>(executableTrailerSize) &&
        ::pread(fd, trailer.data(), trailer.size(), size - static_cast<off_t>(trailer.size())) ==
            static_cast<ssize_t>(trailer.size())) {
        if (auto length = packageLength(trailer, static_cast<std::uint64_t>(size))) {
            std::vector<std::uint8_t> package(*length);
            const off_t at = size - static_cast<off_t>(executableTrailerSize + *length);
            // A short or failed read leaves the result empty, so a truncated package is not
            // returned.
            if (::pread(fd, package.data(), package.size(), at) == static_cast<ssize_t>(package.size())) {
                result = std::move(package);
            }
        }
    }
    ::close(fd);
    return result;
}

}  // namespace selfdoc
