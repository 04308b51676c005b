/*
 * Turns the words of a command line into PlaySettings and puts those settings into a VirtualPc.
 * Parsed options pass through a row of take functions, each filling its own part of one
 * PlaySettings and returning a message at the first fault, so a caller gets complete settings or
 * one message. Values are range-checked here, which is what lets setUp narrow and pass them on
 * without checks of its own. A caller runs setUp on a fresh machine first and starts the viewer
 * after it.
 */
#include "cli/play_session.hh"

#include <charconv>
#include <optional>
#include <string_view>

#include "cli/command_line.hh"
#include "cli/document_input.hh"
#include "host/console.hh"
#include "pc/dos_environment.hh"
#include "program/file_io.hh"
#include "program/view_options.hh"
#include "text/text_charset.hh"

namespace selfdoc {
namespace {

// The segment, the 32 KB environment and DOS's stack of the image engine end by 640 KB.
constexpr unsigned maxProgramSegment = 0x87F0;

// Accepts decimal digits only, with both bounds included. For an unsigned type from_chars takes
// neither sign nor leading blank, so "-1", "+5" and " 5" all fail.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text, Number least, Number most) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // The end pointer must reach the end of the text, or "25x" would pass as 25. A number too
    // large for the type sets ec, so it is refused rather than wrapped round.
    if (ec != std::errc() || end != text.data() + text.size() || value < least || value > most) return std::nullopt;
    return value;
}

// Returns the message, or an empty string when the keys were stored; `keys` is left as it was on
// failure. `where` names the source, either the option or the file's path.
std::string keysFrom(std::string_view script, std::vector<ScriptedKey>& keys, std::string_view where) {
    auto parsed = parseKeyScript(script);
    // A script's words come back in the message: escaped, as names are, so that a word of
    // control bytes cannot steer the terminal.
    if (auto* error = std::get_if<KeyScriptError>(&parsed)) return shownName(where) + ": " + shownName(error->message);
    keys = std::move(std::get<std::vector<ScriptedKey>>(parsed));
    return {};
}

using Problem = std::optional<std::string>;

Problem takeKeys(const ParsedOptions& options, PlaySettings& settings) {
    // Counts occurrences, not just presence, so --keys given twice is refused as well as --keys
    // together with --keys-file.
    if (options.count("keys") + options.count("keys-file") > 1) return "give the keys once, with --keys or --keys-file";
    std::string problem;
    if (const auto script = options.value("keys")) {
        problem = keysFrom(*script, settings.keys, "--keys");
    } else if (const auto path = options.value("keys-file")) {
        // keyScriptLimit is handed to the reader as the bound on the file. Its error is returned
        // as it comes, without the path prefix that keysFrom puts before a script error.
        auto file = readInputFile(*path, keyScriptLimit, "a key script");
        if (auto* error = std::get_if<FileError>(&file)) return error->message;
        const auto& bytes = std::get<std::vector<std::uint8_t>>(file);
        problem =
            keysFrom(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), settings.keys, *path);
    }
    // Converts between the two conventions: an empty string means success in keysFrom, an empty
    // optional means success among the take functions. With neither option given, the script stays
    // empty.
    if (!problem.empty()) return problem;
    return std::nullopt;
}

// --screen, --trace, --screens and --engine: what the run shows and which viewer runs.
Problem takeRunOptions(const ParsedOptions& options, PlaySettings& settings) {
    if (const auto format = options.value("screen")) {
        if (*format == "text") {
            settings.screen = ScreenFormat::text;
        } else if (*format == "attrs") {
            settings.screen = ScreenFormat::attrs;
        } else if (*format == "json") {
            settings.screen = ScreenFormat::json;
        } else {
            return "--screen takes text, attrs or json, not '" + shownName(*format) + "'";
        }
    }
    if (const auto level = options.value("trace")) {
        // "--trace" alone lists the DOS calls.
        if (!level->empty() && *level != "all" && *level != "dos")
            return "--trace takes dos or all, not '" + shownName(*level) + "'";
        // Any accepted level switches tracing on, and "all" sets the second flag as well, so
        // traceAll never holds without trace.
        settings.trace = true;
        settings.traceAll = *level == "all";
    }
    if (const auto screens = options.value("screens")) {
        if (*screens != "each" && *screens != "end")
            return "--screens takes end or each, not '" + shownName(*screens) + "'";
        settings.screensEach = *screens == "each";
    }
    if (const auto name = options.value("engine")) {
        // The names are known to engineNamed alone; the message repeats them by hand and has to
        // follow when an engine is added.
        const auto engine = engineNamed(*name);
        if (!engine) return "--engine takes native or image, not '" + shownName(*name) + "'";
        settings.engine = *engine;
    }
    return std::nullopt;
}

