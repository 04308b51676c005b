/*
 * Takes one input apart from the back: the keys line is looked for first, the image line only in
 * what lies before it, and what is left in front is the text. Image records become patches through
 * imageDataAddress, which folds every index into the listed ranges, so no record is refused for
 * its index. What follows the keys line goes to parseKeyScript, and to compactKeys when that
 * fails, so that bytes which are no script can still type keys. The result's text is a view of the
 * input, which must outlive it.
 */
#include "viewer_input.hh"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "package/layout.hh"

namespace selfdoc::fuzz {
namespace {

constexpr std::string_view marker = "=== keys";
constexpr std::string_view imageMarker = "=== image\n";

// What may differ from our own image when the viewer runs, as [first, end) load addresses:
// the title, which is per document, and the state the running viewer changes itself. The
// constant items (messages, prompts, capacities, KeyTable) are always ours, so a patch there
// would only be overwritten.
constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 11> imageData = {{
    {layout::hiddenMessageDecoded, layout::hiddenMessageDecoded + 1},
    {layout::videoSegment, layout::hotkeyTargetAddresses},  // video, flags, hotkey keys
    {layout::hotkeyTargets, layout::viewerCode},
    {layout::insertMode, layout::insertMode + 1},
    {layout::fileNameField + 1, layout::fileNameField + 1 + 64},
    {layout::textAttribute, layout::keyTable},  // textAttribute, StatusBar
    {layout::titleBar, layout::titleBar + layout::titleWidth},
    {layout::searchLength, layout::searchField},
    {layout::searchField + 1, layout::searchField + 1 + 63},
    {layout::lineNumberField + 1, layout::lineNumberField + 1 + 4},
    {layout::topLine, layout::documentHeader},  // topLine, columnOffset, renderRow
}};

std::uint16_t imageDataAddress(std::uint32_t index) {
    std::uint32_t size = 0;
    for (const auto& [first, end] : imageData) size += end - first;
    index %= size;
    // The first range is one byte long: index 0 gives hiddenMessageDecoded, while index 1 becomes
    // 0 for the second range and gives videoSegment. The modulo has brought index below the total,
    // so a range is found before the loop ends.
    for (const auto& [first, end] : imageData) {
        if (index < static_cast<std::uint32_t>(end - first)) return static_cast<std::uint16_t>(first + index);
        index -= end - first;
    }
    return imageData[0].first;
}

std::vector<ImagePatch> imagePatches(std::span<const std::uint8_t> records) {
    std::vector<ImagePatch> patches;
    // Bytes short of a full record are dropped, such as the LF before the keys line, which still
    // belongs to this section: 7 bytes make two patches.
    for (std::size_t at = 0; at + 3 <= records.size(); at += 3) {
        patches.push_back(ImagePatch{imageDataAddress(records[at] | records[at + 1] << 8), records[at + 2]});
    }
    return patches;
}

// The keys the viewer acts on, then every printable character (hotkeys, prompts, S).
std::vector<KeyWord> makeKeyTable() {
    std::vector<KeyWord> table;
    const auto named = parseKeyScript(
        "Esc Enter Tab Backspace Space Up Down Left Right Home End PgUp PgDn Ins Del "
        "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 A-k C-y");
    for (const ScriptedKey& key : std::get<std::vector<ScriptedKey>>(named)) table.push_back(key.key);
    // Space is already among the names, so the characters begin at 0x21. The order is part of the
    // input format: a key put in ahead of others changes what the bytes of stored inputs type.
    for (int c = 0x21; c < 0x7F; ++c) table.push_back(*keyWordForCharacter(static_cast<std::uint8_t>(c)));
    return table;
}

std::vector<ScriptedKey> compactKeys(std::span<const std::uint8_t> bytes) {
    static const std::vector<KeyWord> table = makeKeyTable();
    std::vector<ScriptedKey> keys;
    std::optional<std::uint32_t> wait;
    for (const std::uint8_t b : bytes) {
        if (b >= 0xC0) {
            // Of several wait bytes in a row the last one counts, and one with no key after it is
            // lost. C5 then 00 gives Esc with a wait of 5.
            wait = b - 0xC0u;
            continue;
        }
        keys.push_back(ScriptedKey{table[b % table.size()], wait});
        wait.reset();
    }
    return keys;
}

// Where a line starting with the marker begins, or the end.
std::size_t findMarkerLine(std::span<const std::uint8_t> input, std::string_view lineStart) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    if (text.starts_with(lineStart)) return 0;
    const std::size_t found = text.find("\n" + std::string(lineStart));
    // The + 1 steps over the LF, which so stays with the part before the marker.
    return found == std::string_view::npos ? input.size() : found + 1;
}

}  // namespace

ViewerInput splitViewerInput(std::span<const std::uint8_t> input) {
    ViewerInput result;
    const std::size_t markerAt = findMarkerLine(input, marker);
    const auto document = input.first(markerAt);
    const std::size_t imageAt = findMarkerLine(document, imageMarker);
    result.text = document.first(imageAt);
    if (imageAt < document.size()) result.imagePatches = imagePatches(document.subspan(imageAt + imageMarker.size()));
    if (markerAt == input.size()) return result;

    const auto rest = input.subspan(markerAt + marker.size());
    const auto lineEnd = std::find(rest.begin(), rest.end(), std::uint8_t{'\n'});
    // The letters may come in any order; of 'm', '2' and 'v' the last one wins, and other
    // characters are ignored.
    for (auto it = rest.begin(); it != lineEnd; ++it) {
        switch (*it) {
            case 'm': result.videoMode = 7; break;
            case '2': result.videoMode = 2; break;
            case 'v': result.videoMode = 0x13; break;
            case 'n': result.nearMidnight = true; break;
            case 'c': result.comspec = true; break;
            case 'f': result.executeFails = true; break;
            case 'L': result.fillSegment = true; break;
            default: break;
        }
    }
    // A keys line without an LF leaves an empty script.
    const auto script =
        lineEnd == rest.end() ? rest.last(0) : rest.subspan(static_cast<std::size_t>(lineEnd - rest.begin()) + 1);
    const std::string_view scriptText(reinterpret_cast<const char*>(script.data()), script.size());
    auto parsed = parseKeyScript(scriptText);
    if (auto* keys = std::get_if<std::vector<ScriptedKey>>(&parsed)) {
        result.keys = std::move(*keys);
    } else {
        result.keys = compactKeys(script);
    }
    return result;
}

}  // namespace selfdoc::fuzz
