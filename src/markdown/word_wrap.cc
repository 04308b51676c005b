/*
 * Fills lines greedily with the words of a styled text. wordsOf drops spaces and hard breaks,
 * leaving a flag on the word after a break; wrapWords then puts each word on the open line, on a
 * new one, or in pieces when it is wider than a whole line.
 */
#include "markdown/word_wrap.hh"

#include <algorithm>

namespace selfdoc {
namespace {

// The words of a text, and where the hard breaks fall between them.
struct Word {
    Cells cells;
    bool breakBefore = false;
};

std::vector<Word> wordsOf(const Cells& text) {
    std::vector<Word> words;
    Word word;
    // Kept across empty words, so a break followed by spaces still marks the next word. Several
    // breaks in a row end just one line, and a break after the last word has no effect.
    bool pendingBreak = false;
    auto finish = [&] {
        if (word.cells.empty()) return;
        word.breakBefore = pendingBreak;
        pendingBreak = false;
        words.push_back(std::move(word));
        word = Word{};
    };
    for (const Cell& cell : text) {
        if (cell.glyph == ' ' || cell.glyph == hardBreak) {
            finish();
            if (cell.glyph == hardBreak) pendingBreak = true;
        } else {
            word.cells.push_back(cell);
        }
    }
    finish();
    return words;
}

}  // namespace

std::vector<Cells> wrapWords(const Cells& text, std::size_t width) {
    width = std::max<std::size_t>(width, 1);
    std::vector<Cells> lines;
    Cells line;
    bool lineOpen = false;
    for (const Word& word : wordsOf(text)) {
        if (lineOpen && (word.breakBefore || line.size() + 1 + word.cells.size() > width)) {
            lines.push_back(std::move(line));
            line.clear();
            lineOpen = false;
        }
        if (lineOpen) line.push_back(Cell{' ', word.cells.front().attribute});
        std::size_t at = 0;
        // Cuts only on an empty line, since the test above closed a line too full for the word.
        // With width 4, a word of 10 cells gives two lines of 4, and its last 2 cells stay open
        // for the next word.
        while (word.cells.size() - at > width - line.size()) {
            // Longer than what is left of an empty line: cut where the line ends.
            const std::size_t room = width - line.size();
            line.insert(line.end(), word.cells.begin() + at, word.cells.begin() + at + room);
            lines.push_back(std::move(line));
            line.clear();
            at += room;
        }
        line.insert(line.end(), word.cells.begin() + at, word.cells.end());
        lineOpen = true;
    }
    if (lineOpen) lines.push_back(std::move(line));
    return lines;
}

}  // namespace selfdoc
