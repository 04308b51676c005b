// The engine's entry in the web page: the page script hands over the document's bytes and
// runs the viewer on a BrowserPc; these functions are all the page and its engine say to
// each other. Built with em++ (Asyncify), never part of selfdoc itself.

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "browser/browser_pc.hh"
#include "codepage/cp437.hh"
#include "control/viewer.hh"
#include "package/document_package.hh"
#include "pc/key_script.hh"
#include "pc/pc_key_words.hh"

// ---- What the page script provides (page.js, as `Module.page`) ----

// The bodies are JavaScript, which clang-format would read as C++ (and split "!==").
// clang-format off
EM_JS(double, pageNow, (), { return performance.now(); });
EM_JS(double, pageSinceMidnight, (), {
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
});
EM_JS(int, pageTypedKey, (), { return Module.page.typedKey(); });
EM_JS(void, pageTakeTypedKey, (), { Module.page.takeTypedKey(); });
EM_JS(int, pageTakeKeyForWait, (), { return Module.page.takeKeyForWait(); });
EM_ASYNC_JS(void, pageSleep, (double until, int idle), { await Module.page.sleep(until, idle !== 0); });
EM_JS(void, pagePaint, (const std::uint8_t* cells, int row, int column), {
    Module.page.paint(HEAPU8.subarray(cells, cells + 4000), row, column);
});
EM_JS(void, pageDownload, (const char* name, const std::uint8_t* bytes, int length), {
    Module.page.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, pagePrint, (const std::uint8_t* bytes, int length), { Module.page.print(HEAPU8.slice(bytes, bytes + length)); });
EM_JS(void, pageEnded, (int exitCode), { Module.page.ended(exitCode); });
EM_JS(void, pageRefusedName, (const char* why), { Module.page.refusedName(UTF8ToString(why)); });
EM_JS(void, pageRefused, (const char* message), { Module.page.refused(UTF8ToString(message)); });
// clang-format on

namespace selfdoc {
namespace {

class ScriptHost final : public PageHost {
public:
    double now() override { return pageNow(); }
    double sinceMidnight() override { return pageSinceMidnight(); }
    std::optional<KeyWord> typedKey() override { return word(pageTypedKey()); }
    void takeTypedKey() override { pageTakeTypedKey(); }
    std::optional<KeyWord> takeKeyForWait() override { return word(pageTakeKeyForWait()); }
    void sleep(std::optional<double> until, bool idle) override { pageSleep(until ? *until : -1.0, idle ? 1 : 0); }
    void paint(const TextVideo& video) override {
        pagePaint(video.memory().data(), video.cursor().row, video.cursor().column);
    }
    void download(const std::string& name, const std::vector<std::uint8_t>& bytes) override {
        pageDownload(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    }
    void print(const std::vector<std::uint8_t>& bytes) override {
        pagePrint(bytes.data(), static_cast<int>(bytes.size()));
    }
    void ended(std::uint8_t exitCode) override { pageEnded(exitCode); }
    void refusedName(const std::string& why) override { pageRefusedName(why.c_str()); }

private:
    // The page answers -1 for no key.
    static std::optional<KeyWord> word(int answer) {
        if (answer < 0) return std::nullopt;
        return static_cast<KeyWord>(answer);
    }
};

std::string glyphTable;
Viewer* running = nullptr;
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
        pageRefused(error->message.c_str());
        return;
    }
    ScriptHost host;
    BrowserPc pc(host);
    Viewer viewer(pc, std::get<DocumentPackage>(read));
    running = &viewer;
    const std::uint8_t exitCode = startUpViewer(viewer) ? runMainLoop(viewer, Next::restart) : 0;
    running = nullptr;
    if (!pc.hasEnded()) pc.terminate(exitCode);
}

// The line at the top of the text window, counted from 1, for the page's address; 0 before
// the viewer runs and after it has ended.
EMSCRIPTEN_KEEPALIVE int selfdocTopLine() { return running ? running->state.topLine + 1 : 0; }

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
