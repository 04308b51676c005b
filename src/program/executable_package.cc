#include "program/executable_package.hh"

#include <algorithm>
#include <string_view>

namespace selfdoc {
namespace {

constexpr std::string_view mark = "SDOCPKG1";
constexpr std::string_view slotName = ".selfdoc";

// Goes from the highest byte down, shifting as it goes: the two bytes 10 27 (hex) give 0x27, then
// 0x2710, which is 10000. The caller must have checked that at + width lies within bytes.
std::uint64_t readLittle(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
    std::uint64_t n = 0;
    for (std::size_t i = width; i-- > 0;) n = n << 8 | bytes[at + i];
    return n;
}

// The mark follows the 8 length bytes; trailer must hold all 16.
bool hasMark(std::span<const std::uint8_t> trailer) {
    return std::equal(mark.begin(), mark.end(), trailer.begin() + 8);
}

void appendTrailer(std::vector<std::uint8_t>& out, std::uint64_t length) {
    for (int i = 0; i < 8; ++i, length >>= 8) out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), mark.begin(), mark.end());
}

// A trailer at the very end whose length could be a self-displaying file that lies before it.
std::optional<std::span<const std::uint8_t>> trailingPackage(std::span<const std::uint8_t> file) {
    if (file.size() < executableTrailerSize) return std::nullopt;
    const auto trailer = file.last(executableTrailerSize);
    if (!hasMark(trailer)) return std::nullopt;
    const std::uint64_t length = readLittle(trailer, 0, 8);
    // The size test above keeps the subtraction from wrapping. In a file of 1000 bytes the trailer
    // starts at 984, so a length of 300 gives the bytes from 684 up to 984, and a length of 985 is
    // refused.
    if (length == 0 || length > layout::maxFileSize || length > file.size() - executableTrailerSize)
        return std::nullopt;
    return file.subspan(file.size() - executableTrailerSize - length, length);
}

// ELF64, little-endian: the only kind this machine runs.
constexpr std::size_t elfHeaderSize = 64;
constexpr std::size_t sectionHeaderSize = 64;

// Byte 4 is the ELF class (2 is 64-bit) and byte 5 the byte order (1 is little-endian). The size
// test comes first, so the fixed header fields can be read afterwards.
bool isElf64(std::span<const std::uint8_t> file) {
    return file.size() >= elfHeaderSize && isElfFile(file) && file[4] == 2 && file[5] == 1;
}

struct Section {
    std::uint64_t nameAt;
    std::uint32_t type;
    std::uint64_t address;
    std::uint64_t offset;
    std::uint64_t size;
};

std::optional<Section> sectionHeader(std::span<const std::uint8_t> file, std::uint64_t tableAt, std::uint64_t index) {
    const std::uint64_t at = tableAt + index * sectionHeaderSize;
    if (at > file.size() || file.size() - at < sectionHeaderSize) return std::nullopt;
    return Section{readLittle(file, at, 4), static_cast<std::uint32_t>(readLittle(file, at + 4, 4)),
                   readLittle(file, at + 0x10, 8), readLittle(file, at + 0x18, 8), readLittle(file, at + 0x20, 8)};
}

// Written with a subtraction because offset + size could wrap around for huge values in a damaged
// header and then seem to fit.
bool fits(std::span<const std::uint8_t> file, std::uint64_t offset, std::uint64_t size) {
    return offset <= file.size() && size <= file.size() - offset;
}

}  // namespace

bool isElfFile(std::span<const std::uint8_t> file) {
    return file.size() >= 4 && file[0] == 0x7F && file[1] == 'E' && file[2] == 'L' && file[3] == 'F';
}

// The trailer sits at the slot's end, not right behind the document, so its place does not depend
// on the length. The mark is tested first: without it the length bytes mean nothing.
CarriedPackage slotPackage(std::span<const std::uint8_t> slot) {
    if (slot.size() != documentSlotSize) return {Carried::damaged, {}};
    const auto trailer = slot.last(executableTrailerSize);
    if (!hasMark(trailer)) return {Carried::damaged, {}};
    const std::uint64_t length = readLittle(trailer, 0, 8);
    if (length == 0) return {Carried::empty, {}};
    if (length > layout::maxFileSize) return {Carried::damaged, {}};
    return {Carried::document, slot.first(static_cast<std::size_t>(length))};
}

