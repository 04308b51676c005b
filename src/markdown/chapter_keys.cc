/*
 * Puts a contents page in front of lines already written and adds the codes that let keys open
 * chapters. chaptersOf() picks the headings and hands out keys; withContents() then builds the
 * page and copies the text, putting a label or mark before a keyed chapter's heading and closing
 * function-key chapters where the next one starts. Chapters refer to headings by index, so both
 * calls need the same heading list. Letter chapters are numbered by their order, counted
 * separately for the page and for the text; the counts must agree, or a key would search for
 * another chapter's mark.
 */
#include "markdown/chapter_keys.hh"

#include <algorithm>
#include <cctype>
#include <set>

#include "markdown/word_wrap.hh"

namespace selfdoc {
namespace {

constexpr std::size_t functionKeys = 10;
// The contents page is padded to a multiple of this many lines.
constexpr std::size_t pageLines = 23;
// The columns the sideways keys reach: the return label stands past them, on a multiple of
// their step (its line opens with a colour code), so that the offset a jump to it gives is one
// of theirs.
constexpr std::size_t sidewaysReach = 1117;
constexpr std::size_t sidewaysStep = 20;

namespace glyph {
inline constexpr std::uint8_t leader = 0xFA, doubleRule = 0xCD;
}

// The mark that a letter chapter's heading line carries, and the contents page's first line
// too: colour codes in a row, which the writer never puts side by side, on attributes it
// never draws in.
std::string chapterMark(std::size_t letterIndex) {
    // The index is written as two hexadecimal digits, each in a colour code of its own: 0 gives
    // "~00~00~00", and 18, the last of the 19 chapter letters, gives "~01~02~00".
    constexpr char digits[] = "0123456789ABCDEF";
    return std::string("~0") + digits[(letterIndex >> 4) & 0xF] + "~0" + digits[letterIndex & 0xF] + "~00";
}

// Tries the first letters of the name's words in order, then the first free letter of
// chapterLetters. With none taken, "Notes and Errors" gets A, since N is not among the chapter
// letters.
char letterFor(const std::string& name, std::set<char>& taken) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool wordStart = i == 0 || !std::isalnum(static_cast<unsigned char>(name[i - 1]));
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
        // The insertion has to stay last in the test: a letter is then marked as taken only when
        // it is also returned.
        if (wordStart && chapterLetters.find(letter) != std::string_view::npos && taken.insert(letter).second) {
            return letter;
        }
    }
    for (const char letter : chapterLetters) {
        if (taken.insert(letter).second) return letter;
    }
    // Ten function keys and 19 letters serve 29 chapters; later ones get no key.
    return 0;
}

std::string keyName(char key) {
    if (key >= '0' && key <= '9') return key == '0' ? "F10" : std::string("F") + key;
    return key ? std::string(1, key) : std::string("-");
}

// Lead and tail count too, so a line that shows nothing but carries control codes is not taken for
// blank.
bool isBlank(const DocumentLine& line) { return line.lead.empty() && line.cells.empty() && line.tail.empty(); }

}  // namespace

std::vector<Chapter> chaptersOf(const std::vector<HeadingPlace>& headings) {
    std::size_t from = 0;
    const auto lower = [](const HeadingPlace& a, const HeadingPlace& b) { return a.level < b.level; };
    if (!headings.empty()) {
        const int top = std::min_element(headings.begin(), headings.end(), lower)->level;
        const auto atTop = std::count_if(headings.begin(), headings.end(), [&](auto& h) { return h.level == top; });
        // Headings of levels 1, 2, 3, 2 lose the first as the title, while 1, 2, 1 keep all three.
        // A text whose one heading is its title has no chapters.
        if (headings.front().level == top && atTop == 1) from = 1;  // the title's heading
    }
    std::set<int> levels;
    // The set is sorted, so erasing from its end drops the deepest levels first. The two that stay
    // need not be neighbours: 2 and 4 give depths 0 and 1.
    for (std::size_t i = from; i < headings.size(); ++i) levels.insert(headings[i].level);
    while (levels.size() > 2) levels.erase(std::prev(levels.end()));
    std::vector<Chapter> chapters;
    std::set<char> taken;
    for (std::size_t i = from; i < headings.size(); ++i) {
        if (!levels.contains(headings[i].level)) continue;
        Chapter chapter{i, headings[i].level == *levels.begin() ? 0 : 1, 0};
        if (chapters.size() < functionKeys) {
            // The first chapter gets '1', the ninth '9' and the tenth '0', which stands for F10.
            chapter.key = static_cast<char>('0' + (chapters.size() + 1) % 10);
        } else {
            chapter.key = letterFor(headings[i].name, taken);
        }
        chapters.push_back(chapter);
    }
    return chapters;
}

