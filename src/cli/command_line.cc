/*
 * Parses a command's arguments and turns option values into typed settings. The results are a
 * value or an exit code, and a code means that the message is already printed, so the caller just
 * returns it; tildeReadingOf differs and hands its message back unprinted. commandLine comes
 * first, since the other functions read the ParsedOptions it yields.
 */
#include "cli/command_line.hh"

#include <string>

#include "cli/commands.hh"
#include "cli/document_input.hh"
#include "host/console.hh"
#include "program/view_options.hh"
#include "text/text_charset.hh"
#include "text/text_package.hh"

namespace selfdoc {

std::variant<ParsedOptions, int> commandLine(std::span<char*> args, std::span<const KnownOption> known,
                                             std::string_view command, std::string_view usage,
                                             std::string_view oneArgument) {
    auto parsed = parseOptions(args, known);
    if (auto* problem = std::get_if<std::string>(&parsed)) return failUsage(command, *problem);
    auto& options = std::get<ParsedOptions>(parsed);
    // Help is answered before the arguments are counted, so --help works without a FILE.
    if (options.helpWanted) return showHelp(usage);
    if (options.positional.size() != 1) return failUsage(command, oneArgument);
    // options refers into the variant parsed, so without the move this return would copy it.
    return std::move(options);
}

std::variant<std::size_t, int> partOption(const ParsedOptions& options, std::string_view command) {
    const auto value = options.value("part");
    // The type matters: a bare 1 would pick the int alternative and read as an exit code.
    if (!value) return std::size_t{1};
    const auto number = partNumber(*value);
    if (!number) return failUsage(command, "--part takes a part number from 1, not '" + shownName(*value) + "'");
    return *number;
}

std::variant<TextOptions, int> readingOptions(const ParsedOptions& options, std::string_view command) {
    TextOptions text = shownTextOptions();
    if (const auto value = options.value("encoding")) {
        if (auto problem = setEncoding(text, *value)) return failUsage(command, *problem);
    }
    if (const auto value = options.value("ansi")) {
        if (auto problem = setAnsi(text, *value)) return failUsage(command, *problem);
    }
    if (const auto refused = takeTextReading(options, command, text)) return *refused;
    return text;
}

std::optional<std::string> tildeReadingOf(const ParsedOptions& options, TildeReading& tildes) {
    // Tested before anything is written, so tildes keeps its value when the pair is refused.
    if (options.has("markup") && options.has("literal")) return "--markup and --literal exclude each other";
    takeTildeReadingFromEnvironment(tildes);
    if (options.has("markup")) tildes = TildeReading::markup;
    if (options.has("literal")) tildes = TildeReading::literal;
    return std::nullopt;
}

std::optional<int> takeTextReading(const ParsedOptions& options, std::string_view command, TextOptions& text) {
    if (auto problem = tildeReadingOf(options, text.tildes)) return failUsage(command, *problem);
    return std::nullopt;
}

}  // namespace selfdoc
