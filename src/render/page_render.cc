/*
 * Draws the visible lines cell by cell and acts on their tilde markup in the same pass. renderPage
 * finds where each row starts and renderLine reads bytes from there, handing hotkey definitions,
 * commands and colours to their own functions, which move the shared position on. A result other
 * than goOn stops the page at once and goes up to the caller.
 */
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

std::optional<layout::Address> skipColumnOffset(const Viewer& viewer, layout::Address position) {
    // The offset counts stored bytes, not shown columns: offset 1 into "~1FText" lands on the '1',
    // and "1FText" is drawn as plain text.
    for (int i = 0; i < viewer.state.columnOffset; ++i) {
        const std::uint8_t b = viewer.byteAt(position++);
        if (b == cr || b == lf) return std::nullopt;
    }
    return position;
}

Next renderPage(Viewer& viewer) {
    viewer.state.renderRow = 1;
    int k = viewer.state.topLine;
    for (int row = 0; row < ScreenSize::textRows; ++row) {
        if (k + 1 >= viewer.entryCount()) break;
        if (auto p = skipColumnOffset(viewer, viewer.lineStart(k))) {
            if (Next next = renderLine(viewer, *p); next != Next::goOn) return next;
        }
        ++k;
        ++viewer.state.renderRow;
    }
    return Next::goOn;
}

Next renderLine(Viewer& viewer, layout::Address position) {
    ViewerState& state = viewer.state;
    // After "~/Q" the rest of its own line is still drawn; later lines stop here, so their markup
    // does not act.
    if (state.quitRequested) return Next::goOn;
    for (int column = 0; column < ScreenSize::columns; ++column) {
        viewer.screen.setCursor(state.renderRow, column);
        std::uint8_t character = 0;
        bool write = true;
        for (bool sameColumn = true; sameColumn;) {
            sameColumn = false;
            const std::uint8_t byte = viewer.byteAt(position++);
            if (byte == cr || byte == lf) return Next::goOn;
            if (byte != '~') {
                character = byte;
                break;
            }
            const std::uint8_t after = viewer.byteAt(position);
            if (after == '~') {
                ++position;
                character = '~';
            } else if (after == '=') {
                character = defineHotkey(viewer, position);
            } else if (after == '{') {
                // Only the tilde is dropped; the next pass reads the '{' as an ordinary character.
                sameColumn = true;
            } else if (after == '/') {
                if (Next next = runEmbeddedCommand(viewer, position); next != Next::goOn) return next;
                // A command may have drawn a bar and so moved the cursor.
                viewer.screen.setCursor(state.renderRow, column);
                sameColumn = true;
            } else if (after == '#') {
                position = static_cast<layout::Address>(position + 2);
                sameColumn = true;
            } else if (after == 'R' || after == 'r') {
                ++position;
                state.showPosition = after == 'R' ? 1 : 0;
                // The column is used up, but its cell keeps what it held.
                write = false;
            } else if (isHexDigit(after)) {
                position = parseColourCode(viewer, position);
                sameColumn = true;
            } else {
                character = '~';
            }
        }
        // Hidden output still advances the column and still obeys markup, so "~/N" can show text
        // again.
        if (write && !state.outputHidden) viewer.screen.writeCell(character, state.textAttribute);
    }
    return Next::goOn;
}

layout::Address parseColourCode(Viewer& viewer, layout::Address position) {
    const std::uint8_t high = viewer.byteAt(position);
    const std::uint8_t low = viewer.byteAt(static_cast<layout::Address>(position + 1));
    // With the position unchanged, only the tilde is lost: "~1x" draws "1x".
    if (!isHexDigit(high) || !isHexDigit(low)) return position;
    viewer.state.textAttribute = static_cast<std::uint8_t>(hexValue(high) << 4 | hexValue(low));
    return static_cast<layout::Address>(position + 2);
}

}  // namespace selfdoc
