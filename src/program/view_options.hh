#pragma once
// The options of `view` and of document programs that set up the terminal, and the
// environment variable SELFDOC_OPTIONS that sets them for every run.

#include <optional>
#include <string>
#include <string_view>

#include "terminal/terminal_options.hh"
#include "text/tilde_reading.hh"

namespace selfdoc {

// The variable: a list of the options below, separated by blanks, e.g. "--pager-keys --mouse".
constexpr std::string_view viewOptionsVariable = "SELFDOC_OPTIONS";

// Takes --pager-keys, --mouse and their --no-pager-keys and --no-mouse; false for any other
// argument.
bool takeViewOption(std::string_view argument, TerminalOptions& options);

// Sets the options SELFDOC_OPTIONS names; the command line's options are taken after it, so
// they win. An error message for a word the variable may not hold (--allow-commands among
// them: a command runs only on the reader's word given for that run). --markup and --literal
// are taken too: into `tildes` when given (a document program's document is always markup).
std::optional<std::string> takeViewOptionsFromEnvironment(TerminalOptions& options, TildeReading* tildes = nullptr);

// The --markup or --literal that SELFDOC_OPTIONS names, for every command that takes a plain
// text; its other words are the view's.
void takeTildeReadingFromEnvironment(TildeReading& tildes);

}  // namespace selfdoc
