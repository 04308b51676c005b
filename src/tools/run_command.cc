#include "tools/run_command.hh"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/screen_geometry.hh"
#include "control/key_codes.hh"
#include "control/viewer.hh"
#include "render/text_in_braces.hh"

namespace selfdoc {
namespace {

constexpr std::size_t dosSearchSpan = 255;

std::optional<std::span<const std::uint8_t>> comspecIn(std::span<const std::uint8_t> env, std::size_t from,
                                                       std::size_t to) {
    constexpr std::string_view name = "COMSPEC";
    for (std::size_t i = std::max(from, name.size()); i < to; ++i) {
        if (env[i] != '=' ||
            !std::equal(name.begin(), name.end(), env.begin() + static_cast<std::ptrdiff_t>(i - name.size())))
            continue;
        const auto value = env.subspan(i + 1);
        return value.first(static_cast<std::size_t>(std::find(value.begin(), value.end(), 0) - value.begin()));
    }
    return std::nullopt;
}

}  // namespace

std::uint16_t keptParagraphs(std::uint16_t textLength, std::uint16_t entryCount) {
    const std::uint32_t end = layout::textStart + std::uint32_t{textLength} + 2u * entryCount;
    return static_cast<std::uint16_t>(std::min<std::uint32_t>((end + 15) / 16, 0x1000));
}

std::optional<std::span<const std::uint8_t>> findComspec(std::span<const std::uint8_t> environment) {
    if (auto path = comspecIn(environment, 0, std::min(dosSearchSpan, environment.size()))) return path;
    return comspecIn(environment, dosSearchSpan, environment.size());
}

CommandEnd runCommand(Viewer& viewer, layout::Address& position) {
    viewer.pc.resizeMemoryBlock(keptParagraphs(viewer.package.textLength(), viewer.package.entryCount()));
    if (viewer.byteAt(position++) != '{') return CommandEnd::done;

    // Count byte, "/C", a space, at most 123 characters, CR.
    std::array<std::uint8_t, 129> tail{};
    std::size_t length = 3;
    tail[1] = '/';
    tail[2] = 'C';
    tail[3] = ' ';
    takeTextInBraces(viewer.memory, position, [&](std::uint8_t b) {
        if (length - 3 < commandLimit) tail[1 + length++] = b;
        return true;
    });
    tail[0] = static_cast<std::uint8_t>(length);
    tail[1 + length] = 0x0D;

    viewer.pc.scrollWindowDown({0, 0, ScreenSize::statusRow, ScreenSize::lastColumn}, 0, Attribute::commandScreen);
    // Both cursors go to the top left, whatever the output path: the command writes through
    // DOS and the BIOS, so its output must start in the corner of the cleared screen, not
    // where the direct path last left the visible cursor.
    viewer.screen.placeHardwareCursor(0, 0);
    viewer.state.directCellOffset = 0;
    if (auto path = findComspec(viewer.pc.environmentBlock())) {
        (void)viewer.pc.execute({*path, std::span(tail).first(length + 2), 0});
    }
    viewer.pc.printString(viewer.memory.from(layout::pressAnyKeyMessage));
    const KeyWord key = viewer.pc.waitKey();
    return charCode(key) == KeyChar::esc && viewer.guard.looping() ? CommandEnd::leaveLoop : CommandEnd::done;
}

}  // namespace selfdoc
