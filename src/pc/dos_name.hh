#pragma once
// File names as DOS takes them from INT 21h functions 3Ch and 3Dh, for the DOS files of
// both machines: a relative path of 8.3 names, or one of the character devices.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace selfdoc {

// The DOS error codes the file services return in AX with carry set.
enum class DosError : std::uint16_t {
    fileNotFound = 2,
    pathNotFound = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidHandle = 6,
    invalidAccessCode = 12,
};

std::string_view dosErrorName(DosError error);

// The devices DOS knows by name in any directory and with any extension. PRN is LPT1 and
// AUX is COM1.
enum class DosDevice : std::uint8_t { con, nul, lpt1, lpt2, lpt3, com1, com2, com3, com4, clock };

std::string_view dosDeviceName(DosDevice device);

struct DosFileName {
    // The directories from the given directory down, then the file; each as an 8.3 name in
    // the case it was typed, its bytes as UTF-8 glyphs of code page 437.
    std::vector<std::string> directories;
    std::string file;
};

using DosName = std::variant<DosFileName, DosDevice>;

// Trailing spaces are dropped, a device name may end in ':', letters match in any case, and
// each part is cut to 8 characters and a 3-character extension, as DOS cuts them. Refused, with the code DOS would
// give: an empty name, a drive letter, an absolute path, a "..", an empty part, and characters DOS does not allow in a
// name (controls, spaces, wildcards and " + , : ; < = > [ ] |).
std::variant<DosName, DosError> parseDosName(std::span<const std::uint8_t> name);

}  // namespace selfdoc
