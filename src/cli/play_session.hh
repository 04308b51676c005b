#pragma once
// A headless run of the viewer on the virtual PC, as `selfdoc play` and the golden-screen
// tests make it: the options of a run, setting the machine up from them, and the run.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/markdown_input.hh"
#include "package/document_package.hh"
#include "pc/key_script.hh"
#include "pc/virtual_pc.hh"
#include "program/engine_choice.hh"
#include "program/option_parser.hh"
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

// The values --trace may take; "--trace" alone lists the DOS calls.
inline constexpr std::array<std::string_view, 2> traceLevels = {"dos", "all"};

// The options of `selfdoc play`, which `shot` takes too.
inline constexpr std::array playOptions = joinedOptions(
    std::array{
        KnownOption{"keys", 0, true},       KnownOption{"keys-file", 0, true},
        KnownOption{"screen", 0, true},     KnownOption{"mode", 0, true},
        KnownOption{"rows", 0, true},       KnownOption{"mouse-driver", 0, true},
        KnownOption{"max-ticks", 0, true},  KnownOption{"env", 0, true},
        KnownOption{"dir", 0, true},        KnownOption{"trace", 0, true, traceLevels},
        KnownOption{"screens", 0, true},    KnownOption{"start-tick", 0, true},
        KnownOption{"segment", 0, true},    KnownOption{"exec-fails", 0, false},
        KnownOption{"engine", 0, true},     KnownOption{"replace", 0, true},
        KnownOption{"overstrike", 0, true}, KnownOption{"encoding", 0, true},
        KnownOption{"ansi", 0, true},       KnownOption{"part", 0, true},
        KnownOption{"markup", 0, false},    KnownOption{"literal", 0, false},
    },
    textFormOptions);

// The settings of a run from the options of `playOptions` (--keys-file read here; --env
// repeated), or a message naming the fault.
std::variant<PlaySettings, std::string> playSettingsOf(const ParsedOptions& options);

// Parses the options of `selfdoc play` (everything after the command name) by `playOptions`.
std::variant<PlaySettings, std::string> parsePlaySettings(std::span<const std::string> args);

void setUp(VirtualPc& pc, const PlaySettings& settings);

// Runs the viewer on the package, on the engine, until the run ends. Throws ImageFault as
// runViewer does.
RunEnd playViewer(VirtualPc& pc, DocumentPackage& package, Engine engine = Engine::native);

}  // namespace selfdoc
