#pragma once
// What `selfdoc check` finds in a document without running it, in three levels: errors
// (markup that breaks), warnings (likely mistakes) and notes (what the reader should know,
// such as every command that runs a program, with the keys that lead to it). The markup is
// read as the line drawing reads it, from every place a drawing of the document can reach.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/document_package.hh"

namespace selfdoc {

enum class FindingLevel : std::uint8_t { error, warning, note };

std::string_view levelName(FindingLevel level);

struct Finding {
    FindingLevel level = FindingLevel::warning;
    // From 1; the column counts stored bytes (one a character) from the line's first; both
    // 0 for a finding about the whole document or a place outside the text.
    std::size_t line = 0;
    std::size_t column = 0;
    // A short fixed name for tools, such as "unclosed-brace" or "viewer-key".
    std::string kind;
    std::string message;
};

// A place the document can be started at to see whether it goes round without a key: the
// line it shows at the top and the bytes skipped, as a label jump or a hotkey leaves them.
struct StartPoint {
    std::uint16_t topLine = 0;
    std::uint16_t columnOffset = 0;
    // "the first page", "label 3", "hotkey K"
    std::string what;
    // Where the label or the hotkey definition stands, from 1.
    std::size_t line = 1;
    std::size_t column = 1;
    // The document as it opens, from the restart, rather than a jump's full redisplay.
    bool atOpening = false;
};

struct DocumentCheck {
    std::vector<Finding> findings;
    std::vector<StartPoint> starts;
    // Some drawing defines more than 20 keys, or a key that takes Down (NUL): what the hotkey
    // table holds then decides where the viewer goes without a key.
    bool hotkeyTableMatters = true;
};

DocumentCheck checkDocument(const DocumentPackage& package);

// Findings in the order of the text, then by kind.
void sortFindings(std::vector<Finding>& findings);

}  // namespace selfdoc
