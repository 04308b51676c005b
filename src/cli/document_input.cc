/*
 * Turns a path, a pipe or "-" into something that can be shown: a finished self-displaying file,
 * or a text converted into parts. One route, readShownParts, reads a bounded text and packs its
 * parts at once; the other, readShownText, wraps the text in a LongText that is asked for parts as
 * they are needed. Apart from Markdown on the second route, input is tested as a document before
 * it is taken for a text. Failures are printed where they are found and travel up as an exit code,
 * while notices go to `afterwards` or, when that is null, out at once.
 */
#include "cli/document_input.hh"

#include <algorithm>
#include <charconv>
#include <string>

#include "cli/commands.hh"
#include "host/console.hh"
#include "package/document_package.hh"
#include "program/executable_package.hh"
#include "program/file_io.hh"
#include "program/long_text_parts.hh"
#include "program/text_viewer.hh"
#include "program/viewer_program.hh"
#include "text/compressed_text.hh"
#include "text/text_charset.hh"
#include "text/text_parts.hh"

namespace selfdoc {
namespace {

// Gives what follows the last slash: "docs/a.txt" becomes "a.txt", a path without a slash stays
// whole, and one that ends in a slash gives an empty name.
std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The size is tested first, so an empty or one-byte input is answered without reading past its
// end.
bool beginsWithMz(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
}

// Binary files hold runs of NUL bytes, but a text in UTF-32 does too: it opens with its
// byte-order mark, or --encoding says what it is. A single NUL here and there stays a
// character of a text (shown blank), or tells UTF-16 without a byte-order mark.
bool readsAsText(std::span<const std::uint8_t> bytes, const TextOptions& options) {
    // Comes before the --encoding test, so naming an encoding does not turn an ELF program into a
    // text.
    if (isElfFile(bytes)) return false;
    if (hasWideByteOrderMark(bytes) || !options.encoding.empty()) return true;
    // Looks for two NUL bytes side by side: 41 00 42 00 passes as a text, 41 00 00 42 does not.
    // Starting at 1 keeps i - 1 in range, and an empty input passes.
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] == 0 && bytes[i - 1] == 0) return false;
    }
    return true;
}

// The whole package is read just to see whether that succeeds; the result is dropped, and callers
// that need the package read it again.
bool isDocument(std::span<const std::uint8_t> bytes) {
    return std::holds_alternative<DocumentPackage>(DocumentPackage::read(bytes));
}

ShownParts oneDocument(std::vector<std::uint8_t> file) {
    ShownParts shown;
    shown.files.push_back(std::move(file));
    return shown;
}

// Does for one line without its LF what sayNotices does for finished lines.
void tell(std::string* afterwards, const std::string& line) {
    if (afterwards) {
        *afterwards += line + "\n";
    } else {
        writeError(line + "\n");
    }
}

// Bundles what the text functions pass down unchanged. It holds references, so the options and the
// form must outlive it; callers build it from their own locals or parameters and use it within the
// call.
struct ShownTextInput {
    const TextOptions& options;
    std::string* afterwards;
    const TextForm& form;
};

// The text packed, or the exit code once the reason is said.
std::variant<PackedParts, int> packShownText(std::span<const std::uint8_t> bytes, const std::string& name,
                                             const std::vector<std::uint8_t>& title, const ShownTextInput& input) {
    std::variant<PackedParts, TextRefusal> packed;
    std::string notices;
    // The name and the form decide whether the bytes are Markdown. If so they are first rewritten
    // by writtenMarkdown, and the result is packed with the options that come with it instead of
    // input.options.
    if (!readsAsMarkdown(name, input.form)) {
        packed = packTextParts(bytes, name, title, input.options, notices);
    } else {
        const auto markdown = writtenMarkdown(bytes, name, input.options, input.form, input.afterwards);
        // The null result carries no reason, so no message is added here.
        if (!markdown) return exitFailure;
        // A title found in the Markdown text wins over the one made from the file name.
        packed = packTextParts(markdown->text, name, markdown->title.empty() ? title : markdown->title,
                               markdown->packing, notices);
    }
    // Notices go out before the refusal is looked at, so they are told even when packing fails.
    sayNotices(input.afterwards, notices);
    if (auto* refusal = std::get_if<TextRefusal>(&packed)) return fail(*refusal);
    return std::move(std::get<PackedParts>(packed));
}

