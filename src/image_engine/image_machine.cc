// The emulated 8086 that runs the image: libx86emu, its memory laid out as DOS lays out a
// loaded program, its interrupts, text memory, CRT status port and CLI/STI handed to the Pc.
// The one file that includes the library's header, which defines u8, u16, u32 as macros.
// The library itself is opened the first time an image runs, so that a program that never
// runs one does not map it at start-up; the header is here for its types alone.

#include <dlfcn.h>
#include <x86emu.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "image_engine/guest_memory.hh"
#include "image_engine/pc_services.hh"
#include "image_engine/run_image.hh"
#include "image_engine/wait_loop.hh"
#include "package/mz_header.hh"
#include "package/program_load.hh"

namespace selfdoc {
namespace {

constexpr std::uint32_t videoStart = 0xB0000;   // monochrome text memory at B000h,
constexpr std::uint32_t colourVideo = 0xB8000;  // colour text memory at B800h,
constexpr std::uint32_t videoEnd = 0xC0000;     // adapter ROM from C000h on
constexpr std::uint32_t conventionalEnd = 0xA0000;
constexpr std::uint32_t biosRowsField = 0x0484;  // 0040:0084, the rows of the text screen less one
constexpr std::uint32_t mouseVector = 0x00CC;    // 0000:00CC, the INT 33h vector
// Where the INT 33h vector points when the PC has a mouse driver: a byte that is no IRET.
constexpr std::uint16_t mouseDriverSegment = 0xF000;
constexpr std::uint16_t environmentParagraphs = 0x0800;  // 32 KB, the largest block DOS keeps
constexpr std::uint16_t dosStackParagraphs = 0x0010;
constexpr std::uint16_t loadAddress = 0x0100;
constexpr std::uint16_t monochromeStatusPort = 0x03BA;
constexpr std::uint16_t colourStatusPort = 0x03DA;
constexpr std::uint8_t cliOpcode = 0xFA;
constexpr std::uint8_t stiOpcode = 0xFB;

// The library as Debian ships it, and the functions of it this file calls.
constexpr const char* emulatorLibrary = "libx86emu.so.3";
constexpr const char* emulatorPackages = "install the Debian package libx86emu3 (or libx86emu-dev)";

struct Emulator {
    decltype(&x86emu_new) create = nullptr;
    decltype(&x86emu_done) done = nullptr;
    decltype(&x86emu_run) run = nullptr;
    decltype(&x86emu_stop) stop = nullptr;
    decltype(&x86emu_set_memio_handler) setMemioHandler = nullptr;
    decltype(&x86emu_set_intr_handler) setIntrHandler = nullptr;
    decltype(&x86emu_read_byte_noperm) readByte = nullptr;
    decltype(&x86emu_write_byte_noperm) writeByte = nullptr;
    decltype(&x86emu_set_seg_register) setSegRegister = nullptr;
};

template <typename Function>
void bind(void* library, const char* name, Function& function) {
    void* found = dlsym(library, name);
    if (found == nullptr) {
        throw ImageFault(std::string("the CPU emulator ") + emulatorLibrary + " has no function " + name + ": " +
                         emulatorPackages);
    }
    function = reinterpret_cast<Function>(found);
}

Emulator openEmulator() {
    void* library = dlopen(emulatorLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        throw ImageFault(std::string("the CPU emulator could not be loaded (") + (why ? why : emulatorLibrary) +
                         "): " + emulatorPackages);
    }
    Emulator emulator;
    try {
        bind(library, "x86emu_new", emulator.create);
        bind(library, "x86emu_done", emulator.done);
        bind(library, "x86emu_run", emulator.run);
        bind(library, "x86emu_stop", emulator.stop);
        bind(library, "x86emu_set_memio_handler", emulator.setMemioHandler);
        bind(library, "x86emu_set_intr_handler", emulator.setIntrHandler);
        bind(library, "x86emu_read_byte_noperm", emulator.readByte);
        bind(library, "x86emu_write_byte_noperm", emulator.writeByte);
        bind(library, "x86emu_set_seg_register", emulator.setSegRegister);
    } catch (...) {
        dlclose(library);
        throw;
    }
    return emulator;  // the library stays loaded for the rest of the process
}

// Opened once; a library that failed to open is tried again on the next run.
const Emulator& emulator() {
    static const Emulator opened = openEmulator();
    return opened;
}

std::string hex4(std::uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

class ImageMachine final : public GuestMemory {
public:
    ImageMachine(Pc& pc, const DocumentPackage& package, const ImageRunLimits& limits, ProgramMemory memory,
                 std::span<std::uint8_t> instructionsAt)
        : pc_(pc),
          limits_(limits),
          memory_(memory),
          instructionsAt_(instructionsAt),
          services_(pc, *this, memory),
          x86_(emulator()),
          emu_(x86_.create(X86EMU_PERM_RWX, X86EMU_PERM_RW)) {
        if (emu_ == nullptr) throw ImageFault("the emulator could not be set up");
        load(package);
        emu_->_private = this;
        defaultMemio_ = x86_.setMemioHandler(emu_, memio);
        x86_.setIntrHandler(emu_, interrupt);
    }
    ~ImageMachine() override { x86_.done(emu_); }
    ImageMachine(const ImageMachine&) = delete;
    ImageMachine& operator=(const ImageMachine&) = delete;

    std::uint8_t run(ImageRunCounts& counts) {
        platformCalled();
        // In slices of pollInterval instructions: between two, a long stretch without a call
        // gives the machine a look at its input (the terminal's Esc), outside the emulator.
        unsigned stop = 0;
        for (;;) {
            emu_->max_instr = std::min(hangAt_, emu_->x86.R_TSC + std::max<std::uint64_t>(limits_.pollInterval, 1));
            stop = x86_.run(emu_, X86EMU_RUN_MAX_INSTR | X86EMU_RUN_LOOP);
            if (pending_ || services_.exitCode() || !(stop & X86EMU_RUN_MAX_INSTR) || emu_->x86.R_TSC >= hangAt_) break;
            try {
                pc_.stillRunning();
            } catch (...) {
                pending_ = std::current_exception();
                break;
            }
        }
        counts.instructions = emu_->x86.R_TSC;
        counts.registersAtEnd = registers();
        if (pending_) std::rethrow_exception(pending_);
        if (const auto code = services_.exitCode()) return *code;
        const std::string at = segmentOffset(emu_->x86.R_CS, emu_->x86.R_IP);
        if (stop & X86EMU_RUN_LOOP) throw ImageFault("the image hangs: a jump to itself at " + at);
        if (stop & X86EMU_RUN_MAX_INSTR) {
            throw ImageFault("the image hangs: " + std::to_string(limits_.instructionsWithoutCall) +
                             " instructions without a call to the PC, the last at " + at);
        }
        if (emu_->x86.mode & _MODE_HALTED) {
            throw ImageFault("the image halted the processor (HLT) at " +
                             segmentOffset(emu_->x86.R_CS, static_cast<std::uint16_t>(emu_->x86.R_IP - 1)));
        }
        throw ImageFault("the emulator stopped at " + at);
    }

    std::uint8_t byte(std::uint32_t linear) const override {
        return static_cast<std::uint8_t>(x86_.readByte(emu_, linear));
    }
    void setByte(std::uint32_t linear, std::uint8_t value) override { x86_.writeByte(emu_, linear, value); }

private:
    static ImageMachine& of(x86emu_t* emu) { return *static_cast<ImageMachine*>(emu->_private); }

    // The package's segment as DOS leaves it (loadProgram, as the C++ engine has it), started
    // as selfdoc's own header directs: the image is always ours.
    void load(const DocumentPackage& package) {
        auto loaded = std::make_unique<Segment>(package.segment());
        loadProgram(*loaded, package.mzHeader(), memory_.programSegment);
        const std::uint32_t base = linear(memory_.programSegment, 0);
        const auto bytes = loaded->all();
        for (std::uint32_t i = 0; i < bytes.size(); ++i) setByte(base + i, bytes[i]);

        Registers registers;
        registers.cs = registers.ds = registers.es = registers.ss = memory_.programSegment;
        registers.ip = loadAddress;
        registers.sp = mz::initialStackPointer;
        registers.flags = Registers::interruptFlag;
        setRegisters(registers);
    }

    Registers registers() const {
        const auto& cpu = emu_->x86;
        Registers values;
        values.ax = cpu.R_AX, values.bx = cpu.R_BX, values.cx = cpu.R_CX, values.dx = cpu.R_DX;
        values.si = cpu.R_SI, values.di = cpu.R_DI, values.bp = cpu.R_BP, values.sp = cpu.R_SP;
        values.cs = cpu.R_CS, values.ds = cpu.R_DS, values.es = cpu.R_ES, values.ss = cpu.R_SS;
        values.ip = cpu.R_IP;
        values.flags = static_cast<std::uint16_t>(cpu.R_FLG);
        return values;
    }

    void setRegisters(const Registers& registers) {
        auto& cpu = emu_->x86;
        cpu.R_AX = registers.ax, cpu.R_BX = registers.bx, cpu.R_CX = registers.cx, cpu.R_DX = registers.dx;
        cpu.R_SI = registers.si, cpu.R_DI = registers.di, cpu.R_BP = registers.bp, cpu.R_SP = registers.sp;
        cpu.R_IP = registers.ip;
        cpu.R_FLG = (cpu.R_FLG & ~0xFFFFu) | registers.flags | F_ALWAYS_ON;
        // Loading a segment register in real mode sets its base too.
        if (cpu.R_CS != registers.cs || cpu.R_CS_BASE != linear(registers.cs, 0))
            x86_.setSegRegister(emu_, emu_->x86.R_CS_SEL, registers.cs);
        if (cpu.R_DS != registers.ds || cpu.R_DS_BASE != linear(registers.ds, 0))
            x86_.setSegRegister(emu_, emu_->x86.R_DS_SEL, registers.ds);
        if (cpu.R_ES != registers.es || cpu.R_ES_BASE != linear(registers.es, 0))
            x86_.setSegRegister(emu_, emu_->x86.R_ES_SEL, registers.es);
        if (cpu.R_SS != registers.ss || cpu.R_SS_BASE != linear(registers.ss, 0))
            x86_.setSegRegister(emu_, emu_->x86.R_SS_SEL, registers.ss);
    }

    // Every call into the PC starts a new count towards a hang, and makes the environment
    // block a fresh look when the program next reads it.
    void platformCalled() {
        hangAt_ = emu_->x86.R_TSC + limits_.instructionsWithoutCall;
        environmentFresh_ = false;
        mouseVectorFresh_ = false;
    }

    // Runs a Pc call from inside the emulator. Nothing may be thrown through the library's C
    // frames: an exception stops the emulator and is thrown again once x86emu_run returns.
    template <typename Call>
    void guarded(Call&& call) {
        if (pending_) return;
        if (!polling_) waitLoop_.forget();
        try {
            call();
        } catch (...) {
            pending_ = std::current_exception();
            x86_.stop(emu_);
        }
        platformCalled();
    }

    void fault(const std::string& message) {
        if (!pending_) pending_ = std::make_exception_ptr(ImageFault(message));
        x86_.stop(emu_);
    }

    // The instruction being run, from inside it.
    std::string here() const {
        return segmentOffset(emu_->x86.saved_cs, static_cast<std::uint16_t>(emu_->x86.saved_eip));
    }

    // The program reads the environment block through the word at 2Ch of its prefix, as the
    // C++ engine asks the PC for it: one look, one call, however many bytes it reads.
    void refreshEnvironment() {
        std::vector<std::uint8_t> block;
        guarded([&] {
            const auto found = pc_.environmentBlock();
            block.assign(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                            found.size(), environmentParagraphs * 16u)));
        });
        environmentFresh_ = true;
        const std::uint32_t base = linear(memory_.environmentSegment, 0);
        for (std::uint32_t i = 0; i < environmentParagraphs * 16u; ++i)
            setByte(base + i, i < block.size() ? block[i] : 0);
    }

