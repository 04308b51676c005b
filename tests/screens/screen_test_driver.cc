// Runs golden-screen cases: each directory with a `doc` (or a Markdown `doc.md`, written as a
// document as every command writes one) is packed, or with `lines` (a count of numbered lines)
// has that text read as a plain text is (a part at a time when longer than one document); it
// is run headless on the virtual PC with its keys and options, and what the run left is compared with the expected
// files beside it. SELFDOC_UPDATE_GOLDEN=yes rewrites the expected files that differ instead, showing for each the diff
// a failure shows; any other value shows those diffs and writes nothing.
//
//   selfdoc_screen_tests [--engine native|image] [--compare] DIR...
//
// every case in or below each DIR, on the engine named (default native); with --compare each
// case also runs on the other engine, and the two runs must agree on everything they left.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../unit/temp_directory.hh"
#include "attribute_letters.hh"
#include "authoring/screen_dump.hh"
#include "cli/document_input.hh"
#include "cli/play_session.hh"
#include "codepage/utf8.hh"
#include "image_engine/image_fault.hh"
#include "markdown/markdown_document.hh"
#include "package/document_package.hh"
#include "package/packer.hh"
#include "pc/virtual_pc.hh"
#include "program/engine_choice.hh"

namespace fs = std::filesystem;

namespace selfdoc {
namespace {

// Nothing when the file cannot be opened, an empty string when it is empty: callers rely on the
// difference to tell an absent expected file from one that expects no output. Binary mode keeps CR
// LF as stored.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeFile(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Only the end is trimmed, and tabs stay: "3 7 \r\n" becomes "3 7".
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// LF ends a line rather than parting two, so "a\nb\n" and "a\nb" both give two lines and an empty
// text gives none; an empty line in the middle is kept.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Words of an `args` file; double quotes group a word with spaces.
std::vector<std::string> argumentsOf(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            // A quote starts a word even with nothing in it, so "" gives an empty word, and text
            // touching a quote joins on: a"b c"d is the one word ab cd. There is no way to escape
            // a quote.
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it when the file ends without a line end; a quote left open
    // takes in the rest of the file as one word.
    if (inWord) words.push_back(word);
    return words;
}

// Cells of a row as the glyphs they are, for pointing at a column.
std::vector<std::string> cellsOf(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = at;
        // Called only to move `at` past one code point; the cell is the bytes it stepped over. A
        // box-drawing glyph of three UTF-8 bytes thus counts as one column.
        nextCodePoint(line, at);
        cells.emplace_back(line.substr(start, at - start));
    }
    return cells;
}

// File contents keyed by path relative to the root, with forward slashes on every platform, so
// that expected and written sets can be compared by name. A root that is no directory gives an
// empty map.
std::map<std::string, std::string> filesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    std::error_code error;
    if (!fs::is_directory(root, error)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = *readFile(entry.path());
    }
    return files;
}

// Everything a run left that a case can look at.
struct RunResult {
    std::string fault;  // the image engine's message when it stopped the run, else empty
    std::string screen;
    std::string attrs;
    // Row and column from the virtual PC, parted by a space, as in "24 0".
    std::string cursor;
    // The exit code in decimal, or "none" when the PC has none.
    std::string exit;
    std::string ended;
    std::vector<std::string> trace;
    std::string lpt1;
    std::string lpt2;
    std::map<std::string, std::string> files;
    // Compared between the two engines only; no expected file holds it.
    std::uint64_t calls = 0;
    // Anything but 0 is a fault, whatever the expected files say.
    std::uint64_t callsAfterExit = 0;
};

