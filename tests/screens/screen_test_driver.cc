// Runs golden-screen cases: each directory with a `doc` is packed, run headless on the virtual
// PC with its keys and options, and what the run left is compared with the expected files
// beside it. SELFDOC_UPDATE_GOLDEN=1 rewrites the expected files instead.
//
//   selfdoc_screen_tests DIR...   every case in or below each DIR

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

#include "cli/play_session.hh"
#include "cli/screen_dump.hh"
#include "package/document_package.hh"
#include "package/packer.hh"
#include "platform/utf8.hh"
#include "platform/virtual_pc.hh"

namespace fs = std::filesystem;

namespace selfdoc {
namespace {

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

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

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
    if (inWord) words.push_back(word);
    return words;
}

// Cells of a row as the glyphs they are, for pointing at a column.
std::vector<std::string> cellsOf(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = at;
        nextCodePoint(line, at);
        cells.emplace_back(line.substr(start, at - start));
    }
    return cells;
}

class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = (fs::temp_directory_path() / "selfdoc-screen-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDirectory() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::map<std::string, std::string> filesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    std::error_code error;
    if (!fs::is_directory(root, error)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = *readFile(entry.path());
    }
    return files;
}

class CaseRun {
public:
    CaseRun(fs::path directory, bool update) : dir_(std::move(directory)), update_(update) {}

    // 0 passed (or updated), 1 differs, 2 the case cannot run.
    int run() {
        const auto doc = readFile(dir_ / "doc");
        if (!doc) return broken("no doc file");
        std::string title = "Test";
        if (const auto titleFile = readFile(dir_ / "title")) title = trimmed(*titleFile);
        const auto titleBytes = utf8ToCp437(title).value_or(bytesOf(title));

        auto packed = packDocument(bytesOf(*doc), titleBytes);
        if (auto* error = std::get_if<PackageError>(&packed)) return broken("doc does not pack: " + error->message);
        auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packed));
        if (auto* error = std::get_if<PackageError>(&read)) return broken("packed doc does not read: " + error->message);

        std::vector<std::string> arguments;
        if (fs::exists(dir_ / "keys")) arguments = {"--keys-file", (dir_ / "keys").string()};
        if (const auto args = readFile(dir_ / "args")) {
            for (auto& word : argumentsOf(*args)) arguments.push_back(std::move(word));
        }
        auto parsed = parsePlaySettings(arguments);
        if (auto* problem = std::get_if<std::string>(&parsed)) return broken("keys or args: " + *problem);
        auto& settings = std::get<PlaySettings>(parsed);
        if (!settings.positional.empty()) return broken("args: unexpected '" + settings.positional[0] + "'");

        TempDirectory runDirectory;
        if (runDirectory.path().empty()) return broken("cannot make a temporary directory");
        VirtualPc pc(runDirectory.path());
        setUp(pc, settings);
        playViewer(pc, std::get<DocumentPackage>(read));

        if (pc.callsAfterExit() != 0) {
            fault("the viewer called the PC " + std::to_string(pc.callsAfterExit()) + " times after it ended");
        }
        compareRows("screen", screenText(pc), true);
        compareRows("attrs", screenAttributes(pc), false);
        compareValue("cursor", std::to_string(pc.cursor().row) + " " + std::to_string(pc.cursor().column));
        compareValue("exit", pc.exitCode() ? std::to_string(*pc.exitCode()) : "none");
        compareValue("ended", std::string(runEndName(pc.ended())));
        compareTrace(pc.trace());
        compareDevice("lpt1", pc.deviceOutput(DosDevice::lpt1));
        compareDevice("lpt2", pc.deviceOutput(DosDevice::lpt2));
        compareFiles(runDirectory.path());
        return failed_ ? 1 : 0;
    }

