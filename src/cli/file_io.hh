#pragma once
// Reading and writing whole files for the command line, with errors that name the file and
// the reason ("notes.txt: cannot open: No such file or directory").

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace selfdoc {

struct FileError {
    std::string message;
};

std::variant<std::vector<std::uint8_t>, FileError> readWholeFile(const std::string& path);
// A self-displaying file, or the one an executable made by `pack --exe` carries.
std::variant<std::vector<std::uint8_t>, FileError> readPackageFile(const std::string& path);
// Creates or replaces the file.
std::optional<FileError> writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);
// Adds the execute bits that the read bits allow (as chmod +x under a umask of 022 would).
std::optional<FileError> makeExecutable(const std::string& path);
std::optional<FileError> writeStandardOutput(std::span<const std::uint8_t> bytes);

}  // namespace selfdoc
