#pragma once
// The viewer's entry: start-up and the main loop, on any machine.

#include <cstdint>

#include "package/document_package.hh"
#include "platform/pc.hh"

namespace selfdoc {

// Runs the viewer on its package until the program ends, and returns the exit code it gave
// DOS (function 4Ch or INT 20h). A machine may stop it from outside by throwing MachineHalted.
std::uint8_t startViewer(Pc& pc, DocumentPackage& package);

}  // namespace selfdoc
