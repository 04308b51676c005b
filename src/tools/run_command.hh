#pragma once
// "~/X{command}": the command handed to the interpreter that COMSPEC names, with "/C".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "package/layout.hh"

namespace selfdoc {

struct Viewer;

// The characters of a command that reach its command tail: "/C", a space, these, and CR.
constexpr std::size_t commandLimit = 123;

enum class CommandEnd {
    done,       // the caller goes to the top
    leaveLoop,  // Esc answered the message of a command the document runs again and again
};

// From the byte after the 'X'. Gives back the memory above the package, clears the screen,
// runs the interpreter, then waits for a key after "Press any key to continue".
CommandEnd runCommand(Viewer& viewer, layout::Address& position);

// P paragraphs: prefix, image, text and LineTable, rounded up to a whole paragraph.
std::uint16_t keptParagraphs(std::uint16_t textLength, std::uint16_t entryCount);
// The interpreter's path: the NUL-terminated value after the first '=' whose seven preceding
// bytes spell COMSPEC, the '=' within the first 255 bytes of the block; failing that, anywhere
// in the block, since today's environments are longer than DOS's.
std::optional<std::span<const std::uint8_t>> findComspec(std::span<const std::uint8_t> environment);

}  // namespace selfdoc
