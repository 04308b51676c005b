#include "cli/page_document.hh"

#include <algorithm>
#include <optional>

#include "package/layout.hh"
#include "text/text_out.hh"
#include "web/page_template.hh"

namespace selfdoc {
namespace {

// The edits open with the length of the text they apply to, so that a page whose text was
// changed says so. Each edit then copies bytes of the text, skips bytes of it and puts bytes
// of the file in, in that order: three counts (LEB128), then the bytes put in. The text is
// read with each LF as CR LF, the stored line end, so that lines without markup need no edit.
struct Edit {
    std::size_t copy = 0;
    std::size_t skip = 0;
    std::vector<std::uint8_t> insert;
};

class EditWriter {
public:
    explicit EditWriter(std::size_t textLength) { count(textLength); }
    void copy() {
        if (edit_.skip || !edit_.insert.empty()) flush();
        ++edit_.copy;
    }
    void skip(std::size_t count) {
        if (!edit_.insert.empty()) flush();
        edit_.skip += count;
    }
    void insert(std::span<const std::uint8_t> bytes) {
        edit_.insert.insert(edit_.insert.end(), bytes.begin(), bytes.end());
    }
    std::vector<std::uint8_t> finish() {
        flush();
        return std::move(out_);
    }

private:
    void count(std::size_t value) {
        do {
            const auto low = static_cast<std::uint8_t>(value & 0x7F);
            value >>= 7;
            out_.push_back(value ? static_cast<std::uint8_t>(low | 0x80) : low);
        } while (value);
    }
    void flush() {
        if (!edit_.copy && !edit_.skip && edit_.insert.empty()) return;
        count(edit_.copy);
        count(edit_.skip);
        count(edit_.insert.size());
        out_.insert(out_.end(), edit_.insert.begin(), edit_.insert.end());
        edit_ = {};
    }

