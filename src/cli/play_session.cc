#include "cli/play_session.hh"

#include <charconv>
#include <optional>
#include <string_view>

#include "cli/document_input.hh"
#include "platform/console.hh"
#include "platform/dos_environment.hh"
#include "program/file_io.hh"
#include "program/view_options.hh"
#include "text/text_charset.hh"

namespace selfdoc {
namespace {

// The segment, the 32 KB environment and DOS's stack of the image engine end by 640 KB.
constexpr unsigned maxProgramSegment = 0x87F0;

template <typename Number>
std::optional<Number> parseNumber(std::string_view text, Number least, Number most) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size() || value < least || value > most) return std::nullopt;
    return value;
}

std::string keysFrom(std::string_view script, std::vector<ScriptedKey>& keys, std::string_view where) {
    auto parsed = parseKeyScript(script);
    // A script's words come back in the message: escaped, as names are, so that a word of
    // control bytes cannot steer the terminal.
    if (auto* error = std::get_if<KeyScriptError>(&parsed)) return shownName(where) + ": " + shownName(error->message);
    keys = std::move(std::get<std::vector<ScriptedKey>>(parsed));
    return {};
}

}  // namespace

std::variant<PlaySettings, std::string> parsePlaySettings(std::span<const std::string> args) {
    PlaySettings settings;
    takeTildeReadingFromEnvironment(settings.text.tildes);
    std::vector<std::string> environment;
    bool keysGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            settings.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            settings.helpWanted = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (const auto equals = arg.find('='); equals != std::string::npos && arg.starts_with("--")) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        }
        const auto flag = [&]() -> std::optional<std::string> {
            if (inlineValue) return name + " takes no value";
            return std::nullopt;
        };
        std::string value;
        const auto takeValue = [&]() -> bool {
            if (inlineValue) {
                value = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };

        if (name == "--trace") {
            // The word after --trace is its level only when it is one.
            const bool level = inlineValue || (i + 1 < args.size() && (args[i + 1] == "all" || args[i + 1] == "dos"));
            settings.trace = true;
            if (level) {
                (void)takeValue();
                if (value != "all" && value != "dos") return "--trace takes dos or all, not '" + shownName(value) + "'";
                settings.traceAll = value == "all";
            }
        } else if (name == "--screens") {
            if (!takeValue()) return name + " needs a value";
            if (value != "each" && value != "end") return "--screens takes end or each, not '" + shownName(value) + "'";
            settings.screensEach = value == "each";
        } else if (name == "--slides") {
            if (auto problem = flag()) return *problem;
            settings.form.markdown.slides = true;
        } else if (name == "--from" || name == "--wrap" || name == "--auto") {
            if (!takeValue()) return name + " needs a value";
            if (auto problem = setTextForm(settings.form, std::string_view(name).substr(2), value)) return *problem;
        } else if (name == "--markup" || name == "--literal") {
            if (auto problem = flag()) return *problem;
            (void)takeTildeOption(name, settings.text.tildes);
        } else if (name == "--exec-fails") {
            if (auto problem = flag()) return *problem;
            settings.executeLoads = false;
        } else if (name == "--keys" || name == "--keys-file" || name == "--screen" || name == "--mode" ||
                   name == "--rows" || name == "--mouse-driver" || name == "--max-ticks" || name == "--env" ||
                   name == "--dir" || name == "--start-tick" || name == "--engine" || name == "--replace" ||
                   name == "--overstrike" || name == "--segment" || name == "--encoding" || name == "--ansi" ||
                   name == "--part") {
            if (!takeValue()) return name + " needs a value";
            if (name == "--keys" || name == "--keys-file") {
                if (keysGiven) return "give the keys once, with --keys or --keys-file";
                keysGiven = true;
                std::string problem;
                if (name == "--keys") {
                    problem = keysFrom(value, settings.keys, "--keys");
                } else {
                    auto file = readInputFile(value, keyScriptLimit, "a key script");
                    if (auto* error = std::get_if<FileError>(&file)) return error->message;
                    const auto& bytes = std::get<std::vector<std::uint8_t>>(file);
                    problem = keysFrom(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                       settings.keys, value);
                }
                if (!problem.empty()) return problem;
            } else if (name == "--screen") {
                if (value == "text") {
                    settings.screen = ScreenFormat::text;
                } else if (value == "attrs") {
                    settings.screen = ScreenFormat::attrs;
                } else if (value == "json") {
                    settings.screen = ScreenFormat::json;
                } else {
                    return "--screen takes text, attrs or json, not '" + shownName(value) + "'";
                }
            } else if (name == "--mode") {
                const auto mode = parseNumber<unsigned>(value, 0, 255);
                if (!mode) return "--mode takes a video mode from 0 to 255, not '" + shownName(value) + "'";
                settings.mode = static_cast<std::uint8_t>(*mode);
            } else if (name == "--rows") {
                const auto rows = parseNumber<unsigned>(value, 1, 256);
                if (!rows) return "--rows takes a number of screen rows from 1 to 256, not '" + shownName(value) + "'";
                settings.screenRows = *rows;
            } else if (name == "--mouse-driver") {
                if (value != "shown" && value != "hidden")
                    return "--mouse-driver takes shown or hidden, not '" + shownName(value) + "'";
                settings.mouseCursorShown = value == "shown";
            } else if (name == "--max-ticks") {
                const auto ticks = parseNumber<std::uint64_t>(value, 1, 1'000'000'000);
                if (!ticks)
                    return "--max-ticks takes a number of ticks from 1 to 1000000000, not '" + shownName(value) + "'";
                settings.maxTicks = *ticks;
            } else if (name == "--start-tick") {
                const auto tick = parseNumber<std::uint32_t>(value, 0, VirtualPc::ticksPerDay - 1);
                if (!tick) return "--start-tick takes a tick count from 0 to 1573039, not '" + shownName(value) + "'";
                settings.startTick = *tick;
            } else if (name == "--segment") {
                // Hexadecimal, as DOS tools show segments; low enough that the segment, the
                // environment and DOS's stack fit below 640 KB.
                std::string_view digits = value;
                if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
                unsigned segment = 0;
                const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), segment, 16);
                if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || segment == 0 ||
                    segment > maxProgramSegment) {
                    return "--segment takes a hexadecimal segment from 1 to 87F0, not '" + shownName(value) + "'";
                }
                settings.programSegment = static_cast<std::uint16_t>(segment);
            } else if (name == "--engine") {
                const auto engine = engineNamed(value);
                if (!engine) return "--engine takes native or image, not '" + shownName(value) + "'";
                settings.engine = *engine;
            } else if (name == "--replace") {
                if (auto problem = setReplacement(settings.text, value)) return *problem;
            } else if (name == "--overstrike") {
                if (auto problem = setOverstrike(settings.text, value)) return *problem;
            } else if (name == "--ansi") {
                if (auto problem = setAnsi(settings.text, value)) return *problem;
            } else if (name == "--encoding") {
                if (auto problem = setEncoding(settings.text, value)) return *problem;
            } else if (name == "--part") {
                const auto part = partNumber(value);
                if (!part) return "--part takes a part number from 1, not '" + shownName(value) + "'";
                settings.part = *part;
            } else if (name == "--env") {
                environment.push_back(value);
            } else {
                settings.directory = value;
            }
        } else {
            return "unknown option " + shownName(name);
        }
    }
    if (settings.form.markdown.autoSeconds && !settings.form.markdown.slides) return "--auto works with --slides";
    auto block = makeEnvironmentBlock(environment);
    if (auto* error = std::get_if<EnvironmentError>(&block)) return "--env: " + error->message;
    settings.environment = std::move(std::get<std::vector<std::uint8_t>>(block));
    return settings;
}

void setUp(VirtualPc& pc, const PlaySettings& settings) {
    pc.setKeyScript(settings.keys);
    pc.setVideoMode(settings.mode);
    pc.setScreenRows(static_cast<std::uint8_t>(settings.screenRows - 1));
    if (settings.mouseCursorShown) pc.setMouseDriver(*settings.mouseCursorShown);
    pc.setMaxTicks(settings.maxTicks);
    pc.setEnvironmentBlock(settings.environment);
    pc.setStartTick(settings.startTick);
    pc.setExecuteResult(settings.executeLoads);
    pc.setProgramSegment(settings.programSegment);
}

RunEnd playViewer(VirtualPc& pc, DocumentPackage& package, Engine engine) {
    return pc.run([&](Pc& machine) { return runViewer(engine, machine, package); });
}

}  // namespace selfdoc
