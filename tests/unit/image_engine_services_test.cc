// The image engine serves each BIOS and DOS call of a program by the one Pc call the C++
// engine makes for it, with the registers in and out as the BIOS and DOS define them.

#include <gtest/gtest.h>

#include "image_engine_test_support.hh"

namespace selfdoc {
namespace {

using Calls = std::vector<std::string>;

// The program calls one video function after another and leaves the results in separate registers,
// which are read once it has ended.
TEST(ImageEngineVideo, EachFunctionTakesItsRegistersAndGivesBackWhatTheBiosGives) {
    RecordingPc pc;
    pc.videoMode = 7;
    // Row 12 is 0x0C and column 34 is 0x22, which together give the 0x0C22 expected in BP.
    pc.cursor = {12, 34};
    const ProgramRun run = runProgram("video", pc);
    EXPECT_EQ(pc.calls, (Calls{"setCursorPosition 5 7", "scrollWindowUp 1 2 17 4F 1 1F",
                               "scrollWindowDown 18 0 18 4F 0 17", "writeCharAttribute 41 70 3", "teletype 78",
                               "readVideoMode", "readCursorPosition", "endProgram"}));
    const Registers& r = run.registers();
    EXPECT_EQ(r.si, 0x5007) << "0Fh: AH the columns, AL the mode";
    EXPECT_EQ(r.di, 0x00FF) << "0Fh: BH the display page, BL kept";
    EXPECT_EQ(r.bp, 0x0C22) << "03h: DH row, DL column";
    EXPECT_EQ(r.cx, 0x0607) << "03h: CX the cursor's scan lines";
    EXPECT_EQ(run.exitCode, 0);
}

TEST(ImageEngineVideo, ReadVideoModeGivesTheColumnsOfTheMode) {
    // The high byte is the number of columns: 0x50 is 80 for modes 2 and 3, 0x28 is 40 for modes 1
    // and 4.
    for (const auto& [mode, ax] :
         {std::pair{3, 0x5003}, std::pair{2, 0x5002}, std::pair{1, 0x2801}, std::pair{4, 0x2804}}) {
        RecordingPc pc;
        pc.videoMode = static_cast<std::uint8_t>(mode);
        EXPECT_EQ(runProgram("video", pc).registers().si, ax) << "mode " << mode;
    }
}

TEST(ImageEngineKeyboard, TestForAKeySetsZeroFlagOnlyWhenNoneWaits) {
    struct Case {
        std::deque<KeyWord> keys;
        bool zeroFlag;
        std::uint16_t axAfterTest;
    };
    // With two keys waiting, the test and the wait must both give the first, 0x1C0D, which shows
    // that testing does not take the key. Without a key, AX keeps 0x0155, whose high byte is the
    // function number 01h.
    for (const Case& c : {Case{{0x1C0D, 0x011B}, false, 0x1C0D}, Case{{}, true, 0x0155}}) {
        RecordingPc pc;
        pc.keys = c.keys;
        // Lets waitKey return even without a key, so the program reaches its end in the second
        // case too.
        pc.haltWhenNoKey = false;
        const ProgramRun run = runProgram("keyboard", pc);
        EXPECT_EQ(pc.calls, (Calls{"peekKey", "waitKey", "endProgram"}));
        // The program keeps the flags of the test in SI, because the calls that follow may change
        // them.
        EXPECT_EQ((run.registers().si & Registers::zeroFlag) != 0, c.zeroFlag);
        EXPECT_EQ(run.registers().di, c.axAfterTest) << "01h: AX the waiting key, else unchanged";
        EXPECT_EQ(run.registers().bp, c.keys.empty() ? 0 : c.keys.front()) << "00h: AX the key taken";
    }
}

TEST(ImageEngineClock, TickCountInCxDxAndMidnightFlagClear) {
    RecordingPc pc;
    // The count is split into words: the high one, 0x0012, goes to CX and the low one, 0xABCD, to
    // DX.
    pc.ticks = 0x0012ABCD;
    const ProgramRun run = runProgram("clock", pc);
    EXPECT_EQ(pc.calls, (Calls{"readTickCount", "endProgram"}));
    EXPECT_EQ(run.registers().cx, 0x0012);
    EXPECT_EQ(run.registers().dx, 0xABCD);
    // Only AL is defined here, so the mask leaves AH out of the comparison.
    EXPECT_EQ(run.registers().si & 0xFF, 0) << "AL, the midnight flag";
}

TEST(ImageEngineDos, PrintStringStopsAtTheDollar) {
    RecordingPc pc;
    const ProgramRun run = runProgram("dos_print", pc);
    EXPECT_EQ(pc.calls, (Calls{"printString", "endProgram"}));
    EXPECT_EQ(std::string(pc.printed.begin(), pc.printed.end()), "Hello\r\n");
    // The dollar ends the string without being printed, and DOS leaves it in AL.
    EXPECT_EQ(run.registers().si & 0xFF, '$');
}

// The same program runs twice, first with every file call granted, then with create, open and
// write refused.
TEST(ImageEngineDos, FilesGiveHandlesAndCountsOrCarryWithTheErrorCode) {
    {
        RecordingPc pc;
        const ProgramRun run = runProgram("dos_files", pc);
        EXPECT_EQ(pc.calls,
                  (Calls{"createFile OUT.TXT 20", "writeFile 7", "closeFile 7", "openFile LPT1 2", "endProgram"}));
        // The create gave the program handle 5, yet the recorded write and close name 7: the
        // number the Pc is called with is not the one the program sees.
        EXPECT_EQ(std::string(pc.written.begin(), pc.written.end()), "hello");
        const Registers& r = run.registers();
        EXPECT_EQ(r.dx, 5) << "create: AX the handle";
        EXPECT_EQ(r.cx, 5) << "write: AX the bytes written";
        // The flags were put aside in BX, BP and SI after separate calls, since a later call would
        // overwrite the carry.
        EXPECT_FALSE(r.bx & Registers::carryFlag);
        EXPECT_FALSE(r.bp & Registers::carryFlag) << "close";
        EXPECT_FALSE(r.si & Registers::carryFlag);
        EXPECT_EQ(r.di, 6) << "open: AX the handle";
    }
    {
        RecordingPc pc;
        // A result without a value is how the test PC refuses a call.
        pc.createResult.reset();
        pc.openResult.reset();
        pc.writeResult.reset();
        const ProgramRun run = runProgram("dos_files", pc);
        const Registers& r = run.registers();
        EXPECT_EQ(r.dx, 5) << "create refused: access denied";
        // DX and CX hold 5 in both runs, once as a handle and a byte count, once as an error code.
        // Only the carry flag tells success from failure.
        EXPECT_TRUE(r.bx & Registers::carryFlag);
        EXPECT_EQ(r.cx, 5) << "write refused: access denied";
        EXPECT_TRUE(r.si & Registers::carryFlag);
        EXPECT_EQ(r.di, 2) << "open refused: file not found";
    }
}

TEST(ImageEngineDos, ExecuteReadsNameAndTailFromMemoryAndGivesBackNoRegisters) {
    RecordingPc pc;
    const ProgramRun run = runProgram("dos_exec", pc);
    EXPECT_EQ(pc.calls, (Calls{"resizeMemoryBlock 1A0", "execute 0", "endProgram"}));
    EXPECT_EQ(std::string(pc.execPath.begin(), pc.execPath.end()), "C:\\COMMAND.COM");
    // The first byte counts the characters of the tail without the closing carriage return: "/C
    // dir" has 6.
    EXPECT_EQ(std::string(pc.execTail.begin(), pc.execTail.end()), "\x06/C dir\r");
    const Registers& r = run.registers();
    EXPECT_FALSE(r.di & Registers::carryFlag);
    EXPECT_EQ(r.si, 0) << "DOS 2 keeps no register";
    // After a successful call the program has to set up its stack again by itself; only CS is
    // certain to be its own, as it goes on running there.
    EXPECT_NE(r.ss, 0x0F00) << "nor the stack";
    EXPECT_EQ(r.cs, 0x0F00);
}

TEST(ImageEngineDos, ExecuteThatFailsKeepsTheRegistersAndSetsCarry) {
    RecordingPc pc;
    pc.executeResult = false;
    const ProgramRun run = runProgram("dos_exec", pc);
    const Registers& r = run.registers();
    EXPECT_TRUE(r.di & Registers::carryFlag);
    EXPECT_EQ(r.ax, 2) << "file not found";
    // This is the value SI had before the call. The successful run above loses it and finds 0
    // instead.
    EXPECT_EQ(r.si, 0x5151);
    EXPECT_EQ(r.ss, 0x0F00);
}

TEST(ImageEngineDos, TerminateEndsTheRunWithItsExitCode) {
    RecordingPc pc;
    const ProgramRun run = runProgram("dos_terminate", pc);
    // There is no endProgram in the record here: terminate is itself the end and carries the exit
    // code.
    EXPECT_EQ(pc.calls, (Calls{"terminate 5"}));
    EXPECT_EQ(run.exitCode, 5);
}

TEST(ImageEngineMemory, PrefixAndEnvironmentAsDosLeavesThem) {
    RecordingPc pc;
    // The first zero ends the string, the second ends the whole block.
    pc.environment = {'C', 'O', 'M', 'S', 'P', 'E', 'C', '=', 'X', 0, 0};
    pc.segment = 0x2000;
    const ProgramRun run = runProgram("prefix_and_environment", pc);
    // One look at the environment is one call, as the C++ engine asks for it once.
    EXPECT_EQ(pc.calls, (Calls{"environmentBlock", "readVideoMode", "environmentBlock", "endProgram"}));
    const Registers& r = run.registers();
    EXPECT_EQ(r.ax, 'C' | 'O' << 8);
    EXPECT_EQ(r.di, 'C' | 'O' << 8);
    // The bytes in memory are CD 20; read as a word, the lower address gives the low byte.
    EXPECT_EQ(r.cx, 0x20CD) << "INT 20h at 00h";
    EXPECT_EQ(r.bx, 0x3000) << "the segment past the program's 64 KB";
    // The low byte is the tail's length, 0, and the high byte the carriage return that closes it.
    EXPECT_EQ(r.dx, 0x0D00) << "an empty command tail";
    // The low byte 0 is the default drive, and the high byte 0x20 is the first space of a blank
    // name.
    EXPECT_EQ(r.si, 0x2000) << "a blank file control block";
    EXPECT_GE(r.bp, 0x3000) << "the environment outside the program's segment";
    EXPECT_EQ(r.cs, 0x2000);
}

TEST(ImageEngineMemory, TextMemoryStoresGoToThePcAsCellWords) {
    RecordingPc pc;
    const ProgramRun run = runProgram("video_memory", pc);
    // Offset A0 is 160, the start of the second row at 80 cells of two bytes. The cell at offset 2
    // is reported twice, first with attribute 0 and then as 7042, so each report carries a
    // complete cell.
    EXPECT_EQ(pc.calls, (Calls{"storeVideoWord B800 A0 1F41", "storeVideoWord B800 2 42", "storeVideoWord B800 2 7042",
                               "disableInterrupts", "storeVideoWord B800 4 7143", "enableInterrupts", "readPort 3DA",
                               "storeVideoWord B000 0 744", "endProgram"}));
    EXPECT_EQ(run.registers().si, 0x7042) << "text memory reads back what was stored";
    EXPECT_EQ(run.registers().bx & 0xFF, 0x09) << "IN AL, DX";
}

}  // namespace
}  // namespace selfdoc
