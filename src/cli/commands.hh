#pragma once
// The sub-commands of `selfdoc`. Each takes the arguments after its name and returns the
// exit code; each answers --help itself.

#include <span>
#include <string>
#include <string_view>

#include "program/exit_codes.hh"
#include "text/text_package.hh"

namespace selfdoc {

int packCommand(std::span<char*> args);
int infoCommand(std::span<char*> args);
int extractCommand(std::span<char*> args);
int playCommand(std::span<char*> args);
int viewCommand(std::span<char*> args);
int checkCommand(std::span<char*> args);
int shotCommand(std::span<char*> args);
int textCommand(std::span<char*> args);
int htmlCommand(std::span<char*> args);

// Writes "selfdoc: MESSAGE" to stderr and returns exitFailure.
int fail(std::string_view message);
// Says each reason a text was refused for, as fail says one; exitFailure.
int fail(const TextRefusal& refusal);
// Adds notices (lines ended by LF) to `afterwards`, or says them at once when it is null.
void sayNotices(std::string* afterwards, const std::string& notices);
// Writes a command's help to stdout: exitSuccess, or exitFailure when stdout refuses it.
int showHelp(std::string_view text);
// As fail, then points to the command's --help.
int failUsage(std::string_view command, std::string_view message);

}  // namespace selfdoc
