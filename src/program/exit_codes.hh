#pragma once
// The exit codes of every `selfdoc` command and of document programs: one set, so that a
// script can tell them apart the same way whichever it runs.

namespace selfdoc {

constexpr int exitSuccess = 0;
// `check` found what a reader would trip over (a warning, or with --strict a note too).
constexpr int exitFindings = 1;
// Bad use or a bad file: the command did not do its job.
constexpr int exitFailure = 2;

}  // namespace selfdoc
