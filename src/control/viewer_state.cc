/*
 * Copies the viewer's starting state out of the loaded image, field by field, so that later
 * changes to the record leave the image's bytes alone.
 */
#include "control/viewer_state.hh"

namespace selfdoc {

ViewerState ViewerState::fromImage(const Segment& image) {
    ViewerState state;
    // Stored words are unsigned, and the cast restores the sign: 0xFFFF becomes -1.
    state.topLine = static_cast<std::int16_t>(image.word(layout::topLine));
    state.columnOffset = static_cast<std::int16_t>(image.word(layout::columnOffset));
    state.renderRow = image.word(layout::renderRow);
    state.textAttribute = image.byte(layout::textAttribute);
    state.pendingMotion = image.byte(layout::pendingMotion);
    state.quitRequested = image.byte(layout::quitRequested);
    state.outputHidden = image.byte(layout::outputHidden);
    state.pendingLabel = image.byte(layout::pendingLabel);
    state.keysLocked = image.byte(layout::keysLocked);
    // Any nonzero byte counts as direct, so the field holds only 0 or 1; insertMode is reduced
    // likewise, while the other flags keep their raw byte.
    state.outputPath = image.byte(layout::outputPath) ? OutputPath::direct : OutputPath::bios;
    state.showPosition = image.byte(layout::showPosition);
    state.videoSegment = image.word(layout::videoSegment);
    state.crtStatusPort = image.word(layout::crtStatusPort);
    state.directCellOffset = image.word(layout::directCellOffset);
    state.insertMode = image.byte(layout::insertMode) ? 1 : 0;
    state.hiddenMessageDecoded = image.byte(layout::hiddenMessageDecoded);
    return state;
}

}  // namespace selfdoc
