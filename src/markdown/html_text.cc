#include "markdown/html_text.hh"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

#include "codepage/cp437.hh"

namespace selfdoc {
namespace {

// An entity at the start of `text` ("&amp;", "&#233;", "&#x2014;"): what it stands for and
// its length, or nothing.
std::pair<std::string, std::size_t> entity(std::string_view text) {
    const std::size_t end = text.find(';');
    if (end == std::string_view::npos || end > 10) return {"&", 1};
    const std::string_view name = text.substr(1, end - 1);
    constexpr std::array<std::pair<std::string_view, std::string_view>, 6> named = {
        {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}}};
    for (const auto& [key, value] : named) {
        if (name == key) return {std::string(value), end + 1};
    }
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        unsigned long value = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        if (ec == std::errc() && ptr == digits.data() + digits.size() && value > 0 && value <= 0x10FFFF &&
            (value < 0xD800 || value > 0xDFFF)) {
            std::string out;
            appendUtf8(out, static_cast<char32_t>(value));
            return {out, end + 1};
        }
    }
    return {"&", 1};
}

// Whether a tag stands between blocks (and so between words), as <p>, <br> and <td> do, and
// unlike <b> or <a>, which stand inside a word as often as between words.
bool partsWords(std::string_view tag) {
    std::size_t at = tag.starts_with("</") ? 2 : 1;
    std::string name;
    while (at < tag.size() && name.size() < 12 && std::isalnum(static_cast<unsigned char>(tag[at]))) {
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag[at++])));
    }
    constexpr std::array<std::string_view, 24> blocks = {
        "p",  "div", "br", "h1", "h2",    "h3",    "h4",    "h5",      "h6",      "li",         "ul",  "ol",
        "tr", "td",  "th", "hr", "table", "thead", "tbody", "details", "summary", "blockquote", "pre", "img"};
    for (const std::string_view block : blocks) {
        if (name == block) return true;
    }
    return false;
}

// The length of the tag or comment that opens `text`, up to its end.
std::size_t markupLength(std::string_view text) {
    if (text.starts_with("<!--")) {
        const std::size_t end = text.find("-->", 4);
        return end == std::string_view::npos ? text.size() : end + 3;
    }
    const std::size_t end = text.find('>');
    return end == std::string_view::npos ? text.size() : end + 1;
}

}  // namespace

std::string textOfHtml(std::string_view html) {
    std::string out;
    bool space = false;
    for (std::size_t at = 0; at < html.size();) {
        const char character = html[at];
        std::string piece;
        if (character == '<') {
            const std::size_t length = markupLength(html.substr(at));
            if (partsWords(html.substr(at, length))) space = true;
            at += length;
            continue;
        }
        if (character == '&') {
            auto [text, length] = entity(html.substr(at));
            piece = std::move(text);
            at += length;
        } else {
            piece = std::string(1, character);
            ++at;
        }
        if (piece == " " || piece == "\n" || piece == "\t" || piece == "\r") {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += piece;
    }
    return out;
}

}  // namespace selfdoc
