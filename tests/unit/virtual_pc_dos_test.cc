/*
 * Checks the DOS side of the virtual PC: files in a host directory, printer devices, string
 * output, program execution and the environment block. The tests call the Pc operations directly
 * or through writeOut(), then compare three things: the return value, what is left on the host or
 * in a captured device, and the trace, which has a line per call with its function number and DOS
 * error. The trace builds up over a test, so some checks compare it whole and others look only at
 * its last line.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "pc/dos_environment.hh"
#include "virtual_pc_fixture.hh"

namespace selfdoc {
namespace {

class VirtualPcDos : public VirtualPcTest {
protected:
    // The unnamed stream is closed at the end of the statement, so the content is on disk before
    // the next call reads it.
    void writeHostFile(const std::filesystem::path& path, std::string_view content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    // A missing file reads as an empty string, as an empty one does.
    static std::string readHostFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The viewer's write-out: create, else open for reading and writing; write; close.
    bool writeOut(std::string_view name, std::string_view text) {
        const auto nameBytes = bytes(name);
        auto handle = pc->createFile(nameBytes, 0);
        // Access 2 is reading and writing. A refused create therefore leaves two trace lines, and
        // the last one holds the error of the open.
        if (!handle) handle = pc->openFile(nameBytes, 2);
        if (!handle) return false;
        const auto textBytes = bytes(text);
        EXPECT_EQ(pc->writeFile(*handle, textBytes), textBytes.size());
        pc->closeFile(*handle);
        return true;
    }
    std::string deviceText(DosDevice device) const {
        const auto out = pc->deviceOutput(device);
        return {out.begin(), out.end()};
    }
};

TEST_F(VirtualPcDos, CreateTruncatesAnExistingFile) {
    writeHostFile(directory / "OUT.TXT", "a much longer old content");
    EXPECT_TRUE(writeOut("out.txt", "new"));
    EXPECT_EQ(readHostFile(directory / "OUT.TXT"), "new");  // matched without regard to case
    EXPECT_FALSE(std::filesystem::exists(directory / "out.txt"));
    // Handles start at 5 because DOS keeps 0 to 4 for the standard devices.
    EXPECT_EQ(pc->trace(), (std::vector<std::string>{"3Ch create \"out.txt\" attribute 0 -> handle 5",
                                                     "40h write handle 5, 3 bytes -> 3", "3Eh close handle 5 -> ok"}));
    EXPECT_EQ(pc->openFileHandles(), 0u);
}

TEST_F(VirtualPcDos, NamesAreTakenAsDosTakesThem) {
    EXPECT_TRUE(writeOut("readme.text  ", "1"));  // trailing spaces dropped, extension cut
    EXPECT_EQ(readHostFile(directory / "readme.tex"), "1");
    EXPECT_TRUE(writeOut("averylongname.txt", "2"));
    EXPECT_EQ(readHostFile(directory / "averylon.txt"), "2");
    std::filesystem::create_directory(directory / "Sub");
    // Both slashes separate directories, "." steps are dropped, and "SUB" and "sub" each find the
    // host's "Sub".
    EXPECT_TRUE(writeOut("SUB\\inner.doc", "3"));
    EXPECT_EQ(readHostFile(directory / "Sub" / "inner.doc"), "3");
    EXPECT_TRUE(writeOut("./sub/./two", "4"));
    EXPECT_EQ(readHostFile(directory / "Sub" / "two"), "4");
    EXPECT_TRUE(writeOut("\x82t\xE9.txt", "5"));  // CP437 bytes become their glyphs on the host
    // 0x82 is e acute and 0xE9 is capital theta in CP437; the expected name spells them in UTF-8.
    EXPECT_EQ(readHostFile(directory / "\xC3\xA9t\xCE\x98.txt"), "5");
}

TEST_F(VirtualPcDos, AnExecuteBitIsNoHiddenOrSystemAttribute) {
    // A host mode bit is no DOS attribute: the file is created over, the old one kept.
    writeHostFile(directory / "KEEP.SH", "0123456789");
    ::chmod((directory / "KEEP.SH").c_str(), 0755);
    EXPECT_TRUE(writeOut("KEEP.SH", "abc"));
    EXPECT_EQ(readHostFile(directory / "KEEP.SH"), "abc");
    // Creating over the file moved nothing out of reach: the ten old bytes are found under the
    // name with "~" added.
    EXPECT_EQ(readHostFile(directory / "KEEP.SH~"), "0123456789");
    EXPECT_EQ(pc->trace().at(0), "3Ch create \"KEEP.SH\" attribute 0 -> handle 5");
    // Opened for writing, a file is written over from its start.
    const auto handle = pc->openFile(bytes("KEEP.SH"), 2);
    ASSERT_TRUE(handle);
    EXPECT_EQ(pc->writeFile(*handle, bytes("x")), std::uint16_t{1});
    pc->closeFile(*handle);
    // Opening does not truncate, unlike creating: one byte written over "abc" leaves "xbc".
    EXPECT_EQ(readHostFile(directory / "KEEP.SH"), "xbc");
}

TEST_F(VirtualPcDos, BothRefusedForAReadOnlyFileAndAMissingDirectory) {
    writeHostFile(directory / "RO.TXT", "old");
    ::chmod((directory / "RO.TXT").c_str(), 0444);
    EXPECT_FALSE(writeOut("RO.TXT", "new"));
    EXPECT_EQ(readHostFile(directory / "RO.TXT"), "old");
    EXPECT_EQ(pc->trace(), (std::vector<std::string>{"3Ch create \"RO.TXT\" attribute 0 -> refused: access denied (5)",
                                                     "3Dh open \"RO.TXT\" access 2 -> refused: access denied (5)"}));
    // The two refusals took no handle, so this open gets 5, the number the next line writes to.
    EXPECT_TRUE(pc->openFile(bytes("RO.TXT"), 0));  // reading is allowed; writing through it is not
    EXPECT_EQ(pc->writeFile(5, bytes("x")), std::nullopt);

    EXPECT_FALSE(writeOut("NODIR\\X.TXT", "new"));
    EXPECT_EQ(pc->trace().back(), "3Dh open \"NODIR\\\\X.TXT\" access 2 -> refused: path not found (3)");
    // The length is given because a plain literal would end at the NUL; the name is refused, not
    // cut to "A".
    EXPECT_EQ(pc->createFile(bytes(std::string_view("A\0B", 3)), 0), std::nullopt);
    std::filesystem::create_directory(directory / "DIR");
    EXPECT_FALSE(writeOut("dir", "x"));
    EXPECT_EQ(pc->openFile(bytes("MISSING.TXT"), 2), std::nullopt);
    EXPECT_EQ(pc->trace().back(), "3Dh open \"MISSING.TXT\" access 2 -> refused: file not found (2)");
    // The file exists and can be read, so the refusal comes from the access code alone: 0 to 2 are
    // the valid ones.
    EXPECT_EQ(pc->openFile(bytes("RO.TXT"), 3), std::nullopt);
    EXPECT_EQ(pc->trace().back(), "3Dh open \"RO.TXT\" access 3 -> refused: invalid access code (12)");
}

TEST_F(VirtualPcDos, NothingIsWrittenOutsideTheDirectory) {
    const auto inside = directory / "in";
    std::filesystem::create_directory(inside);
    // The PC is rooted one level below the test's directory, which gives the names below a real
    // file outside to aim at.
    VirtualPc confined(inside);
    writeHostFile(directory / "outside.txt", "untouched");
    std::filesystem::create_symlink(directory / "outside.txt", inside / "link.txt");
    std::filesystem::create_directory_symlink(directory, inside / "up");
    const std::string outside = (directory / "outside.txt").string();
    // The list climbs with "..", starts at a root or a drive, goes through the links, and ends
    // with blank or malformed names. c_str() is needed because the elements of a braced list in a
    // range-for must share one type, here const char*.
    for (const std::string name : {"../outside.txt", "..\\outside.txt", "sub/../../outside.txt", outside.c_str(),
                                   "\\outside.txt", "C:outside.txt", "c:\\outside.txt", "link.txt", "up\\outside.txt",
                                   "up/new.txt", "", "   ", "a*.txt", "a?", "a b", "a.b.c", ".txt", "a\\\\b"}) {
        const auto nameBytes = bytes(name);
        EXPECT_EQ(confined.createFile(nameBytes, 0), std::nullopt) << name;
        EXPECT_EQ(confined.openFile(nameBytes, 2), std::nullopt) << name;
    }
    EXPECT_EQ(readHostFile(directory / "outside.txt"), "untouched");
    EXPECT_FALSE(std::filesystem::exists(directory / "new.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(inside), {}), 2);  // the two links
}

TEST_F(VirtualPcDos, PrinterDevicesAreCapturedByteStreams) {
    EXPECT_TRUE(writeOut("LPT1", "one\r\n"));
    EXPECT_TRUE(writeOut("lpt2", "two"));
    EXPECT_TRUE(writeOut("prn.txt", "three"));  // PRN is LPT1, whatever the extension
    // The directory "sub" does not exist: the device name is recognised behind any path, so no
    // path error arises.
    EXPECT_TRUE(writeOut("sub\\Lpt2.doc", "four"));
    EXPECT_TRUE(writeOut("NUL", "gone"));
    EXPECT_TRUE(writeOut("lpt2:", "five"));
    EXPECT_FALSE(writeOut("report:", "x"));
    // Writes to a device are appended across separate opens, in the order made.
    EXPECT_EQ(deviceText(DosDevice::lpt1), "one\r\nthree");
    EXPECT_EQ(deviceText(DosDevice::lpt2), "twofourfive");
    EXPECT_TRUE(std::filesystem::is_empty(directory));
    EXPECT_FALSE(writeOut("CON", "Hi"));  // no device of that name: the screen is not written by name
    EXPECT_EQ(pc->trace().back(), "3Dh open \"CON\" access 2 -> refused: file not found (2)");
}

TEST_F(VirtualPcDos, WriteOfNothingCutsTheFileAndBadHandlesAreRefused) {
    writeHostFile(directory / "A", "abcdef");
    const auto handle = pc->openFile(bytes("A"), 1);
    ASSERT_TRUE(handle);
    EXPECT_EQ(pc->writeFile(*handle, bytes("XY")), 2);
    // A write of no bytes cuts the file at the current position: "XYcdef", with the position at 2,
    // becomes "XY".
    EXPECT_EQ(pc->writeFile(*handle, {}), 0);
    pc->closeFile(*handle);
    EXPECT_EQ(readHostFile(directory / "A"), "XY");
    EXPECT_EQ(pc->writeFile(*handle, bytes("x")), std::nullopt);
    // Closing returns nothing, so the refusal can be seen only in the trace.
    pc->closeFile(99);
    EXPECT_EQ(pc->trace().back(), "3Eh close handle 99 -> refused: invalid handle (6)");
}

TEST_F(VirtualPcDos, HandlesRunOutAfterFifteen) {
    // None is closed, so the handles run from 5 to 19; with the five standard ones that makes the
    // 20 of a DOS process.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(pc->createFile(bytes("F" + std::to_string(i)), 0), FileHandle(5 + i));
    EXPECT_EQ(pc->createFile(bytes("ONEMORE"), 0), std::nullopt);
    EXPECT_EQ(pc->trace().back(), "3Ch create \"ONEMORE\" attribute 0 -> refused: too many open files (4)");
}

TEST_F(VirtualPcDos, PrintStringStopsAtTheDollarAndGoesThroughTeletype) {
    pc->printString(bytes("\aWrong video mode, cannot display text\r\n$junk"));
    EXPECT_EQ(pc->bells(), 1u);
    EXPECT_EQ(pc->cell(0, 0).character, 'W');
    EXPECT_EQ(pc->cursor(), (CursorPosition{1, 0}));
    const auto printed = pc->consoleOutput();
    EXPECT_EQ(std::string(printed.begin(), printed.end()), "\aWrong video mode, cannot display text\r\n");
    EXPECT_EQ(pc->trace(), std::vector<std::string>{"09h print \"\\aWrong video mode, cannot display text\\r\\n\""});
    // Without a dollar the printing ends with the bytes given: the final 'r' lands in column 8.
    pc->printString(bytes("no dollar"));
    EXPECT_EQ(pc->cell(1, 8).character, 'r');
}

TEST_F(VirtualPcDos, ExecuteIsRecordedWithTailAndEnvironment) {
    const std::vector<std::string> settings = {"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM"};
    const auto block = makeEnvironmentBlock(settings);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(block));
    pc->setEnvironmentBlock(std::get<std::vector<std::uint8_t>>(block));
    const auto environment = pc->environmentBlock();
    // The length is explicit because of the NULs inside: 11 + 1 for PATH, 22 + 1 for COMSPEC and 1
    // to end the block make 36.
    EXPECT_EQ(std::string(environment.begin(), environment.end()),
              std::string("PATH=C:\\DOS\0COMSPEC=C:\\COMMAND.COM\0\0", 36));

    pc->resizeMemoryBlock(0x01A3);
    const auto path = bytes("C:\\COMMAND.COM");
    // The first byte counts the six characters of "/C dir"; the closing CR is not counted.
    const auto tail = bytes("\x06/C dir\r");
    EXPECT_TRUE(pc->execute({path, tail, 0}));
    pc->setExecuteResult(false);
    // Segment 0 above asks for a copy of the current environment. Here a segment is named, so the
    // record's environment stays empty, and the call is recorded although it fails.
    EXPECT_FALSE(pc->execute({path, tail, 0x2000}));
    ASSERT_EQ(pc->executions().size(), 2u);
    EXPECT_EQ(pc->executions()[0].commandTail, tail);
    EXPECT_EQ(pc->executions()[0].environment, std::get<std::vector<std::uint8_t>>(block));
    EXPECT_TRUE(pc->executions()[1].environment.empty());
    EXPECT_EQ(pc->memoryResizes(), std::vector<std::uint16_t>{0x01A3});
    EXPECT_EQ(pc->trace(),
              (std::vector<std::string>{
                  "4Ah resize memory block to 419 paragraphs",
                  "4Bh execute \"C:\\\\COMMAND.COM\" tail 6 \"/C dir\\r\" environment copy -> loaded",
                  "4Bh execute \"C:\\\\COMMAND.COM\" tail 6 \"/C dir\\r\" environment segment 2000h -> not loaded",
              }));
}

TEST(DosEnvironment, BlockHoldsOnlyWellFormedSettings) {
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(makeEnvironmentBlock({})), std::vector<std::uint8_t>{0});
    const std::vector<std::string> accented = {"A=\xC3\xA9"};
    // The UTF-8 letter becomes one CP437 byte, followed by the NUL of the setting and that of the
    // block.
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(makeEnvironmentBlock(accented)),
              (std::vector<std::uint8_t>{'A', '=', 0x82, 0, 0}));
    // No equals sign, no name before it, and a euro sign, which CP437 lacks.
    for (const std::string bad : {"NOEQUALS", "=value", "A=\xE2\x82\xAC"}) {
        const std::vector<std::string> settings = {bad};
        EXPECT_TRUE(std::holds_alternative<EnvironmentError>(makeEnvironmentBlock(settings))) << bad;
    }
    // Far beyond the 32 KB that a DOS environment can hold.
    const std::vector<std::string> huge = {"A=" + std::string(40000, 'x')};
    EXPECT_TRUE(std::holds_alternative<EnvironmentError>(makeEnvironmentBlock(huge)));
}

}  // namespace
}  // namespace selfdoc
