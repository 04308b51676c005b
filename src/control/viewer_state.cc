/*
 * Builds the starting state from the values stored in the segment, which replace the defaults of
 * the struct.
 */
#include "control/viewer_state.hh"

namespace selfdoc {

ViewerState ViewerState::fromImage(const Segment& image) {
    ViewerState s;
    // Words are read unsigned; the cast makes 0xFFFF into -1.
    s.topLine = static_cast<std::int16_t>(image.word(layout::topLine));
    s.columnOffset = static_cast<std::int16_t>(image.word(layout::columnOffset));
    s.renderRow = image.word(layout::renderRow);
    s.textAttribute = image.byte(layout::textAttribute);
    s.pendingMotion = image.byte(layout::pendingMotion);
    s.quitRequested = image.byte(layout::quitRequested);
    s.outputHidden = image.byte(layout::outputHidden);
    s.pendingLabel = image.byte(layout::pendingLabel);
    s.keysLocked = image.byte(layout::keysLocked);
    // Any byte but 0 means direct, so the S switch only ever compares two values.
    s.outputPath = image.byte(layout::outputPath) ? OutputPath::direct : OutputPath::bios;
    s.showPosition = image.byte(layout::showPosition);
    s.videoSegment = image.word(layout::videoSegment);
    s.crtStatusPort = image.word(layout::crtStatusPort);
    s.directCellOffset = image.word(layout::directCellOffset);
    s.insertMode = image.byte(layout::insertMode) ? 1 : 0;
    s.hiddenMessageDecoded = image.byte(layout::hiddenMessageDecoded);
    return s;
}

}  // namespace selfdoc
