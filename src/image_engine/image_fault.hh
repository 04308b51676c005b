#pragma once
// Why a run of the image's own code was stopped by the machine that runs it: an interrupt
// or function that is no service of the PC, an invalid opcode, a hang, a halt. The message
// names what happened and where (segment:offset), as one sentence.

#include <stdexcept>
#include <string>

namespace selfdoc {

struct ImageFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace selfdoc
