#pragma once
// The image engine: runs the loaded program's own 8086 code, as DOS would start it, on an
// emulated processor behind the same Pc as the C++ engine.

#include <cstdint>
#include <functional>
#include <span>

#include "image_engine/image_fault.hh"
#include "image_engine/registers.hh"
#include "package/document_package.hh"
#include "platform/pc.hh"

namespace selfdoc {

struct ImageRunLimits {
    // A run of this many instructions without a call into the PC is taken for a hang: the
    // viewer's longest stretch without one (a redisplay draws a cell per call) is far shorter.
    std::uint64_t instructionsWithoutCall = 50'000'000;
};

// What a run did, for measurements and tests; filled in also when the run ends by an
// exception.
struct ImageRunCounts {
    std::uint64_t instructions = 0;
    // The registers when the run ended: at the INT that ended the program, or where it stopped.
    Registers registersAtEnd;
    // When given, the count at each offset below its size goes up by one for every instruction
    // run there (wrapping at 256), so a fuzzer sees which of the image's code a run reached.
    std::span<std::uint8_t> instructionsAt;
};

// Runs the program in the package's segment from load address 0100h, with the segment and
// its prefix where the PC's program segment says, until it ends through INT 21h function
// 4Ch or INT 20h, and returns the exit code it gave DOS. The contract of startViewer: a
// machine may stop the run from outside by throwing MachineHalted from a Pc call, and it
// leaves the run as it came. Throws ImageFault when the program does anything but call the
// PC's services (another interrupt or function, an invalid opcode, an I/O port other than
// the CRT status register's, a halt, a hang). The package is not changed.
std::uint8_t runImage(Pc& pc, DocumentPackage& package);
std::uint8_t runImage(Pc& pc, const DocumentPackage& package, const ImageRunLimits& limits, ImageRunCounts& counts);

// Reads a byte of the program's segment, at an offset in it, while the image runs.
using SegmentReader = std::function<std::uint8_t(std::uint16_t offset)>;
// As runImage, and first hands `watch` a reader of the running program's segment, for a
// machine that asks what the viewer holds there (the document's hotkeys); once the run has
// ended, however it ends, `watch` gets an empty reader.
std::uint8_t runImage(Pc& pc, DocumentPackage& package, const std::function<void(SegmentReader)>& watch);

}  // namespace selfdoc
