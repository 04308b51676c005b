#include "cli/document_input.hh"

#include <charconv>
#include <string>

#include "cli/commands.hh"
#include "package/document_package.hh"
#include "platform/console.hh"
#include "program/executable_package.hh"
#include "program/file_io.hh"
#include "program/viewer_program.hh"
#include "text/text_parts.hh"

namespace selfdoc {
namespace {

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool beginsWithMz(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
}

// Binary files hold runs of NUL bytes; a text in UTF-16 opens with its byte-order mark. A
// single NUL here and there stays a character of a text (shown blank).
bool readsAsText(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        return false;
    }
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] == 0 && bytes[i - 1] == 0) return false;
    }
    return !isElfFile(bytes);
}

bool isDocument(std::span<const std::uint8_t> bytes) {
    return std::holds_alternative<DocumentPackage>(DocumentPackage::read(bytes));
}

ShownParts oneDocument(std::vector<std::uint8_t> file) {
    ShownParts shown;
    shown.files.push_back(std::move(file));
    return shown;
}

void tell(std::string* afterwards, const std::string& line) {
    if (afterwards) {
        *afterwards += line + "\n";
    } else {
        writeError(line + "\n");
    }
}

struct ShownTextInput {
    const TextOptions& options;
    std::string* afterwards;
};

std::variant<ShownParts, int> plainText(std::span<const std::uint8_t> bytes, const std::string& name,
                                        const std::vector<std::uint8_t>& title, const ShownTextInput& input) {
    auto packed = packTextParts(bytes, name, title, input.options, input.afterwards);
    if (!packed) return exitFailure;
    ShownParts shown;
    shown.files = std::move(packed->files);
    if (beginsWithMz(bytes)) {
        tell(input.afterwards, "selfdoc: " + shownName(name) +
                                   ": begins with \"MZ\" as DOS programs do, but is no self-displaying file; "
                                   "shown as a text");
    }
    if (shown.files.size() > 1) shown.storedSize = packed->storedSize;
    return shown;
}

// Bytes read to their end from standard input or a pipe: no size was known before.
std::variant<ShownParts, int> fromStream(std::variant<std::vector<std::uint8_t>, FileError> read,
                                         const std::string& name, const ShownTextInput& input) {
    const std::string where = shownName(name);
    if (auto* error = std::get_if<FileError>(&read)) return fail(error->message);
    auto& bytes = std::get<std::vector<std::uint8_t>>(read);
    if (bytes.size() > textFileLimit) {
        return fail(where + ": more than " + std::to_string(textFileLimit) +
                    " bytes, more than selfdoc reads as a text");
    }
    const CarriedPackage carried = carriedPackage(bytes);
    if (carried.kind == Carried::document) {
        ShownParts shown = oneDocument(std::vector<std::uint8_t>(carried.package.begin(), carried.package.end()));
        shown.foreignProgram = !sameProgramOutsideSlot(bytes, viewerProgram());
        return shown;
    }
    if (const auto why = whyNoDocument(carried, bytes)) return fail(where + ": " + std::string(*why));
    if (isDocument(bytes) || !readsAsText(bytes)) return oneDocument(std::move(bytes));
    return plainText(bytes, name, {}, input);
}

}  // namespace

std::variant<ShownParts, int> readShownParts(const std::string& path, const TextOptions& options,
                                             std::string* afterwards) {
    const ShownTextInput input{options, afterwards};
    if (path == "-") return fromStream(readStandardInput(textFileLimit + 1), "standard input", input);
    if (isPipe(path)) return fromStream(readPipe(path, textFileLimit + 1), path, input);

    auto package = readPackageFile(path, viewerProgram());
    if (auto* file = std::get_if<PackageFile>(&package)) {
        if (file->executableSize != 0 || isDocument(file->bytes) || !readsAsText(file->bytes)) {
            ShownParts shown = oneDocument(std::move(file->bytes));  // a document, or what its reading says it is not
            shown.foreignProgram = file->foreignProgram;
            return shown;
        }
        return plainText(file->bytes, path, titleForName(baseName(path), options), input);
    }
    // Not a document, or larger than one: a text, or what reading it as a document said.
    const std::string& refused = std::get<FileError>(package).message;
    auto text = readInputFile(path, textFileLimit, "a text");
    if (auto* error = std::get_if<FileError>(&text)) {
        // Too large for a text too, and for nothing else: the text's bound is the one to name.
        return fail(error->tooLarge && std::get<FileError>(package).tooLarge ? error->message : refused);
    }
    const auto& bytes = std::get<std::vector<std::uint8_t>>(text);
    if (!readsAsText(bytes)) return fail(refused);
    return plainText(bytes, path, titleForName(baseName(path), options), input);
}

std::variant<std::vector<std::uint8_t>, int> readShownFile(const std::string& path, const TextOptions& options,
                                                           std::string* afterwards, std::size_t part,
                                                           bool* foreignProgram) {
    auto read = readShownParts(path, options, afterwards);
    if (const int* failed = std::get_if<int>(&read)) return *failed;
    auto& shown = std::get<ShownParts>(read);
    if (foreignProgram) *foreignProgram = shown.foreignProgram;
    const std::size_t parts = shown.files.size();
    const std::string where = path == "-" ? "standard input" : shownName(path);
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
    return std::move(shown.files[part - 1]);
}

std::optional<std::size_t> partNumber(std::string_view text) {
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

}  // namespace selfdoc
