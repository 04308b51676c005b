/*
 * Checks how a document package is placed in a viewer program's fixed slot, read back, and refused
 * when the program does not hold together. Most tests build a program through documentProgram,
 * change a few bytes of a copy and look at the kind that carriedPackage reports. The ELF headers
 * matter as much as the slot's content: section headers describe the slot, program headers say
 * which file bytes are mapped. The last test covers the older layout, where package and trailer
 * simply follow the program.
 */
#include "program/executable_package.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program/viewer_program.hh"

namespace selfdoc {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::size_t n, std::uint8_t fill) { return Bytes(n, fill); }

// A refusal arrives as the string alternative and is recorded with ADD_FAILURE, which does not end
// the test, so an empty program is returned in that case.
Bytes documentProgram(const Bytes& package) {
    auto made = makeDocumentProgram(viewerProgram(), package);
    if (auto* problem = std::get_if<std::string>(&made)) ADD_FAILURE() << *problem;
    return std::holds_alternative<Bytes>(made) ? std::get<Bytes>(made) : Bytes{};
}

TEST(ExecutablePackage, ThePackageGoesIntoTheSlotAndNowhereElse) {
    const auto viewer = viewerProgram();
    ASSERT_TRUE(documentSlotOffset(viewer));
    // A slot without a document is a kind of its own, distinct from a file that has no slot, which
    // gives Carried::nothing.
    EXPECT_EQ(carriedPackage(viewer).kind, Carried::empty);

    const Bytes package = bytes(6463, 0x4D);
    const Bytes program = documentProgram(package);
    ASSERT_EQ(program.size(), viewer.size());
    const CarriedPackage carried = carriedPackage(program);
    ASSERT_EQ(carried.kind, Carried::document);
    EXPECT_EQ(Bytes(carried.package.begin(), carried.package.end()), package);

    // Outside the slot, every byte is the viewer program's.
    const std::size_t slot = *documentSlotOffset(program);
    EXPECT_TRUE(std::equal(viewer.begin(), viewer.begin() + static_cast<std::ptrdiff_t>(slot), program.begin()));
    EXPECT_TRUE(std::equal(viewer.begin() + static_cast<std::ptrdiff_t>(slot + documentSlotSize), viewer.end(),
                           program.begin() + static_cast<std::ptrdiff_t>(slot + documentSlotSize)));
    // Packing a document program again replaces its document.
    auto again = makeDocumentProgram(program, bytes(100, 0x5A));
    ASSERT_TRUE(std::holds_alternative<Bytes>(again));
    // The size must come from the new document: 100 bytes, not the 6463 of the one it replaces.
    EXPECT_EQ(carriedPackage(std::get<Bytes>(again)).package.size(), 100u);

    EXPECT_TRUE(std::holds_alternative<std::string>(makeDocumentProgram(viewer, bytes(65345, 1))));
    // 4096 zero bytes hold no slot to fill, so this is refused although the same package fitted
    // the viewer program.
    EXPECT_TRUE(std::holds_alternative<std::string>(makeDocumentProgram(bytes(4096, 0), package)));
}

TEST(ExecutablePackage, ADamagedSlotOrACutProgramIsDamaged) {
    const Bytes program = documentProgram(bytes(500, 0x4D));
    const std::size_t slot = *documentSlotOffset(program);
    // The trailer ends the slot: eight bytes of length, lowest first, then the eight characters of
    // the mark. Byte 15 is therefore the mark's last character.
    const std::size_t trailer = slot + documentSlotSize - executableTrailerSize;
    // Each call alters a fresh copy, so one change never carries over into the next check.
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes copy = program;
        copy[at] = value;
        return carriedPackage(copy).kind;
    };
    EXPECT_EQ(changed(trailer + 15, '2'), Carried::damaged);  // the mark
    // The length 500 is 0x01F4; setting its third byte to 1 makes it 0x101F4, or 66036.
    EXPECT_EQ(changed(trailer + 2, 1), Carried::damaged);     // a length past the limit
    // The cuts drop the program's last byte, then the slot's last byte, then leave only 100 bytes
    // of the slot. Each must be damaged rather than nothing, so that a truncated file still tells
    // that it had a document.
    for (const std::size_t cut : {program.size() - 1, slot + documentSlotSize - 1, slot + 100}) {
        EXPECT_EQ(carriedPackage(std::span(program).first(cut)).kind, Carried::damaged) << cut;
    }
    EXPECT_EQ(carriedPackage(bytes(4096, 0)).kind, Carried::nothing);
}