std::variant<ShownParts, int> plainText(std::span<const std::uint8_t> bytes, const std::string& name,
                                        const std::vector<std::uint8_t>& title, const ShownTextInput& input) {
    auto charset = readTextCharset(bytes, input.options);
    if (const auto* problem = std::get_if<std::string>(&charset)) return fail(shownName(name) + ": " + *problem);
    const auto& read = std::get<TextCharset>(charset);
    if (!read.notice.empty()) tell(input.afterwards, "selfdoc: " + shownName(name) + ": " + read.notice);
    TextOptions options = input.options;
    // Works on a copy of the options, since input.options is shared and const. The choice of code
    // page 437 must be in place before packing, which converts by it.
    if (read.cp437) options.input = TextInput::cp437;
    // When the charset reading produced UTF-8, the span points into the variant charset, which
    // lives to the end of this function; otherwise the original bytes are used as they stand.
    const std::span<const std::uint8_t> text = read.utf8 ? std::span<const std::uint8_t>(*read.utf8) : bytes;
    auto packing = packShownText(text, name, title, ShownTextInput{options, input.afterwards, input.form});
    if (const int* failed = std::get_if<int>(&packing)) return *failed;
    auto& packed = std::get<PackedParts>(packing);
    ShownParts shown;
    shown.files = std::move(packed.files);
    // Tests the original bytes, not the converted text, and only after packing has succeeded, so a
    // failed text gets no "shown as a text" notice.
    if (beginsWithMz(bytes)) {
        tell(input.afterwards, "selfdoc: " + shownName(name) +
                                   ": begins with \"MZ\" as DOS programs do, but is no self-displaying file; "
                                   "shown as a text");
    }
    // The size is filled in just for a text of several parts, where readShownFile puts it in its
    // notice.
    if (shown.files.size() > 1) shown.storedSize = packed.storedSize;
    return shown;
}

// The bytes of a compressed file uncompressed, or the exit code once the reason is said.
std::variant<std::vector<std::uint8_t>, int> uncompressed(std::span<const std::uint8_t> bytes,
                                                          const std::string& name) {
    // The limit is passed to the decompressor, so a small file that would expand beyond
    // textFileLimit is bounded while it is unpacked rather than afterwards.
    auto out = uncompress(bytes, textFileLimit);
    if (auto* problem = std::get_if<std::string>(&out)) return fail(shownName(name) + ": " + *problem);
    return std::move(std::get<std::vector<std::uint8_t>>(out));
}

// Bytes read to their end, from standard input, a pipe or a compressed file. A compressed
// file is what it uncompresses to.
std::variant<ShownParts, int> fromStream(std::variant<std::vector<std::uint8_t>, FileError> read,
                                         const std::string& name, const ShownTextInput& input,
                                         const std::vector<std::uint8_t>& title = {}) {
    const std::string where = shownName(name);
    if (auto* error = std::get_if<FileError>(&read)) return fail(error->message);
    // One layer of compression is removed. Everything below then works on the unpacked bytes, so a
    // compressed self-displaying file is recognised just as an uncompressed one is.
    if (compressionOf(std::get<std::vector<std::uint8_t>>(read))) {
        auto out = uncompressed(std::get<std::vector<std::uint8_t>>(read), name);
        if (const int* failed = std::get_if<int>(&out)) return *failed;
        read = std::move(std::get<std::vector<std::uint8_t>>(out));
    }
    auto& bytes = std::get<std::vector<std::uint8_t>>(read);
    // Stream callers ask for textFileLimit + 1 bytes: input of exactly the limit passes, while one
    // byte more gives a size above it and is refused instead of being cut short silently.
    if (bytes.size() > textFileLimit) {
        return fail(where + ": more than " + std::to_string(textFileLimit) +
                    " bytes, more than selfdoc reads as a text");
    }
    // Looks for a package carried inside the bytes before they can be taken for a text. When one
    // is found, just that package is kept, and the program around it is compared with this viewer
    // to set foreignProgram.
    const CarriedPackage carried = carriedPackage(bytes);
    if (carried.kind == Carried::document) {
        ShownParts shown = oneDocument(std::vector<std::uint8_t>(carried.package.begin(), carried.package.end()));
        shown.foreignProgram = !sameProgramOutsideSlot(bytes, viewerProgram());
        return shown;
    }
    if (const auto why = whyNoDocument(carried, bytes)) return fail(where + ": " + std::string(*why));
    // Bytes that are neither a document nor a text are handed on as one file as well, so the
    // message comes from whoever reads them as a document.
    if (isDocument(bytes) || !readsAsText(bytes, input.options)) return oneDocument(std::move(bytes));
    return plainText(bytes, name, title, input);
}

}  // namespace