    Edit edit_;
    std::vector<std::uint8_t> out_;
};

std::string withCrLf(std::string_view readable) {
    std::string text;
    text.reserve(readable.size() + readable.size() / 32);
    for (char c : readable) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

// The stored text against the text as it reads: the readable text is what the stored one
// keeps (a NUL shown as a space, a blank for a cell that markup uses), so matching each readable byte at its first
// place in the stored text leaves the markup as the bytes put in.
std::vector<std::uint8_t> editsFor(std::span<const std::uint8_t> before, std::span<const std::uint8_t> stored,
                                   std::span<const std::uint8_t> after, std::string_view readable) {
    EditWriter writer(readable.size());
    writer.insert(before);
    std::size_t shownAt = 0;
    for (std::size_t storedAt = 0; storedAt < stored.size(); ++storedAt) {
        const std::uint8_t byte = stored[storedAt];
        const auto shown =
            shownAt < readable.size() ? static_cast<std::uint8_t>(readable[shownAt]) : std::optional<std::uint8_t>();
        // The blank cell that "~R", "~r" or a hotkey definition draws stands where its tilde is.
        const bool blankCell =
            byte == '~' && storedAt + 1 < stored.size() &&
            (stored[storedAt + 1] == 'R' || stored[storedAt + 1] == 'r' || stored[storedAt + 1] == '=');
        if (shown == byte) {
            writer.copy();
            ++shownAt;
        } else if ((byte == 0 || blankCell) && shown == ' ') {
            writer.skip(1);
            ++shownAt;
            writer.insert(std::span(&byte, 1));
        } else {
            writer.insert(std::span(&byte, 1));
        }
    }
    writer.skip(readable.size() - shownAt);
    writer.insert(after);
    return writer.finish();
}

std::optional<std::size_t> readCount(std::span<const std::uint8_t> edits, std::size_t& at) {
    std::size_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (at >= edits.size()) return std::nullopt;
        const std::uint8_t byte = edits[at++];
        value |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return value;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> applyPageEdits(std::span<const std::uint8_t> edits, std::string_view readable) {
    const std::string text = withCrLf(readable);
    std::vector<std::uint8_t> out;
    std::size_t at = 0, from = 0;
    if (readCount(edits, at) != text.size()) return {};
    while (at < edits.size()) {
        const auto copy = readCount(edits, at), skip = readCount(edits, at), insert = readCount(edits, at);
        if (!copy || !skip || !insert || *copy > text.size() - from || *skip > text.size() - from - *copy ||
            *insert > edits.size() - at) {
            return {};
        }
        out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(from),
                   text.begin() + static_cast<std::ptrdiff_t>(from + *copy));
        from += *copy + *skip;
        out.insert(out.end(), edits.begin() + static_cast<std::ptrdiff_t>(at),
                   edits.begin() + static_cast<std::ptrdiff_t>(at + *insert));
        at += *insert;
    }
    return out;
}

PageDocument pageDocument(std::span<const std::uint8_t> file, const DocumentPackage& package) {
    const std::string readable = readableText(package.text());
    PageDocument page{escapedHtml(readable), base64(file)};
    // The text stands in the file at its load address less the load bias; a file laid out
    // otherwise (or edits no smaller than the bytes) travels as its bytes.
    const std::size_t start = package.textStart() - layout::loadBias;
    const std::span<const std::uint8_t> stored = package.text();
    if (start + stored.size() > file.size() || !std::equal(stored.begin(), stored.end(), file.begin() + start))
        return page;
    const std::vector<std::uint8_t> edits =
        editsFor(file.first(start), stored, file.subspan(start + stored.size()), withCrLf(readable));
    if (edits.size() >= file.size()) return page;
    if (applyPageEdits(edits, readable) != std::vector<std::uint8_t>(file.begin(), file.end())) return page;
    page.document = pageEditsMark + base64(edits);
    return page;
}

void PartedPage::add(std::span<const std::uint8_t> stored, std::uint64_t lines) {
    const auto start = readable_.add(stored);
    parts_.push_back(Part{std::vector<std::uint8_t>(stored.begin(), stored.end()), lines, start});
}

PageDocument PartedPage::finish(const std::vector<std::vector<std::uint8_t>>& titles, std::size_t firstPart) {
    const std::string readable = readable_.finish();
    std::string document = "{\"first\":" + std::to_string(firstPart) + ",\"parts\":[";
    // Each part's stretch: from where its first line begins to where the next part's does. A
    // line folded across parts is the stretch of the part it begins in; the rows of it that the
    // next parts hold are put in by their edits.
    std::size_t end = readable.size();
    std::vector<std::pair<std::size_t, std::size_t>> stretches(parts_.size());
    for (std::size_t k = parts_.size(); k-- > 0;) {
        const std::size_t start = parts_[k].readableStart.value_or(end);
        stretches[k] = {start, end - start};
        end = start;
    }
    stretches.front() = {0, stretches.front().first + stretches.front().second};
    for (std::size_t part = 0; part < parts_.size(); ++part) {
        const std::string_view stretch =
            std::string_view(readable).substr(stretches[part].first, stretches[part].second);
        const auto& stored = parts_[part].stored;
        const std::string text = withCrLf(stretch);
        std::vector<std::uint8_t> edits = editsFor({}, stored, {}, text);
        if (applyPageEdits(edits, stretch) != stored) {
            // Its bytes put in whole, over none of the text.
            EditWriter writer(text.size());
            writer.skip(text.size());
            writer.insert(stored);
            edits = writer.finish();
        }
        if (part) document += ',';
        const auto title =
            part < titles.size() ? std::span<const std::uint8_t>(titles[part]) : std::span<const std::uint8_t>();
        document += "[" + std::to_string(stretch.size()) + "," + std::to_string(parts_[part].lines) + ",\"" +
                    base64(title) + "\",\"" + base64(edits) + "\"]";
    }
    document += "]}";
    parts_.clear();
    return PageDocument{escapedHtml(readable), std::move(document)};
}

std::string pageFragment(const std::string& page) {
    const auto licence = page.find(pageLicenceStart);
    const auto licenceEnd = licence == std::string::npos ? licence : page.find("-->", licence);
    const auto start = page.find(pageFragmentStart);
    const auto end = start == std::string::npos ? start : page.find(pageFragmentEnd, start);
    if (licenceEnd == std::string::npos || end == std::string::npos) return {};
    std::string fragment = page.substr(licence, licenceEnd + 3 - licence) + "\n" +
                           page.substr(start, end + pageFragmentEnd.size() - start) + "\n";
    const auto alone = fragment.find(pageStandsAlone);
    if (alone == std::string::npos || alone > fragment.find("<script")) return {};
    fragment.replace(alone, pageStandsAlone.size(), pageEmbedded);
    return fragment;
}

std::string base64(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const std::uint32_t group = std::uint32_t{bytes[i]} << 16 | (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                    (left > 2 ? bytes[i + 2] : 0);
        out += digits[group >> 18 & 63];
        out += digits[group >> 12 & 63];
        out += left > 1 ? digits[group >> 6 & 63] : '=';
        out += left > 2 ? digits[group & 63] : '=';
    }
    return out;
}

std::string escapedHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 64);
    for (char character : text) {
        if (character == '&')
            out += "&amp;";
        else if (character == '<')
            out += "&lt;";
        else
            out += character;
    }
    return out;
}

}  // namespace selfdoc
