#pragma once
// Where everything lies in the one 64 KB segment of a self-displaying file once DOS has
// loaded it: load addresses, the program segment prefix taking the first 256 bytes.
// A load address a is file offset a - 0x00C0. The image's assembly takes these addresses from
// here: the build writes them out for NASM (src/dos/image_constants.cc).

#include <cstdint>

namespace selfdoc::layout {

using Address = std::uint16_t;

constexpr std::uint32_t segmentSize = 0x10000;
constexpr std::uint32_t headerSize = 0x40;  // MZ header, file offsets 0x00-0x3F
constexpr std::uint32_t loadBias = 0x00C0;  // load address - file offset
constexpr Address imageStart = 0x0100;
constexpr std::uint32_t imageSize = 6397;  // 0x0100-0x19FC, every file alike but two fields

constexpr Address startupCode = 0x0100;  // 14 bytes
constexpr Address notice = 0x010E;       // 345 bytes, eight CR LF lines
constexpr std::uint32_t noticeSize = 345;
constexpr Address endOfFileMark = 0x0267;          // 0x1A, where TYPE stops
constexpr Address pressAnyKeyMessage = 0x0268;     // 35 bytes, '$'-terminated
constexpr Address wrongVideoModeMessage = 0x028B;  // 41 bytes, '$'-terminated
constexpr Address hiddenMessageDecoded = 0x02B4;
constexpr Address hiddenMessage = 0x02B5;  // 41 bytes stored inverted, then one 0
constexpr std::uint32_t hiddenMessageSize = 41;
constexpr Address videoSegment = 0x02DF;      // word
constexpr Address crtStatusPort = 0x02E1;     // word
constexpr Address directCellOffset = 0x02E3;  // word
constexpr Address pendingMotion = 0x02E5;     // then quitRequested, outputHidden,
constexpr Address quitRequested = 0x02E6;     //   pendingLabel, reserved, keysLocked,
constexpr Address outputHidden = 0x02E7;      //   outputPath, showPosition: a byte each
constexpr Address pendingLabel = 0x02E8;
constexpr Address reservedFlag = 0x02E9;
constexpr Address keysLocked = 0x02EA;
constexpr Address outputPath = 0x02EB;
constexpr Address showPosition = 0x02EC;
constexpr Address hotkeyKeys = 0x02ED;             // 20 bytes
constexpr Address hotkeyTargetAddresses = 0x0301;  // 20 words: 0x0329 + 11 * slot
constexpr Address hotkeyTargets = 0x0329;          // 20 x 11 bytes
constexpr Address viewerCode = 0x0405;             // 3117 bytes of code, with two data items:
constexpr Address autoScrollDirection = 0x0B4B;
constexpr Address viewerCodeAfterDirection = 0x0B4C;
constexpr Address dispatchTable = 0x0C4F;  // 18 words
constexpr Address viewerCodeAfterDispatch = 0x0C73;
constexpr Address insertMode = 0x1032;
constexpr Address viewerCode2 = 0x1033;     // 431 bytes
constexpr Address reservedWords = 0x11E2;   // 4 bytes, 0
constexpr Address writeOutPrompt = 0x11E6;  // 118 bytes, '$'-terminated
constexpr Address fileNameField = 0x125C;   // capacity 64, then 64 + terminator + spare
constexpr Address textAttribute = 0x129F;
constexpr Address statusBar = 0x12A0;         // 80 bytes
constexpr Address statusPadding = 0x12F0;     // 39 spaces
constexpr Address keyTable = 0x1317;          // 18 scan codes
constexpr Address titleBar = 0x132A;          // 80 shown bytes and a 0: per document
constexpr Address searchLength = 0x137B;      // word
constexpr Address searchField = 0x137D;       // capacity 63, then 63 + terminator
constexpr Address lineNumberPrompt = 0x13BE;  // 81 bytes, NUL-terminated
constexpr Address lineNumberField = 0x140F;   // capacity 4, then 4 + terminator
constexpr Address searchPrompt = 0x1415;      // 81 bytes, NUL-terminated
constexpr Address topLine = 0x1466;           // word
constexpr Address columnOffset = 0x1468;      // word
constexpr Address renderRow = 0x146A;         // word
constexpr Address documentHeader = 0x146C;    // textLength, entryCount, lineTableAddress
constexpr Address textLength = 0x146C;        //   a word each: per document
constexpr Address entryCount = 0x146E;
constexpr Address lineTableAddress = 0x1470;
constexpr Address stackArea = 0x1472;  // 1024 bytes, growing down from stackTop
constexpr Address stackTop = 0x1870;
constexpr Address savedStack = 0x1872;          // 4 bytes
constexpr Address reservedStack = 0x1876;       // 4 bytes, 0
constexpr Address commandTail = 0x187A;         // count byte and 128 bytes
constexpr Address execParameterBlock = 0x18FB;  // 14 bytes
constexpr Address viewerCode3 = 0x1909;         // 244 bytes
constexpr Address textStart = 0x19FD;

constexpr std::uint32_t fileSizeWithoutText = headerSize + imageSize;  // 6461
// textLength + 2 * entryCount may take at most this much: the segment ends at 0x10000.
constexpr std::uint32_t maxTextAndTable = segmentSize - textStart;            // 58883
constexpr std::uint32_t maxFileSize = fileSizeWithoutText + maxTextAndTable;  // 65344

constexpr std::uint32_t titleWidth = 80;
constexpr std::uint32_t statusWidth = 80;

static_assert(textStart == imageStart + imageSize);
static_assert(fileSizeWithoutText == 6461);
static_assert(maxTextAndTable == 58883);
static_assert(maxFileSize == 65344);

}  // namespace selfdoc::layout
