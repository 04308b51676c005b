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

void succeed(Registers& registers) { registers.setFlag(Registers::carryFlag, false); }
void refuse(Registers& registers, std::uint16_t error) {
    registers.ax = error;
    registers.setFlag(Registers::carryFlag, true);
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

void PcServices::notAService(const Registers& registers, std::uint8_t number,
                             std::optional<std::uint8_t> function) const {
    std::string what = "INT " + hex2(number) + "h";
    if (function) what += " function " + hex2(*function) + "h";
    throw ImageFault(what + " at " + segmentOffset(registers.cs, static_cast<std::uint16_t>(registers.ip - 2)) +
                     " is not a service of this PC");
}

bool PcServices::serve(std::uint8_t number, Registers& registers) {
    switch (number) {
        case 0x10:
            video(registers);
            return false;
        case 0x16:
            keyboard(registers);
            return false;
        case 0x1A:
            clock(registers);
            return false;
        case 0x33:
            mouse(registers);
            return false;
        case 0x20:  // end the program
            pc_.endProgram();
            exitCode_ = 0;
            return true;
        case 0x21:
            return dos(registers);
        default:
            notAService(registers, number, std::nullopt);
    }
}

void PcServices::video(Registers& registers) {
    const ScreenWindow window{registers.ch(), registers.cl(), registers.dh(), registers.dl()};
    switch (registers.ah()) {
        case 0x02:  // set cursor position
            pc_.setCursorPosition({registers.dh(), registers.dl()});
            break;
        case 0x03: {  // read cursor position and shape
            const CursorPosition at = pc_.readCursorPosition();
            registers.setDh(at.row);
            registers.setDl(at.column);
            registers.cx = cursorShape;
            break;
        }
        case 0x06:  // scroll window up
            pc_.scrollWindowUp(window, registers.al(), registers.bh());
            break;
        case 0x07:  // scroll window down
            pc_.scrollWindowDown(window, registers.al(), registers.bh());
            break;
        case 0x09:  // write character and attribute at the cursor
            pc_.writeCharAttribute(registers.al(), registers.bl(), registers.cx);
            break;
        case 0x0E:  // teletype output
            pc_.teletype(registers.al());
            break;
        case 0x00:  // set video mode AL
            pc_.selectVideoMode(registers.al());
            break;
        case 0x0F:  // read video mode: AL mode, AH columns, BH display page
            registers.setAl(pc_.readVideoMode());
            registers.setAh(columnsOf(registers.al()));
            registers.setBh(0);
            break;
        default:
            notAService(registers, 0x10, registers.ah());
    }
}

void PcServices::keyboard(Registers& registers) {
    switch (registers.ah()) {
        case 0x00:  // wait for a key and take it
            registers.ax = pc_.waitKey();
            break;
        case 0x01:  // is a key waiting: ZF clear and AX the key, or ZF set
            if (const auto key = pc_.peekKey()) {
                registers.ax = *key;
                registers.setFlag(Registers::zeroFlag, false);
            } else {
                registers.setFlag(Registers::zeroFlag, true);
            }
            break;
        default:
            notAService(registers, 0x16, registers.ah());
    }
}

void PcServices::mouse(Registers& registers) {
    switch (registers.ax) {
        case 0x0001:  // show the cursor
            pc_.showMouseCursor();
            break;
        case 0x0002:  // hide the cursor
            pc_.hideMouseCursor();
            break;
        default:
            notAService(registers, 0x33, registers.al());
    }
}

void PcServices::clock(Registers& registers) {
    if (registers.ah() != 0x00) notAService(registers, 0x1A, registers.ah());
    // Read the tick count: CX high word, DX low word, AL not 0 once midnight has passed.
    const std::uint32_t ticks = pc_.readTickCount();
    registers.cx = static_cast<std::uint16_t>(ticks >> 16);
    registers.dx = static_cast<std::uint16_t>(ticks);
    registers.setAl(0);
}

bool PcServices::dos(Registers& registers) {
    switch (registers.ah()) {
        case 0x09:  // print a '$'-terminated string from DS:DX
            pc_.printString(memory_.bytesUntil(registers.ds, registers.dx, '$'));
            registers.setAl('$');
            return false;
        case 0x3C: {  // create a file: DS:DX name, CX attribute; AX handle
            const auto handle = pc_.createFile(memory_.bytesUntil(registers.ds, registers.dx, 0), registers.cx);
            if (!handle) {
                refuse(registers, accessDenied);
                return false;
            }
            registers.ax = *handle;
            succeed(registers);
            return false;
        }
        case 0x3D: {  // open a file: DS:DX name, AL access code; AX handle
            const auto handle = pc_.openFile(memory_.bytesUntil(registers.ds, registers.dx, 0), registers.al());
            if (!handle) {
                refuse(registers, fileNotFound);
                return false;
            }
            registers.ax = *handle;
            succeed(registers);
            return false;
        }
        case 0x3E:  // close: BX handle
            pc_.closeFile(registers.bx);
            succeed(registers);
            return false;
        case 0x40: {  // write: BX handle, CX count, DS:DX buffer; AX bytes written
            const auto written = pc_.writeFile(registers.bx, memory_.bytes(registers.ds, registers.dx, registers.cx));
            if (!written) {
                refuse(registers, accessDenied);
                return false;
            }
            registers.ax = *written;
            succeed(registers);
            return false;
        }
        case 0x4A:  // resize the memory block at ES to BX paragraphs
            pc_.resizeMemoryBlock(registers.bx);
            succeed(registers);
            return false;
        case 0x4B:
            if (registers.al() != 0x00) notAService(registers, 0x21, 0x4B);
            execute(registers);
            return false;
        case 0x4C:  // end the program with the exit code AL
            pc_.terminate(registers.al());
            exitCode_ = registers.al();
            return true;
        default:
            notAService(registers, 0x21, registers.ah());
    }
}

// Load and execute: DS:DX the program's name, ES:BX the parameter block (environment
// segment, far pointers to the command tail and the two file control blocks).
void PcServices::execute(Registers& registers) {
    const std::uint32_t block = GuestMemory::linear(registers.es, registers.bx);
    const std::uint16_t environment = memory_.word(block);
    const std::uint16_t tailOffset = memory_.word(block + 2);
    const std::uint16_t tailSegment = memory_.word(block + 4);
    const std::uint8_t tailLength = memory_.byte(GuestMemory::linear(tailSegment, tailOffset));
    const auto path = memory_.bytesUntil(registers.ds, registers.dx, 0);
    const auto tail = memory_.bytes(tailSegment, tailOffset, tailLength + 2u);
    if (!pc_.execute({path, tail, environment})) {
        refuse(registers, fileNotFound);
        return;
    }
    // DOS 2 gives back no register but CS:IP: the stack is DOS's own, and an image that does
    // not restore its own stack and segments fails here as it would there.
    const std::uint16_t cs = registers.cs;
    const std::uint16_t ip = registers.ip;
    const std::uint16_t flags = registers.flags;
    registers = Registers{};
    registers.cs = cs;
    registers.ip = ip;
    registers.flags = flags;
    registers.ss = layout_.dosStackSegment;
    registers.sp = ProgramMemory::dosStackPointer;
    registers.ds = registers.es = layout_.dosStackSegment;
    succeed(registers);
}

}  // namespace selfdoc
