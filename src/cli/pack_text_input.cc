#include "cli/pack_text_input.hh"

#include <algorithm>
#include <memory>

#include "cli/commands.hh"
#include "host/console.hh"
#include "package/packer.hh"
#include "program/file_io.hh"
#include "text/compressed_text.hh"
#include "text/text_charset.hh"
#include "text/text_parts.hh"

namespace selfdoc {
namespace {

// How much of a long text's start tells whether it must be uncompressed, and its charset.
constexpr std::size_t startBytes = 65536;
// The stretch of a long text that is converted at a time to find the characters it refuses.
constexpr std::size_t scanBytes = std::size_t{256} << 10;

// The bytes up to the last line end among them (all of them when none ends a line, cut
// before a character's continuation bytes), so that a stretch is converted as whole lines.
std::size_t wholeLines(std::span<const std::uint8_t> bytes) {
    for (std::size_t i = bytes.size(); i > 0; --i) {
        if (bytes[i - 1] == '\n' || bytes[i - 1] == '\r') return i;
    }
    std::size_t end = bytes.size();
    while (end > 1 && (bytes[end - 1] & 0xC0) == 0x80) --end;
    return end > 1 ? end - 1 : bytes.size();
}

std::size_t lineEnds(std::span<const std::uint8_t> bytes) {
    std::size_t ends = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) ++ends;
    }
    return ends;
}

// A binary file holds runs of NUL bytes; a text in UTF-16 or UTF-32 may too, but opens with
// its byte-order mark, or --encoding says what it is. Looked at past textFileLimit only,
// where a text is converted a part at a time, as view looks at it.
std::optional<int> refusedAsBinary(std::span<const std::uint8_t> start, const std::string& path,
                                   const TextOptions& options) {
    if (hasWideByteOrderMark(start) || !options.encoding.empty()) return std::nullopt;
    for (std::size_t i = 1; i < start.size(); ++i) {
        if (start[i] == 0 && start[i - 1] == 0) {
            return fail(shownName(path) + ": not a text: it holds runs of NUL bytes, as binary files do");
        }
    }
    return std::nullopt;
}

// A text held whole: uncompressed and read in its charset, the choice said.
std::variant<PackInput, int> heldText(std::vector<std::uint8_t> bytes, const std::string& path, TextOptions& options) {
    if (compressionOf(bytes)) {
        auto out = uncompress(bytes, longTextLimit());
        if (auto* problem = std::get_if<std::string>(&out)) return fail(shownName(path) + ": " + *problem);
        bytes = std::move(std::get<std::vector<std::uint8_t>>(out));
    }
    auto charset = readTextCharset(bytes, options);
    if (auto* problem = std::get_if<std::string>(&charset)) return fail(shownName(path) + ": " + *problem);
    auto& read = std::get<TextCharset>(charset);
    if (!read.notice.empty()) writeError("selfdoc: " + shownName(path) + ": " + read.notice + "\n");
    if (read.cp437) options.input = TextInput::cp437;
    if (read.utf8) bytes = std::move(*read.utf8);
    if (bytes.size() <= textFileLimit) return PackInput{textInMemory({}), std::move(bytes)};
    const auto start = std::span<const std::uint8_t>(bytes).first(std::min(bytes.size(), startBytes));
    if (const auto refused = refusedAsBinary(start, path, options)) return *refused;
    return PackInput{textInMemory(std::move(bytes)), std::nullopt};
}

std::variant<std::vector<std::uint8_t>, int> readWhole(const InputFile& file, const std::string& path) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    const auto got = file.read(0, bytes);
    if (!got) return fail(shownName(path) + ": cannot read");
    bytes.resize(*got);
    return bytes;
}

}  // namespace

