#pragma once
// The bytes of a document that DOS overwrites as it starts the file: the loader pushes the
// entry's return address below the initial stack pointer that the MZ header gives, and an
// interrupt taken before the program's first instruction pushes its frame below that. A file
// selfdoc packs starts its stack in the viewer image; a file made elsewhere with the stack
// pointer at the end of the segment loses its last bytes when it fills the segment.

#include <cstddef>
#include <optional>
#include <string>

#include "package/document_package.hh"

namespace selfdoc {

struct LoadDamage {
    // The lines hit, from 1.
    std::size_t firstLine = 0;
    std::size_t lastLine = 0;
    // One sentence: where the loader writes and what of the document lies there.
    std::string message;
};

// None when the loader's push falls outside the text and the lines' LineTable entries.
std::optional<LoadDamage> dosLoadDamage(const DocumentPackage& package);

}  // namespace selfdoc