namespace {

bool isLetter(char key) { return key >= 'A' && key <= 'Z'; }

std::string statusHelp(const std::vector<Chapter>& chapters) {
    std::size_t functions = 0;
    bool letters = false;
    for (const Chapter& chapter : chapters) {
        functions += chapter.key >= '0' && chapter.key <= '9' ? 1 : 0;
        letters = letters || isLetter(chapter.key);
    }
    // Function keys are handed out in order without gaps, so their number also names the last one;
    // ten gives the digit '0' and so "F1-F10".
    const std::string keys = functions == 1 ? "F1" : "F1-" + keyName(static_cast<char>('0' + functions % 10));
    return "~/F{" + keys + (letters ? " or a letter" : "") + "=Chapter  PgDn=Next page  F=Find  Esc=Quit}";
}

DocumentLine entryLine(const Chapter& chapter, const Cells& name, std::size_t width, const std::string& tail) {
    const std::string key = keyName(chapter.key);
    const std::size_t indent = 1 + 2 * static_cast<std::size_t>(chapter.depth);
    const std::size_t keyColumns = 4;  // "F10" and a blank before it
    // The guard keeps the room at 3 or more, so taking 3 off for the dots cannot wrap round. With
    // width 79 and depth 1 the indent is 3 and the room 70; a longer name is cut to 67 cells and
    // the dots.
    const std::size_t room = width > indent + keyColumns + 4 ? width - indent - keyColumns - 2 : 8;
    Cells cells(indent, Cell{});
    Cells shown = name;
    if (shown.size() > room) {
        shown.resize(room - 3);
        append(shown, cellsOf("...", markdownColour::normal));
    }
    append(cells, shown);
    cells.push_back(Cell{});
    while (cells.size() + keyColumns < width) cells.push_back(Cell{glyph::leader, markdownColour::frame});
    cells.push_back(Cell{});
    // Keys are set right in three cells, so with the blank before them they end at the full width:
    // leaders up to 75, a blank, then three cells make 79.
    std::string padded(keyColumns - 1 - std::min<std::size_t>(key.size(), keyColumns - 1), ' ');
    append(cells, cellsOf(padded + key, markdownColour::strong));
    return DocumentLine{{}, std::move(cells), tail};
}

std::vector<DocumentLine> contentsPage(const WrittenBlocks& written, const std::vector<Chapter>& chapters,
                                       const std::vector<std::uint8_t>& title, const MarkdownOptions& options) {
    const std::size_t width = options.wrap + 1;
    std::string marks;
    for (std::size_t c = 0, letter = 0; c < chapters.size(); ++c) {
        if (isLetter(chapters[c].key)) marks += chapterMark(letter++);
    }
    const bool letters = !marks.empty();
    const bool keyless = std::any_of(chapters.begin(), chapters.end(), [](auto& c) { return c.key == 0; });
    std::vector<DocumentLine> page;
    Cells titleLine{Cell{}, Cell{' ', markdownColour::heading1}};
    append(titleLine, cellsOf(title, markdownColour::heading1));
    titleLine.push_back(Cell{' ', markdownColour::heading1});
    page.push_back(DocumentLine{marks + statusHelp(chapters), titleLine, {}});
    Cells rule{Cell{}};
    rule.insert(rule.end(), options.wrap, Cell{glyph::doubleRule, markdownColour::frame});
    page.push_back(DocumentLine{{}, rule, {}});
    page.emplace_back();
    Cells caption{Cell{}};
    append(caption, cellsOf("Contents", markdownColour::heading2));
    // Leaves three cells for "Key", which then ends in the same column as the keys below it.
    caption.resize(width - 3, Cell{});
    append(caption, cellsOf("Key", markdownColour::heading2));
    page.push_back(DocumentLine{{}, caption, {}});
    page.emplace_back();
    std::size_t letterIndex = 0;
    for (const Chapter& chapter : chapters) {
        const HeadingPlace& heading = written.headings[chapter.heading];
        const Cells name = cellsOf(heading.shownName, markdownColour::normal);
        std::string tail;
        // The index goes up for letter chapters alone, in step with the marks put before the
        // headings in withContents().
        if (isLetter(chapter.key)) tail = std::string("~=") + chapter.key + '"' + chapterMark(letterIndex++) + '"';
        page.push_back(entryLine(chapter, name, width, tail));
    }
    page.emplace_back();
    const std::string hint = std::string("Press a chapter's key to open it") +
                             (letters ? " (a letter, small or capital)" : "") +
                             ", and the same key again to come back to these contents." +
                             (keyless ? " A chapter marked - lies in a later part of the text: F finds it." : "");
    for (Cells& line : wrapWords(cellsOf(hint, markdownColour::normal), options.wrap)) {
        line.insert(line.begin(), Cell{});
        page.push_back(DocumentLine{{}, std::move(line), {}});
    }
    while (page.size() % pageLines != 0) page.emplace_back();
    // A page of 24 lines grows to 46, so the text begins on a screen page of its own.
    return page;
}

bool isFunctionKey(char key) { return key >= '0' && key <= '9'; }

// The labels of the function keys that open no chapter, which lead to the contents as a
// chapter's own key does from inside it.
std::string unusedLabels(const std::vector<Chapter>& chapters) {
    std::string labels;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const bool used = std::any_of(chapters.begin(), chapters.end(), [&](auto& c) { return c.key == digit; });
        // Each on a step of its own, as the chapter's label is.
        if (!used) labels += std::string(sidewaysStep - 3, ' ') + "~#" + digit;
    }
    return labels;
}