// The offset of the section header that describes the slot.
std::size_t slotHeaderAt(const Bytes& program, std::size_t slot) {
    auto little = [&](std::size_t at, int width) {
        std::uint64_t n = 0;
        // Reads from the highest byte down: 34 12 with width 2 gives 0x12, then 0x1234.
        for (int i = width; i-- > 0;) n = n << 8 | program[at + static_cast<std::size_t>(i)];
        return n;
    };
    const std::size_t table = little(0x28, 8);
    for (std::size_t i = 0; i < little(0x3C, 2); ++i) {
        const std::size_t at = table + i * 64;
        // The slot is recognised by both file offset and size, since another section could share
        // just one of them.
        if (little(at + 0x18, 8) == slot && little(at + 0x20, 8) == documentSlotSize) return at;
    }
    ADD_FAILURE() << "no section header for the slot";
    return 0;
}

TEST(ExecutablePackage, AnAlteredSectionHeaderOfTheSlotIsDamage) {
    const Bytes program = documentProgram(bytes(500, 0x4D));
    const std::size_t header = slotHeaderAt(program, *documentSlotOffset(program));
    for (const std::size_t field : {std::size_t{0x20}, std::size_t{0x10}, std::size_t{0x04}}) {  // size, address, type
        for (const std::uint8_t value : {std::uint8_t{0x01}, std::uint8_t{0xFF}}) {
            Bytes copy = program;
            // XOR with a nonzero value is sure to change the byte, whatever it held before.
            copy[header + field] ^= value;
            EXPECT_EQ(carriedPackage(copy).kind, Carried::damaged) << field << " ^ " << int{value};
            EXPECT_EQ(whyNoDocument(carriedPackage(copy), copy), "the document in this file is damaged");
        }
    }
}