// Hexadecimal, as DOS tools show segments; low enough that the segment, the environment and
// DOS's stack fit below 640 KB.
std::optional<std::uint16_t> programSegmentOf(std::string_view value) {
    std::string_view digits = value;
    // from_chars does not understand a 0x prefix in base 16: it would read the 0 and stop at the
    // x. So "0x0F00" is cut to "0F00", which gives 3840.
    if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
    unsigned segment = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), segment, 16);
    // A bare "0x" leaves no digits and is refused, as is segment 0. The highest value, 87F0,
    // starts at byte 556,800, which leaves 98,560 bytes below 640 KB (655,360): 64 KB for the
    // segment, 32 KB for the environment and 256 bytes over.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || segment == 0 ||
        segment > maxProgramSegment) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(segment);
}

// --mode, --rows, --mouse-driver, --max-ticks, --start-tick, --segment and --exec-fails: the
// machine the viewer finds.
Problem takeMachineOptions(const ParsedOptions& options, PlaySettings& settings) {
    if (const auto value = options.value("mode")) {
        const auto mode = parseNumber<unsigned>(*value, 0, 255);
        if (!mode) return "--mode takes a video mode from 0 to 255, not '" + shownName(*value) + "'";
        // The upper bound of 255 makes this narrowing lossless.
        settings.mode = static_cast<std::uint8_t>(*mode);
    }
    if (const auto value = options.value("rows")) {
        // The bounds belong with the subtraction in setUp: 1 to 256 rows become 0 to 255, exactly
        // what a byte holds. A lower bound of 0 would wrap round to 255 there.
        const auto rows = parseNumber<unsigned>(*value, 1, 256);
        if (!rows) return "--rows takes a number of screen rows from 1 to 256, not '" + shownName(*value) + "'";
        settings.screenRows = *rows;
    }
    if (const auto value = options.value("mouse-driver")) {
        if (*value != "shown" && *value != "hidden")
            return "--mouse-driver takes shown or hidden, not '" + shownName(*value) + "'";
        // Three states in one optional: unset means no driver at all, false a driver with its
        // cursor hidden, true one with it shown. It is therefore assigned only when the option was
        // given.
        settings.mouseCursorShown = *value == "shown";
    }
    if (const auto value = options.value("max-ticks")) {
        const auto ticks = parseNumber<std::uint64_t>(*value, 1, 1'000'000'000);
        if (!ticks) return "--max-ticks takes a number of ticks from 1 to 1000000000, not '" + shownName(*value) + "'";
        settings.maxTicks = *ticks;
    }
    if (const auto value = options.value("start-tick")) {
        // A tick count starts again at midnight, so the last one allowed is one less than a day's.
        // The message spells that number out and must match ticksPerDay.
        const auto tick = parseNumber<std::uint32_t>(*value, 0, VirtualPc::ticksPerDay - 1);
        if (!tick) return "--start-tick takes a tick count from 0 to 1573039, not '" + shownName(*value) + "'";
        settings.startTick = *tick;
    }
    if (const auto value = options.value("segment")) {
        const auto segment = programSegmentOf(*value);
        if (!segment) return "--segment takes a hexadecimal segment from 1 to 87F0, not '" + shownName(*value) + "'";
        settings.programSegment = *segment;
    }
    // The option is a denial, the setting an affirmation: giving the flag turns the default true
    // into false.
    if (options.has("exec-fails")) settings.executeLoads = false;
    return std::nullopt;
}

// --replace, --overstrike, --ansi, --encoding, --markup, --literal, --part and the Markdown
// options: how a plain text becomes the document.
Problem takeTextOptions(const ParsedOptions& options, PlaySettings& settings) {
    if (const auto value = options.value("replace")) {
        // This setter and the ones below write into settings.text and return a message when they
        // refuse the value.
        if (auto problem = setReplacement(settings.text, *value)) return problem;
    }
    if (const auto value = options.value("overstrike")) {
        if (auto problem = setOverstrike(settings.text, *value)) return problem;
    }
    if (const auto value = options.value("ansi")) {
        if (auto problem = setAnsi(settings.text, *value)) return problem;
    }
    if (const auto value = options.value("encoding")) {
        if (auto problem = setEncoding(settings.text, *value)) return problem;
    }
    // Called whether or not --markup or --literal was given, since both are flags without a value
    // and it looks them up in the options itself.
    if (auto problem = tildeReadingOf(options, settings.text.tildes)) return problem;
    if (const auto value = options.value("part")) {
        const auto part = partNumber(*value);
        if (!part) return "--part takes a part number from 1, not '" + shownName(*value) + "'";
        settings.part = *part;
    }
    // Goes through the shared table rather than a list of names, so an option added to
    // textFormOptions reaches setTextForm without a change here.
    for (const KnownOption& option : textFormOptions) {
        if (const auto value = options.value(option.name)) {
            if (auto problem = setTextForm(settings.form, option.name, *value)) return problem;
        }
    }
    // Tested after the loop, when both settings are final, so the order of --auto and --slides on
    // the command line does not matter.
    if (settings.form.markdown.autoSeconds && !settings.form.markdown.slides) return "--auto works with --slides";
    return std::nullopt;
}

// Runs even without --env, so the block built from an empty list then takes the place of the
// default one.
Problem takeEnvironment(const ParsedOptions& options, PlaySettings& settings) {
    auto block = makeEnvironmentBlock(options.values("env"));
    if (auto* error = std::get_if<EnvironmentError>(&block)) return "--env: " + error->message;
    settings.environment = std::move(std::get<std::vector<std::uint8_t>>(block));
    return std::nullopt;
}

}  // namespace