private:
    int broken(const std::string& why) {
        std::cout << dir_.string() << ": " << why << "\n";
        return 2;
    }

    void fault(const std::string& what) {
        if (!failed_) std::cout << "FAIL " << dir_.string() << "\n";
        failed_ = true;
        std::cout << "  " << what << "\n";
    }

    // The expected file, or nothing when it is optional and absent. With update, writes it.
    std::optional<std::string> expected(const std::string& name, const std::string& actual, bool required) {
        const fs::path path = dir_ / name;
        const bool present = fs::exists(path);
        if (update_) {
            if (present || required) writeFile(path, actual);
            return std::nullopt;
        }
        if (!present) {
            if (required) fault(name + ": no expected file; run with SELFDOC_UPDATE_GOLDEN=1 to write it");
            return std::nullopt;
        }
        return readFile(path);
    }

    void compareRows(const std::string& name, const std::string& actual, bool required) {
        const auto want = expected(name, actual, required);
        if (!want || *want == actual) return;
        const auto wantRows = linesOf(*want);
        const auto gotRows = linesOf(actual);
        fault(name + " differs:");
        for (std::size_t row = 0; row < std::max(wantRows.size(), gotRows.size()); ++row) {
            const std::string wantRow = row < wantRows.size() ? wantRows[row] : "(no row)";
            const std::string gotRow = row < gotRows.size() ? gotRows[row] : "(no row)";
            if (wantRow == gotRow) continue;
            const auto wantCells = cellsOf(wantRow);
            const auto gotCells = cellsOf(gotRow);
            std::size_t column = 0;
            while (column < wantCells.size() && column < gotCells.size() && wantCells[column] == gotCells[column]) ++column;
            const std::size_t cellWidth = name == "attrs" ? 2 : 1;
            std::cout << "    row " << row << ", from column " << column / cellWidth << ":\n"
                      << "      expected |" << wantRow << "|\n"
                      << "      actual   |" << gotRow << "|\n"
                      << "                " << std::string(column, ' ') << "^\n";
        }
    }

    void compareValue(const std::string& name, const std::string& actual) {
        const auto want = expected(name, actual + "\n", false);
        if (want && trimmed(*want) != actual) fault(name + ": expected " + trimmed(*want) + ", got " + actual);
    }

    void compareTrace(const std::vector<std::string>& trace) {
        std::string actual;
        for (const auto& line : trace) actual += line + "\n";
        const auto want = expected("trace", actual, false);
        if (!want || *want == actual) return;
        fault("trace differs:");
        const auto wantLines = linesOf(*want);
        for (std::size_t i = 0; i < std::max(wantLines.size(), trace.size()); ++i) {
            const std::string wantLine = i < wantLines.size() ? wantLines[i] : "(no line)";
            const std::string gotLine = i < trace.size() ? trace[i] : "(no line)";
            if (wantLine == gotLine) continue;
            std::cout << "    line " << i + 1 << ":\n      expected " << wantLine << "\n      actual   " << gotLine << "\n";
        }
    }

    void compareDevice(const std::string& name, std::span<const std::uint8_t> output) {
        const std::string actual(output.begin(), output.end());
        const auto want = expected(name, actual, false);
        if (want && *want != actual) fault(name + ": the printer got " + std::to_string(actual.size()) +
                                           " bytes, not the " + std::to_string(want->size()) + " expected");
    }

    void compareFiles(const fs::path& runDirectory) {
        const fs::path expectedDirectory = dir_ / "files";
        if (!fs::is_directory(expectedDirectory)) return;
        const auto actual = filesBelow(runDirectory);
        if (update_) {
            fs::remove_all(expectedDirectory);
            fs::create_directories(expectedDirectory);
            for (const auto& [name, content] : actual) {
                fs::create_directories((expectedDirectory / name).parent_path());
                writeFile(expectedDirectory / name, content);
            }
            return;
        }
        const auto want = filesBelow(expectedDirectory);
        for (const auto& [name, content] : want) {
            const auto found = actual.find(name);
            if (found == actual.end()) {
                fault("files/" + name + ": not written");
            } else if (found->second != content) {
                fault("files/" + name + ": " + std::to_string(found->second.size()) + " bytes differ from the " +
                      std::to_string(content.size()) + " expected");
            }
        }
        for (const auto& [name, content] : actual) {
            if (!want.contains(name)) fault("files/" + name + ": written, but not expected");
        }
    }

    fs::path dir_;
    bool update_;
    bool failed_ = false;
};

void findCases(const fs::path& root, std::vector<fs::path>& cases) {
    if (fs::exists(root / "doc")) {
        cases.push_back(root);
        return;
    }
    std::vector<fs::path> children;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.is_directory() && entry.path().filename() != "files") children.push_back(entry.path());
    }
    std::sort(children.begin(), children.end());
    for (const auto& child : children) findCases(child, cases);
}

}  // namespace
}  // namespace selfdoc

int main(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) == "--help") {
        std::cout << "Usage: selfdoc_screen_tests DIR...\n"
                     "Runs every golden-screen case in or below each DIR; with SELFDOC_UPDATE_GOLDEN=1\n"
                     "rewrites the expected files of the cases from what the runs show.\n";
        return argc < 2 ? 2 : 0;
    }
    const char* updateSetting = std::getenv("SELFDOC_UPDATE_GOLDEN");
    const bool update = updateSetting != nullptr && std::string_view(updateSetting) == "1";
    std::vector<fs::path> cases;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (!fs::is_directory(argv[i], error)) {
            std::cout << argv[i] << ": no such directory\n";
            return 2;
        }
        selfdoc::findCases(argv[i], cases);
    }
    if (cases.empty()) {
        std::cout << "no cases found\n";
        return 2;
    }
    int worst = 0;
    int failures = 0;
    for (const auto& directory : cases) {
        const int result = selfdoc::CaseRun(directory, update).run();
        worst = std::max(worst, result);
        failures += result != 0 ? 1 : 0;
    }
    std::cout << cases.size() - static_cast<std::size_t>(failures) << " of " << cases.size() << " cases "
              << (update ? "updated" : "passed") << "\n";
    return worst;
}
