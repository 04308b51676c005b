#pragma once
// Where the front end finds the image engine. Defined in image_engine_entry.cc, compiled
// into selfdoc alone, or in native_engine_only.cc for a program without libx86emu.

#include <array>
#include <cstdint>
#include <functional>

#include "package/document_package.hh"
#include "pc/pc.hh"

namespace selfdoc {

// Whether the running viewer's document defines a hotkey on an upper-cased character.
using HotkeyQuery = std::function<bool(std::uint8_t character)>;

// What the front end reads of a running viewer between keys, and sets: its view, the keyboard
// lock, the field of its find prompt and the insert mode its prompts share, as either engine
// keeps them.
struct ViewState {
    std::int16_t topLine = 0;
    std::int16_t columnOffset = 0;
    bool keysLocked = false;
    std::array<std::uint8_t, 64> searchField{};  // the 63 positions and the terminator
    std::uint16_t searchLength = 0;
    std::uint8_t insertMode = 0;
};
struct ViewAccess {
    std::function<ViewState()> read;
    // Sets the view, the field and the insert mode (not the lock); the viewer draws it at its next redisplay.
    std::function<void(const ViewState&)> set;
};

// What a front end watches of the running viewer: `tell` gets how to ask for its hotkeys,
// `watch` its view; each gets an empty one once the viewer has ended.
struct ViewerWatch {
    std::function<void(HotkeyQuery)> tell = [](const HotkeyQuery&) {};
    std::function<void(ViewAccess)> watch = [](const ViewAccess&) {};
};

using ViewerEntry = std::uint8_t (*)(Pc& pc, DocumentPackage& package, const ViewerWatch& watch);

// The image engine's entry, or nullptr when the program carries none.
ViewerEntry imageEngineEntry();

}  // namespace selfdoc
