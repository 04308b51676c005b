#include "program/viewer_program.hh"

#include "base/embedded_file.hh"

// The file's bytes, taken in from where the build put the viewer program.
SELFDOC_EMBEDDED_FILE(selfdocViewerProgram, ".rodata.selfdoc_viewer", SELFDOC_VIEWER_PROGRAM);

namespace selfdoc {

std::span<const std::uint8_t> viewerProgram() {
    return {selfdocViewerProgramStart, static_cast<std::size_t>(selfdocViewerProgramEnd - selfdocViewerProgramStart)};
}

}  // namespace selfdoc
