#pragma once
// SELFDOC_INVARIANT(condition): a fact the code relies on where it relies on it, never a
// check of input: what a file, a key or a command line controls gets an error of its own.
// Checked in the sanitizer build and in Debug builds (SELFDOC_CHECK_INVARIANTS), where a
// breach stops the program naming the file, the line and the condition. In a release build
// the condition is compiled but never evaluated: the checks cost the lean viewer nothing, and
// CI runs the whole suite in the sanitizer build, where every one of them is checked.

namespace selfdoc {

[[noreturn]] void invariantBroken(const char* condition, const char* file, int line);

}  // namespace selfdoc

#ifdef SELFDOC_CHECK_INVARIANTS
#define SELFDOC_INVARIANT(condition) \
    ((condition) ? void(0) : ::selfdoc::invariantBroken(#condition, __FILE__, __LINE__))
#else
#define SELFDOC_INVARIANT(condition) void(sizeof(bool(condition)))
#endif