    // The program reads the BIOS rows field as the C++ engine asks the PC for it: each read
    // of it is one call.
    void refreshScreenRows() {
        std::uint8_t rows = 0;
        guarded([&] { rows = pc_.readScreenRows(); });
        setByte(biosRowsField, rows);
    }

    // The program looks for a mouse driver through the INT 33h vector, as the C++ engine asks
    // the PC whether there is one: one look, one call, however many of its bytes it reads.
    void refreshMouseVector() {
        bool present = false;
        guarded([&] { present = pc_.mouseDriverPresent(); });
        mouseVectorFresh_ = true;
        const std::uint32_t vector = present ? std::uint32_t{mouseDriverSegment} << 16 : 0;
        for (std::uint32_t i = 0; i < 4; ++i) setByte(mouseVector + i, static_cast<std::uint8_t>(vector >> (8 * i)));
    }

    // A store into text memory goes to the PC as one cell word; a byte store takes the other
    // byte of its cell from the text memory as the program last wrote it.
    void storeVideo(std::uint32_t address, std::uint32_t value, unsigned size) {
        const auto store = [&](std::uint32_t at, std::uint16_t word) {
            const std::uint16_t segment = at < colourVideo ? 0xB000 : 0xB800;
            guarded([&] { pc_.storeVideoWord(segment, static_cast<std::uint16_t>(at - linear(segment, 0)), word); });
        };
        switch (size) {
            case X86EMU_MEMIO_8: {
                const std::uint32_t cell = address & ~1u;
                store(cell, static_cast<std::uint16_t>(byte(cell) | byte(cell + 1) << 8));
                break;
            }
            case X86EMU_MEMIO_16:
                store(address, static_cast<std::uint16_t>(value));
                break;
            default:
                store(address, static_cast<std::uint16_t>(value));
                store(address + 2, static_cast<std::uint16_t>(value >> 16));
        }
    }

