#pragma once
// A headless run of the viewer on the virtual PC, as `selfdoc play` and the golden-screen
// tests make it: the options of a run, setting the machine up from them, and the run.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "cli/markdown_input.hh"
#include "package/document_package.hh"
#include "platform/key_script.hh"
#include "platform/virtual_pc.hh"
#include "program/engine_choice.hh"
#include "text/text_package.hh"

namespace selfdoc {

enum class ScreenFormat { text, attrs, json };

struct PlaySettings {
    std::vector<std::string> positional;
    bool helpWanted = false;
    std::vector<ScriptedKey> keys;
    ScreenFormat screen = ScreenFormat::text;
    std::uint8_t mode = 3;
    // The rows of the text screen that the BIOS rows field tells at the start.
    unsigned screenRows = 25;
    // A mouse driver, and whether its cursor is shown at the start; none by default.
    std::optional<bool> mouseCursorShown;
    std::uint64_t maxTicks = 100000;
    std::vector<std::uint8_t> environment{0};
    std::filesystem::path directory = ".";
    bool trace = false;
    // --trace all: every BIOS call and port read too, with its registers.
    bool traceAll = false;
    // --screens each: a screen after every key read and every pause.
    bool screensEach = false;
    std::uint32_t startTick = 0;
    bool executeLoads = true;
    // --segment HEX: where DOS puts the program's prefix (the loader pushes it as the entry's
    // segment, so a file made elsewhere that fills its segment shows it).
    std::uint16_t programSegment = VirtualPc::defaultProgramSegment;
    Engine engine = Engine::native;
    // How a plain text is converted (--replace C, --overstrike colour|strip).
    TextOptions text = shownTextOptions();
    // --part K: which part of a text too long for one document.
    std::size_t part = 1;
    // --from, --wrap, --slides, --auto: how a Markdown text becomes a document.
    TextForm form;
};

// Parses the options of `selfdoc play` (everything after the command name): --keys SCRIPT,
// --keys-file F (read here), --screen text|attrs|json, --mode N, --max-ticks N,
// --env NAME=VALUE (repeated), --dir DIR, --trace [dos|all], --screens end|each,
// --start-tick N, --segment HEX, --exec-fails, --engine native|image, --replace C, --overstrike MODE,
// --from, --wrap N, --slides, --auto N, --help;
// "--name=VALUE" too. Gives a message naming the fault otherwise.
std::variant<PlaySettings, std::string> parsePlaySettings(std::span<const std::string> args);

void setUp(VirtualPc& pc, const PlaySettings& settings);

// Runs the viewer on the package, on the engine, until the run ends. Throws ImageFault as
// runViewer does.
RunEnd playViewer(VirtualPc& pc, DocumentPackage& package, Engine engine = Engine::native);

}  // namespace selfdoc
