#pragma once
// Where the main loop goes on. Handlers and drawings return it instead of calling on, so
// leaving a page from deep inside a drawing unwinds to the loop and never resumes.

namespace selfdoc {

enum class [[nodiscard]] Next{
    goOn,           // inside a drawing: the caller carries on where it was
    restart,        // apply the leading colour code, then full redisplay
    fullRedisplay,  // clear the text window, draw the title bar and the page
    statusUpdate,   // write the row and column numbers, draw the status bar
    flagsCheck,     // act on a pending quit, label or motion
    keyRead,        // read, translate and dispatch a key
    // "~/D" and "~/U": the drawing that holds the command is abandoned, then the loop scrolls
    // one line and goes on at the full redisplay. The loop takes the scroll itself, so lines
    // that scroll each other on take no stack however long they go on.
    lineForwardThenRedisplay, lineBackThenRedisplay,
    programEnded,  // the program has ended through DOS
};

}  // namespace selfdoc
