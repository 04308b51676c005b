#pragma once
// What `view`, `play`, `check`, `shot` and `text` show: a self-displaying file, a document
// program, or a plain text, which is packed in memory as `selfdoc pack` packs it, with the
// file's name as title, converted with `options` (transliterated unless told otherwise).
// "-" reads standard input, and a pipe (a FIFO, or bash's <(cmd)) is read as standard input
// is; neither gives a title.
//
// A file is a plain text when it is no self-displaying file and no program, and reads as a
// text: no two NUL bytes in a row unless a UTF-32 byte-order mark or --encoding says it is
// one; gzip, bzip2 and xz files are what they uncompress to (text_charset.hh and
// compressed_text.hh say how a text is read). One that begins with "MZ"
// as a DOS program does is shown as a text all the same, with a notice.
//
// A text too long for one document is cut into parts as `pack --split` cuts it. A Markdown
// text (by its name, or as `form` says) is written as a document first (markdown_input).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/markdown_input.hh"
#include "package/document_package.hh"
#include "program/engine_choice.hh"
#include "text/long_text.hh"
#include "text/text_package.hh"

namespace selfdoc {

struct ShownParts {
    // Self-displaying files: the document, or the parts of a plain text in order.
    std::vector<std::vector<std::uint8_t>> files;
    // A plain text's stored size when it took more than one part, else 0.
    std::uint64_t storedSize = 0;
    // A document program that is not selfdoc's own viewer program outside its slot.
    bool foreignProgram = false;
};

// Every part, or the exit code once the reason is said on standard error. What the user
// should hear of a plain text (what conversion changed, an "MZ" at its start) is added to
// `afterwards`, lines ended by LF, for the command to say once the screen is given back; it
// is said at once when `afterwards` is null.
std::variant<ShownParts, int> readShownParts(const std::string& path, const TextOptions& options = shownTextOptions(),
                                             std::string* afterwards = nullptr, const TextForm& form = {});

// Part `part` (from 1) of the file, or the exit code once the reason is said; a text in more
// than one part adds how many there are and which one this is to `afterwards`.
// `foreignProgram`, when given, is set as ShownParts says.
std::variant<std::vector<std::uint8_t>, int> readShownFile(const std::string& path,
                                                           const TextOptions& options = shownTextOptions(),
                                                           std::string* afterwards = nullptr, std::size_t part = 1,
                                                           bool* foreignProgram = nullptr, const TextForm& form = {},
                                                           std::size_t* linesBefore = nullptr);

// For `info` and `extract`, which read self-displaying files only: when the file is a
// plain text (compressed or not) that `view` would show, what to tell the user instead of
// why it is no self-displaying file; nothing otherwise.
std::optional<std::string> plainTextInstead(const std::string& path);

// What `view`, `play` and `text` show: a self-displaying file, or a plain text, shown a part
// at a time (read from its file and converted as the reader reaches each part).
struct ShownText {
    std::vector<std::uint8_t> file;  // a self-displaying file, when the input is one
    std::unique_ptr<LongText> text;  // else the plain text
    // A document program that is not selfdoc's own viewer program outside its slot.
    bool foreignProgram = false;
};

// The input, or the exit code once the reason is said; a plain text's first part is found,
// so that what keeps it from showing is said here. What the user should hear goes to
// `afterwards` as for readShownParts; what conversion changes is said by textNotices, once
// the reader has gone as far as they go.
std::variant<ShownText, int> readShownText(const std::string& path, const TextOptions& options, std::string* afterwards,
                                           const TextForm& form = {});

// What conversion changed in the parts of a text converted so far, and where the text ended
// early: lines ended by LF, for `afterwards`.
std::string textNotices(const std::string& path, const LongText& text, const TextOptions& options);

// What `view` and `play` run: one document (a self-displaying file, or a text of one part),
// or a text in parts from part `firstPart` (from 0).
struct ShownViewer {
    std::optional<DocumentPackage> package;
    std::unique_ptr<LongText> text;
    std::size_t firstPart = 0;
};
// The input ready to run, from part `part` (from 1) of a text in parts; or the exit code
// once the reason is said. A text of one part is let go once packed; its notices are added
// to `afterwards` then.
std::variant<ShownViewer, int> readShownViewer(const std::string& path, const TextOptions& options,
                                               std::string* afterwards, std::size_t part, const TextForm& form = {});
// Runs the viewer on what was read until the program ends, as runViewer does.
std::uint8_t runShownViewer(
    Engine engine, Pc& pc, ShownViewer& shown,
    const std::function<void(HotkeyQuery)>& tell = [](const HotkeyQuery&) {});

// Parses a --part value: a number from 1.
std::optional<std::size_t> partNumber(std::string_view text);

}  // namespace selfdoc