std::string textOf(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

// What a run does with the expected files: compare them, show how an update would change
// them, or change them (and show how).
enum class Update { no, preview, write };

// Filled once by main and copied into each CaseRun; the defaults are a plain check on the native
// engine.
struct Options {
    Engine engine = Engine::native;
    bool compare = false;
    Update update = Update::no;
};

// One case from its directory to its verdict: prepare makes the document or text, runOn runs it,
// the compare methods report and collect what differs, and finish decides the result and does the
// writing. Messages, the failure mark and the pending rewrites build up in the fields and are not
// reset, so an object serves for one run.
class CaseRun {
public:
    CaseRun(fs::path directory, const Options& options) : dir_(std::move(directory)), options_(options) {}

    // 0 passed (or updated), 1 differs, 2 the case cannot run.
    int run() {
        std::vector<std::string> arguments;
        // The case's `keys` go in as an option ahead of the words of `args`, so both pass through
        // the one settings parser and a bad script is reported as a case that cannot run.
        if (fs::exists(dir_ / "keys")) arguments = {"--keys-file", (dir_ / "keys").string()};
        if (const auto args = readFile(dir_ / "args")) {
            for (auto& word : argumentsOf(*args)) arguments.push_back(std::move(word));
        }
        auto parsed = parsePlaySettings(arguments);
        if (auto* problem = std::get_if<std::string>(&parsed)) return broken("keys or args: " + *problem);
        auto& settings = std::get<PlaySettings>(parsed);
        // The case directory itself supplies what is shown, so a file name or other loose word in
        // `args` has nothing to refer to.
        if (!settings.positional.empty()) return broken("args: unexpected '" + settings.positional[0] + "'");
        if (auto problem = prepare(settings)) return broken(*problem);

        RunResult result;
        if (auto problem = runOn(options_.engine, settings, result)) return broken(*problem);
        // A fault does not end the case: the comparisons below still run and show how far the
        // screen, trace and files had come. It does keep an update from writing anything.
        if (!result.fault.empty()) fault("the image engine stopped the run: " + result.fault);
        if (result.callsAfterExit != 0) {
            fault("the viewer called the PC " + std::to_string(result.callsAfterExit) + " times after it ended");
        }
        // The screen is the one expected file a case must have; the others are looked at only
        // where the case keeps them.
        compareRows("screen", result.screen, true);
        compareAttributes(result.attrs);
        compareValue("cursor", result.cursor);
        compareValue("exit", result.exit);
        compareValue("ended", result.ended);
        compareTrace(result.trace);
        compareDevice("lpt1", result.lpt1);
        compareDevice("lpt2", result.lpt2);
        compareFiles(result.files);
        // The other engine gets the same settings and a fresh PC. This has to come before finish,
        // since a disagreement between the engines is a fault and must hold back an update's
        // writes.
        if (options_.compare) {
            const Engine other = options_.engine == Engine::native ? Engine::image : Engine::native;
            RunResult otherResult;
            if (auto problem = runOn(other, settings, otherResult)) return broken(*problem);
            compareEngines(other, result, otherResult);
        }
        return finish();
    }

private:
    // Packs the case's document, or writes its text of numbered lines; why it cannot, if not.
    std::optional<std::string> prepare(const PlaySettings& settings) {
        // `lines` wins over any document beside it. It leaves packed_ empty and sets textFile_,
        // which is how shown() later tells the two kinds of case apart.
        if (const auto count = readFile(dir_ / "lines")) {
            if (textDirectory_.path().empty()) return "cannot make a temporary directory";
            std::string text;
            const unsigned long lines = std::strtoul(count->c_str(), nullptr, 10);
            for (unsigned long n = 1; n <= lines; ++n) text += "line " + std::to_string(n) + "\n";
            textFile_ = textDirectory_.path() / "numbered.txt";
            // The zero test comes first, so no file is written for a count that is refused.
            if (lines == 0 || !writeFile(textFile_, text))
                return "lines: a count of lines from 1, and room to write them";
            return std::nullopt;
        }
        const bool markdown = fs::exists(dir_ / "doc.md");
        auto doc = readFile(dir_ / (markdown ? "doc.md" : "doc"));
        if (!doc) return "no doc file";
        std::string title = "Test";
        if (const auto titleFile = readFile(dir_ / "title")) title = trimmed(*titleFile);
        // A title that does not convert to code page 437 as a whole goes in byte for byte as the
        // file has it.
        auto titleBytes = utf8ToCp437(title).value_or(bytesOf(title));
        if (markdown) {
            // The Markdown is converted with the settings from the case's own `args`, so a case
            // can test those options too.
            MarkdownOptions options = settings.form.markdown;
            options.text = settings.text;
            const MarkdownDocument document = writeMarkdownDocument(bytesOf(*doc), options);
            // Characters the code page cannot show make the case one that cannot run, instead of
            // letting a substitute slip into the expected screen.
            if (!document.conversion.unmappable.empty()) return "doc.md holds what code page 437 lacks";
            doc = std::string(document.text.begin(), document.text.end());
            // A `title` file wins; without one the title found in the Markdown replaces the
            // default "Test".
            if (!fs::exists(dir_ / "title")) titleBytes = document.title;
        }
        auto packed = packDocument(bytesOf(*doc), titleBytes);
        if (auto* error = std::get_if<PackageError>(&packed)) return "doc does not pack: " + error->message;
        packed_ = std::move(std::get<std::vector<std::uint8_t>>(packed));
        // The package is read back once only to test it: shown() takes the result of the same read
        // without looking for an error, which would throw there.
        const auto read = DocumentPackage::read(packed_);
        if (const auto* error = std::get_if<PackageError>(&read)) return "packed doc does not read: " + error->message;
        return std::nullopt;
    }

    // What a run shows, read afresh: the packed document, or the text as `selfdoc play` reads
    // a plain text (a part at a time when it is longer than one document).
    std::optional<ShownViewer> shown(const PlaySettings& settings) const {
        // textFile_ has a path only in a case with `lines`, once prepare has written the text.
        if (!textFile_.empty()) {
            auto read = readShownViewer(textFile_.string(), settings.text, nullptr, settings.part, settings.form);
            if (auto* viewer = std::get_if<ShownViewer>(&read)) return std::move(*viewer);
            return std::nullopt;
        }
        ShownViewer viewer;
        viewer.package.emplace(std::get<DocumentPackage>(DocumentPackage::read(packed_)));
        return viewer;
    }

    // Runs the case on an engine in a fresh directory; why it could not, if not.
    std::optional<std::string> runOn(Engine engine, const PlaySettings& settings, RunResult& result) const {
        // Each run gets its own empty directory as the PC's disk, so that files left by one engine
        // can neither be read by the other nor be counted as its output.
        TempDirectory runDirectory("selfdoc-screen");
        if (runDirectory.path().empty()) return "cannot make a temporary directory";
        auto viewer = shown(settings);
        if (!viewer) return "the text does not read";
        VirtualPc pc(runDirectory.path());
        setUp(pc, settings);
        try {
            pc.run([&](Pc& machine) { return runShownViewer(engine, machine, *viewer); });
        } catch (const ImageFault& stopped) {
            // The message is kept and the run goes on to be read out below, so the result still
            // holds the screen, trace and files as they stood when the engine stopped.
            result.fault = stopped.what();
        }
        result.screen = screenText(pc);
        result.attrs = screenAttributes(pc);
        result.cursor = std::to_string(pc.cursor().row) + " " + std::to_string(pc.cursor().column);
        result.exit = pc.exitCode() ? std::to_string(*pc.exitCode()) : "none";
        result.ended = std::string(runEndName(pc.ended()));
        result.trace = pc.trace();
        result.lpt1 = textOf(pc.deviceOutput(DosDevice::lpt1));
        result.lpt2 = textOf(pc.deviceOutput(DosDevice::lpt2));
        // Contents are copied into the result while runDirectory is still in scope; the result
        // must not depend on the directory afterwards.
        result.files = filesBelow(runDirectory.path());
        result.calls = pc.calls();
        result.callsAfterExit = pc.callsAfterExit();
        return std::nullopt;
    }

    // The two engines must leave the same run, down to the number of calls into the PC.
    void compareEngines(Engine other, const RunResult& mine, const RunResult& theirs) {
        // Every message names both engines, the chosen one first, so that it reads the same way
        // whichever was given with --engine.
        const std::string me(engineName(options_.engine));
        const std::string them(engineName(other));
        // For values short enough to print whole on one line; the larger ones are compared by hand
        // below.
        const auto differ = [&](const std::string& what, const std::string& a, const std::string& b) {
            if (a != b) fault(what + " differs between the engines: " + me + " " + a + ", " + them + " " + b);
        };
        // A real message is put in quotes, so that it cannot be taken for the bare word that means
        // no fault.
        differ("the fault", mine.fault.empty() ? "none" : "\"" + mine.fault + "\"",
               theirs.fault.empty() ? "none" : "\"" + theirs.fault + "\"");
        if (mine.screen != theirs.screen)
            fault("the screen differs between the engines (" + me + " first):\n" +
                  sideBySide(mine.screen, theirs.screen));
        if (mine.attrs != theirs.attrs)
            fault("the attributes differ between the engines (" + me + " first):\n" +
                  sideBySide(mine.attrs, theirs.attrs));
        differ("the cursor", mine.cursor, theirs.cursor);
        differ("the exit code", mine.exit, theirs.exit);
        differ("how the run ended", mine.ended, theirs.ended);
        differ("the number of calls into the PC", std::to_string(mine.calls), std::to_string(theirs.calls));
        if (mine.trace != theirs.trace) {
            std::size_t line = 0;
            while (line < mine.trace.size() && line < theirs.trace.size() && mine.trace[line] == theirs.trace[line])
                ++line;
            const auto at = [&](const std::vector<std::string>& trace) {
                return line < trace.size() ? trace[line] : std::string("(no line)");
            };
            fault("the DOS trace differs between the engines from line " + std::to_string(line + 1) + ": " + me + " " +
                  at(mine.trace) + ", " + them + " " + at(theirs.trace));
        }
        // Sizes are compared first and contents only when the sizes agree, so that one difference
        // in the printer output gives one message, not two.
        differ("the bytes sent to LPT1", std::to_string(mine.lpt1.size()) + " bytes",
               std::to_string(theirs.lpt1.size()) + " bytes");
        if (mine.lpt1 != theirs.lpt1 && mine.lpt1.size() == theirs.lpt1.size())
            fault("the bytes sent to LPT1 differ between the engines");
        differ("the bytes sent to LPT2", std::to_string(mine.lpt2.size()) + " bytes",
               std::to_string(theirs.lpt2.size()) + " bytes");
        if (mine.lpt2 != theirs.lpt2 && mine.lpt2.size() == theirs.lpt2.size())
            fault("the bytes sent to LPT2 differ between the engines");
        if (mine.files != theirs.files) fault("the files written differ between the engines");
    }

    // The rows that differ, one engine's above the other's.
    static std::string sideBySide(const std::string& a, const std::string& b) {
        const auto rowsA = linesOf(a);
        const auto rowsB = linesOf(b);
        std::string out;
        // Runs to the longer of the two, so rows that one side lacks are shown as well. Rows count
        // from 0, as the cursor's do.
        for (std::size_t row = 0; row < std::max(rowsA.size(), rowsB.size()); ++row) {
            const std::string ra = row < rowsA.size() ? rowsA[row] : "(no row)";
            const std::string rb = row < rowsB.size() ? rowsB[row] : "(no row)";
            if (ra == rb) continue;
            out += "    row " + std::to_string(row) + ":\n      |" + ra + "|\n      |" + rb + "|\n";
        }
        return out;
    }

    // For a case that cannot be judged: returning this result from run() skips finish, so nothing
    // is written, even when the first engine's run had already collected rewrites.
    int broken(const std::string& why) {
        std::cout << dir_.string() << ": " << why << "\n";
        return 2;
    }

    void say(const std::string& what) {
        // The heading with the case's directory comes once, before its first message, so a case
        // with nothing to say prints nothing. In a plain check said_ is also the verdict: finish
        // fails the case if anything was said.
        if (!said_) std::cout << (options_.update == Update::no ? "FAIL " : "UPDATE ") << dir_.string() << "\n";
        said_ = true;
        std::cout << "  " << what << "\n";
    }

    // The run itself went wrong: a failure in an update too, which then writes nothing.
    void fault(const std::string& what) {
        // Kept apart from said_ because an update also says things about ordinary differences, and
        // those must not stop it from writing.
        runFailed_ = true;
        say(what);
    }

    // An expected file differs from the run: a failure, or in an update the file to rewrite.
    void differs(const std::string& name, const std::string& what, std::string content) {
        say(what);
        // The new content is only queued here. A later comparison, or the other engine, may still
        // turn up a fault, and then none of it may be written.
        if (options_.update != Update::no) rewrites_.emplace_back(name, std::move(content));
    }

    // The expected file, or nothing when it is optional and absent; in an update a required
    // file that is absent reads as empty, to be written from the run.
    std::optional<std::string> expected(const std::string& name, bool required) {
        const fs::path path = dir_ / name;
        if (!fs::exists(path)) {
            if (!required) return std::nullopt;
            // Against an empty expectation the whole output shows up as a difference and is
            // queued, which is how a new case gets its screen file.
            if (options_.update != Update::no) return std::string();
            fault(name + ": no expected file; write it with SELFDOC_UPDATE_GOLDEN=yes");
            return std::nullopt;
        }
        return readFile(path);
    }

    // Writes the files that differ when the update is confirmed and the run went right.
    int finish() {
        // A plain check ends here and never reaches the writing below.
        if (options_.update == Update::no) return said_ ? 1 : 0;
        // A faulty run fails even in an update and leaves the expected files as they were, since
        // its output is no sound model to store.
        if (runFailed_) {
            if (!rewrites_.empty()) std::cout << "  nothing written: the run went wrong\n";
            return 1;
        }
        for (const auto& [name, content] : rewrites_) {
            if (options_.update == Update::preview) {
                std::cout << "  would write " << name << "\n";
            } else if (name == "files") {
                // `files` is a directory, so its queued content is empty; the real contents wait
                // in runFiles_.
                writeDirectory(dir_ / name);
            } else {
                writeFile(dir_ / name, content);
                std::cout << "  wrote " << name << "\n";
            }
        }
        // A preview with something to write counts as a failure, so the exit status shows that the
        // golden files are out of date; after real writing the result is 0.
        if (options_.update == Update::preview && !rewrites_.empty()) {
            std::cout << "  nothing written: SELFDOC_UPDATE_GOLDEN=yes writes it, once the diff above is right\n";
            return 1;
        }
        return 0;
    }

    void compareRows(const std::string& name, const std::string& actual, bool required) {
        const auto want = expected(name, required);
        // The comparison is of the exact bytes, line ends included; splitting into rows serves
        // only the message.
        if (!want || *want == actual) return;
        std::string diff = name + " differs:";
        const auto wantRows = linesOf(*want);
        const auto gotRows = linesOf(actual);
        for (std::size_t row = 0; row < std::max(wantRows.size(), gotRows.size()); ++row) {
            const std::string wantRow = row < wantRows.size() ? wantRows[row] : "(no row)";
            const std::string gotRow = row < gotRows.size() ? gotRows[row] : "(no row)";
            if (wantRow == gotRow) continue;
            const auto wantCells = cellsOf(wantRow);
            const auto gotCells = cellsOf(gotRow);
            std::size_t column = 0;
            // Stops at the first cell that differs, or at the end of the shorter row when it is
            // the start of the longer. The column counts glyphs, not UTF-8 bytes.
            while (column < wantCells.size() && column < gotCells.size() && wantCells[column] == gotCells[column])
                ++column;
            const std::string where = row < static_cast<std::size_t>(TextVideo::rows)
                                          ? "row " + std::to_string(row) + ", from column " + std::to_string(column)
                                          : "line " + std::to_string(row + 1);
            // The text before the row, "      expected |", is 16 characters wide, so the caret
            // lands under the differing cell: column 5 puts 21 spaces before it.
            diff += "\n    " + where + ":\n      expected |" + wantRow + "|\n      actual   |" + gotRow + "|\n" +
                    std::string(16 + column, ' ') + "^";
        }
        differs(name, diff, actual);
    }

    // The attributes in their golden form (attribute_letters.hh), for a case that keeps them:
    // a case without `attrs` may show as many colour pairs as it likes.
    void compareAttributes(const std::string& hexRows) {
        const auto file = readFile(dir_ / "attrs");
        // Attributes are compared only where the file exists, and an update does not create one; a
        // case opts in by having an `attrs` file.
        if (!file) return;
        // Only a plain check refuses the hex form. In an update the file goes on to the
        // comparison, differs from the letters and is queued for rewriting in the new form.
        if (isHexAttributeForm(*file) && options_.update == Update::no) {
            return fault(
                "attrs: in the earlier form of hex digits; convert it with "
                "`build/tests/selfdoc_screen_tests --convert-attrs " +
                dir_.string() + "`");
        }
        const auto letters = attributeLetters(hexRows);
        if (!letters) return fault("attrs: the run shows more colour pairs than the golden form has characters");
        compareRows("attrs", *letters, false);
    }

    void compareValue(const std::string& name, const std::string& actual) {
        const auto want = expected(name, false);
        // Blanks and line ends after the expected value do not count. The value is written back
        // with an LF, which this trimming takes off again at the next check.
        if (want && trimmed(*want) != actual) {
            differs(name, name + ": expected " + trimmed(*want) + ", got " + actual, actual + "\n");
        }
    }

    void compareTrace(const std::vector<std::string>& trace) {
        std::string actual;
        // The stored form has an LF after every line, the last included; an empty trace is an
        // empty file.
        for (const auto& line : trace) actual += line + "\n";
        const auto want = expected("trace", false);
        if (!want || *want == actual) return;
        std::string diff = "trace differs:";
        const auto wantLines = linesOf(*want);
        // Each line is compared with the one at the same place, so a call added near the start
        // makes the lines after it show as different too.
        for (std::size_t i = 0; i < std::max(wantLines.size(), trace.size()); ++i) {
            const std::string wantLine = i < wantLines.size() ? wantLines[i] : "(no line)";
            const std::string gotLine = i < trace.size() ? trace[i] : "(no line)";
            if (wantLine == gotLine) continue;
            diff +=
                "\n    line " + std::to_string(i + 1) + ":\n      expected " + wantLine + "\n      actual   " + gotLine;
        }
        differs("trace", diff, actual);
    }

    void compareDevice(const std::string& name, const std::string& actual) {
        const auto want = expected(name, false);
        // Printer bytes are compared untrimmed. An empty expected file demands that nothing was
        // printed, while an absent one leaves the device unchecked.
        if (want && *want != actual) {
            differs(name,
                    name + ": the printer got " + std::to_string(actual.size()) + " bytes, not the " +
                        std::to_string(want->size()) + " expected",
                    actual);
        }
    }

    void compareFiles(const std::map<std::string, std::string>& actual) {
        const fs::path expectedDirectory = dir_ / "files";
        // Without a `files` directory the files written are not checked; an empty one demands that
        // the run writes none.
        if (!fs::is_directory(expectedDirectory)) return;
        const auto want = filesBelow(expectedDirectory);
        std::string diff;
        for (const auto& [name, content] : want) {
            const auto found = actual.find(name);
            if (found == actual.end()) {
                diff += "\n  files/" + name + ": not written";
            } else if (found->second != content) {
                diff += "\n  files/" + name + ": " + std::to_string(found->second.size()) + " bytes differ from the " +
                        std::to_string(content.size()) + " expected";
            }
        }
        // The first loop finds files missing or changed, this one those that only the run has;
        // both are needed, as each walks just one of the two sets.
        for (const auto& [name, content] : actual) {
            if (!want.contains(name)) diff += "\n  files/" + name + ": written, but not expected";
        }
        if (!diff.empty()) {
            // The whole set is kept for writeDirectory, as a queued rewrite can carry only one
            // string.
            runFiles_ = actual;
            differs("files", "files differ:" + diff, "");
        }
    }

    // The files the run wrote, in place of those expected.
    void writeDirectory(const fs::path& directory) {
        // Cleared first, so that files the run no longer writes do not stay behind as expected
        // ones.
        fs::remove_all(directory);
        fs::create_directories(directory);
        for (const auto& [name, content] : runFiles_) {
            // A name may hold directories, as in sub/a.txt, and writeFile does not make them.
            fs::create_directories((directory / name).parent_path());
            writeFile(directory / name, content);
            std::cout << "  wrote files/" << name << "\n";
        }
    }

    fs::path dir_;
    Options options_;
    std::vector<std::uint8_t> packed_;  // the document
    TempDirectory textDirectory_{"selfdoc-screen-text"};
    fs::path textFile_;  // or the text, in textDirectory_
    // Whether the case's heading has been printed.
    bool said_ = false;
    // Set by fault() alone; finish then writes nothing.
    bool runFailed_ = false;
    // In the order of the comparisons.
    std::vector<std::pair<std::string, std::string>> rewrites_;  // name, content
    // Filled only when the files differ from those expected.
    std::map<std::string, std::string> runFiles_;
};

// Adds the cases in or below root. A directory that is itself a case ends the descent, so cases do
// not nest.
void findCases(const fs::path& root, std::vector<fs::path>& cases) {
    if (fs::exists(root / "doc") || fs::exists(root / "doc.md") || fs::exists(root / "lines")) {
        cases.push_back(root);
        return;
    }
    std::vector<fs::path> children;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.is_directory() && entry.path().filename() != "files") children.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the cases run and report in the same
    // order each time.
    std::sort(children.begin(), children.end());
    for (const auto& child : children) findCases(child, cases);
}

