// The engine's entry in the web page: the page script hands over the document's bytes and
// runs the viewer on a BrowserPc (a text in parts has its own entry, in page_parts); these
// functions and the host's (script_host) are all the page and its engine say to each other.
// Built with em++ (Asyncify), never part of selfdoc itself.

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "codepage/cp437.hh"
#include "control/viewer.hh"
#include "package/document_package.hh"
#include "pc/key_script.hh"
#include "pc/pc_key_words.hh"
#include "web/script_host.hh"

namespace selfdoc {
namespace {

std::string glyphTable;
std::vector<KeyWord> parsedKeys;
std::vector<char> scriptText;

}  // namespace
}  // namespace selfdoc

using namespace selfdoc;

extern "C" {

// Runs the viewer on the document's bytes until it ends; the page is told of the end, or of
// a file that holds no document.
EMSCRIPTEN_KEEPALIVE void selfdocRun(const std::uint8_t* bytes, int length) {
    auto read = DocumentPackage::read(std::span(bytes, static_cast<std::size_t>(length)));
    if (auto* error = std::get_if<PackageError>(&read)) {
        pageRefusedDocument(error->message.c_str());
        return;
    }
    ScriptHost host;
    BrowserPc pc(host);
    Viewer viewer(pc, std::get<DocumentPackage>(read));
    struct ViewerTop final : TopLineSource {
        explicit ViewerTop(const Viewer& v) : viewer(v) {}
        double topLine() const override { return viewer.state.topLine + 1; }
        const Viewer& viewer;
    } top(viewer);
    pageTopLine = &top;
    const std::uint8_t exitCode = startUpViewer(viewer) ? runMainLoop(viewer, Next::restart) : 0;
    pageTopLine = nullptr;
    if (!pc.hasEnded()) pc.terminate(exitCode);
}

// The line at the top of the text window, counted from 1 (of the whole text, for a text in
// parts), for the page's address; 0 before the viewer runs and after it has ended.
EMSCRIPTEN_KEEPALIVE double selfdocTopLine() { return pageTopLine ? pageTopLine->topLine() : 0; }

// The 256 glyphs of code page 437 as UTF-8, one after the other (0x00 as a space), for the
// page's text.
EMSCRIPTEN_KEEPALIVE const char* selfdocGlyphs() {
    if (glyphTable.empty()) {
        for (int byte = 0; byte < 256; ++byte) glyphTable += cp437GlyphUtf8(static_cast<std::uint8_t>(byte));
    }
    return glyphTable.c_str();
}

// The key words of the keys a page reports, as the terminal's key decoder gives them.
EMSCRIPTEN_KEEPALIVE int selfdocNamedKey(int key, int modifiers) {
    if (key < 0 || key > static_cast<int>(NamedKey::backTab)) return 0;
    return namedKeyWord(static_cast<NamedKey>(key), static_cast<std::uint8_t>(modifiers));
}
EMSCRIPTEN_KEEPALIVE int selfdocAsciiKey(int byte) { return asciiKeyWord(static_cast<std::uint8_t>(byte)); }
EMSCRIPTEN_KEEPALIVE int selfdocAltKey(int byte) { return altKeyWord(static_cast<std::uint8_t>(byte)); }
EMSCRIPTEN_KEEPALIVE int selfdocCtrlKey(int byte) { return ctrlKeyWord(static_cast<std::uint8_t>(byte)); }
// A character as a key script's string types it: outside ASCII as the PC types it with Alt
// and the numeric pad, scan code 0 and its code page 437 byte; 0 when no key types it.
EMSCRIPTEN_KEEPALIVE int selfdocCharacterKey(int codePoint) {
    const auto key = keyWordForTypedCharacter(static_cast<char32_t>(codePoint));
    return key ? *key : 0;
}

// Room for a key script of `length` bytes and its NUL, written there by the page. The page
// calls these exports directly: ccall, while the viewer sleeps, would wait for it to end.
EMSCRIPTEN_KEEPALIVE char* selfdocScriptBuffer(int length) {
    scriptText.assign(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, 0);
    return scriptText.data();
}

// Parses a `selfdoc play` key script into the keys typed at the viewer's key reads: their
// number, or -1 for a script that does not parse or times a key.
EMSCRIPTEN_KEEPALIVE int selfdocParseKeyScript(const char* script) {
    parsedKeys.clear();
    const auto parsed = parseKeyScript(script);
    const auto* keys = std::get_if<std::vector<ScriptedKey>>(&parsed);
    if (!keys) return -1;
    for (const ScriptedKey& key : *keys) {
        if (key.waitTicks) return -1;
        parsedKeys.push_back(key.key);
    }
    return static_cast<int>(parsedKeys.size());
}
EMSCRIPTEN_KEEPALIVE int selfdocParsedKey(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < parsedKeys.size()
               ? parsedKeys[static_cast<std::size_t>(index)]
               : 0;
}

}  // extern "C"
