/*
 * Joins the engine to the page script: each ScriptHost method passes its call to a small
 * JavaScript body that asks Module.page, turning C++ values into numbers and pointers into the
 * engine's memory, and key answers back into optionals. Only the sleep is asynchronous: it
 * suspends the engine until the page's promise settles. The pointer through which the page's
 * entries publish the running viewer's top line is defined here too.
 */
#include "web/script_host.hh"

#include <emscripten.h>

// The bodies are JavaScript, which clang-format would read as C++ (and split "!==").
// clang-format off
EM_JS(double, pageNow, (), { return performance.now(); });
// Milliseconds since local midnight by the wall clock, where pageNow counts from the page's own
// start: 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
EM_JS(double, pageSinceMidnight, (), {
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
});
EM_JS(int, pageTypedKey, (), { return Module.page.typedKey(); });
EM_JS(void, pageTakeTypedKey, (), { Module.page.takeTypedKey(); });
EM_JS(int, pageTakeKeyForWait, (), { return Module.page.takeKeyForWait(); });
EM_ASYNC_JS(void, pageSleep, (double until, int idle), { await Module.page.sleep(until, idle !== 0); });
// subarray is a view of the engine's memory, 25 rows of 80 cells at two bytes each, so the page
// must use or copy it before the engine runs on; the slices below are copies.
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

// The page answers -1 for no key.
std::optional<KeyWord> word(int answer) {
    if (answer < 0) return std::nullopt;
    return static_cast<KeyWord>(answer);
}

}  // namespace

const TopLineSource* pageTopLine = nullptr;

double ScriptHost::now() { return pageNow(); }
double ScriptHost::sinceMidnight() { return pageSinceMidnight(); }
std::optional<KeyWord> ScriptHost::typedKey() { return word(pageTypedKey()); }
void ScriptHost::takeTypedKey() { pageTakeTypedKey(); }
std::optional<KeyWord> ScriptHost::takeKeyForWait() { return word(pageTakeKeyForWait()); }
// -1 stands for no deadline, as the number handed to JavaScript cannot be empty.
void ScriptHost::sleep(std::optional<double> until, bool idle) { pageSleep(until ? *until : -1.0, idle ? 1 : 0); }
void ScriptHost::paint(const TextVideo& video) {
    pagePaint(video.memory().data(), video.cursor().row, video.cursor().column);
}
void ScriptHost::download(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    pageDownload(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}
void ScriptHost::print(const std::vector<std::uint8_t>& bytes) {
    pagePrint(bytes.data(), static_cast<int>(bytes.size()));
}
void ScriptHost::ended(std::uint8_t exitCode) { pageEnded(exitCode); }
void ScriptHost::refusedName(const std::string& why) { pageRefusedName(why.c_str()); }

void pageRefusedDocument(const char* message) { pageRefused(message); }

}  // namespace selfdoc
