#pragma once
// A document named on the command line: a self-displaying file, an executable made by
// `pack --exe`, or a text, which is packed as `selfdoc pack` packs it (without a title).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "cli/file_io.hh"
#include "cli/text_encoding.hh"

namespace selfdoc {

struct DocumentInput {
    // The self-displaying file.
    std::vector<std::uint8_t> file;
    bool fromText = false;
};

// A file that starts like a DOS program but cannot be read as a self-displaying file is
// refused with the reason, never taken as a text.
std::variant<DocumentInput, FileError> readDocumentInput(const std::string& path, TextInput encoding);

}  // namespace selfdoc
