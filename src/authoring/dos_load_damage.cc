#include "authoring/dos_load_damage.hh"

#include <algorithm>

#include "package/mz_header.hh"
#include "package/program_load.hh"

namespace selfdoc {
namespace {

// The line (from 0) that holds text index `index`: the number of LF bytes before it.
std::size_t lineOfTextIndex(const DocumentPackage& package, std::size_t index) {
    const auto text = package.text();
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(index), '\n'));
}

std::string linesNamed(std::size_t first, std::size_t last) {
    return first == last ? "line " + std::to_string(first)
                         : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

}  // namespace

std::optional<LoadDamage> dosLoadDamage(const DocumentPackage& package) {
    // Where the push lands does not depend on the segment DOS picks: the stack segment is
    // given relative to the program's own.
    const auto push = loaderPush(package.mzHeader(), usualProgramSegment);
    if (!push) return std::nullopt;
    const std::uint32_t first = push->at;
    const std::uint32_t end = first + loaderPushSize;
    const std::uint32_t textStart = layout::textStart;
    const std::uint32_t tableStart = package.lineTableAddress();
    const std::uint32_t packageEnd = tableStart + 2u * package.entryCount();
    if (end <= textStart || first >= packageEnd) return std::nullopt;

    // Lines hit: those whose text bytes are overwritten, and those whose LineTable entry is
    // (the last entry, the end of the text, starts no line).
    const std::size_t lines = package.entryCount() - 1u;
    std::size_t low = SIZE_MAX;
    std::size_t high = 0;
    bool endOfText = false;
    for (std::uint32_t at = std::max(first, textStart); at < std::min(end, packageEnd); ++at) {
        std::size_t line = 0;
        if (at < tableStart) {
            line = lineOfTextIndex(package, at - textStart);
        } else {
            line = (at - tableStart) / 2;
            if (line == lines) {
                endOfText = true;
                continue;
            }
        }
        low = std::min(low, line);
        high = std::max(high, line);
    }
    // The last entry only bounds the lines: overwritten alone, it changes nothing shown.
    if (low == SIZE_MAX) return std::nullopt;
    LoadDamage damage;
    damage.firstLine = low + 1;
    damage.lastLine = high + 1;
    const std::string hit =
        linesNamed(damage.firstLine, damage.lastLine) + (endOfText ? " and the end of the text" : "");
    damage.message = "on DOS the loader overwrites " + mz::hex4(static_cast<std::uint16_t>(first)) + " to " +
                     mz::hex4(static_cast<std::uint16_t>(end - 1)) + ", just below the initial stack pointer " +
                     mz::hex4(mz::readWord(package.mzHeader(), mz::stackPointer)) +
                     ", and an interrupt may write below them: they hold bytes of " + hit +
                     ", so DOS shows other bytes there (files selfdoc packs keep the stack in the viewer image)";
    return damage;
}

}  // namespace selfdoc