std::variant<ShownParts, int> readShownParts(const std::string& path, const TextOptions& options,
                                             std::string* afterwards, const TextForm& form) {
    // The wrap setting of the form replaces the one in the caller's options. The copy must stay
    // alive for the whole function, because input refers to it.
    TextOptions wrapped = options;
    wrapped.wrap = form.plainWrap;
    const ShownTextInput input{wrapped, afterwards, form};
    // Asks for one byte beyond the limit so that fromStream can tell a full input from one that is
    // too long. Streams pass no title, having no file name to make one from.
    if (path == "-") return fromStream(readStandardInput(textFileLimit + 1), "standard input", input);
    if (isPipe(path)) return fromStream(readPipe(path, textFileLimit + 1), path, input);

    auto package = readPackageFile(path, viewerProgram());
    // Compression is tested before the document and text checks, which would otherwise judge the
    // packed bytes.
    if (auto* file = std::get_if<PackageFile>(&package); file && compressionOf(file->bytes)) {
        return fromStream(std::move(file->bytes), path, input, titleForName(baseName(path), options));
    }
    if (auto* file = std::get_if<PackageFile>(&package)) {
        // An executable part, a readable document or binary content each keep the file as it is;
        // the rest is converted as a plain text.
        if (file->executableSize != 0 || isDocument(file->bytes) || !readsAsText(file->bytes, options)) {
            ShownParts shown = oneDocument(std::move(file->bytes));  // a document, or what its reading says it is not
            shown.foreignProgram = file->foreignProgram;
            return shown;
        }
        return plainText(file->bytes, path, titleForName(baseName(path), options), input);
    }
    // Not a document, or larger than one: a text, or what reading it as a document said.
    const std::string& refused = std::get<FileError>(package).message;
    // Tries the file again under the text limit. If that fails too, the first refusal is reported,
    // unless both attempts found the file too large; then the text's message names the larger
    // bound.
    auto text = readInputFile(path, textFileLimit, "a text");
    if (auto* error = std::get_if<FileError>(&text)) {
        // Too large for a text too, and for nothing else: the text's bound is the one to name.
        return fail(error->tooLarge && std::get<FileError>(package).tooLarge ? error->message : refused);
    }
    auto& bytes = std::get<std::vector<std::uint8_t>>(text);
    if (compressionOf(bytes)) return fromStream(std::move(bytes), path, input, titleForName(baseName(path), options));
    // Large binary content is no text either, so the refusal from reading it as a document is the
    // answer.
    if (!readsAsText(bytes, options)) return fail(refused);
    return plainText(bytes, path, titleForName(baseName(path), options), input);
}

std::variant<std::vector<std::uint8_t>, int> readShownFile(const std::string& path, const TextOptions& options,
                                                           std::string* afterwards, std::size_t part,
                                                           bool* foreignProgram, const TextForm& form,
                                                           std::size_t* linesBefore) {
    auto read = readShownParts(path, options, afterwards, form);
    if (const int* failed = std::get_if<int>(&read)) return *failed;
    auto& shown = std::get<ShownParts>(read);
    // The out parameters foreignProgram and linesBefore may be null when a caller has no use for
    // them.
    if (foreignProgram) *foreignProgram = shown.foreignProgram;
    const std::size_t parts = shown.files.size();
    const std::string where = path == "-" ? "standard input" : shownName(path);
    // Parts count from 1 and files from 0, so part must be at least 1 here; partNumber refuses 0
    // and partOption defaults to 1. With 3 files, part 3 takes files[2] and part 4 is refused.
    if (part > parts) {
        return fail(
            where + ": --part " + std::to_string(part) + ": " +
            (parts == 1 ? std::string("there is only part 1") : "the text has " + std::to_string(parts) + " parts"));
    }
    if (parts > 1) {
        tell(afterwards, "selfdoc: " + where + ": " + storedSizeBeyondOneDocument(shown.storedSize) + ": cut into " +
                             std::to_string(parts) + " parts, this is part " + std::to_string(part) +
                             " (--part K shows another)");
    }
    if (linesBefore) {
        *linesBefore = 0;
        // Adds entryCount() - 1 for each part before the one asked for: with counts of 101 and 51
        // ahead of part 3, the sum is 100 + 50 = 150. Part 1 gives 0, and an earlier part that
        // cannot be read adds nothing.
        for (std::size_t k = 0; k + 1 < part; ++k) {
            const auto earlier = DocumentPackage::read(shown.files[k]);
            if (const auto* package = std::get_if<DocumentPackage>(&earlier)) *linesBefore += package->entryCount() - 1;
        }
    }
    return std::move(shown.files[part - 1]);
}