    void portInput(std::uint32_t port, std::uint32_t* value, unsigned size) {
        if (size != X86EMU_MEMIO_8 || (port != monochromeStatusPort && port != colourStatusPort)) {
            *value = 0xFF;
            fault("IN from port " + hex4(port) + "h at " + here() + " is not a service of this PC");
            return;
        }
        guarded([&] { *value = pc_.readPort(static_cast<std::uint16_t>(port)); });
    }

    static unsigned memio(x86emu_t* emu, u32 address, u32* value, unsigned type) {
        ImageMachine& machine = of(emu);
        const unsigned kind = type & ~0xFFu;
        const unsigned size = type & 0xFFu;
        if (kind == X86EMU_MEMIO_I) {
            machine.portInput(address, value, size);
            return 0;
        }
        if (kind == X86EMU_MEMIO_O) {
            machine.fault("OUT to port " + hex4(address) + "h at " + machine.here() + " is not a service of this PC");
            return 0;
        }
        if (kind == X86EMU_MEMIO_R && size != X86EMU_MEMIO_8_NOPERM && address <= biosRowsField &&
            biosRowsField < address + writeWidth(size)) {
            machine.refreshScreenRows();
        }
        if (kind == X86EMU_MEMIO_R && size != X86EMU_MEMIO_8_NOPERM && !machine.mouseVectorFresh_ &&
            address < mouseVector + 4 && mouseVector < address + writeWidth(size)) {
            machine.refreshMouseVector();
        }
        if (kind == X86EMU_MEMIO_R && size != X86EMU_MEMIO_8_NOPERM && !machine.environmentFresh_ &&
            address >= linear(machine.memory_.environmentSegment, 0) &&
            address < linear(machine.memory_.environmentSegment, 0) + environmentParagraphs * 16u) {
            machine.refreshEnvironment();
        }
        const bool watched = kind == X86EMU_MEMIO_W && machine.waitLoop_.watching();
        std::uint32_t before = 0;
        if (watched) before = machine.bytesAt(address, size);
        const unsigned result = machine.defaultMemio_(emu, address, value, type);
        if (watched) machine.noteWrite(address, size, before);
        if (kind == X86EMU_MEMIO_W && address >= videoStart && address < videoEnd)
            machine.storeVideo(address, *value, size);
        if (kind == X86EMU_MEMIO_X && size == X86EMU_MEMIO_8 &&
            address == emu->x86.R_CS_BASE + static_cast<std::uint16_t>(emu->x86.saved_eip)) {
            machine.instructionFetched(static_cast<std::uint16_t>(emu->x86.saved_eip),
                                       static_cast<std::uint8_t>(*value));
        }
        return result;
    }

