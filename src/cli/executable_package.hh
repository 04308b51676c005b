#pragma once
// An executable for today's machine that carries a self-displaying file: the selfdoc program
// itself, the file appended to it, then a trailer of the file's length and a mark. Every such
// executable holds the same program bytes; only what follows them differs.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace selfdoc {

constexpr std::size_t executableTrailerSize = 16;

// The appended self-displaying file, when `file` ends with a trailer that fits it.
std::optional<std::span<const std::uint8_t>> appendedPackage(std::span<const std::uint8_t> file);
// The program bytes: the file without an appended package, or the whole file.
std::span<const std::uint8_t> programPart(std::span<const std::uint8_t> file);
// The program followed by the package and its trailer.
std::vector<std::uint8_t> joinExecutable(std::span<const std::uint8_t> program, std::span<const std::uint8_t> package);

// The path of the running program (/proc/self/exe).
std::string runningProgramPath();
// The package appended to the running program, read from its last bytes only, if it has one.
std::optional<std::vector<std::uint8_t>> packageOfRunningProgram();

}  // namespace selfdoc