std::optional<std::string> plainTextInstead(const std::string& path) {
    // Its start tells, as it tells view: a whole self-displaying file, and more.
    constexpr std::size_t startBytes = 65536;
    // The sample must be able to hold a whole self-displaying file, or isDocument would see a cut
    // one and take it for something else.
    static_assert(startBytes >= layout::maxFileSize);
    // Failures to open or read give no hint rather than a message, so the caller keeps its own
    // error.
    auto opened = openInputFile(path, longTextLimit(), "a text");
    if (std::holds_alternative<FileError>(opened)) return std::nullopt;
    const auto& file = *std::get<std::unique_ptr<InputFile>>(opened);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), startBytes)));
    const auto got = file.read(0, bytes);
    if (!got) return std::nullopt;
    // A read may give fewer bytes than asked for; the unread tail of zeros would otherwise make a
    // text look binary.
    bytes.resize(*got);
    const auto compression = compressionOf(bytes);
    // Empty, or begun as a self-displaying file is: what is wrong with it as one is the answer.
    const std::string_view start(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 2));
    // The test runs from "MZ" towards the start, so a file holding just "M" counts as a cut-off
    // program too, while "MA" does not.
    if (start.empty() || std::string_view("MZ").starts_with(start)) return std::nullopt;
    // Compressed bytes skip these checks, since they would be judged by their packed form.
    if (!compression && (isDocument(bytes) || !readsAsText(bytes, TextOptions{}))) return std::nullopt;
    const std::string name = shownName(path);
    const std::string what = compression ? "a text compressed by " + std::string(*compression) : "a plain text";
    return name + ": " + what + ", not a self-displaying file: 'selfdoc view " + name + "' shows it, 'selfdoc pack " +
           name + " -o OUT' makes one of it";
}

