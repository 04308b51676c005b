/*
 * Finds a fuzz target by its corpus name, with null for an unknown one, and ends the process when
 * a check breaks.
 */
#include "fuzz_targets.hh"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace selfdoc::fuzz {

Target targetNamed(std::string_view name) {
    if (name == "package_reader") return packageReaderTarget;
    if (name == "viewer") return viewerTarget;
    if (name == "engines") return enginesTarget;
    if (name == "key_decoder") return keyDecoderTarget;
    return nullptr;
}

void checkFailed(std::string_view what) {
    // The precision bounds the print, since a string_view need not end in a zero byte.
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace selfdoc::fuzz
