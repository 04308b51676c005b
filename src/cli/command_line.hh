#pragma once
// How a command of one FILE starts: its options parsed, --help answered, and exactly one
// argument besides the options.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "program/option_parser.hh"
#include "text/text_conversion.hh"

namespace selfdoc {

// The options of `selfdoc COMMAND`, or the exit code the command ends with at once: the help
// shown, or a usage error (`oneArgument` says what the single argument is, "needs exactly one FILE").
std::variant<ParsedOptions, int> commandLine(std::span<char*> args, std::span<const KnownOption> known,
                                             std::string_view command, std::string_view usage,
                                             std::string_view oneArgument);

// The part that --part K asks for (1 when it is not given), or the exit code once a value
// that is no part number is refused.
std::variant<std::size_t, int> partOption(const ParsedOptions& options, std::string_view command);

// How a plain text is read, as view reads it, with what --encoding NAME and --ansi M ask for
// (when the command takes them), and --markup or --literal; or the exit code once a value is refused.
std::variant<TextOptions, int> readingOptions(const ParsedOptions& options, std::string_view command);

// Sets how a plain text's tildes are read (the flags "markup" and "literal" of the command's
// table): SELFDOC_OPTIONS, then --markup or --literal. The exit
// code when both are given.
std::optional<int> takeTextReading(const ParsedOptions& options, std::string_view command, TextOptions& text);
// The same, with the message instead of the exit code, for a command that says it itself.
std::optional<std::string> tildeReadingOf(const ParsedOptions& options, TildeReading& tildes);

}  // namespace selfdoc
