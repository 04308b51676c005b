#include "cli/document_input.hh"

#include <span>

#include "package/document_package.hh"
#include "package/packer.hh"

namespace selfdoc {

std::variant<DocumentInput, FileError> readDocumentInput(const std::string& path, TextInput encoding) {
    auto packaged = readPackageFile(path);
    if (auto* file = std::get_if<PackageFile>(&packaged)) {
        auto read = DocumentPackage::read(file->bytes);
        if (std::holds_alternative<DocumentPackage>(read)) return DocumentInput{std::move(file->bytes), false};
        const bool program = file->executableSize > 0 || (file->bytes.size() >= 2 && file->bytes[0] == 'M' && file->bytes[1] == 'Z');
        if (program) return FileError{path + ": " + std::get<PackageError>(read).message};
    }
    auto raw = readInputFile(path, textFileLimit, "a document text");
    if (auto* error = std::get_if<FileError>(&raw)) return *error;
    auto text = toCp437(std::get<std::vector<std::uint8_t>>(raw), encoding);
    if (auto* error = std::get_if<EncodingError>(&text)) return FileError{path + ": " + error->message()};
    auto packed = packDocument(std::get<std::vector<std::uint8_t>>(text), {});
    if (auto* error = std::get_if<PackageError>(&packed)) return FileError{path + ": " + error->message};
    return DocumentInput{std::move(std::get<std::vector<std::uint8_t>>(packed)), true};
}

}  // namespace selfdoc
