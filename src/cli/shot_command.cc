#include <unistd.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "authoring/screen_picture.hh"
#include "authoring/vga_glyphs.hh"
#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "cli/play_session.hh"
#include "image_engine/image_fault.hh"
#include "package/document_package.hh"
#include "platform/console.hh"
#include "platform/virtual_pc.hh"
#include "program/file_io.hh"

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

constexpr std::string_view noGlyphs =
    "this selfdoc was built without the VGA glyphs that a PNG is drawn with; install the Debian "
    "packages fonts-pc and python3-fonttools, then build selfdoc again (make); SVG and HTML need neither";

std::optional<PictureFormat> formatNamed(std::string_view name) {
    if (name == "png") return PictureFormat::png;
    if (name == "svg") return PictureFormat::svg;
    if (name == "html") return PictureFormat::html;
    return std::nullopt;
}

std::optional<PictureFormat> formatOfPath(std::string_view path) {
    if (path.ends_with(".png")) return PictureFormat::png;
    if (path.ends_with(".svg")) return PictureFormat::svg;
    if (path.ends_with(".html") || path.ends_with(".htm")) return PictureFormat::html;
    return std::nullopt;
}

}  // namespace

int shotCommand(std::span<char*> args) {
    // -o and --format are this command's; everything else, --engine too, is play's.
    std::vector<std::string> rest;
    std::optional<std::string> output;
    std::optional<std::string> formatName;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = args[i];
        std::optional<std::string>* target = nullptr;
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (const auto equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        }
        if (name == "-o" || name == "--output") target = &output;
        if (name == "--format") target = &formatName;
        if (name == "--screen") return failUsage("shot", "--screen is play's; a shot is a picture");
        if (arg == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (!target) {
            rest.push_back(arg);
            continue;
        }
        if (*target) return failUsage("shot", name + " given twice");
        if (inlineValue) {
            *target = *inlineValue;
        } else if (i + 1 < args.size()) {
            *target = std::string(args[++i]);
        } else {
            return failUsage("shot", name + " needs a value");
        }
    }
    auto parsed = parsePlaySettings(rest);
    if (auto* problem = std::get_if<std::string>(&parsed)) return failUsage("shot", *problem);
    const auto& settings = std::get<PlaySettings>(parsed);
    if (settings.helpWanted) {
        return showHelp(usage);
    }
    if (settings.positional.size() != 1) {
        return failUsage("shot", settings.positional.empty() ? "no FILE given" : "give one FILE");
    }
    if (!output) return failUsage("shot", "needs a picture to write: -o OUT.png, OUT.svg or OUT.html");
    std::optional<PictureFormat> format;
    if (formatName) {
        format = formatNamed(*formatName);
        if (!format) return failUsage("shot", "--format takes png, svg or html, not '" + shownName(*formatName) + "'");
    } else {
        format = formatOfPath(*output);
        if (!format)
            return failUsage(
                "shot", "cannot tell the format from '" + shownName(*output) + "': give --format png, svg or html");
    }
    // Both said before the viewer runs, so that a long run is not wasted on them. A PNG's
    // bytes on a terminal are noise at best and escape sequences at worst.
    if (*format == PictureFormat::png && *output == "-" && isatty(STDOUT_FILENO)) {
        return failUsage("shot", "will not write a PNG to a terminal: redirect standard output, or give -o OUT.png");
    }
    if (*format == PictureFormat::png && vgaGlyphs().empty()) return fail("shot: " + std::string(noGlyphs));
    std::error_code error;
    if (!std::filesystem::is_directory(settings.directory, error)) {
        return failUsage("shot", "--dir " + shownName(settings.directory.string()) + ": no such directory");
    }

    const std::string& path = settings.positional[0];
    std::string afterwards;
    auto input = readShownFile(path, settings.text, &afterwards, settings.part, nullptr, settings.form);
    if (const int* failed = std::get_if<int>(&input)) return *failed;
    auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(input));
    if (auto* problem = std::get_if<PackageError>(&read)) return fail(shownName(path) + ": " + problem->message);

    VirtualPc pc(settings.directory);
    setUp(pc, settings);
    try {
        (void)playViewer(pc, std::get<DocumentPackage>(read), settings.engine);
    } catch (const ImageFault& fault) {
        return fail(std::string("image engine: ") + fault.what());
    }

    std::vector<std::uint8_t> picture;
    if (*format == PictureFormat::png) {
        try {
            picture = screenPng(pc, vgaGlyphs());
        } catch (const std::runtime_error& problem) {
            return fail(std::string("shot: ") + problem.what());
        }
    } else {
        const std::string text = *format == PictureFormat::svg ? screenSvg(pc) : screenHtml(pc);
        picture.assign(text.begin(), text.end());
    }
    const auto bytes = std::span<const std::uint8_t>(picture);
    if (*output == "-") {
        if (auto problem = writeStandardOutput(bytes)) return fail(problem->message);
        writeError(afterwards);
        return exitSuccess;
    }
    if (auto problem = writeOutputFile(*output, bytes, std::array{path})) return fail(problem->message);
    writeError(afterwards);
    return exitSuccess;
}

}  // namespace selfdoc
