#pragma once
// Where the text sent to the printer devices LPT1 and LPT2 (PRN) goes: one job for each
// handle, handed over when the handle is closed.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/dos_name.hh"

namespace selfdoc {

class DosPrinter {
public:
    virtual ~DosPrinter() = default;
    // Whether a job can be taken at all. DOS refuses a printer that cannot as a missing
    // device, so that nothing is written to it. Must not wait.
    virtual bool ready() = 0;
    // `printer` is LPT1 or LPT2. Must not wait for the printing.
    virtual void print(DosDevice printer, std::vector<std::uint8_t> job) = 0;
};

// The printers of the virtual PC: each one's jobs kept as one byte stream.
class CapturedPrinter final : public DosPrinter {
public:
    bool ready() override { return true; }
    void print(DosDevice printer, std::vector<std::uint8_t> job) override {
        auto& stream = streams_[printer == DosDevice::lpt2 ? 1 : 0];
        stream.insert(stream.end(), job.begin(), job.end());
    }
    // What reached LPT1 or LPT2; nothing for the other devices.
    std::span<const std::uint8_t> output(DosDevice device) const {
        if (device == DosDevice::lpt1) return streams_[0];
        if (device == DosDevice::lpt2) return streams_[1];
        return {};
    }

private:
    std::array<std::vector<std::uint8_t>, 2> streams_;
};

}  // namespace selfdoc
