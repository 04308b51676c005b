#include "image_engine/pc_services.hh"

#include <cstdio>

#include "image_engine/image_fault.hh"

namespace selfdoc {
namespace {

// DOS error codes for the refusals the Pc reports without a reason.
constexpr std::uint16_t fileNotFound = 2;
constexpr std::uint16_t accessDenied = 5;

// Columns of the text in a video mode, as 0Fh gives them in AH: 40 in the 40-column and the
// low-resolution graphics modes, 80 in the others.
std::uint8_t columnsOf(std::uint8_t mode) {
    switch (mode) {
        case 0x00:
        case 0x01:
        case 0x04:
        case 0x05:
        case 0x0D:
        case 0x13:
            return 40;
        default:
            return 80;
    }
}
constexpr std::uint16_t cursorShape = 0x0607;  // start and end scan lines, as a colour BIOS gives them

void succeed(Registers& r) { r.setFlag(Registers::carryFlag, false); }
void refuse(Registers& r, std::uint16_t error) {
    r.ax = error;
    r.setFlag(Registers::carryFlag, true);
}

}  // namespace

std::string hex2(std::uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

std::string segmentOffset(std::uint16_t segment, std::uint16_t offset) {
    char text[12];
    std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
    return text;
}

void PcServices::notAService(const Registers& r, std::uint8_t number, std::optional<std::uint8_t> function) const {
    std::string what = "INT " + hex2(number) + "h";
    if (function) what += " function " + hex2(*function) + "h";
    throw ImageFault(what + " at " + segmentOffset(r.cs, static_cast<std::uint16_t>(r.ip - 2)) +
                     " is not a service of this PC");
}

bool PcServices::serve(std::uint8_t number, Registers& r) {
    switch (number) {
        case 0x10:
            video(r);
            return false;
        case 0x16:
            keyboard(r);
            return false;
        case 0x1A:
            clock(r);
            return false;
        case 0x33:
            mouse(r);
            return false;
        case 0x20:  // end the program
            pc_.endProgram();
            exitCode_ = 0;
            return true;
        case 0x21:
            return dos(r);
        default:
            notAService(r, number, std::nullopt);
    }
}

void PcServices::video(Registers& r) {
    const ScreenWindow window{r.ch(), r.cl(), r.dh(), r.dl()};
    switch (r.ah()) {
        case 0x02:  // set cursor position
            pc_.setCursorPosition({r.dh(), r.dl()});
            break;
        case 0x03: {  // read cursor position and shape
            const CursorPosition at = pc_.readCursorPosition();
            r.setDh(at.row);
            r.setDl(at.column);
            r.cx = cursorShape;
            break;
        }
        case 0x06:  // scroll window up
            pc_.scrollWindowUp(window, r.al(), r.bh());
            break;
        case 0x07:  // scroll window down
            pc_.scrollWindowDown(window, r.al(), r.bh());
            break;
        case 0x09:  // write character and attribute at the cursor
            pc_.writeCharAttribute(r.al(), r.bl(), r.cx);
            break;
        case 0x0E:  // teletype output
            pc_.teletype(r.al());
            break;
        case 0x00:  // set video mode AL
            pc_.selectVideoMode(r.al());
            break;
        case 0x0F:  // read video mode: AL mode, AH columns, BH display page
            r.setAl(pc_.readVideoMode());
            r.setAh(columnsOf(r.al()));
            r.setBh(0);
            break;
        default:
            notAService(r, 0x10, r.ah());
    }
}

void PcServices::keyboard(Registers& r) {
    switch (r.ah()) {
        case 0x00:  // wait for a key and take it
            r.ax = pc_.waitKey();
            break;
        case 0x01:  // is a key waiting: ZF clear and AX the key, or ZF set
            if (const auto key = pc_.peekKey()) {
                r.ax = *key;
                r.setFlag(Registers::zeroFlag, false);
            } else {
                r.setFlag(Registers::zeroFlag, true);
            }
            break;
        default:
            notAService(r, 0x16, r.ah());
    }
}

void PcServices::mouse(Registers& r) {
    switch (r.ax) {
        case 0x0001:  // show the cursor
            pc_.showMouseCursor();
            break;
        case 0x0002:  // hide the cursor
            pc_.hideMouseCursor();
            break;
        default:
            notAService(r, 0x33, r.al());
    }
}

void PcServices::clock(Registers& r) {
    if (r.ah() != 0x00) notAService(r, 0x1A, r.ah());
    // Read the tick count: CX high word, DX low word, AL not 0 once midnight has passed.
    const std::uint32_t ticks = pc_.readTickCount();
    r.cx = static_cast<std::uint16_t>(ticks >> 16);
    r.dx = static_cast<std::uint16_t>(ticks);
    r.setAl(0);
}

bool PcServices::dos(Registers& r) {
    switch (r.ah()) {
        case 0x09:  // print a '$'-terminated string from DS:DX
            pc_.printString(memory_.bytesUntil(r.ds, r.dx, '$'));
            r.setAl('$');
            return false;
        case 0x3C: {  // create a file: DS:DX name, CX attribute; AX handle
            const auto handle = pc_.createFile(memory_.bytesUntil(r.ds, r.dx, 0), r.cx);
            if (!handle) {
                refuse(r, accessDenied);
                return false;
            }
            r.ax = *handle;
            succeed(r);
            return false;
        }
        case 0x3D: {  // open a file: DS:DX name, AL access code; AX handle
            const auto handle = pc_.openFile(memory_.bytesUntil(r.ds, r.dx, 0), r.al());
            if (!handle) {
                refuse(r, fileNotFound);
                return false;
            }
            r.ax = *handle;
            succeed(r);
            return false;
        }
        case 0x3E:  // close: BX handle
            pc_.closeFile(r.bx);
            succeed(r);
            return false;
        case 0x40: {  // write: BX handle, CX count, DS:DX buffer; AX bytes written
            const auto written = pc_.writeFile(r.bx, memory_.bytes(r.ds, r.dx, r.cx));
            if (!written) {
                refuse(r, accessDenied);
                return false;
            }
            r.ax = *written;
            succeed(r);
            return false;
        }
        case 0x4A:  // resize the memory block at ES to BX paragraphs
            pc_.resizeMemoryBlock(r.bx);
            succeed(r);
            return false;
        case 0x4B:
            if (r.al() != 0x00) notAService(r, 0x21, 0x4B);
            execute(r);
            return false;
        case 0x4C:  // end the program with the exit code AL
            pc_.terminate(r.al());
            exitCode_ = r.al();
            return true;
        default:
            notAService(r, 0x21, r.ah());
    }
}

// Load and execute: DS:DX the program's name, ES:BX the parameter block (environment
// segment, far pointers to the command tail and the two file control blocks).
void PcServices::execute(Registers& r) {
    const std::uint32_t block = GuestMemory::linear(r.es, r.bx);
    const std::uint16_t environment = memory_.word(block);
    const std::uint16_t tailOffset = memory_.word(block + 2);
    const std::uint16_t tailSegment = memory_.word(block + 4);
    const std::uint8_t tailLength = memory_.byte(GuestMemory::linear(tailSegment, tailOffset));
    const auto path = memory_.bytesUntil(r.ds, r.dx, 0);
    const auto tail = memory_.bytes(tailSegment, tailOffset, tailLength + 2u);
    if (!pc_.execute({path, tail, environment})) {
        refuse(r, fileNotFound);
        return;
    }
    // DOS 2 gives back no register but CS:IP: the stack is DOS's own, and an image that does
    // not restore its own stack and segments fails here as it would there.
    const std::uint16_t cs = r.cs;
    const std::uint16_t ip = r.ip;
    const std::uint16_t flags = r.flags;
    r = Registers{};
    r.cs = cs;
    r.ip = ip;
    r.flags = flags;
    r.ss = layout_.dosStackSegment;
    r.sp = ProgramMemory::dosStackPointer;
    r.ds = r.es = layout_.dosStackSegment;
    succeed(r);
}

}  // namespace selfdoc