// Rewrites each case's attrs kept as hex digits in the golden form; 1 when one does not convert.
int convertAttributeFiles(const std::vector<fs::path>& cases) {
    int result = 0;
    for (const auto& directory : cases) {
        const fs::path path = directory / "attrs";
        const auto file = readFile(path);
        // Cases without attributes and those already converted are passed over in silence, so
        // converting twice does no harm.
        if (!file || !isHexAttributeForm(*file)) continue;
        const auto letters = attributeLetters(*file);
        if (!letters || !writeFile(path, *letters)) {
            std::cout << path.string() << ": not converted\n";
            result = 1;
            // One file that fails does not stop the others; it only makes the exit status 1.
            continue;
        }
        std::cout << path.string() << ": converted\n";
    }
    return result;
}

}  // namespace
}  // namespace selfdoc

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Help asked for is a success, while a call without arguments prints the same text and returns
    // 2. --help is known only as the first argument.
    if (args.empty() || args[0] == "--help") {
        std::cout << "Usage: selfdoc_screen_tests [--engine native|image] [--compare] DIR...\n"
                     "       selfdoc_screen_tests --convert-attrs DIR...\n"
                     "Runs every golden-screen case in or below each DIR on the engine named (default\n"
                     "native); with --compare also on the other engine, and the two runs must agree on the\n"
                     "screen, attributes, cursor, how the run ended, exit code, DOS trace, printer bytes,\n"
                     "files and number of calls into the PC. With SELFDOC_UPDATE_GOLDEN set it shows, for\n"
                     "each expected file that differs from the run, the diff a failure shows, and writes\n"
                     "nothing; with SELFDOC_UPDATE_GOLDEN=yes it also rewrites those files.\n"
                     "--convert-attrs rewrites the cases' attrs files kept in the earlier form of hex\n"
                     "digits in the form of a letter a cell and a legend.\n";
        return args.empty() ? 2 : 0;
    }
    selfdoc::Options options;
    // Unset and empty both mean a plain check. Only the exact word "yes" writes: a value of "1"
    // gives a preview.
    if (const char* setting = std::getenv("SELFDOC_UPDATE_GOLDEN"); setting != nullptr && *setting != '\0') {
        options.update = std::string_view(setting) == "yes" ? selfdoc::Update::write : selfdoc::Update::preview;
    }
    bool convert = false;
    std::vector<fs::path> cases;
    // Directories are only gathered here and run after the loop, so an option applies to all of
    // them even when it stands behind them.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--compare") {
            options.compare = true;
            continue;
        }
        if (args[i] == "--convert-attrs") {
            convert = true;
            continue;
        }
        if (args[i] == "--engine") {
            // The bounds test covers --engine as the last argument, which gives the same message
            // as an unknown name.
            const auto engine = i + 1 < args.size() ? selfdoc::engineNamed(args[i + 1]) : std::nullopt;
            if (!engine) {
                std::cout << "--engine takes native or image\n";
                return 2;
            }
            options.engine = *engine;
            // Steps over the engine's name, which would otherwise be taken for a directory.
            ++i;
            continue;
        }
        std::error_code error;
        if (!fs::is_directory(args[i], error)) {
            std::cout << args[i] << ": no such directory\n";
            return 2;
        }
        // Nothing removes duplicates: a case reached through two of the arguments runs twice and
        // counts twice.
        selfdoc::findCases(args[i], cases);
    }
    // Finding nothing to run is an error, so that a wrong directory does not pass as a success.
    if (cases.empty()) {
        std::cout << "no cases found\n";
        return 2;
    }
    if (convert) return selfdoc::convertAttributeFiles(cases);
    int worst = 0;
    int failures = 0;
    for (const auto& directory : cases) {
        const int result = selfdoc::CaseRun(directory, options).run();
        // The exit status is the gravest result: one case that cannot run gives 2 even if others
        // merely differ.
        worst = std::max(worst, result);
        failures += result != 0 ? 1 : 0;
    }
    // In a preview the cases counted are those with nothing to rewrite; in an update, those that
    // matched or were written.
    const char* outcome = options.update == selfdoc::Update::no        ? "passed"
                          : options.update == selfdoc::Update::preview ? "unchanged"
                                                                       : "up to date";
    // Cases that differ and cases that cannot run both count as failures: 2 such among 40 print
    // "38 of 40 cases".
    std::cout << cases.size() - static_cast<std::size_t>(failures) << " of " << cases.size() << " cases " << outcome
              << " on the " << selfdoc::engineName(options.engine) << " engine"
              << (options.compare ? ", compared with the other" : "") << "\n";
    return worst;
}
