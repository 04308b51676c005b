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
// Creates or replaces the file.
std::optional<FileError> writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);
std::optional<FileError> writeStandardOutput(std::span<const std::uint8_t> bytes);

}  // namespace selfdoc
