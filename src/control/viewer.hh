#pragma once
// The viewer's entry, and everything the viewer owns for the whole run.

#include <cstdint>

#include "control/key_translation.hh"
#include "control/repetition_guard.hh"
#include "control/viewer_state.hh"
#include "package/document_package.hh"
#include "pc/pc.hh"
#include "render/hotkey_table.hh"
#include "screen/text_screen.hh"
#include "tools/prompt_field.hh"

namespace selfdoc {

// Runs the viewer on its package, its segment laid out as DOS leaves it (see Viewer), until
// the program ends, and returns the exit code it gave DOS (function 4Ch or INT 20h). A
// machine may stop it from outside by throwing MachineHalted.
std::uint8_t startViewer(Pc& pc, DocumentPackage& package);

struct Viewer;

// The two halves of startViewer, for tools that set the view before the loop runs (a checker
// that starts the document at each of its labels): start-up, false when the program ended at
// once; then the main loop from a continuation point until the program ends.
bool startUpViewer(Viewer& viewer);
std::uint8_t runMainLoop(Viewer& viewer, Next from);

struct Viewer {
    // Lays the package's segment out as DOS leaves it for a program at the PC's segment
    // (loadProgram: the prefix and the loader's push) before it reads its state from it.
    Viewer(Pc& pc, DocumentPackage& package);

    Pc& pc;
    DocumentPackage& package;
    // The loaded segment: text, LineTable and the image's constant texts are read from it.
    const Segment& memory;
    ViewerState state;
    TextScreen screen;
    KeyTable keyTable;
    HotkeyTable hotkeys;
    PromptField lineNumberField;
    PromptField searchField;
    PromptField fileNameField;
    std::uint16_t searchLength = 0;
    RepetitionGuard guard;
    // A mouse driver was found at start: its cursor is hidden until the program ends.
    bool mouseDriver = false;

    std::uint8_t byteAt(layout::Address at) const { return memory.byte(at); }
    // Lines are 0 to entryCount() - 2.
    int entryCount() const { return package.entryCount(); }
    layout::Address lineStart(int k) const { return package.lineStart(static_cast<std::uint16_t>(k)); }
};

}  // namespace selfdoc
