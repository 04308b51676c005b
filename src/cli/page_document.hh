#pragma once
// The document as `selfdoc html` puts it into its page. The page carries the text as it reads
// (what `selfdoc text` writes) as HTML text, for search engines, text browsers, reader mode,
// the browser's find and printing; the file's bytes then travel as the edits that turn that
// text back into them (the markup, the CRs, the file around the text), so the text is in the
// page once. The page script applies the edits to the text it finds in the page.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "package/document_package.hh"

namespace selfdoc {

// How the page's script finds the file in the document element: the edits, base64 after
// this mark, or (no mark) the file's bytes themselves in base64.
inline constexpr char pageEditsMark = '~';

struct PageDocument {
    std::string readableHtml;  // the text as it reads, UTF-8 with LF, escaped for HTML
    std::string document;      // what the document element holds
};

// `file` is the whole file, `package` what it reads as.
PageDocument pageDocument(std::span<const std::uint8_t> file, const DocumentPackage& package);

// The file's bytes from the edits and the readable text (UTF-8, LF); empty when the edits do
// not parse. The page script does the same.
std::vector<std::uint8_t> applyPageEdits(std::span<const std::uint8_t> edits, std::string_view readable);

// Of a filled page, the part another page can hold in its body: no <html>, <head>, <title>
// or policy of its own (the host page's apply); empty when the page lacks the marks.
std::string pageFragment(const std::string& page);

std::string base64(std::span<const std::uint8_t> bytes);
std::string escapedHtml(std::string_view text);

}  // namespace selfdoc
