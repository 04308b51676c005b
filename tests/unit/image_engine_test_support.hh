/*
 * Lets a test run a small 8086 program on the image engine and look at what it asked of the PC. A
 * program's bytes are laid over the image in the segment of a freshly packed document, and
 * runImage executes them against a Pc that the test supplies. RecordingPc logs the calls and gives
 * preset answers, so a test sets its fields before the run and reads the log and the captured
 * bytes afterwards. Runs that should end normally and runs that should end in an ImageFault have a
 * helper each.
 */
#pragma once
// For the image engine's tests: a PC that writes down every call with its arguments and
// answers as the test sets it up, and small 8086 programs (tests/image_engine/*.asm) run in
// a package's segment in place of the image.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "image_engine/run_image.hh"
#include "package/document_package.hh"
#include "package/packer.hh"
#include "pc/pc.hh"

namespace selfdoc {

// Each recorded call is logged before it is answered, so a call that throws is in the log too.
// Byte strings such as written data stay out of the log and are kept in fields of their own, where
// a later call replaces those of an earlier one.
class RecordingPc final : public Pc {
public:
    // Every call, in order, as "name arguments".
    std::vector<std::string> calls;

    // What the calls answer.
    std::uint8_t videoMode = 3;
    std::uint8_t screenRows = 24;
    bool mouseDriver = false;
    CursorPosition cursor{};
    std::deque<KeyWord> keys;
    std::uint32_t ticks = 0;
    // The handles of a created and an opened file differ, so the log shows which of them a later
    // writeFile or closeFile was given.
    std::optional<FileHandle> createResult = 5;
    std::optional<FileHandle> openResult = 6;
    // A fixed answer, whatever number of bytes the program passes.
    std::optional<std::uint16_t> writeResult = 5;
    bool executeResult = true;
    // The answer for every port alike.
    std::uint8_t portValue = 0x09;
    // A lone zero byte is an environment without variables.
    std::vector<std::uint8_t> environment{0};
    std::uint16_t segment = 0x0F00;
    // waitKey throws MachineHalted once the keys are used up.
    bool haltWhenNoKey = true;

    // The last write's bytes and the last exec request, as given.
    std::vector<std::uint8_t> written;
    // Copies, because the request holds only views of memory that it does not own.
    std::vector<std::uint8_t> execPath;
    std::vector<std::uint8_t> execTail;
    std::vector<std::uint8_t> printed;

    std::uint8_t readVideoMode() override {
        note("readVideoMode");
        return videoMode;
    }
    void selectVideoMode(std::uint8_t mode) override { note("selectVideoMode", mode); }
    bool mouseDriverPresent() override {
        note("mouseDriverPresent");
        return mouseDriver;
    }
    void hideMouseCursor() override { note("hideMouseCursor"); }
    void showMouseCursor() override { note("showMouseCursor"); }
    std::uint8_t readScreenRows() override {
        note("readScreenRows");
        return screenRows;
    }
    void setCursorPosition(CursorPosition at) override { note("setCursorPosition", at.row, at.column); }
    CursorPosition readCursorPosition() override {
        note("readCursorPosition");
        return cursor;
    }
    void scrollWindowUp(ScreenWindow w, std::uint8_t lines, std::uint8_t fill) override {
        note("scrollWindowUp", w.top, w.left, w.bottom, w.right, lines, fill);
    }
    void scrollWindowDown(ScreenWindow w, std::uint8_t lines, std::uint8_t fill) override {
        note("scrollWindowDown", w.top, w.left, w.bottom, w.right, lines, fill);
    }
    void writeCharAttribute(std::uint8_t ch, std::uint8_t attribute, std::uint16_t count) override {
        note("writeCharAttribute", ch, attribute, count);
    }
    void teletype(std::uint8_t ch) override { note("teletype", ch); }
    void storeVideoWord(std::uint16_t seg, std::uint16_t offset, std::uint16_t word) override {
        note("storeVideoWord", seg, offset, word);
    }
    std::uint8_t readPort(std::uint16_t port) override {
        note("readPort", port);
        return portValue;
    }
    void disableInterrupts() override { note("disableInterrupts"); }
    void enableInterrupts() override { note("enableInterrupts"); }
    // Takes the key off the queue, unlike peekKey. With the queue empty it either throws, which
    // ends the run, or answers 0 when haltWhenNoKey is off.
    KeyWord waitKey() override {
        note("waitKey");
        if (keys.empty()) {
            if (haltWhenNoKey) throw MachineHalted{MachineHalted::Reason::waiting};
            return 0;
        }
        const KeyWord key = keys.front();
        keys.pop_front();
        return key;
    }
    std::optional<KeyWord> peekKey() override {
        note("peekKey");
        if (keys.empty()) return std::nullopt;
        return keys.front();
    }
    std::uint32_t readTickCount() override {
        note("readTickCount");
        return ticks;
    }
    void printString(std::span<const std::uint8_t> text) override {
        note("printString");
        printed.assign(text.begin(), text.end());
    }
    // The file name becomes part of the log entry, followed by the attribute in hex.
    std::optional<FileHandle> createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) override {
        note("createFile " + std::string(name.begin(), name.end()), attribute);
        return createResult;
    }
    std::optional<FileHandle> openFile(std::span<const std::uint8_t> name, std::uint8_t access) override {
        note("openFile " + std::string(name.begin(), name.end()), access);
        return openResult;
    }
    std::optional<std::uint16_t> writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) override {
        note("writeFile", handle);
        written.assign(bytes.begin(), bytes.end());
        return writeResult;
    }
    void closeFile(FileHandle handle) override { note("closeFile", handle); }
    void resizeMemoryBlock(std::uint16_t paragraphs) override { note("resizeMemoryBlock", paragraphs); }
    bool execute(const ExecRequest& request) override {
        note("execute", request.environmentSegment);
        execPath.assign(request.programPath.begin(), request.programPath.end());
        execTail.assign(request.commandTail.begin(), request.commandTail.end());
        return executeResult;
    }
    // Only logs and returns to its caller like any other call; ending the program is left to the
    // engine.
    void terminate(std::uint8_t exitCode) override { note("terminate", exitCode); }
    void endProgram() override { note("endProgram"); }
    std::span<const std::uint8_t> environmentBlock() override {
        note("environmentBlock");
        return environment;
    }
    // Left out of the log, so that a test can expect an empty log when a program is refused before
    // its first call.
    std::uint16_t programSegment() override { return segment; }

