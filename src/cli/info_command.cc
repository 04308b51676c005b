/*
 * Describes a self-displaying file as text and tells by the exit code whether it could be read as
 * one. runInfo reads the file into a DocumentPackage, and the print functions add their sections
 * to one Listing, which is written only at the end, so a failure on the way leaves no half
 * description. The markup is looked at twice: summarizeMarkup gives what the text shows,
 * reachableMarkup what drawings can reach, and printMarkup sets the two against each other.
 * infoCommand wraps the whole to turn a lack of memory into an ordinary failure.
 */
#include <algorithm>
#include <array>
#include <concepts>
#include <new>
#include <string>
#include <vector>

#include "authoring/dos_load_damage.hh"
#include "authoring/markup_reach.hh"
#include "authoring/markup_summary.hh"
#include "cli/command_line.hh"
#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "codepage/cp437.hh"
#include "host/console.hh"
#include "package/document_package.hh"
#include "package/mz_header.hh"
#include "program/executable_package.hh"
#include "program/file_io.hh"
#include "program/option_parser.hh"
#include "program/viewer_program.hh"

namespace selfdoc {
namespace {

constexpr std::string_view usage =
    "Usage: selfdoc info FILE\n"
    "\n"
    "Checks that FILE is a self-displaying file and describes it: the MZ header, the size,\n"
    "the title, the text and its lines, the markup the text holds, and every program the\n"
    "document can run (each '~/X' that some drawing reaches, at any column offset, past\n"
    "column 80 or past the end of the text, with its line and byte, and the at most 123\n"
    "bytes of it that reach the command interpreter). A viewer image that differs from\n"
    "selfdoc's own outside the title and the DocumentHeader is reported item by\n"
    "item; selfdoc shows such a file with its own image. Of a document program, the document\n"
    "is the one in the slot that the loader maps, and a program that differs from selfdoc's\n"
    "own viewer program outside that slot is named so. Exits with 0 when the file is sound,\n"
    "with 2 and the reason when it is not.\n";

using mz::hex4;

// The description, built as one string and written at once.
struct Listing {
    std::string text;
    Listing& operator<<(std::string_view part) {
        text += part;
        return *this;
    }
    // A char would fit the template below as well, but a plain function wins over a template, so
    // it is written as a character. A std::uint8_t is another type and comes out as a number,
    // which is why printHeader casts the two signature bytes.
    Listing& operator<<(char character) {
        text += character;
        return *this;
    }
    Listing& operator<<(std::integral auto number) {
        text += std::to_string(number);
        return *this;
    }
};

std::string decAndHex(std::uint16_t value) { return std::to_string(value) + " (" + hex4(value) + ")"; }

std::string counted(std::uint32_t count, const std::string& noun) {
    // Every count but 1 takes the s, so an empty text has "0 lines"; a noun with another plural
    // would come out wrong.
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string byteName(std::uint8_t byte) {
    // The bounds leave out the blank and DEL along with the control bytes, so that a name which
    // would not be seen, or would act on the terminal, is written in hex.
    if (byte > 0x20 && byte < 0x7F) return std::string(1, static_cast<char>(byte));
    return hex4(byte).replace(2, 2, "");
}

void printHeader(Listing& out, const DocumentPackage& package) {
    const auto header = package.mzHeader();
    const auto word = [&](std::uint32_t offset) { return mz::readWord(header, offset); };
    out << "MZ header:\n"
        << "  signature            " << static_cast<char>(header[0]) << static_cast<char>(header[1]) << "\n"
        << "  bytes in last page   " << decAndHex(word(mz::lastPageBytes)) << "\n"
        << "  pages                " << decAndHex(word(mz::pageCount)) << "\n"
        << "  relocations          " << word(mz::relocationCount) << "\n"
        << "  header paragraphs    " << word(mz::headerParagraphs) << "\n"
        << "  min extra paragraphs " << hex4(word(mz::minExtraParagraphs)) << "\n"
        << "  max extra paragraphs " << hex4(word(mz::maxExtraParagraphs)) << "\n"
        << "  SS:SP                " << hex4(word(mz::stackSegment)) << ":" << hex4(word(mz::stackPointer)) << "\n"
        << "  checksum             " << hex4(word(mz::checksum)) << "\n"
        << "  CS:IP                " << hex4(word(mz::codeSegment)) << ":" << hex4(word(mz::instructionPointer)) << "\n"
        << "  relocation table     " << hex4(word(mz::relocationTable)) << "\n"
        << "  overlay              " << word(mz::overlayNumber) << "\n";
}

// A file made elsewhere carries its own viewer image; ours is the one that runs.
void printForeignImage(Listing& out, const std::vector<ImageItemDifference>& differences) {
    if (differences.empty()) return;
    // A first pass adds up the bytes and finds the longest name, as the heading needs the total
    // and the column its width before any item is written.
    std::uint32_t total = 0;
    std::size_t width = 0;
    for (const ImageItemDifference& item : differences) {
        total += item.bytes;
        width = std::max(width, item.name.size());
    }
    out << "viewer image: " << counted(total, "byte") << (total == 1 ? " differs" : " differ")
        << " from selfdoc's own outside the title and the DocumentHeader; selfdoc uses its own\n";
    for (const ImageItemDifference& item : differences) {
        // `width` is the longest name's length, so the subtraction cannot go below 2. With names
        // of 4 and 10 characters the blanks are 8 and 2, and the counts line up.
        out << "  " << item.name << std::string(width + 2 - item.name.size(), ' ') << counted(item.bytes, "byte")
            << "\n";
    }
}

void printTitle(Listing& out, std::span<const std::uint8_t> title) {
    // Only NUL cells count as empty here; a blank typed into the title is kept and counted. With
    // NULs up to column 29, five characters and NULs after them, `first` is 30 and `end` 35: "5
    // characters from column 30".
    std::size_t first = 0;
    while (first < title.size() && title[first] == 0) ++first;
    if (first == title.size()) {
        out << "title: none (80 blank cells)\n";
        return;
    }
    // The loop back from the end needs no bound of its own: the cell at `first` is known not to be
    // NUL, so it stops there at the latest. An all-NUL title has already returned above.
    std::size_t end = title.size();
    while (title[end - 1] == 0) --end;
    std::string shown;
    for (std::size_t i = first; i < end; ++i) shown += cp437GlyphUtf8(title[i]);
    out << "title: \"" << shown << "\", " << end - first << " characters from column " << first << "\n";
}

// "'1' 2, '3' 1" for the names or letters that occur, in byte order.
std::string countsByByte(const std::array<std::uint32_t, 256>& counts, bool (*wanted)(std::uint8_t)) {
    std::string out;
    // An unsigned counter, as a std::uint8_t would wrap from 255 to 0 and never reach the size of
    // 256.
    for (unsigned byte = 0; byte < counts.size(); ++byte) {
        // What `wanted` refuses is left out without a word; the caller reports it through
        // countOthers.
        if (counts[byte] == 0 || !wanted(static_cast<std::uint8_t>(byte))) continue;
        if (!out.empty()) out += ", ";
        out += "'" + byteName(static_cast<std::uint8_t>(byte)) + "' " + std::to_string(counts[byte]);
    }
    // printMarkup compares the result with this very word to see whether there was anything to
    // list, so the two must change together.
    return out.empty() ? "none" : out;
}

// The other half of countsByByte: given the same counts and the same test, the two share out the
// 256 entries, so nothing is counted twice or lost.
std::uint32_t countOthers(const std::array<std::uint32_t, 256>& counts, bool (*wanted)(std::uint8_t)) {
    std::uint32_t total = 0;
    for (unsigned byte = 0; byte < counts.size(); ++byte) {
        if (!wanted(static_cast<std::uint8_t>(byte))) total += counts[byte];
    }
    return total;
}

bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

// The commands the text shows, then those that only other drawings reach (another column
// offset, past column 80, across a line end...), which "programs run" lists with the way.
void printMarkup(Listing& out, const DocumentPackage& package, const MarkupReach& reach) {
    const MarkupSummary summary = summarizeMarkup(package);
    std::array<std::uint32_t, 256> reachedOnly{};
    for (const ReachedCommand& c : reach.commands) {
        // A command found at an address where the summary has one is already in its counts; only
        // the rest is added here, by the byte that names it.
        if (!summary.commandAt[c.step.at]) ++reachedOnly[c.step.byte];
    }
    out << "markup:\n"
        << "  labels               " << countsByByte(summary.labels, isDigit);
    if (const auto others = countOthers(summary.labels, isDigit)) out << "; " << others << " with other names";
    out << "\n"
        << "  hotkeys              " << counted(summary.hotkeyDefinitions, "definition") << ", "
        << counted(summary.hotkeyDeletions, "deletion") << "\n"
        << "  commands             " << countsByByte(summary.commands, isCommandLetter);
    if (const auto others = countOthers(summary.commands, isCommandLetter)) {
        out << "; " << others << " with no command letter";
    }
    const std::string letters = countsByByte(reachedOnly, isCommandLetter);
    // The clause appears only when there is something to tell, and "and" only when both kinds
    // occur: with `letters` as "'X' 1" and `others` as 2 it reads "other drawings reach 'X' 1 and
    // 2 with no command letter".
    if (const auto others = countOthers(reachedOnly, isCommandLetter); letters != "none" || others > 0) {
        out << "; other drawings reach";
        if (letters != "none") out << " " << letters;
        if (others > 0) out << (letters != "none" ? " and " : " ") << others << " with no command letter";
    }
    out << "\n"
        << "  colour codes         " << summary.colourCodes << "\n";
}

// Every '~/X' with a program that some drawing can act on, wherever the drawing goes.
void printPrograms(Listing& out, const MarkupReach& reach) {
    // Collected first because the count stands above the list. The pointers look into
    // `reach.commands`, which must not change or go away while they are in use.
    std::vector<const ReachedCommand*> programs;
    for (const ReachedCommand& c : reach.commands) {
        if (c.step.byte == 'X' && c.step.opened) programs.push_back(&c);
    }
    out << "programs run          " << (programs.empty() ? "none" : std::to_string(programs.size())) << "\n";
    for (const ReachedCommand* program : programs) {
        const ReachedCommand& command = *program;
        std::string shown;
        // Turned into glyphs, so that a control byte in a program's name shows as a character and
        // does not reach the terminal as it is.
        for (const std::uint8_t b : command.step.text) shown += cp437GlyphUtf8(b);
        out << "  ";
        if (command.place.line) {
            out << "line " << *command.place.line + 1 << ", byte " << command.place.byte;
        } else {
            out << "address " << hex4(command.step.at) << ", " << command.place.outside;
        }
        out << ": \"" << shown << "\"";
        // `text` holds only what reaches the command interpreter and `textLength` the full length.
        // A program of 200 bytes, cut to 123, gets "the first 123 of its 200 bytes"; one that fits
        // gets no remark.
        if (command.step.textLength > command.step.text.size()) {
            out << " (the first " << command.step.text.size() << " of its " << command.step.textLength
                << " bytes, all that a command holds)";
        }
        if (!command.plain) out << " (" << command.how << ")";
        out << "\n";
    }
}

int runInfo(std::span<char*> args) {
    // The command has no options of its own, so commandLine is given an empty list.
    constexpr std::array<KnownOption, 0> noOptions{};
    auto parsed = commandLine(args, noOptions, "info", usage, "needs exactly one FILE");
    if (const int* done = std::get_if<int>(&parsed)) return *done;
    const auto& options = std::get<ParsedOptions>(parsed);
    const std::string& path = options.positional[0];

    auto bytes = readPackageFile(path, viewerProgram());
    if (auto* error = std::get_if<FileError>(&bytes)) return fail(plainTextInstead(path).value_or(error->message));
    const PackageFile& file = std::get<PackageFile>(bytes);
    auto read = DocumentPackage::read(file.bytes);
    if (auto* error = std::get_if<PackageError>(&read)) {
        return fail(plainTextInstead(path).value_or(shownName(path) + ": " + error->message));
    }
    const auto& package = std::get<DocumentPackage>(read);

    Listing out;
    const std::uint32_t size = package.fileSize();
    out << "file: " << shownName(path) << "\n";
    // A size of 0 means that the file is not a document program, and then there is no program to
    // compare with selfdoc's own either.
    if (file.executableSize != 0) {
        out << "executable: " << file.executableSize << " bytes, the program and the self-displaying file it carries\n";
        if (file.foreignProgram) out << "program: " << foreignProgramNote << "\n";
    }
    // Adding 511 before the division rounds up to whole pages: 1024 bytes make 2 pages, 1025 make
    // 3.
    out << "size: " << size << " bytes, " << (size + 511) / 512 << " pages of 512 bytes\n";
    printHeader(out, package);
    printForeignImage(out, package.foreignImage());
    printTitle(out, package.title());
    // The line table has one entry more than there are lines, so 26 entries mean 25 lines.
    const unsigned lines = package.entryCount() - 1u;
    out << "text: " << counted(package.textLength(), "byte") << ", " << counted(lines, "line") << "\n"
        << "lineTableAddress: " << hex4(package.lineTableAddress()) << "\n";
    // Worked out once and handed to both functions, so that the counts and the list of programs
    // rest on the same analysis.
    const MarkupReach reach = reachableMarkup(package);
    printMarkup(out, package, reach);
    printPrograms(out, reach);
    // Damage of this kind is only a warning: the description is still written and the exit code
    // stays that of success.
    if (const auto damage = dosLoadDamage(package)) out << "warning: " << damage->message << "\n";
    if (!writeOut(out.text)) return fail("cannot write to standard output");
    return exitSuccess;
}

}  // namespace

// Every analysis is bounded by the segment, but the machine may give less memory than even
// that takes (a ulimit): the command then says so and fails as on a bad file.
int infoCommand(std::span<char*> args) {
    try {
        return runInfo(args);
    } catch (const std::bad_alloc&) {
        // By the time this runs, leaving runInfo has freed what the analysis held, which gives the
        // message room to be written.
        writeError("selfdoc: info: out of memory: the analysis needs more memory than this process may take\n");
        return exitFailure;
    }
}

}  // namespace selfdoc
