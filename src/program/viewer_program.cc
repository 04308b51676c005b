#include "program/viewer_program.hh"

// The file's bytes, taken in by the assembler from where the build put the viewer program.
__asm__(
    ".section .rodata.selfdoc_viewer,\"a\"\n"
    ".balign 16\n"
    ".globl selfdocViewerProgramStart\n"
    ".hidden selfdocViewerProgramStart\n"
    "selfdocViewerProgramStart:\n"
    ".incbin \"" SELFDOC_VIEWER_PROGRAM
    "\"\n"
    ".globl selfdocViewerProgramEnd\n"
    ".hidden selfdocViewerProgramEnd\n"
    "selfdocViewerProgramEnd:\n"
    ".previous\n");

extern "C" const std::uint8_t selfdocViewerProgramStart[];
extern "C" const std::uint8_t selfdocViewerProgramEnd[];

namespace selfdoc {

std::span<const std::uint8_t> viewerProgram() {
    return {selfdocViewerProgramStart, static_cast<std::size_t>(selfdocViewerProgramEnd - selfdocViewerProgramStart)};
}

}  // namespace selfdoc
