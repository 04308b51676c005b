#pragma once
// How one input of the viewer target is read: a document text, then optionally changes to
// the viewer image's data, then a line that starts with "=== keys" and a key script.
//
//   First line of the document
//   ...
//   === image
//   (binary records)
//   === keys m
//   PgDn "find me" Enter wait:5 Esc
//
// The text is everything before the "=== image" or "=== keys" line (its last LF included);
// without a keys line no key is typed. The image section holds records of three bytes, an
// index (low byte first) and a value: the index, modulo their size, picks a byte of the title
// or of the state the running viewer changes (flags, video fields, hotkey table, prompt
// fields' characters, bars, search length, positions), which the loaded segment then holds
// instead. They are laid over the segment after the reader has put our own image in it, so
// the viewer starts in any state it could be in. Letters on the marker line after
// "=== keys" set up the machine: 'm' monochrome mode 7, '2' mode 2, 'v' a graphics mode the
// viewer refuses, 'n' a start a few ticks before midnight, 'c' COMSPEC set ('e': set after
// other variables, past the block's first 255 bytes, one of them a near miss), 'f' a program
// that fails to load; and 'L' repeats the text until the file fills the 64 KB segment, the
// last line padded so that the LineTable ends at 0xFFFF. The script is the key script language of `selfdoc play`; when
// it does not parse, its bytes are taken one by one as keys from a fixed table of useful keys (0x00-0xBF), with
// 0xC0-0xFF making the next key wait 0 to 63 ticks.

#include <cstdint>
#include <span>
#include <vector>

#include "pc/key_script.hh"

namespace selfdoc::fuzz {

struct ImagePatch {
    std::uint16_t address;  // a load address in the loaded segment's viewer image
    std::uint8_t value;
};

struct ViewerInput {
    std::span<const std::uint8_t> text;
    std::vector<ImagePatch> imagePatches;
    std::vector<ScriptedKey> keys;
    std::uint8_t videoMode = 3;
    bool nearMidnight = false;
    bool comspec = false;
    bool longEnvironment = false;
    bool executeFails = false;
    bool fillSegment = false;
};

ViewerInput splitViewerInput(std::span<const std::uint8_t> input);

}  // namespace selfdoc::fuzz
