// The libFuzzer entry of one target, chosen when it is compiled (SELFDOC_FUZZ_TARGET).

#include <cstddef>
#include <cstdint>

#include "fuzz_targets.hh"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    selfdoc::fuzz::SELFDOC_FUZZ_TARGET(std::span<const std::uint8_t>(data, size));
    return 0;
}
