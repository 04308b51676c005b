#pragma once
// The bodies of the fuzz targets. Each takes one input, runs it and checks what must hold
// whatever the input; a broken check prints what broke and aborts, so libFuzzer records the
// input and the corpus replay fails. The libFuzzer entry and the replay driver both call
// these, so the corpora are replayed by the ordinary build too.

#include <cstdint>
#include <span>
#include <string_view>

namespace selfdoc::fuzz {

// Any bytes as a self-displaying file: a package that keeps every invariant, or a refusal
// with a message. The same bytes taken as a text must pack into a file the reader accepts.
void packageReaderTarget(std::span<const std::uint8_t> input);

// A document and a key script run by the viewer on the virtual PC (input form: viewer_input.hh).
void viewerTarget(std::span<const std::uint8_t> input);

// A viewer input (as viewerTarget's) run by the C++ engine and by the image engine: the two
// runs must leave the same screen, end, trace, output, files and number of calls.
void enginesTarget(std::span<const std::uint8_t> input);

// Any byte stream, cut into reads, through the terminal key decoder.
void keyDecoderTarget(std::span<const std::uint8_t> input);

using Target = void (*)(std::span<const std::uint8_t>);

// The target of a corpus directory name ("package_reader", "viewer", "engines", "key_decoder").
Target targetNamed(std::string_view name);

// Prints "fuzz check failed: WHAT" and aborts.
[[noreturn]] void checkFailed(std::string_view what);
inline void check(bool holds, std::string_view what) {
    if (!holds) checkFailed(what);
}

}  // namespace selfdoc::fuzz