namespace {

// How much of a long text's start tells whether it reads as a text, and in which charset.
constexpr std::size_t textTestBytes = 65536;

std::variant<ShownText, int> longText(LongTextInput input, bool mz, const std::string& name,
                                      std::vector<std::uint8_t> title, const TextOptions& options,
                                      std::string* afterwards) {
    ShownText result;
    result.text = std::make_unique<LongText>(std::move(input), std::move(title), options);
    // Asking for the first part at once brings out a line that is too long or a read error while
    // an exit code can still be returned. Only when no part comes is stoppedBy() consulted, so a
    // text that stops later is still shown up to there.
    if (!result.text->part(0)) {
        if (const auto& tooLong = result.text->stoppedBy()) {
            return fail(shownName(name) + ": " + lineTooLongMessage(*tooLong));
        }
        return fail(shownName(name) + ": cannot read");
    }
    if (mz) {
        tell(afterwards,
             "selfdoc: " + shownName(name) +
                 ": begins with \"MZ\" as DOS programs do, but is no self-displaying file; shown as a text");
    }
    return result;
}

// The options a text is converted with once its charset is known, or the exit code once
// the reason is said; the notice of the choice goes to `afterwards`.
std::variant<TextOptions, int> charsetOptions(const TextCharset& read, const std::string& name,
                                              const ShownTextInput& input) {
    // Each path returns TextOptions, and heldText, largeText and markdownText take them with
    // std::get untested. A failing path added here needs a test in those callers, or std::get
    // throws.
    if (!read.notice.empty()) tell(input.afterwards, "selfdoc: " + shownName(name) + ": " + read.notice);
    TextOptions options = input.options;
    if (read.cp437) options.input = TextInput::cp437;
    return options;
}

// A text held whole (from a pipe, a compressed file, a file in another charset), read in its
// charset, then shown a part at a time.
std::variant<ShownText, int> heldText(std::vector<std::uint8_t> bytes, const std::string& name,
                                      std::vector<std::uint8_t> title, const ShownTextInput& input) {
    auto charset = readTextCharset(bytes, input.options);
    if (const auto* problem = std::get_if<std::string>(&charset)) return fail(shownName(name) + ": " + *problem);
    auto& read = std::get<TextCharset>(charset);
    const auto options = charsetOptions(read, name, input);
    // Taken before bytes is replaced by its UTF-8 form, because the notice is about the file as it
    // was given.
    const bool mz = beginsWithMz(bytes);
    if (read.utf8) bytes = std::move(*read.utf8);
    return longText(textInMemory(std::move(bytes)), mz, name, std::move(title), std::get<TextOptions>(options),
                    input.afterwards);
}

// Follows the order of fromStream (error, compression, size, carried package, text) with the
// larger longTextLimit() and without packing the text at once.
std::variant<ShownText, int> textFromStream(std::variant<std::vector<std::uint8_t>, FileError> read,
                                            const std::string& name, const ShownTextInput& input,
                                            std::vector<std::uint8_t> title = {}) {
    const std::string where = shownName(name);
    if (auto* error = std::get_if<FileError>(&read)) return fail(error->message);
    if (compressionOf(std::get<std::vector<std::uint8_t>>(read))) {
        auto out = uncompress(std::get<std::vector<std::uint8_t>>(read), longTextLimit());
        if (auto* problem = std::get_if<std::string>(&out)) return fail(where + ": " + *problem);
        read = std::move(std::get<std::vector<std::uint8_t>>(out));
    }
    auto& bytes = std::get<std::vector<std::uint8_t>>(read);
    if (bytes.size() > longTextLimit()) {
        return fail(where + ": more than " + std::to_string(longTextLimit()) +
                    " bytes, more than selfdoc holds of a text (an eighth of this machine's memory)");
    }
    const CarriedPackage carried = carriedPackage(bytes);
    if (carried.kind == Carried::document) {
        // A null text marks a result that is already a file; readShownViewer then reads it as a
        // package.
        return ShownText{std::vector<std::uint8_t>(carried.package.begin(), carried.package.end()), nullptr,
                         !sameProgramOutsideSlot(bytes, viewerProgram())};
    }
    if (const auto why = whyNoDocument(carried, bytes)) return fail(where + ": " + std::string(*why));
    if (isDocument(bytes) || !readsAsText(bytes, input.options)) return ShownText{std::move(bytes), nullptr, false};
    return heldText(std::move(bytes), name, std::move(title), input);
}

// A text too large for a document, read from its file as the reader reaches it when it is
// UTF-8 or code page 437 as it stands; held whole when it must be uncompressed or read in
// another charset first.
std::variant<ShownText, int> largeText(const std::string& path, const std::string& refused, bool refusedForSize,
                                       const ShownTextInput& input) {
    auto opened = openInputFile(path, longTextLimit(), "a text");
    if (auto* error = std::get_if<FileError>(&opened)) {
        // Both attempts must have failed for size before the text's limit is named; otherwise the
        // earlier refusal says more.
        return fail(error->tooLarge && refusedForSize ? error->message : refused);
    }
    // Shared ownership lets the reading function below keep the file open after this function
    // returns, for as long as the text needs it.
    std::shared_ptr<const InputFile> file = std::move(std::get<std::unique_ptr<InputFile>>(opened));
    std::vector<std::uint8_t> start(static_cast<std::size_t>(std::min<std::uint64_t>(file->size(), textTestBytes)));
    const auto got = file->read(0, start);
    if (!got) return fail(shownName(path) + ": cannot read");
    start.resize(*got);
    const auto title = titleForName(baseName(path), input.options);
    // Reads the file again from its start and holds all of it, for input that cannot be shown
    // straight from disk. It captures by reference, so it must be called within this function.
    const auto whole = [&] {
        return textFromStream(readInputFile(path, longTextLimit(), "a text"), path, input, title);
    };
    if (compressionOf(start)) return whole();
    if (!readsAsText(start, input.options)) return fail(refused);
    // The charset of its first lines (whole lines: a character is never cut).
    const auto lastEnd = std::find(start.rbegin(), start.rend(), std::uint8_t{'\n'});
    // Keeps the sample up to and including its last LF: for "ab", LF, "cd" the distance is 3, so
    // "ab" and its LF remain. A sample without any LF is used whole.
    const auto lines = std::span(start).first(
        lastEnd == start.rend() ? start.size() : static_cast<std::size_t>(start.rend() - lastEnd));
    auto charset = readTextCharset(lines, input.options);
    if (const auto* problem = std::get_if<std::string>(&charset)) return fail(shownName(path) + ": " + *problem);
    // A value in utf8 means the text had to be converted, so offsets in the file no longer match
    // the text, and it must be held whole.
    if (std::get<TextCharset>(charset).utf8) return whole();
    const auto options = charsetOptions(std::get<TextCharset>(charset), path, input);
    LongTextInput text{[file](std::uint64_t offset, std::span<std::uint8_t> into) { return file->read(offset, into); },
                       file->size()};
    return longText(std::move(text), beginsWithMz(start), path, title, std::get<TextOptions>(options),
                    input.afterwards);
}

// A Markdown text, held whole and written as a document, then shown a part at a time.
std::variant<ShownText, int> markdownText(const std::string& path, const ShownTextInput& input) {
    const bool stream = path == "-" || isPipe(path);
    const std::string name = path == "-" ? "standard input" : path;
    // The two stream reads may return one byte beyond the limit, which the size test below
    // catches; readInputFile is given the limit itself.
    auto read = path == "-" ? readStandardInput(textFileLimit + 1)
                : stream    ? readPipe(path, textFileLimit + 1)
                            : readInputFile(path, textFileLimit, "a Markdown text");
    if (auto* error = std::get_if<FileError>(&read)) return fail(error->message);
    auto& bytes = std::get<std::vector<std::uint8_t>>(read);
    if (compressionOf(bytes)) {
        auto out = uncompressed(bytes, name);
        if (const int* failed = std::get_if<int>(&out)) return *failed;
        // Replaces the packed bytes before the size and charset tests, so both judge the Markdown
        // text itself.
        bytes = std::move(std::get<std::vector<std::uint8_t>>(out));
    }
    if (bytes.size() > textFileLimit) {
        return fail(shownName(name) + ": more than " + std::to_string(textFileLimit) +
                    " bytes, more than selfdoc reads as a Markdown text");
    }
    auto charset = readTextCharset(bytes, input.options);
    if (const auto* problem = std::get_if<std::string>(&charset)) return fail(shownName(name) + ": " + *problem);
    auto& chosen = std::get<TextCharset>(charset);
    const auto options = charsetOptions(chosen, name, input);
    if (chosen.utf8) bytes = std::move(*chosen.utf8);
    auto markdown = writtenMarkdown(bytes, name, std::get<TextOptions>(options), input.form, input.afterwards);
    if (!markdown) return exitFailure;
    // The title comes from the text if it has one. A stream has no file name to fall back on and
    // gets an empty title.
    auto title = !markdown->title.empty() ? markdown->title
                 : stream                 ? std::vector<std::uint8_t>{}
                                          : titleForName(baseName(path), input.options);
    // Uses the options that came with the rewritten text, not those it was read with, and passes
    // false so that no "MZ" notice is given.
    return longText(textInMemory(std::move(markdown->text)), false, name, std::move(title), markdown->packing,
                    input.afterwards);
}

}  // namespace