std::variant<PackInput, int> readPackInput(const std::string& path, bool pipe, TextOptions& options) {
    if (pipe) {
        auto raw = readPipe(path, longTextLimit() + 1);
        if (auto* error = std::get_if<FileError>(&raw)) return fail(error->message);
        if (std::get<std::vector<std::uint8_t>>(raw).size() > longTextLimit()) {
            return fail(shownName(path) + ": more than " + std::to_string(longTextLimit()) +
                        " bytes, more than selfdoc holds of a text (an eighth of this machine's memory)");
        }
        return heldText(std::move(std::get<std::vector<std::uint8_t>>(raw)), path, options);
    }
    auto opened = openInputFile(path, longTextLimit(), "a text to pack");
    if (auto* error = std::get_if<FileError>(&opened)) return fail(error->message);
    std::shared_ptr<const InputFile> file = std::move(std::get<std::unique_ptr<InputFile>>(opened));
    const auto whole = [&]() -> std::variant<PackInput, int> {
        auto bytes = readWhole(*file, path);
        if (const int* failed = std::get_if<int>(&bytes)) return *failed;
        return heldText(std::move(std::get<std::vector<std::uint8_t>>(bytes)), path, options);
    };
    if (file->size() <= textFileLimit) return whole();
    std::vector<std::uint8_t> start(startBytes);
    const auto got = file->read(0, start);
    if (!got) return fail(shownName(path) + ": cannot read");
    start.resize(*got);
    if (compressionOf(start)) return whole();
    if (const auto refused = refusedAsBinary(start, path, options)) return *refused;
    // The charset of its first lines (whole lines: a character is never cut).
    auto charset = readTextCharset(std::span(start).first(wholeLines(start)), options);
    if (std::holds_alternative<std::string>(charset) || std::get<TextCharset>(charset).utf8) return whole();
    // Read a piece at a time as it is converted.
    const auto& read = std::get<TextCharset>(charset);
    if (!read.notice.empty()) writeError("selfdoc: " + shownName(path) + ": " + read.notice + "\n");
    if (read.cp437) options.input = TextInput::cp437;
    return PackInput{
        LongTextInput{[file](std::uint64_t offset, std::span<std::uint8_t> into) { return file->read(offset, into); },
                      file->size()},
        std::nullopt};
}

TextScan scanText(const LongTextInput& text, const TextOptions& options) {
    TextScan scan;
    scan.storedSize = 2;  // the line table's end entry, once for the whole text
    std::vector<std::uint8_t> bytes;
    std::size_t lines = 0;
    for (std::uint64_t at = 0; at < text.size;) {
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(scanBytes, text.size - at)));
        const auto got = text.read(at, bytes);
        if (!got || *got == 0) break;
        bytes.resize(*got);
        const std::size_t used = at + bytes.size() < text.size ? wholeLines(bytes) : bytes.size();
        const auto stretch = std::span<const std::uint8_t>(bytes).first(used);
        const ConvertedText converted = convertText(stretch, options);
        scan.refused.add(converted.unmappable, lines);
        scan.storedSize += storedSize(withCrLfLineEnds(converted.bytes)) - 2 + converted.unmappable.size();
        lines += lineEnds(stretch);
        at += used;
    }
    return scan;
}

PartSpool::PartSpool() : file_(std::tmpfile()) {}

PartSpool::~PartSpool() {
    if (file_) (void)std::fclose(file_);
}

bool PartSpool::add(std::span<const std::uint8_t> stored) {
    if (!file_) return false;
    if (::fseeko(file_, static_cast<off_t>(starts_.back()), SEEK_SET) != 0 ||
        std::fwrite(stored.data(), 1, stored.size(), file_) != stored.size()) {
        (void)std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    starts_.push_back(starts_.back() + stored.size());
    return true;
}

std::optional<std::vector<std::uint8_t>> PartSpool::part(std::size_t k) const {
    if (!file_ || k + 1 >= starts_.size()) return std::nullopt;
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(starts_[k + 1] - starts_[k]));
    if (::fseeko(file_, static_cast<off_t>(starts_[k]), SEEK_SET) != 0 ||
        std::fread(stored.data(), 1, stored.size(), file_) != stored.size()) {
        return std::nullopt;
    }
    return stored;
}

}  // namespace selfdoc