namespace {

// Where the slot lies: its offset; nothing when the file has no ".selfdoc" section; a
// damaged slot when the section is there but no longer describes a slot that the program
// loads whole (a size or type altered, an address the program headers do not map).
struct SlotPlace {
    Carried kind = Carried::nothing;
    std::size_t offset = 0;
};

// The section ".selfdoc": its address, when it is there; damaged when its header was altered.
struct SlotSection {
    Carried kind = Carried::nothing;
    std::uint64_t address = 0;
};

SlotSection slotSection(std::span<const std::uint8_t> file) {
    const std::uint64_t tableAt = readLittle(file, 0x28, 8);
    const std::uint64_t entrySize = readLittle(file, 0x3A, 2);
    const std::uint64_t count = readLittle(file, 0x3C, 2);
    const std::uint64_t namesIndex = readLittle(file, 0x3E, 2);
    if (entrySize != sectionHeaderSize || count == 0 || namesIndex >= count) return {};
    if (!fits(file, tableAt, count * sectionHeaderSize)) return {};
    const auto names = sectionHeader(file, tableAt, namesIndex);
    if (!names || !fits(file, names->offset, names->size)) return {};
    const auto nameTable = file.subspan(static_cast<std::size_t>(names->offset), static_cast<std::size_t>(names->size));
    constexpr std::uint32_t progbits = 1;
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto section = sectionHeader(file, tableAt, i);
        if (!section || section->nameAt >= nameTable.size()) continue;
        const auto rest = nameTable.subspan(static_cast<std::size_t>(section->nameAt));
        const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
        if (!std::equal(rest.begin(), end, slotName.begin(), slotName.end())) continue;
        if (section->type != progbits || section->size != documentSlotSize) return {Carried::damaged, 0};
        return {Carried::document, section->address};
    }
    return {};
}

// A loadable segment: the file bytes [offset, offset + fileSize) at [address, ...), and
// zeros up to memorySize.
struct Segment {
    std::uint64_t offset;
    std::uint64_t address;
    std::uint64_t fileSize;
    std::uint64_t memorySize;
};

constexpr std::uint64_t programHeaderSize = 56;
// The loader maps whole pages: a segment covers every page it touches.
constexpr std::uint64_t pageSize = 4096;

std::vector<Segment> loadSegments(std::span<const std::uint8_t> file) {
    const std::uint64_t tableAt = readLittle(file, 0x20, 8);
    const std::uint64_t entrySize = readLittle(file, 0x36, 2);
    const std::uint64_t count = readLittle(file, 0x38, 2);
    std::vector<Segment> segments;
    if (entrySize != programHeaderSize || !fits(file, tableAt, count * programHeaderSize)) return segments;
    constexpr std::uint64_t load = 1;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = tableAt + i * programHeaderSize;
        if (readLittle(file, at, 4) != load) continue;
        segments.push_back({readLittle(file, at + 0x08, 8), readLittle(file, at + 0x10, 8),
                            readLittle(file, at + 0x20, 8), readLittle(file, at + 0x28, 8)});
    }
    return segments;
}

bool holds(const Segment& s, std::uint64_t address, std::uint64_t size) {
    return address >= s.address && s.fileSize >= size && address - s.address <= s.fileSize - size;
}

// True when the segment's pages meet the pages of [address, address + size).
bool touches(const Segment& s, std::uint64_t address, std::uint64_t size) {
    const std::uint64_t first = s.address & ~(pageSize - 1);
    const std::uint64_t length = std::max(s.fileSize, s.memorySize);
    if (length == 0) return false;
    const std::uint64_t room = ~std::uint64_t{0} - first;                    // the highest address is first + room
    if (length > room - (s.address - first)) return address + size > first;  // runs to the top
    const std::uint64_t end = s.address + length;
    return first < address + size && (address & ~(pageSize - 1)) < end;
}

// Where the loader puts the slot's bytes: in the file part of the loadable segment that holds
// it whole, when no later segment maps a page over any of it (segments are mapped in order,
// each over what came before). Anything else cannot be read as the running program reads it.
SlotPlace mappedSlot(std::span<const std::uint8_t> file, std::uint64_t address) {
    if (address > ~std::uint64_t{0} - documentSlotSize) return {Carried::damaged, 0};
    const auto segments = loadSegments(file);
    std::optional<std::size_t> holder;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (holds(segments[i], address, documentSlotSize)) {
            holder = i;
        } else if (holder && touches(segments[i], address, documentSlotSize)) {
            holder.reset();
            break;
        }
    }
    if (!holder) return {Carried::damaged, 0};
    const Segment& segment = segments[*holder];
    if (segment.offset > ~std::uint64_t{0} - (address - segment.address)) return {Carried::damaged, 0};
    const std::uint64_t offset = segment.offset + (address - segment.address);
    if (!fits(file, offset, documentSlotSize)) return {Carried::damaged, 0};
    return {Carried::document, static_cast<std::size_t>(offset)};
}

