#pragma once
// Starting host programs for the DOS side: the command interpreter that COMSPEC names
// (INT 21h 4Bh) and the print spooler, never through another shell.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

// The argument vector for a load-and-execute call. The path stands as the environment
// holds it (host bytes). The tail "/C command" gives {path, "/C", command}: the "/C" and
// the one space after it are split off and the rest, CP437 turned into UTF-8, is one
// argument, spaces and all. A tail without "/C" is passed as one argument.
std::vector<std::string> commandArguments(std::span<const std::uint8_t> programPath,
                                          std::span<const std::uint8_t> commandTail);

// The command of a tail "/C command" as the reader is shown it: the characters after the
// "/C" and its one space (the whole text of a tail without "/C"), code page 437 bytes.
std::span<const std::uint8_t> commandText(std::span<const std::uint8_t> commandTail);

// The DOS environment block the terminal hands a document: "COMSPEC=path" and its NUL when
// the process environment sets COMSPEC, by that exact name, to the absolute path of an
// executable regular file; then the closing NUL. Nothing else of the environment goes in, so
// no other variable can name the interpreter and a relative name runs nothing.
std::vector<std::uint8_t> hostEnvironmentBlock(char** environment);

// Whether the path names a regular file that this process may run (links followed).
bool isExecutableFile(const std::string& path);

// Starts a program with the default signal dispositions and no signal blocked. With
// `standardInput` >= 0 it reads that descriptor; `quiet` sends its output to /dev/null.
std::optional<pid_t> spawnProgram(const std::vector<std::string>& arguments, char** environment, int standardInput = -1,
                                  bool quiet = false);
// Waits for the program to end; returns its wait status.
int waitProgram(pid_t program);

}  // namespace selfdoc