// Does not look at the number of files or at whether the directory exists; both commands check
// these themselves, after dealing with help.
std::variant<PlaySettings, std::string> playSettingsOf(const ParsedOptions& options) {
    PlaySettings settings;
    settings.positional = options.positional;
    settings.helpWanted = options.helpWanted;
    // The first fault ends the loop, so one message is given even when several options are wrong.
    // All five functions need the same signature, or the braced list has no single type to deduce.
    for (const auto take : {takeKeys, takeRunOptions, takeMachineOptions, takeTextOptions, takeEnvironment}) {
        if (auto problem = take(options, settings)) return *problem;
    }
    if (const auto directory = options.value("dir")) settings.directory = *directory;
    return settings;
}

std::variant<PlaySettings, std::string> parsePlaySettings(std::span<const std::string> args) {
    // These are views into the caller's strings, so `args` has to stay alive while the options are
    // parsed.
    const std::vector<std::string_view> words(args.begin(), args.end());
    auto parsed = parseOptions(words, playOptions);
    if (auto* problem = std::get_if<std::string>(&parsed)) return *problem;
    return playSettingsOf(std::get<ParsedOptions>(parsed));
}

// Only configures the machine; nothing runs until the caller starts it.
void setUp(VirtualPc& pc, const PlaySettings& settings) {
    pc.setKeyScript(settings.keys);
    pc.setVideoMode(settings.mode);
    // The BIOS keeps the number of the last row, not the count: 25 rows are stored as 24, and 256
    // as 255.
    pc.setScreenRows(static_cast<std::uint8_t>(settings.screenRows - 1));
    // The outer test asks whether there is a driver, the dereference whether its cursor is shown.
    // Testing the dereferenced value alone would read an empty optional when no driver was asked
    // for.
    if (settings.mouseCursorShown) pc.setMouseDriver(*settings.mouseCursorShown);
    pc.setMaxTicks(settings.maxTicks);
    pc.setEnvironmentBlock(settings.environment);
    pc.setStartTick(settings.startTick);
    pc.setExecuteResult(settings.executeLoads);
    pc.setProgramSegment(settings.programSegment);
}

// Runs a package directly, with no recorder between viewer and machine. It does not call setUp, so
// settings have to be applied to `pc` beforehand.
RunEnd playViewer(VirtualPc& pc, DocumentPackage& package, Engine engine) {
    return pc.run([&](Pc& machine) { return runViewer(engine, machine, package); });
}

}  // namespace selfdoc