// The line that ends a chapter on a function key: its second label, past the sideways reach,
// and `more` labels that lead to the contents the same way.
void closeChapter(std::vector<DocumentLine>& out, const Chapter& chapter, const std::string& more = {}) {
    // Chapters on letters or without a key need no closing label: a letter's search comes round to
    // the contents by its mark.
    if (!isFunctionKey(chapter.key)) return;
    DocumentLine back{{}, Cells(sidewaysReach, Cell{}), std::string("~#") + chapter.key + more + "~/T"};
    // A blank line at the chapter's end is replaced, which keeps the text's length; otherwise a
    // line is added and all that follows moves down by one.
    if (!out.empty() && isBlank(out.back())) {
        out.back() = std::move(back);
    } else {
        out.push_back(std::move(back));
    }
}

}  // namespace

std::vector<DocumentLine> withContents(const WrittenBlocks& written, const std::vector<Chapter>& chapters,
                                       const std::vector<std::uint8_t>& title, const MarkdownOptions& options,
                                       std::vector<std::size_t>& headingLines) {
    std::vector<DocumentLine> out = contentsPage(written, chapters, title, options);
    headingLines.assign(chapters.size(), 0);
    const std::size_t count = written.lines.size();
    std::vector<int> firstOf(count, -1);
    std::vector<std::size_t> letterIndex(chapters.size(), 0);
    // The chapter count serves as "none", as no index can equal it.
    std::size_t lastFunction = chapters.size();
    for (std::size_t c = 0, letter = 0; c < chapters.size(); ++c) {
        if (isFunctionKey(chapters[c].key)) lastFunction = c;
        firstOf[written.headings[chapters[c].heading].first] = static_cast<int>(c);
        if (isLetter(chapters[c].key)) letterIndex[c] = letter++;
    }
    for (std::size_t index = 0; index < count; ++index) {
        DocumentLine line = written.lines[index];
        const int opened = firstOf[index];
        // The first chapter closes nothing, since the lines before it belong to no chapter.
        if (opened > 0) {
            const auto closed = static_cast<std::size_t>(opened) - 1;
            closeChapter(out, chapters[closed], closed == lastFunction ? unusedLabels(chapters) : "");
        }
        // Taken after the chapter before is closed, as that may add a line. Chapters without a key
        // are recorded too.
        if (opened >= 0) headingLines[static_cast<std::size_t>(opened)] = out.size();
        if (opened >= 0 && chapters[static_cast<std::size_t>(opened)].key != 0) {
            const Chapter& chapter = chapters[static_cast<std::size_t>(opened)];
            line.lead = (isLetter(chapter.key) ? chapterMark(letterIndex[static_cast<std::size_t>(opened)])
                                               : std::string("~#") + chapter.key) +
                        line.lead;
        }
        out.push_back(std::move(line));
    }
    // The last chapter has no following heading to close it, so it is closed here.
    if (!chapters.empty()) {
        closeChapter(out, chapters.back(), chapters.size() - 1 == lastFunction ? unusedLabels(chapters) : "");
    }
    return out;
}

}  // namespace selfdoc