    static int interrupt(x86emu_t* emu, u8 number, unsigned type) {
        ImageMachine& machine = of(emu);
        if ((type & 0xFF) != INTR_TYPE_SOFT) {
            machine.processorException(number);
            return 1;
        }
        Registers registers = machine.registers();
        if (isPoll(number, registers)) {
            machine.poll(number, registers);
            return 1;
        }
        bool ended = false;
        machine.guarded([&] { ended = machine.services_.serve(number, registers); });
        if (!machine.pending_) machine.setRegisters(registers);
        if (ended) machine.x86_.stop(emu);
        return 1;
    }

    // The bytes of a write of `size` at `address`, as they stand, the first in the low byte.
    std::uint32_t bytesAt(std::uint32_t address, unsigned size) const {
        std::uint32_t bytes = 0;
        for (unsigned i = writeWidth(size); i-- > 0;) bytes = bytes << 8 | byte(address + i);
        return bytes;
    }
    void noteWrite(std::uint32_t address, unsigned size, std::uint32_t before) {
        for (unsigned i = 0; i < writeWidth(size); ++i) {
            waitLoop_.written(address + i, static_cast<std::uint8_t>(before >> (8 * i)), byte(address + i));
        }
    }
    static unsigned writeWidth(unsigned size) { return size == X86EMU_MEMIO_16 ? 2 : size == X86EMU_MEMIO_32 ? 4 : 1; }