private:
    // Appends the numbers from left to right, each after a space: row 1 and column 10 give
    // "setCursorPosition 1 A". Without numbers the entry is the bare name.
    template <typename... Numbers>
    void note(std::string name, Numbers... numbers) {
        ((name += " " + hex(static_cast<unsigned>(numbers))), ...);
        calls.push_back(std::move(name));
    }
    // Upper-case hex without leading zeros or prefix, so expected entries must read "teletype 61"
    // and "teletype 7", not "teletype 07".
    static std::string hex(unsigned value) {
        char text[12];
        std::snprintf(text, sizeof text, "%X", value);
        return text;
    }
};

// A package of a one-line document whose segment holds the test program at 0100h.
inline DocumentPackage packageWithProgram(const std::string& name) {
    const std::string path = std::string(SELFDOC_IMAGE_TEST_PROGRAMS) + "/" + name + ".bin";
    std::ifstream in(path, std::ios::binary);
    // A missing program is reported but does not stop the function: nothing is then copied, and
    // the packed document's own image stays in place.
    EXPECT_TRUE(in) << "no test program " << path;
    const std::vector<std::uint8_t> program((std::istreambuf_iterator<char>(in)), {});
    const std::string text = "A document.\r\n";
    const std::string title = "Test";
    auto packed = packDocument(std::vector<std::uint8_t>(text.begin(), text.end()),
                               std::vector<std::uint8_t>(title.begin(), title.end()));
    auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packed));
    DocumentPackage package = std::move(std::get<DocumentPackage>(read));
    // Overwrites just as many bytes as the program has; the rest of the segment stays as packed.
    // The copy checks no bounds, so a program must fit between 0100h and the segment's end.
    std::copy(program.begin(), program.end(), package.segment().from(0x0100).begin());
    return package;
}

// registers() refers into this object, so keep the run in a variable for as long as the reference
// is used.
struct ProgramRun {
    std::uint8_t exitCode = 0;
    ImageRunCounts counts;
    const Registers& registers() const { return counts.registersAtEnd; }
};

// Catches nothing: an ImageFault or a MachineHalted goes on to the test.
inline ProgramRun runProgram(const std::string& name, Pc& pc, ImageRunLimits limits = {}) {
    DocumentPackage package = packageWithProgram(name);
    ProgramRun run;
    run.exitCode = runImage(pc, package, limits, run.counts);
    return run;
}

// The message of the ImageFault that running the program ends with, or "" without one.
inline std::string faultOf(const std::string& name, Pc& pc, ImageRunLimits limits = {}) {
    DocumentPackage package = packageWithProgram(name);
    ImageRunCounts counts;
    try {
        (void)runImage(pc, package, limits, counts);
    } catch (const ImageFault& fault) {
        // The text is copied into the returned string before the exception is destroyed. Other
        // exceptions, MachineHalted among them, pass through.
        return fault.what();
    }
    return "";
}

}  // namespace selfdoc
