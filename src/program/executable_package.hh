#pragma once
// A program for today's machine that carries a self-displaying file: a document program.
//
// The document lives in the program's own data: the section ".selfdoc" of the ELF file is a
// fixed slot, as large as the largest self-displaying file plus a trailer (the file's length
// as 8 bytes little-endian, then the mark "SDOCPKG1"). `selfdoc pack --exe` copies the lean
// viewer program and writes the slot in place, so the program's layout never changes and ELF
// tools (strip, objcopy) keep the document as they keep any other data. The viewer program as
// built carries an empty slot (length 0).
//
// Programs made before the slot existed carry the file appended behind the program with the
// same trailer at the very end; they are still read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "package/layout.hh"

namespace selfdoc {

constexpr std::size_t executableTrailerSize = 16;
constexpr std::size_t documentSlotSize = layout::maxFileSize + executableTrailerSize;

// What a slot or a trailer holds.
enum class Carried {
    nothing,   // not a program that carries a document (no slot, no trailer)
    empty,     // the viewer program itself: a slot with no document in it
    document,  // a self-displaying file
    damaged,   // a slot whose mark or length is wrong, or a program cut short
};

struct CarriedPackage {
    Carried kind = Carried::nothing;
    std::span<const std::uint8_t> package;  // the self-displaying file, for Carried::document
};

// The document a slot of documentSlotSize bytes holds.
CarriedPackage slotPackage(std::span<const std::uint8_t> slot);
// Where the slot lies in an ELF file: the offset of the bytes that the loader maps at the
// address of its ".selfdoc" section (through the program headers, as the loader does), when
// the file is a whole ELF file with a section of that name and size that one loadable segment
// holds whole and no later one maps over. The section's own offset is not used: a file whose
// section header points at other bytes still runs with these.
std::optional<std::size_t> documentSlotOffset(std::span<const std::uint8_t> file);
// True when `file` is `viewer` with another document in its slot: the same size, the slot at
// the same place, every byte outside it the same. Any other program may do anything with
// its slot, or show another document altogether.
bool sameProgramOutsideSlot(std::span<const std::uint8_t> file, std::span<const std::uint8_t> viewer);
// What `info` and `check` say of such a program.
constexpr std::string_view foreignProgramNote =
    "its bytes outside the document slot differ from selfdoc's own viewer program; selfdoc reads the slot that "
    "the loader maps, but cannot tell what this program shows or runs when started";
// True when the file starts as an ELF file does.
bool isElfFile(std::span<const std::uint8_t> file);

// The self-displaying file that a document program carries, in its slot or appended.
CarriedPackage carriedPackage(std::span<const std::uint8_t> file);
// Why a file carries no document to show: its slot or trailer is damaged, it is the viewer
// program alone, or it is a program with no slot; none when it carries a document or is no
// program at all.
std::optional<std::string_view> whyNoDocument(const CarriedPackage& carried, std::span<const std::uint8_t> file);
// The carried self-displaying file, when there is a sound one.
std::optional<std::span<const std::uint8_t>> appendedPackage(std::span<const std::uint8_t> file);

// The viewer program with `package` written into its slot; a message when the program has
// no slot or the package does not fit.
std::variant<std::vector<std::uint8_t>, std::string> makeDocumentProgram(std::span<const std::uint8_t> viewer,
                                                                         std::span<const std::uint8_t> package);

// The older form: the program followed by the package and its trailer.
std::vector<std::uint8_t> joinExecutable(std::span<const std::uint8_t> program, std::span<const std::uint8_t> package);

}  // namespace selfdoc