    // A key test or a clock read. When it starts a round of polls that the program has made
    // before in the same state, the round is made here, call for call, until an answer differs.
    void poll(std::uint8_t number, Registers& registers) {
        if (const auto round = limits_.recogniseWaits ? waitLoop_.roundAt(number, registers) : std::nullopt) {
            goRound(*round);
            return;
        }
        const Registers before = registers;
        polling_ = true;
        guarded([&] { (void)services_.serve(number, registers); });
        polling_ = false;
        if (pending_) return;
        setRegisters(registers);
        waitLoop_.polled(number, before, registers);
    }

    // The program stands at the first poll of `round`, in the state it made it in. Each poll
    // answered as before brings it, by the same instructions, to the next poll of the round;
    // at the first other answer, memory is put as the program left it up to that poll, and the
    // emulator goes on from there with the new answer.
    void goRound(const std::vector<WaitLoop::Poll>& round) {
        polling_ = true;
        for (std::size_t at = 0;; at = (at + 1) % round.size()) {
            Registers registers = round[at].before;
            guarded([&] { (void)services_.serve(round[at].number, registers); });
            if (pending_) break;
            if (registers == round[at].after) continue;
            for (std::size_t earlier = 0; earlier < at; ++earlier) {
                for (const WaitLoop::ByteWrite& w : round[earlier].writes) setByte(w.address, w.after);
            }
            setRegisters(registers);
            waitLoop_.forget();
            waitLoop_.polled(round[at].number, round[at].before, registers);
            break;
        }
        polling_ = false;
    }

