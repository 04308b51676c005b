#pragma once
// The web page that `selfdoc html` fills with a document: the engine as WebAssembly, the page
// script and the VGA glyphs in one HTML file, built by em++ beside selfdoc and carried inside
// it, so that writing a page needs no emscripten.

#include <cstdint>
#include <span>
#include <string_view>

namespace selfdoc {

// The template's bytes; empty in a selfdoc built without emscripten. A text longer than one
// document has a template of its own, whose engine reads the text in parts as one.
std::span<const std::uint8_t> pageTemplate();
std::span<const std::uint8_t> partsPageTemplate();

// Where the title (HTML-escaped), the document (see cli/page_document.hh) and the text as it
// reads (HTML-escaped) go, once each.
constexpr std::string_view pageTitleMarker = "@SELFDOC_TITLE@";
constexpr std::string_view pageDocumentMarker = "@SELFDOC_DOCUMENT@";
constexpr std::string_view pageTextMarker = "@SELFDOC_TEXT@";
// What `html --fragment` keeps of a filled page: the glyphs' licence, then what stands
// between the two comments, told that it is embedded in another page.
constexpr std::string_view pageLicenceStart = "<!--\nThe screen's glyphs";
constexpr std::string_view pageFragmentStart = "<!--selfdoc fragment-->";
constexpr std::string_view pageFragmentEnd = "<!--/selfdoc fragment-->";
constexpr std::string_view pageStandsAlone = "data-selfdoc-embedded=\"no\"";
constexpr std::string_view pageEmbedded = "data-selfdoc-embedded=\"yes\"";

}  // namespace selfdoc