// The slot as the running program sees it: the section names the slot's address, and the
// program headers say which bytes of the file the loader puts there. The section's own file
// offset is not used: the loader never reads it, so a file whose section points elsewhere
// still runs with the slot mapped at the address.
SlotPlace findSlot(std::span<const std::uint8_t> file) {
    if (!isElf64(file)) return {};
    const SlotSection section = slotSection(file);
    if (section.kind != Carried::document) return {section.kind, 0};
    return mappedSlot(file, section.address);
}

}  // namespace

// Tells where the slot is, not whether a document is in it; a damaged place counts as none.
std::optional<std::size_t> documentSlotOffset(std::span<const std::uint8_t> file) {
    const SlotPlace place = findSlot(file);
    if (place.kind != Carried::document) return std::nullopt;
    return place.offset;
}

bool sameProgramOutsideSlot(std::span<const std::uint8_t> file, std::span<const std::uint8_t> viewer) {
    const auto slot = documentSlotOffset(file);
    if (!slot || file.size() != viewer.size() || documentSlotOffset(viewer) != slot) return false;
    const auto after = static_cast<std::ptrdiff_t>(*slot + documentSlotSize);
    return std::equal(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(*slot), viewer.begin()) &&
           std::equal(file.begin() + after, file.end(), viewer.begin() + after);
}

CarriedPackage carriedPackage(std::span<const std::uint8_t> file) {
    if (isElfFile(file)) {
        const SlotPlace place = findSlot(file);
        // A slot that is found has the last word: when it is empty or its trailer is bad, the end
        // of the file is not tried.
        if (place.kind == Carried::document) return slotPackage(file.subspan(place.offset, documentSlotSize));
        if (place.kind == Carried::damaged) return {Carried::damaged, {}};
    }
    if (const auto package = trailingPackage(file)) return {Carried::document, *package};
    // An ELF file whose section headers lie past its end was cut short.
    if (isElf64(file) && !fits(file, readLittle(file, 0x28, 8), readLittle(file, 0x3C, 2) * sectionHeaderSize)) {
        return {Carried::damaged, {}};
    }
    return {Carried::nothing, {}};
}

std::optional<std::string_view> whyNoDocument(const CarriedPackage& carried, std::span<const std::uint8_t> file) {
    switch (carried.kind) {
        case Carried::document:
            return std::nullopt;
        case Carried::damaged:
            return "the document in this file is damaged";
        case Carried::empty:
            return "a viewer program that carries no document";
        case Carried::nothing:
            break;
    }
    // Only nothing gets here. A file that is no ELF program gives no reason, leaving the caller to
    // treat it as something else.
    if (isElfFile(file)) return "a program that carries no document";
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> appendedPackage(std::span<const std::uint8_t> file) {
    const CarriedPackage carried = carriedPackage(file);
    if (carried.kind != Carried::document) return std::nullopt;
    return carried.package;
}

std::variant<std::vector<std::uint8_t>, std::string> makeDocumentProgram(std::span<const std::uint8_t> viewer,
                                                                         std::span<const std::uint8_t> package) {
    // The slot's old contents are not looked at, so a program that already carries a document gets
    // the new one in its place.
    const auto offset = documentSlotOffset(viewer);
    if (!offset) return std::string("the viewer program has no document slot");
    if (package.empty() || package.size() > layout::maxFileSize)
        return std::string("the document does not fit the slot");
    std::vector<std::uint8_t> program(viewer.begin(), viewer.end());
    std::vector<std::uint8_t> slot(package.begin(), package.end());
    // Zeros fill the room up to the trailer, which then brings slot to exactly documentSlotSize:
    // the copy below replaces the whole section, leaves nothing of an older document and touches
    // no byte outside it. The trailer records the package's own size, not the padded one.
    slot.resize(documentSlotSize - executableTrailerSize, 0);
    appendTrailer(slot, package.size());
    std::copy(slot.begin(), slot.end(), program.begin() + static_cast<std::ptrdiff_t>(*offset));
    return program;
}

// The trailer has to stay last, since trailingPackage looks only at the final 16 bytes.
std::vector<std::uint8_t> joinExecutable(std::span<const std::uint8_t> program, std::span<const std::uint8_t> package) {
    std::vector<std::uint8_t> out(program.begin(), program.end());
    out.insert(out.end(), package.begin(), package.end());
    appendTrailer(out, package.size());
    return out;
}

}  // namespace selfdoc
