/*
 * Turns each call on the Pc into a kind and up to three numbers, then passes the call on unchanged
 * through ForwardingPc. The overrides share the same two steps: record() appends to calls_, then
 * the base class's version does the work and its answer goes back untouched. Answers are not
 * recorded, so a differing answer shows only through the calls that follow it. describe() turns a
 * record back into readable text with the tables names and arity, both indexed by Kind.
 */
#include "recording_pc.hh"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace selfdoc::fuzz {
namespace {

// The value is the index into names and arity, so a new entry goes just before kKinds and needs
// its name and arity at the same place in both tables. A value missing from the end of either
// would still compile, leaving an empty name or an arity of 0.
enum Kind : std::uint8_t {
    kReadVideoMode,
    kSetCursorPosition,
    kReadCursorPosition,
    kScrollWindowUp,
    kScrollWindowDown,
    kWriteCharAttribute,
    kTeletype,
    kStoreVideoWord,
    kReadPort,
    kDisableInterrupts,
    kEnableInterrupts,
    kWaitKey,
    kPeekKey,
    kReadTickCount,
    kPrintString,
    kCreateFile,
    kOpenFile,
    kWriteFile,
    kCloseFile,
    kResizeMemoryBlock,
    kExecute,
    kTerminate,
    kEndProgram,
    kEnvironmentBlock,
    // Added to pc.hh later, kept at the end so that the numbers above stay.
    kSelectVideoMode,
    kReadScreenRows,
    kMouseDriverPresent,
    kHideMouseCursor,
    kShowMouseCursor,
    kKinds
};

constexpr std::array<std::string_view, kKinds> names = {
    "readVideoMode",    "setCursorPosition",  "readCursorPosition", "scrollWindowUp",
    "scrollWindowDown", "writeCharAttribute", "teletype",           "storeVideoWord",
    "readPort",         "disableInterrupts",  "enableInterrupts",   "waitKey",
    "peekKey",          "readTickCount",      "printString",        "createFile",
    "openFile",         "writeFile",          "closeFile",          "resizeMemoryBlock",
    "execute",          "terminate",          "endProgram",         "environmentBlock",
    "selectVideoMode",  "readScreenRows",     "mouseDriverPresent", "hideMouseCursor",
    "showMouseCursor"};

// How many of a call's three numbers mean something.
constexpr std::array<int, kKinds> arity = {0, 2, 0, 3, 3, 3, 1, 3, 1, 0, 0, 0, 0, 0, 2,
                                           3, 3, 3, 1, 1, 3, 1, 0, 0, 1, 0, 0, 0, 0};

// FNV-1a: byte strings differ in their hash as good as always.
std::uint32_t hashOf(std::span<const std::uint8_t> bytes) {
    std::uint32_t hash = 2166136261u;
    // The product wraps modulo 2^32 as part of the hash, so the type must stay unsigned and 32
    // bits wide.
    for (const std::uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
    return hash;
}

// Packs the four edges into one number, eight bits each, because a scroll needs the two other
// numbers for its lines and fill attribute. Top 1, left 2, bottom 24 and right 79 give 0x0102184F.
std::uint32_t windowOf(ScreenWindow w) {
    return static_cast<std::uint32_t>(w.top) << 24 | static_cast<std::uint32_t>(w.left) << 16 |
           static_cast<std::uint32_t>(w.bottom) << 8 | w.right;
}

}  // namespace

std::string describe(const PcCall& call) {
    // Checked before the tables are indexed. A default PcCall has kind 0 and so reads as
    // readVideoMode, not as no call.
    if (call.kind >= kKinds) return "(no call)";
    std::string text(names[call.kind]);
    text += "(";
    const std::array<std::uint32_t, 3> values = {call.a, call.b, call.c};
    for (int i = 0; i < arity[call.kind]; ++i) {
        char number[16];
        // Hex without leading zeros: an offset of 0x00A0 prints as A0.
        std::snprintf(number, sizeof number, "%s%X", i == 0 ? "" : ", ", values[static_cast<std::size_t>(i)]);
        text += number;
    }
    return text + ")";
}

std::uint8_t RecordingPc::readVideoMode() {
    record(kReadVideoMode);
    // The qualified name calls the base class's version; a plain readVideoMode() would come back
    // here without end.
    return ForwardingPc::readVideoMode();
}
void RecordingPc::selectVideoMode(std::uint8_t mode) {
    record(kSelectVideoMode, mode);
    ForwardingPc::selectVideoMode(mode);
}
std::uint8_t RecordingPc::readScreenRows() {
    record(kReadScreenRows);
    return ForwardingPc::readScreenRows();
}
bool RecordingPc::mouseDriverPresent() {
    record(kMouseDriverPresent);
    return ForwardingPc::mouseDriverPresent();
}
void RecordingPc::hideMouseCursor() {
    record(kHideMouseCursor);
    ForwardingPc::hideMouseCursor();
}
void RecordingPc::showMouseCursor() {
    record(kShowMouseCursor);
    ForwardingPc::showMouseCursor();
}
void RecordingPc::setCursorPosition(CursorPosition position) {
    // Row 5, column 10 is described as setCursorPosition(5, A).
    record(kSetCursorPosition, position.row, position.column);
    ForwardingPc::setCursorPosition(position);
}
CursorPosition RecordingPc::readCursorPosition() {
    record(kReadCursorPosition);
    return ForwardingPc::readCursorPosition();
}
void RecordingPc::scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    record(kScrollWindowUp, windowOf(window), lines, fillAttribute);
    ForwardingPc::scrollWindowUp(window, lines, fillAttribute);
}
void RecordingPc::scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fillAttribute) {
    record(kScrollWindowDown, windowOf(window), lines, fillAttribute);
    ForwardingPc::scrollWindowDown(window, lines, fillAttribute);
}
void RecordingPc::writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) {
    record(kWriteCharAttribute, character, attribute, count);
    ForwardingPc::writeCharAttribute(character, attribute, count);
}
void RecordingPc::teletype(std::uint8_t character) {
    record(kTeletype, character);
    ForwardingPc::teletype(character);
}
void RecordingPc::storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) {
    record(kStoreVideoWord, segment, offset, word);
    ForwardingPc::storeVideoWord(segment, offset, word);
}
std::uint8_t RecordingPc::readPort(std::uint16_t port) {
    record(kReadPort, port);
    return ForwardingPc::readPort(port);
}
void RecordingPc::disableInterrupts() {
    record(kDisableInterrupts);
    ForwardingPc::disableInterrupts();
}
void RecordingPc::enableInterrupts() {
    record(kEnableInterrupts);
    ForwardingPc::enableInterrupts();
}
KeyWord RecordingPc::waitKey() {
    record(kWaitKey);
    return ForwardingPc::waitKey();
}
std::optional<KeyWord> RecordingPc::peekKey() {
    // An empty answer leaves the same record as one with a key, so a polling loop adds one record
    // per poll.
    record(kPeekKey);
    return ForwardingPc::peekKey();
}
std::uint32_t RecordingPc::readTickCount() {
    record(kReadTickCount);
    return ForwardingPc::readTickCount();
}
void RecordingPc::printString(std::span<const std::uint8_t> text) {
    // DOS prints up to the '$': what lies after it is no part of the call.
    const auto shown = text.first(static_cast<std::size_t>(std::find(text.begin(), text.end(), '$') - text.begin()));
    // "Hi$xyz" is recorded as length 2 and the hash of "Hi", while the whole span is still handed
    // on. Without a '$' the search stops at the end and the full text counts.
    record(kPrintString, static_cast<std::uint32_t>(shown.size()), hashOf(shown));
    ForwardingPc::printString(text);
}
std::optional<FileHandle> RecordingPc::createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) {
    // Length and hash take two numbers, which leaves the third for the attribute.
    record(kCreateFile, static_cast<std::uint32_t>(name.size()), hashOf(name), attribute);
    return ForwardingPc::createFile(name, attribute);
}
std::optional<FileHandle> RecordingPc::openFile(std::span<const std::uint8_t> name, std::uint8_t accessCode) {
    record(kOpenFile, static_cast<std::uint32_t>(name.size()), hashOf(name), accessCode);
    return ForwardingPc::openFile(name, accessCode);
}
std::optional<std::uint16_t> RecordingPc::writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) {
    // The length is what the caller asked to write, not the count that comes back.
    record(kWriteFile, handle, static_cast<std::uint32_t>(bytes.size()), hashOf(bytes));
    return ForwardingPc::writeFile(handle, bytes);
}
void RecordingPc::closeFile(FileHandle handle) {
    record(kCloseFile, handle);
    ForwardingPc::closeFile(handle);
}
void RecordingPc::resizeMemoryBlock(std::uint16_t paragraphs) {
    record(kResizeMemoryBlock, paragraphs);
    ForwardingPc::resizeMemoryBlock(paragraphs);
}
bool RecordingPc::execute(const ExecRequest& request) {
    // Two strings and a segment have to share three numbers, so the strings are kept by hash
    // alone, without their lengths.
    record(kExecute, hashOf(request.programPath), hashOf(request.commandTail), request.environmentSegment);
    return ForwardingPc::execute(request);
}
void RecordingPc::terminate(std::uint8_t exitCode) {
    record(kTerminate, exitCode);
    ForwardingPc::terminate(exitCode);
}
void RecordingPc::endProgram() {
    record(kEndProgram);
    ForwardingPc::endProgram();
}
std::span<const std::uint8_t> RecordingPc::environmentBlock() {
    record(kEnvironmentBlock);
    return ForwardingPc::environmentBlock();
}
}  // namespace selfdoc::fuzz
