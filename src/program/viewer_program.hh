#pragma once
// The lean viewer program that document programs are made from, built beside selfdoc and
// carried inside it, so that one selfdoc program makes document programs wherever it is.

#include <cstdint>
#include <span>

namespace selfdoc {

// The stripped viewer program's file, its document slot empty.
std::span<const std::uint8_t> viewerProgram();

}  // namespace selfdoc
