/*
 * Checks one document or text and prints what it finds, as lines or as JSON, with an exit status
 * that sums it up. runCheck reads the options and has inputFindings load the input; a packaged
 * document goes straight to documentFindings, while a text goes part by part through textFindings
 * and addPartFindings, which calls documentFindings for each. Steps that can fail return a variant
 * whose int is the exit code, and callers pass it up unchanged because the reason has already been
 * told. Remarks meant for standard error gather in `afterwards` and are written once the findings
 * are out.
 */
#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>

#include "authoring/document_check.hh"
#include "authoring/dos_load_damage.hh"
#include "authoring/loop_check.hh"
#include "authoring/screen_dump.hh"
#include "cli/command_line.hh"
#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "cli/markdown_input.hh"
#include "host/console.hh"
#include "package/document_package.hh"
#include "program/executable_package.hh"
#include "program/option_parser.hh"
#include "text/text_charset.hh"

namespace selfdoc {
namespace {

// Keep this in step with knownOptions and with the code below that looks options up by name. The
// exit statuses promised at its end are those runCheck and checkCommand return.
constexpr std::string_view usage =
    "Usage: selfdoc check FILE|TEXT [--json] [--strict] [--no-run] [--replace C]\n"
    "                               [--overstrike colour|strip] [--encoding NAME] [--ansi colour|strip]\n"
    "                               [--part K]\n"
    "                               [--from markdown|text] [--wrap N] [--slides [--auto N]]\n"
    "                               [--markup | --literal]\n"
    "\n"
    "Reads a self-displaying file, a document program, or a plain text as 'selfdoc pack'\n"
    "would take it ('-' reads standard input), and reports what a reader would trip over, each with\n"
    "its level, its line and column (the column counts the characters of the line, markup\n"
    "included) and its kind:\n"
    "  error    markup that breaks: a text in braces or a hotkey target never closed, a\n"
    "           colour code with a bad digit, a command letter that is no command;\n"
    "  warning  a likely mistake: a hotkey on one of the viewer's own keys, a label or a\n"
    "           hotkey target that is never found, a tilde that starts nothing, a CR or LF\n"
    "           inside a line, text past the last column any view shows, a 21st hotkey, a\n"
    "           target of 10 characters or more, whose closing quote shows, a command that\n"
    "           the text does not show (reached at another column offset, behind an escaped\n"
    "           tilde, or past the end of the text), a loop that the reader's keys lead\n"
    "           back into, a document program that is not selfdoc's own viewer program\n"
    "           outside its document slot (what it runs is not what was checked);\n"
    "  note     every program the document runs, with the keys and pages that lead to it,\n"
    "           function keys without labels, a loop that the reader's key leaves, such as\n"
    "           a slide show.\n"
    "Loops are found by running the document on the virtual PC from the first page, each\n"
    "label and each place a hotkey can land, with no key typed; when the view comes round,\n"
    "Down is pressed once to see whether a key leaves the loop. A run ends at a key read, at\n"
    "a state seen before, or at one an earlier run followed: check ends on any document.\n"
    "\n"
    "  --json    one JSON object: file, findings (level, line, column, kind, message); line\n"
    "            and column 0 for a finding about the whole document\n"
    "  --strict  count notes too: exit 1 with any finding\n"
    "  --no-run  skip the runs on the virtual PC\n"
    "  --replace C, --overstrike M, --encoding NAME, --ansi M  how a plain text is read, as for\n"
    "            'selfdoc play'\n"
    "  --markup, --literal  read a plain text's tildes as markup, or as it is (default:\n"
    "            as 'selfdoc view --help' says)\n"
    "  --part K  of a text too long for one document, check part K alone of the cut that\n"
    "            'selfdoc pack --split' makes (default: every part in turn); lines are\n"
    "            numbered as in the whole text\n" SELFDOC_TEXT_FORM_HELP
    "\n"
    "A plain text's characters that code page 437 lacks are written in its letters, or\n"
    "as '?'; how many is said on standard error.\n"
    "\n"
    "Exit status: 0 with no errors and no warnings (notes only), 1 with an error or a\n"
    "warning (with --strict, any finding), 2 on bad use or a bad file.\n";

// The last field says whether the option takes a value: --replace does, --json does not. The
// options of the text form are added by the wrapper.
constexpr auto knownOptions = withTextFormOptions(std::array{
    KnownOption{"json", 0, false},
    KnownOption{"strict", 0, false},
    KnownOption{"no-run", 0, false},
    KnownOption{"replace", 0, true},
    KnownOption{"overstrike", 0, true},
    KnownOption{"part", 0, true},
    KnownOption{"encoding", 0, true},
    KnownOption{"ansi", 0, true},
    KnownOption{"markup", 0, false},
    KnownOption{"literal", 0, false},
});

// Built by hand, so every string must go through jsonString, or a quote in a path or message would
// break the object. Line and column are written even when 0, so each finding has the same five
// fields.
std::string findingsJson(const std::string& path, const std::vector<Finding>& findings) {
    std::string out = "{\"file\": " + jsonString(path) + ", \"findings\": [";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // The separator goes before each item, so no comma trails the last one; with no findings
        // the list closes on the same line as [].
        out += (i == 0 ? "\n  " : ",\n  ");
        out += "{\"level\": " + jsonString(std::string(levelName(f.level))) + ", \"line\": " + std::to_string(f.line) +
               ", \"column\": " + std::to_string(f.column) + ", \"kind\": " + jsonString(f.kind) +
               ", \"message\": " + jsonString(f.message) + "}";
    }
    return out + (findings.empty() ? "]}\n" : "\n]}\n");
}

std::string findingsText(const std::string& path, const std::vector<Finding>& findings) {
    if (findings.empty()) return path + ": no findings\n";
    std::string out;
    for (const Finding& f : findings) {
        out += path + ":";
        if (f.line > 0) out += std::to_string(f.line) + ":" + std::to_string(f.column) + ":";
        out += " ";
        out += levelName(f.level);
        out += ": " + f.message + " [" + f.kind + "]\n";
    }
    return out;
}

// How a plain text is read: --replace, --overstrike, --ansi, --encoding, --markup and
// --literal; or the exit code once one is refused.
std::variant<TextOptions, int> checkTextOptions(const ParsedOptions& options) {
    // Starts from the defaults for shown text and changes only what was given. The first bad value
    // ends it, so one mistake gives one message.
    TextOptions textOptions = shownTextOptions();
    if (const auto value = options.value("replace")) {
        if (auto problem = setReplacement(textOptions, *value)) return failUsage("check", *problem);
    }
    if (const auto value = options.value("overstrike")) {
        if (auto problem = setOverstrike(textOptions, *value)) return failUsage("check", *problem);
    }
    if (const auto value = options.value("ansi")) {
        if (auto problem = setAnsi(textOptions, *value)) return failUsage("check", *problem);
    }
    if (const auto value = options.value("encoding")) {
        if (auto problem = setEncoding(textOptions, *value)) return failUsage("check", *problem);
    }
    if (const auto refused = takeTextReading(options, "check", textOptions)) return *refused;
    return textOptions;
}

// The findings of one document, its lines numbered from `linesBefore` + 1.
std::vector<Finding> documentFindings(const DocumentPackage& package, std::span<const std::uint8_t> file,
                                      bool foreignProgram, bool run, std::uint64_t linesBefore) {
    // Must run first: besides its findings it yields the starting places, and whether the hotkey
    // table matters, which findLoops needs below.
    auto check = checkDocument(package);
    if (foreignProgram) {
        check.findings.push_back(
            {FindingLevel::warning, 0, 0, "foreign-program", "the program: " + std::string(foreignProgramNote)});
    }
    if (const auto damage = dosLoadDamage(package)) {
        check.findings.push_back({FindingLevel::warning, damage->firstLine, 1, "dos-overwrites", damage->message});
    }
    // The costly step, as it runs the document on the virtual PC; --no-run leaves it out and keeps
    // the findings above.
    if (run) {
        auto loops = findLoops(file, check.starts, check.hotkeyTableMatters);
        check.findings.insert(check.findings.end(), loops.begin(), loops.end());
    }
    // Loop findings were appended at the end, so sorting waits until all are in. The shift below
    // adds the same number to every line above 0, so it cannot upset their order.
    sortFindings(check.findings);
    for (Finding& finding : check.findings) {
        if (finding.line > 0) finding.line += static_cast<std::size_t>(linesBefore);
    }
    return check.findings;
}

// The findings of part k of a text, added to `into`; those about the whole document once for
// all parts. False when the part cannot be packed (said).
bool addPartFindings(LongText& text, std::size_t k, bool run, std::vector<Finding>& into) {
    // The part's bytes live only in this call, so checking a long text holds one part's file here
    // at a time; only the findings build up.
    const auto file = text.file(k);
    if (!file) return false;
    const auto package = DocumentPackage::read(*file);
    if (!std::holds_alternative<DocumentPackage>(package)) return false;
    // firstLine counts from 0 and so equals the number of lines before the part. The program is
    // never foreign here, as the part was packed from a text.
    for (Finding& finding :
         documentFindings(std::get<DocumentPackage>(package), *file, false, run, text.part(k)->firstLine)) {
        // Only findings without a line are compared, by kind and message: one that holds for three
        // parts is listed once, while the same mistake on two lines is listed twice.
        const bool said = finding.line == 0 && std::any_of(into.begin(), into.end(), [&](const Finding& f) {
                              return f.line == 0 && f.kind == finding.kind && f.message == finding.message;
                          });
        if (!said) into.push_back(std::move(finding));
    }
    return true;
}

// The findings of a text in parts: of part `part` (from 1) alone when given, else of every part
// in turn, one at a time, so that a text of any length is checked in the memory of a part.
// Or the exit code once the reason is said.
std::variant<std::vector<Finding>, int> textFindings(const std::string& path, LongText& text,
                                                     std::optional<std::size_t> part, bool run,
                                                     std::string& afterwards) {
    const std::string where = path == "-" ? "standard input" : shownName(path);
    std::vector<Finding> findings;
    if (part) {
        // The user counts parts from 1 and LongText from 0, hence the - 1 here and the + 1
        // wherever a part is named.
        if (!text.part(*part - 1)) {
            const std::size_t parts = text.lastPart() + 1;
            return fail(where + ": --part " + std::to_string(*part) + ": " +
                        (parts == 1 ? std::string("there is only part 1")
                                    : "the text has " + std::to_string(parts) + " parts"));
        }
        if (!addPartFindings(text, *part - 1, run, findings)) return fail(where + ": cannot pack part");
        // The remark is needed only when the text has more than this part; for a text that fits in
        // one document, --part 1 passes without it.
        if (*part > 1 || !text.complete() || text.partsFound() > 1) {
            const LongText::Part& checked = *text.part(*part - 1);
            afterwards += "selfdoc: " + where + ": more than one document holds: part " + std::to_string(*part) +
                          " checked, lines " + std::to_string(checked.firstLine + 1) + "-" +
                          std::to_string(checked.firstLine + checked.lines) +
                          " (without --part, every part is checked)\n";
        }
        return findings;
    }
    std::size_t checkedParts = 0;
    // Asks for parts until there is none, so the number need not be known beforehand; the index
    // then serves as the count. A part that cannot be packed ends the whole check, and the
    // findings so far are not printed.
    for (; text.part(checkedParts); ++checkedParts) {
        if (!addPartFindings(text, checkedParts, run, findings))
            return fail(where + ": cannot pack part " + std::to_string(checkedParts + 1));
    }
    if (checkedParts > 1) {
        afterwards += "selfdoc: " + where + ": more than one document holds: checked in " +
                      std::to_string(checkedParts) +
                      " parts, as 'selfdoc pack --split' cuts it, its lines numbered as in the whole text\n";
    }
    return findings;
}

// The findings of the input, or the exit code once the reason is said.
std::variant<std::vector<Finding>, int> inputFindings(const std::string& path, const ParsedOptions& options,
                                                      const TextOptions& textOptions, std::string& afterwards) {
    // Both options are checked before the input is read, so a bad value is refused without waiting
    // for standard input.
    const auto part = partOption(options, "check");
    if (const int* refused = std::get_if<int>(&part)) return *refused;
    const auto form = textFormOf(options, "check");
    if (const int* refused = std::get_if<int>(&form)) return *refused;
    auto input = readShownText(path, textOptions, &afterwards, std::get<TextForm>(form));
    if (const int* failed = std::get_if<int>(&input)) return *failed;
    // A reference into `input`, which must therefore live as long as `shown` is used.
    auto& shown = std::get<ShownText>(input);
    const bool run = !options.has("no-run");
    if (shown.text) {
        // partOption yields a number even when --part is absent, so has() must tell the two cases
        // apart; going by the number alone would limit the check to a single part.
        auto findings = textFindings(path, *shown.text,
                                     options.has("part") ? std::optional(std::get<std::size_t>(part)) : std::nullopt,
                                     run, afterwards);
        // Added after textFindings, so remarks on the parts come before those on the characters.
        afterwards += textNotices(path, *shown.text, textOptions);
        return findings;
    }
    const std::string where = path == "-" ? "standard input" : shownName(path);
    // A packaged document counts as one part: --part 1 is accepted and changes nothing, --part 2
    // is refused.
    if (std::get<std::size_t>(part) > 1) {
        return fail(where + ": --part " + std::to_string(std::get<std::size_t>(part)) + ": there is only part 1");
    }
    auto read = DocumentPackage::read(shown.file);
    if (auto* error = std::get_if<PackageError>(&read)) return fail(shownName(path) + ": " + error->message);
    // No lines come before a whole document, so its findings keep their own line numbers.
    return documentFindings(std::get<DocumentPackage>(read), shown.file, shown.foreignProgram, run, 0);
}

int runCheck(std::span<char*> args) {
    auto parsed = commandLine(args, knownOptions, "check", usage, "needs exactly one FILE or TEXT");
    if (const int* done = std::get_if<int>(&parsed)) return *done;
    const auto& options = std::get<ParsedOptions>(parsed);
    // Relies on commandLine having refused any other number of names.
    const std::string& path = options.positional[0];
    auto taken = checkTextOptions(options);
    if (const int* refused = std::get_if<int>(&taken)) return *refused;
    std::string afterwards;
    auto found = inputFindings(path, options, std::get<TextOptions>(taken), afterwards);
    if (const int* failed = std::get_if<int>(&found)) return *failed;
    const auto& findings = std::get<std::vector<Finding>>(found);
    // The JSON gets the path as it was given, so that a program can match it with its own; the
    // text form gets the name made for display.
    if (!writeOut(options.has("json") ? findingsJson(path, findings) : findingsText(shownName(path), findings))) {
        return fail("cannot write to standard output");
    }
    // Goes to standard error, so JSON on standard output stays a single object, and comes last, so
    // the remarks follow the findings on a screen.
    writeError(afterwards);
    const bool strict = options.has("strict");
    // Without --strict notes do not count: two notes alone give exitSuccess, and with it
    // exitFindings. An empty list gives exitSuccess either way.
    const bool failed = std::any_of(findings.begin(), findings.end(),
                                    [&](const Finding& f) { return strict || f.level != FindingLevel::note; });
    return failed ? exitFindings : exitSuccess;
}

}  // namespace

// Every analysis is bounded by the segment, but the machine may give less memory than even
// that takes (a ulimit): the command then says so and fails as on a bad file.
int checkCommand(std::span<char*> args) {
    try {
        return runCheck(args);
    } catch (const std::bad_alloc&) {
        // By now everything runCheck held has been released by the unwinding, which leaves room
        // for writing the message.
        writeError("selfdoc: check: out of memory: the analysis needs more memory than this process may take\n");
        // Not exitFindings: a script must be able to tell a check that broke off from one that
        // found mistakes.
        return exitFailure;
    }
}

}  // namespace selfdoc