// Overwrites exactly eight bytes in place, so the field must already lie inside the vector.
void putLittle(Bytes& bytes, std::size_t at, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A twin of a document program: the slot that runs holds one document, while the section
// header points at a second slot, appended, with a harmless one.
Bytes twinProgram(const Bytes& runs, const Bytes& harmless) {
    Bytes twin = documentProgram(runs);
    const Bytes decoy = documentProgram(harmless);
    const std::size_t slot = *documentSlotOffset(twin);
    const std::size_t header = slotHeaderAt(twin, slot);
    // Must come before the insert: the present size is the offset at which the second slot will
    // begin.
    putLittle(twin, header + 0x18, twin.size());
    // The twin's slot offset also fits the decoy, because packing leaves everything outside the
    // slot as it was in the viewer program.
    twin.insert(twin.end(), decoy.begin() + static_cast<std::ptrdiff_t>(slot),
                decoy.begin() + static_cast<std::ptrdiff_t>(slot + documentSlotSize));
    return twin;
}

// Following the section header would show the harmless document while the other one runs, so the
// program headers have to decide.
TEST(ExecutablePackage, TheSlotIsTheOneTheLoaderMaps) {
    const Bytes runs = bytes(600, 0x52), harmless = bytes(400, 0x48);
    const Bytes twin = twinProgram(runs, harmless);
    const CarriedPackage carried = carriedPackage(twin);
    ASSERT_EQ(carried.kind, Carried::document);
    EXPECT_EQ(Bytes(carried.package.begin(), carried.package.end()), runs);
    EXPECT_FALSE(sameProgramOutsideSlot(twin, viewerProgram()));
    EXPECT_TRUE(sameProgramOutsideSlot(documentProgram(harmless), viewerProgram()));
    EXPECT_TRUE(sameProgramOutsideSlot(viewerProgram(), viewerProgram()));
    EXPECT_FALSE(sameProgramOutsideSlot(joinExecutable(bytes(1000, 0x7F), runs), viewerProgram()));

    // A later segment mapped over the slot's pages, or none that holds it whole: the bytes
    // that run cannot be told, so none are shown.
    auto little = [&](const Bytes& b, std::size_t at, int width) {
        std::uint64_t n = 0;
        for (int i = width; i-- > 0;) n = n << 8 | b[at + static_cast<std::size_t>(i)];
        return n;
    };
    const std::size_t table = little(twin, 0x20, 8), count = little(twin, 0x38, 2);
    const std::size_t slot = *documentSlotOffset(twin);
    std::size_t holder = count, last = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = table + i * 56;
        // Only loadable segments, type 1, put file bytes into memory.
        if (little(twin, at, 4) != 1) continue;
        last = at;
        // Tests whether the slot's start lies in the segment's file range, whose end is exclusive.
        if (little(twin, at + 8, 8) <= slot && slot < little(twin, at + 8, 8) + little(twin, at + 0x20, 8)) holder = at;
    }
    ASSERT_LT(holder, twin.size());
    // The overlay needs a loadable segment after the holder; were they the same, the next edit
    // would only move the holder itself.
    ASSERT_NE(holder, last);
    Bytes overlaid = twin;
    // Only a memory address changes here. Slot, trailer and section header stay intact, so the
    // damage can be seen from the mapping alone.
    putLittle(overlaid, last + 0x10, little(twin, holder + 0x10, 8) + 0x3000);  // a later one over it
    EXPECT_EQ(carriedPackage(overlaid).kind, Carried::damaged);
    Bytes shortened = twin;
    // The new file size reaches 100 bytes into the slot. With a segment at 0x1000 and the slot at
    // 0x5000 it would be 0x4000 + 100 = 0x4064.
    putLittle(shortened, holder + 0x20, slot - little(twin, holder + 8, 8) + 100);  // the file part ends in it
    EXPECT_EQ(carriedPackage(shortened).kind, Carried::damaged);
}

TEST(ExecutablePackage, OlderProgramsCarryTheFileAppended) {
    const auto program = bytes(1000, 0x7F);
    const auto package = bytes(6463, 0x4D);
    const Bytes joined = joinExecutable(program, package);
    const auto found = appendedPackage(joined);
    ASSERT_TRUE(found);
    EXPECT_EQ(Bytes(found->begin(), found->end()), package);

    // The stated length is independent of the bytes really put before the trailer, so it can be
    // made to lie.
    auto withTrailer = [](std::uint64_t length, std::size_t before) {
        auto file = bytes(before, 1);
        for (int i = 0; i < 8; ++i) file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
        for (char c : std::string("SDOCPKG1")) file.push_back(static_cast<std::uint8_t>(c));
        return file;
    };
    EXPECT_FALSE(appendedPackage(withTrailer(0, 100)));                  // empty
    EXPECT_FALSE(appendedPackage(withTrailer(101, 100)));                // longer than the file
    // 70000 bytes would fit in the 80000 present, so the size limit alone must refuse it.
    EXPECT_FALSE(appendedPackage(withTrailer(70000, 80000)));            // larger than any package
    // Adding the 16 trailer bytes to this length in 64 bits gives 15, which would pass a plain
    // comparison with the 116-byte file.
    EXPECT_FALSE(appendedPackage(withTrailer(~std::uint64_t{0}, 100)));  // wraps
    // The package may fill everything before the trailer, leaving no program in front.
    EXPECT_TRUE(appendedPackage(withTrailer(100, 100)));
    // One byte short of a trailer.
    EXPECT_FALSE(appendedPackage(bytes(15, 0)));
    // The length is valid here, so only the changed mark can cause the refusal.
    auto noMark = withTrailer(10, 100);
    noMark.back() = '2';
    EXPECT_FALSE(appendedPackage(noMark));
}

}  // namespace
}  // namespace selfdoc