    void processorException(std::uint8_t number) {
        const std::uint32_t at = linear(emu_->x86.saved_cs, static_cast<std::uint16_t>(emu_->x86.saved_eip));
        switch (number) {
            case 0x00:
                fault("a division by zero or overflow at " + here());
                break;
            case 0x06:
                fault("an invalid opcode (" + hex2(byte(at)) + " " + hex2(byte(at + 1)) + ") at " + here());
                break;
            case 0x0D:
                fault("an offset past the end of a segment (general protection fault) at " + here());
                break;
            default:
                fault("processor exception " + std::to_string(number) + " at " + here());
        }
    }

    // The first byte of an instruction, fetched at `offset`: it counts there, and CLI and STI
    // go to the PC.
    void instructionFetched(std::uint16_t offset, std::uint8_t opcode) {
        if (offset < instructionsAt_.size()) ++instructionsAt_[offset];
        if (opcode == cliOpcode || opcode == stiOpcode) {
            guarded([&] { opcode == stiOpcode ? pc_.enableInterrupts() : pc_.disableInterrupts(); });
        }
    }

    Pc& pc_;
    ImageRunLimits limits_;
    ProgramMemory memory_;
    std::span<std::uint8_t> instructionsAt_;
    PcServices services_;
    const Emulator& x86_;
    x86emu_t* emu_;
    x86emu_memio_handler_t defaultMemio_ = nullptr;
    std::exception_ptr pending_;
    bool environmentFresh_ = false;
    bool mouseVectorFresh_ = false;
    std::uint64_t hangAt_ = 0;  // the instruction count at which the run is a hang
    WaitLoop waitLoop_;
    bool polling_ = false;  // a poll is being served: it does not break the round
};

// The program's segment, then the environment block, then DOS's stack, all below 640 KB.
ProgramMemory programMemory(std::uint16_t programSegment) {
    ProgramMemory memory;
    memory.programSegment = programSegment;
    memory.environmentSegment = environmentSegmentOf(programSegment);
    memory.dosStackSegment = static_cast<std::uint16_t>(memory.environmentSegment + environmentParagraphs);
    if (GuestMemory::linear(programSegment, 0) +
            (segmentParagraphs + environmentParagraphs + dosStackParagraphs) * 16u >
        conventionalEnd) {
        throw ImageFault("the program segment " + hex4(programSegment) +
                         "h leaves no room below 640 KB for the program and its environment");
    }
    return memory;
}

}  // namespace

std::uint8_t runImage(Pc& pc, const DocumentPackage& package, const ImageRunLimits& limits, ImageRunCounts& counts) {
    ImageMachine machine(pc, package, limits, programMemory(pc.programSegment()), counts.instructionsAt);
    return machine.run(counts);
}

std::uint8_t runImage(Pc& pc, DocumentPackage& package) {
    ImageRunCounts counts;
    return runImage(pc, package, ImageRunLimits{}, counts);
}

std::uint8_t runImage(Pc& pc, DocumentPackage& package,
                      const std::function<void(SegmentReader, SegmentWriter)>& watch) {
    ImageRunCounts counts;
    const ProgramMemory memory = programMemory(pc.programSegment());
    ImageMachine machine(pc, package, ImageRunLimits{}, memory, counts.instructionsAt);
    struct Unwatch {
        const std::function<void(SegmentReader, SegmentWriter)>& watch;
        ~Unwatch() { watch({}, {}); }
    };
    watch([&machine,
           memory](std::uint16_t offset) { return machine.byte(GuestMemory::linear(memory.programSegment, offset)); },
          [&machine, memory](std::uint16_t offset, std::uint8_t value) {
              machine.setByte(GuestMemory::linear(memory.programSegment, offset), value);
          });
    const Unwatch unwatch{watch};
    return machine.run(counts);
}

}  // namespace selfdoc
