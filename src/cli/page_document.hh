#pragma once
// The document as `selfdoc html` puts it into its page. The page carries the text as it reads
// (what `selfdoc text` writes) as HTML text, for search engines, text browsers, reader mode,
// the browser's find and printing; the file's bytes then travel as the edits that turn that
// text back into them (the markup, the CRs, the file around the text), so the text is in the
// page once. The page script applies the edits to the text it finds in the page.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "package/document_package.hh"
#include "text/text_out.hh"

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

// A text longer than one document, as the page carries it: its text as it reads, whole (what
// `selfdoc text` gives), and for each part the edits that make the part's stored text from its
// stretch of that text (the lines that begin in it), its title and its lines; the page makes
// each part's file from them (packDocument) as the reader reaches it. The document element
// then holds, as JSON, {"first": K, "parts": [[readable UTF-8 bytes, lines, title in base64,
// edits in base64], ...]}.
class PartedPage {
public:
    // The next part: its stored text (CR LF line ends) and lines.
    void add(std::span<const std::uint8_t> stored, std::uint64_t lines);
    // With every part's title (code page 437), in order; the page opens at part `firstPart`.
    PageDocument finish(const std::vector<std::vector<std::uint8_t>>& titles, std::size_t firstPart);

private:
    struct Part {
        std::vector<std::uint8_t> stored;
        std::uint64_t lines = 0;
        std::optional<std::size_t> readableStart;  // where its first line begins, if one does
    };
    ReadableText readable_;
    std::vector<Part> parts_;
};

// The file's bytes from the edits and the readable text (UTF-8, LF); empty when the edits do
// not parse. The page script does the same.
std::vector<std::uint8_t> applyPageEdits(std::span<const std::uint8_t> edits, std::string_view readable);

// Of a filled page, the part another page can hold in its body: no <html>, <head>, <title>
// or policy of its own (the host page's apply); empty when the page lacks the marks.
std::string pageFragment(const std::string& page);

std::string base64(std::span<const std::uint8_t> bytes);
// Text for an element's content or the <title>: there only a '<' opens markup (a tag, an end
// tag, a comment) and only an '&' a character reference, so those two are written as
// references and nothing else is (quotes and '>' end nothing outside a tag: a quote-heavy
// JSON text would grow by five bytes a quote). Never for an attribute's value or a script.
// The text must hold no NUL or CR, which the parser drops or turns into LF; the text as it
// reads has neither (they are glyphs there), nor has a title.
std::string escapedHtml(std::string_view text);

}  // namespace selfdoc
