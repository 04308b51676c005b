#include "render/page_render.hh"

#include "base/screen_geometry.hh"
#include "control/viewer.hh"
#include "render/embedded_commands.hh"
#include "render/hotkey_table.hh"

namespace selfdoc {
namespace {

constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;

}  // namespace

std::optional<layout::Address> skipColumnOffset(const Viewer& v, layout::Address p) {
    for (int i = 0; i < v.state.columnOffset; ++i) {
        const std::uint8_t b = v.byteAt(p++);
        if (b == cr || b == lf) return std::nullopt;
    }
    return p;
}

Next renderPage(Viewer& v) {
    v.state.renderRow = 1;
    int k = v.state.topLine;
    for (int row = 0; row < ScreenSize::textRows; ++row) {
        if (k + 1 >= v.entryCount()) break;
        if (auto p = skipColumnOffset(v, v.lineStart(k))) {
            if (Next next = renderLine(v, *p); next != Next::goOn) return next;
        }
        ++k;
        ++v.state.renderRow;
    }
    return Next::goOn;
}

Next renderLine(Viewer& v, layout::Address p) {
    ViewerState& s = v.state;
    if (s.quitRequested) return Next::goOn;
    for (int c = 0; c < ScreenSize::columns; ++c) {
        v.screen.setCursor(s.renderRow, c);
        std::uint8_t character = 0;
        bool write = true;
        for (bool sameColumn = true; sameColumn;) {
            sameColumn = false;
            const std::uint8_t b = v.byteAt(p++);
            if (b == cr || b == lf) return Next::goOn;
            if (b != '~') {
                character = b;
                break;
            }
            const std::uint8_t after = v.byteAt(p);
            if (after == '~') {
                ++p;
                character = '~';
            } else if (after == '=') {
                character = defineHotkey(v, p);
            } else if (after == '{') {
                sameColumn = true;
            } else if (after == '/') {
                if (Next next = runEmbeddedCommand(v, p); next != Next::goOn) return next;
                // A command may have drawn a bar and so moved the cursor.
                v.screen.setCursor(s.renderRow, c);
                sameColumn = true;
            } else if (after == '#') {
                p = static_cast<layout::Address>(p + 2);
                sameColumn = true;
            } else if (after == 'R' || after == 'r') {
                ++p;
                s.showPosition = after == 'R' ? 1 : 0;
                write = false;
            } else if (isHexDigit(after)) {
                p = parseColourCode(v, p);
                sameColumn = true;
            } else {
                character = '~';
            }
        }
        if (write && !s.outputHidden) v.screen.writeCell(character, s.textAttribute);
    }
    return Next::goOn;
}

layout::Address parseColourCode(Viewer& v, layout::Address p) {
    const std::uint8_t high = v.byteAt(p);
    const std::uint8_t low = v.byteAt(static_cast<layout::Address>(p + 1));
    if (!isHexDigit(high) || !isHexDigit(low)) return p;
    v.state.textAttribute = static_cast<std::uint8_t>(hexValue(high) << 4 | hexValue(low));
    return static_cast<layout::Address>(p + 2);
}

}  // namespace selfdoc
