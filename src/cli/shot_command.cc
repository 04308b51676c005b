/*
 * Runs a document's viewer as play does, but draws the screen it leaves as a PNG, SVG or HTML
 * picture. shotRequestOf settles everything that can be refused early, from the options to the
 * output format, and yields a ShotRequest or an exit code. shotCommand then reads the viewer, sets
 * up and runs the VirtualPc, and has pictureOf turn the final machine state into bytes. Helpers
 * that can fail return a variant whose int is the exit code, already reported, so each caller just
 * passes it on. Nothing is written to the output until the picture is complete.
 */
#include <unistd.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "authoring/screen_picture.hh"
#include "authoring/vga_glyphs.hh"
#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "cli/play_session.hh"
#include "host/console.hh"
#include "image_engine/image_fault.hh"
#include "pc/virtual_pc.hh"
#include "program/file_io.hh"
#include "program/option_parser.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc shot FILE|TEXT [--keys SCRIPT | --keys-file F] -o OUT.png|OUT.svg|OUT.html\n"
    "                    [--format png|svg|html] [--engine native|image] [play options]\n"
    "\n"
    "Runs the viewer of FILE (a self-displaying file, a document program, or a plain text,\n"
    "packed with its name as the title) on the virtual PC as 'selfdoc play' does, types\n"
    "the keys, and draws the 80 x 25 screen the run leaves as a picture: the VGA's 16\n"
    "colours exactly, the code page 437 glyphs, blinking characters (attribute bit 7)\n"
    "and the blinking cursor as the PC shows them.\n"
    "\n"
    "  -o, --output OUT  the picture to write; '-' writes it to standard output (a PNG\n"
    "                    only when that is no terminal)\n"
    "  --format F        png: the VGA's 720 x 400 pixels (9 x 16 a cell) with its own\n"
    "                    glyphs, blinking things at their visible phase; svg: the same size,\n"
    "                    text kept as text, one element per run of a colour; html: a <pre>\n"
    "                    with spans. By default taken from OUT's extension (.png, .svg,\n"
    "                    .html or .htm)\n"
    "  --engine E        the viewer that runs: native (the C++ engine, the default) or\n"
    "                    image (the viewer image's own 8086 code), as for play\n"
    "\n"
    "Every option of 'selfdoc play' but --screen is taken as there (--keys, --mode, --env,\n"
    "--max-ticks, --dir, --start-tick, --exec-fails, --engine, --replace, --overstrike, --encoding, --ansi, --part,\n"
    "--markup, --literal); see 'selfdoc play "
    "--help'\n"
    "for the key script and for when keys are typed. Exit status 0, or 2 on bad use or a bad file.\n";

enum class PictureFormat { png, svg, html };

// Shown when vgaGlyphs() is empty, which matters to PNG alone: the other two formats are made
// without that table.
constexpr std::string_view noGlyphs =
    "this selfdoc was built without the VGA glyphs that a PNG is drawn with; install the Debian "
    "packages fonts-pc and python3-fonttools, then build selfdoc again (make); SVG and HTML need neither";

// Matches the exact lower-case names. "htm" is an extension but not a format name, so --format htm
// is refused.
std::optional<PictureFormat> formatNamed(std::string_view name) {
    if (name == "png") return PictureFormat::png;
    if (name == "svg") return PictureFormat::svg;
    if (name == "html") return PictureFormat::html;
    return std::nullopt;
}

// Looks at the end of the path only, and case counts: "a.png.svg" is an SVG, while "A.PNG" is not
// recognised. The output '-' has no extension, so it needs --format.
std::optional<PictureFormat> formatOfPath(std::string_view path) {
    if (path.ends_with(".png")) return PictureFormat::png;
    if (path.ends_with(".svg")) return PictureFormat::svg;
    if (path.ends_with(".html") || path.ends_with(".htm")) return PictureFormat::html;
    return std::nullopt;
}

// Built from play's own table, so a new play option is accepted here too. That includes --screen,
// which shotRequestOf turns down by hand with a message of its own.
constexpr std::array shotOptions = joinedOptions(
    std::array{
        KnownOption{"output", 'o', true},
        KnownOption{"format", 0, true},
    },
    playOptions);

// What a shot is asked for: the run, and the picture to write and its format.
struct ShotRequest {
    PlaySettings settings;
    // A path, or '-' for standard output.
    std::string output;
    // The initial value is only a placeholder: shotRequestOf sets the real format before it
    // returns a request.
    PictureFormat format = PictureFormat::png;
};

// The format --format names, or the one of the picture's name; or the exit code.
std::variant<PictureFormat, int> pictureFormatOf(const ParsedOptions& options, const std::string& output) {
    // An explicit format beats the extension, so -o a.svg --format png writes a PNG into a.svg. A
    // wrong name is an error and does not fall back on the extension.
    if (const auto name = options.value("format")) {
        if (const auto format = formatNamed(*name)) return *format;
        return failUsage("shot", "--format takes png, svg or html, not '" + shownName(*name) + "'");
    }
    if (const auto format = formatOfPath(output)) return *format;
    return failUsage("shot", "cannot tell the format from '" + shownName(output) + "': give --format png, svg or html");
}

