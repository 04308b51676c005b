#include "cli/document_input.hh"

#include <algorithm>
#include <string>

#include "cli/commands.hh"
#include "cli/executable_package.hh"
#include "cli/file_io.hh"
#include "cli/text_package.hh"

namespace selfdoc {
namespace {

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file that starts as a DOS program does, or holds a NUL byte (as binary files do and texts
// do not), is read as a self-displaying file, and refused with the reason when it is none.
bool isMeantAsSelfDisplayingFile(const std::vector<std::uint8_t>& bytes) {
    const bool mz = bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
    return mz || std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) != bytes.end();
}

std::variant<std::vector<std::uint8_t>, int> plainText(std::span<const std::uint8_t> bytes, const std::string& where,
                                                       const std::vector<std::uint8_t>& title,
                                                       const TextOptions& options, std::string* afterwards) {
    auto packed = packText(bytes, where, title, options, afterwards);
    if (!packed) return exitFailure;
    return std::move(*packed);
}

}  // namespace

std::variant<std::vector<std::uint8_t>, int> readShownFile(const std::string& path, const TextOptions& options,
                                                           std::string* afterwards) {
    if (path == "-") {
        auto read = readStandardInput(textFileLimit + 1);
        if (auto* error = std::get_if<FileError>(&read)) return fail(error->message);
        auto& bytes = std::get<std::vector<std::uint8_t>>(read);
        if (bytes.size() > textFileLimit) {
            return fail("standard input: more than " + std::to_string(textFileLimit) +
                        " bytes; no text that long fits a self-displaying file");
        }
        const CarriedPackage carried = carriedPackage(bytes);
        if (carried.kind == Carried::document) {
            return std::vector<std::uint8_t>(carried.package.begin(), carried.package.end());
        }
        if (const auto why = whyNoDocument(carried, bytes)) return fail("standard input: " + std::string(*why));
        if (isMeantAsSelfDisplayingFile(bytes)) return std::move(bytes);
        return plainText(bytes, "standard input", {}, options, afterwards);
    }

    auto package = readPackageFile(path);
    if (auto* file = std::get_if<PackageFile>(&package)) {
        if (file->executableSize != 0 || isMeantAsSelfDisplayingFile(file->bytes)) return std::move(file->bytes);
        return plainText(file->bytes, path, titleForName(baseName(path), options), options, afterwards);
    }
    // Not a document, or larger than one: a text, or what reading it as a document said.
    const std::string& refused = std::get<FileError>(package).message;
    auto text = readInputFile(path, textFileLimit, "a text");
    if (std::holds_alternative<FileError>(text)) return fail(refused);
    const auto& bytes = std::get<std::vector<std::uint8_t>>(text);
    if (isElfFile(bytes) || isMeantAsSelfDisplayingFile(bytes)) return fail(refused);
    return plainText(bytes, path, titleForName(baseName(path), options), options, afterwards);
}

}  // namespace selfdoc