std::variant<ShownText, int> readShownText(const std::string& path, const TextOptions& options, std::string* afterwards,
                                           const TextForm& form) {
    TextOptions wrapped = options;
    wrapped.wrap = form.plainWrap;
    const ShownTextInput input{wrapped, afterwards, form};
    // Markdown is decided from the path and the form before anything is opened, so such a file is
    // not tried as a document first.
    if (readsAsMarkdown(path, form)) return markdownText(path, input);
    if (path == "-") return textFromStream(readStandardInput(longTextLimit() + 1), "standard input", input);
    if (isPipe(path)) return textFromStream(readPipe(path, longTextLimit() + 1), path, input);

    // Files that fit are settled in this block, where each path returns; what remains is a
    // refusal, and largeText decides whether it was just a large text.
    auto package = readPackageFile(path, viewerProgram());
    if (auto* file = std::get_if<PackageFile>(&package)) {
        auto title = titleForName(baseName(path), options);
        if (compressionOf(file->bytes)) return textFromStream(std::move(file->bytes), path, input, std::move(title));
        if (file->executableSize != 0 || isDocument(file->bytes) || !readsAsText(file->bytes, options)) {
            return ShownText{std::move(file->bytes), nullptr, file->foreignProgram};
        }
        return heldText(std::move(file->bytes), path, std::move(title), input);
    }
    // Not a document, or larger than one: a text, or what reading it as a document said.
    const FileError& refused = std::get<FileError>(package);
    return largeText(path, refused.message, refused.tooLarge, input);
}