// The request, or the exit code the command ends with at once (the help shown, or bad use).
std::variant<ShotRequest, int> shotRequestOf(std::span<char*> args) {
    auto parsed = parseOptions(args, shotOptions);
    if (auto* problem = std::get_if<std::string>(&parsed)) return failUsage("shot", *problem);
    const auto& options = std::get<ParsedOptions>(parsed);
    // Asked before playSettingsOf checks values, so even --screen with a value play would refuse
    // gets this message.
    if (options.has("screen")) return failUsage("shot", "--screen is play's; a shot is a picture");
    for (const std::string_view name : {"output", "format"}) {
        // One run makes one picture, so a second output or format is refused instead of one of
        // them silently winning.
        if (options.count(name) > 1) return failUsage("shot", "--" + std::string(name) + " given twice");
    }
    // Checks every play option and reads a --keys-file, so faults in these are reported even when
    // help was asked for.
    auto settings = playSettingsOf(options);
    if (auto* problem = std::get_if<std::string>(&settings)) return failUsage("shot", *problem);
    ShotRequest request;
    request.settings = std::move(std::get<PlaySettings>(settings));
    // Placed before the checks on FILE and -o, so help needs neither of them.
    if (options.helpWanted) return showHelp(usage);
    if (options.positional.size() != 1) {
        return failUsage("shot", options.positional.empty() ? "no FILE given" : "give one FILE");
    }
    const auto output = options.value("output");
    if (!output) return failUsage("shot", "needs a picture to write: -o OUT.png, OUT.svg or OUT.html");
    request.output = *output;
    const auto format = pictureFormatOf(options, request.output);
    if (const int* failed = std::get_if<int>(&format)) return *failed;
    request.format = std::get<PictureFormat>(format);
    // Both said before the viewer runs, so that a long run is not wasted on them. A PNG's
    // bytes on a terminal are noise at best and escape sequences at worst.
    if (request.format == PictureFormat::png && request.output == "-" && isatty(STDOUT_FILENO)) {
        return failUsage("shot", "will not write a PNG to a terminal: redirect standard output, or give -o OUT.png");
    }
    // Asked now because screenPng needs the table only after the run, when finding it empty would
    // waste the whole run.
    if (request.format == PictureFormat::png && vgaGlyphs().empty()) return fail("shot: " + std::string(noGlyphs));
    std::error_code error;
    // The error_code overload makes a failed lookup count as "no directory" instead of throwing.
    if (!std::filesystem::is_directory(request.settings.directory, error)) {
        return failUsage("shot", "--dir " + shownName(request.settings.directory.string()) + ": no such directory");
    }
    return request;
}

// The picture of the screen the run left, or the exit code when it cannot be drawn.
std::variant<std::vector<std::uint8_t>, int> pictureOf(const VirtualPc& pc, PictureFormat format) {
    if (format == PictureFormat::png) {
        try {
            // Drawing a PNG can throw a runtime_error; it is turned into an exit code here, so
            // callers see the same kind of result for all formats.
            return screenPng(pc, vgaGlyphs());
        } catch (const std::runtime_error& problem) {
            return fail(std::string("shot: ") + problem.what());
        }
    }
    // SVG and HTML are made as strings and copied to bytes, so that one writing path serves all
    // three formats.
    const std::string text = format == PictureFormat::svg ? screenSvg(pc) : screenHtml(pc);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

int shotCommand(std::span<char*> args) {
    auto asked = shotRequestOf(args);
    if (const int* exitCode = std::get_if<int>(&asked)) return *exitCode;
    // These names refer to members of the request inside `asked`, which therefore has to live to
    // the end of the function.
    const auto& [settings, output, format] = std::get<ShotRequest>(asked);

    // Indexing is valid because shotRequestOf let through exactly one file.
    const std::string& path = settings.positional[0];
    std::string afterwards;
    // Run as play runs it, so that the keys go across a long text's parts as in view.
    auto read = readShownViewer(path, settings.text, &afterwards, settings.part, settings.form);
    if (const int* failed = std::get_if<int>(&read)) return *failed;
    auto& viewer = std::get<ShownViewer>(read);

    VirtualPc pc(settings.directory);
    // Must come before the run, as the viewer meets the machine in the state set here.
    setUp(pc, settings);
    try {
        // A plain copy for the lambda: `settings` is a structured binding, which lambdas could not
        // capture before C++20. The run's result is discarded, since the screen is drawn alike
        // whether the viewer quit, ran out of keys or hit the tick limit.
        const Engine engine = settings.engine;
        (void)pc.run([&](Pc& machine) { return runShownViewer(engine, machine, viewer); });
    } catch (const ImageFault& fault) {
        // No picture is drawn after a fault, so an existing output file keeps its content.
        return fail(std::string("image engine: ") + fault.what());
    }
    if (viewer.text) afterwards += textNotices(path, *viewer.text, settings.text);

    const auto drawn = pictureOf(pc, format);
    if (const int* failed = std::get_if<int>(&drawn)) return *failed;
    // A view into `drawn`, without a copy; it is valid only as long as `drawn` is.
    const auto bytes = std::span<const std::uint8_t>(std::get<std::vector<std::uint8_t>>(drawn));
    // Only the picture's bytes go to standard output. Messages and notices use standard error, so
    // the output can be redirected straight into a file.
    if (output == "-") {
        if (auto problem = writeStandardOutput(bytes)) return fail(problem->message);
    } else if (auto problem = writeOutputFile(output, bytes, std::array{path})) {
        return fail(problem->message);
    }
    // Written once the picture is out, so a failed write reports its error alone, without the
    // notices about the text.
    writeError(afterwards);
    // Unlike play, the viewer's own exit code is not passed on: a picture that was written is a
    // success.
    return exitSuccess;
}

}  // namespace selfdoc
