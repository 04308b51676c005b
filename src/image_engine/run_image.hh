#pragma once
// The image engine: runs the loaded program's own 8086 code, as DOS would start it, on an
// emulated processor behind the same Pc as the C++ engine.

#include <cstdint>
#include <functional>
#include <span>

#include "image_engine/image_fault.hh"
#include "image_engine/registers.hh"
#include "package/document_package.hh"
#include "pc/pc.hh"

namespace selfdoc {

struct ImageRunLimits {
    // A run of this many instructions without a call into the PC is taken for a hang. It
    // must lie far above the longest stretch the viewer can run without one on any file the
    // reader takes: one key's text search (F, C, a hotkey, "~/{"), which calls matchInLine
    // on every line and the top line once more. Each call scans the line up to its first
    // CR (repne scasb, at most 65535 bytes, one instruction a byte at most), then tries every
    // candidate byte before it: 16 instructions for one whose first character differs, and
    // at most 721 for one that matches and compares the other 62 characters of a 63-byte
    // string (11 a byte). Lines ended by LF alone take 3 bytes each, so a file has at most
    // 19627 lines: 19628 x 65535 x (721 + 1) = 9.3e11 instructions in the worst case, and a
    // label jump's walk (5 a byte) 6.4e9. Twice the worst: 2e12, some 50 hours of
    // emulation, so a long scan is never called a hang; a real hang is a jump to itself, or
    // the reader's Esc on the terminal (Pc::stillRunning, every `pollInterval` instructions).
    std::uint64_t instructionsWithoutCall = 2'000'000'000'000;
    // How often a long stretch without a call gives the machine a look at its input.
    std::uint64_t pollInterval = 2'000'000;
    // The engine makes the rounds of a wait itself, the same calls into the PC that the
    // program would make (image_engine/wait_loop.hh); off, the emulator runs every one, for
    // the tests and measurements that compare the two.
    bool recogniseWaits = true;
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
// Sets a byte of the program's segment while the image waits in a call (between keys).
using SegmentWriter = std::function<void(std::uint16_t offset, std::uint8_t value)>;
// As runImage, and first hands `watch` a reader and a writer of the running program's
// segment, for a front end that asks what the viewer holds there (the document's hotkeys,
// its view); once the run has ended, however it ends, `watch` gets empty ones.
std::uint8_t runImage(Pc& pc, DocumentPackage& package, const std::function<void(SegmentReader, SegmentWriter)>& watch);

}  // namespace selfdoc