std::string textNotices(const std::string& path, const LongText& text, const TextOptions& options) {
    const std::string where = path == "-" ? "standard input" : shownName(path);
    std::string out;
    if (const auto& notUtf8 = text.changes().notUtf8) out += notUtf8Notice(where, *notUtf8);
    // How its tildes were read is the text's own: a Markdown text's are its writer's markup,
    // whatever the command was asked.
    TextOptions read = options;
    // Changed in a copy, so the caller's options stay as they were.
    read.tildes = text.tildesAsGiven();
    out += conversionNotice(where, text.changes(), read);
    if (const auto& tooLong = text.stoppedBy()) {
        out += "selfdoc: " + where + ": " + lineTooLongMessage(*tooLong) + "; the text was shown up to it\n";
    }
    return out;
}

std::variant<ShownViewer, int> readShownViewer(const std::string& path, const TextOptions& options,
                                               std::string* afterwards, std::size_t part, const TextForm& form) {
    auto read = readShownText(path, options, afterwards, form);
    if (const int* failed = std::get_if<int>(&read)) return *failed;
    auto& shown = std::get<ShownText>(read);
    ShownViewer viewer;
    const std::string where = path == "-" ? "standard input" : shownName(path);
    // A file that is no text has just part 1. For a text, asking for the part makes LongText look
    // that far; if it is missing, lastPart() + 1 gives the count, so a last index of 2 reads "the
    // text has 3 parts".
    if (part > 1 && (!shown.text || !shown.text->part(part - 1))) {
        const std::size_t parts = shown.text ? shown.text->lastPart() + 1 : 1;
        return fail(
            where + ": --part " + std::to_string(part) + ": " +
            (parts == 1 ? std::string("there is only part 1") : "the text has " + std::to_string(parts) + " parts"));
    }
    // The text is kept when it has several parts or its end is not yet known. The notices of
    // textNotices are not added on this path, since the changes may not all be known yet.
    if (shown.text && (!shown.text->complete() || shown.text->partsFound() > 1)) {
        viewer.text = std::move(shown.text);
        viewer.firstPart = part - 1;
        return viewer;
    }
    std::vector<std::uint8_t> file = std::move(shown.file);
    if (shown.text) {
        // A complete text of one part becomes an ordinary file and takes the same way as a
        // document from here on.
        file = shown.text->file(0).value_or(std::vector<std::uint8_t>{});
        // Must come before the reset below, which destroys the text that the notices are drawn
        // from.
        if (afterwards) *afterwards += textNotices(path, *shown.text, options);
        shown.text.reset();  // the package holds what the viewer reads
    }
    auto package = DocumentPackage::read(file);
    if (auto* problem = std::get_if<PackageError>(&package)) return fail(shownName(path) + ": " + problem->message);
    viewer.package.emplace(std::move(std::get<DocumentPackage>(package)));
    return viewer;
}

// Exactly one of text and package is expected to be set, as readShownViewer leaves it: without a
// text, package is dereferenced untested. The parts object refers to the text, so shown must
// outlive the run.
std::uint8_t runShownViewer(Engine engine, Pc& pc, ShownViewer& shown, const std::function<void(HotkeyQuery)>& tell) {
    if (shown.text) {
        LongTextParts parts(*shown.text);
        return runTextViewer(engine, pc, parts, shown.firstPart, tell);
    }
    return runViewer(engine, pc, *shown.package, tell);
}

std::optional<std::size_t> partNumber(std::string_view text) {
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole string must be a number from 1: "3" gives 3 and "007" gives 7, while "", "0",
    // "3x", "+3", "-1" and a value too large for size_t are refused.
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

}  // namespace selfdoc
