/*
 * Sorts command-line words into options, positional arguments and a wish for help, guided by a
 * table of known options. parseOptions walks the words once, has optionNamed look each option up,
 * and records it in given_ in the order written; the first error ends the walk and is returned as
 * text. The lookups of ParsedOptions then search given_ by an option's long name.
 */
#include "program/option_parser.hh"

#include <algorithm>

#include "host/console.hh"

namespace selfdoc {

std::size_t ParsedOptions::count(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(given_.begin(), given_.end(), [name](const auto& option) { return option.first == name; }));
}

std::optional<std::string> ParsedOptions::value(std::string_view name) const {
    // Searched from the back, so that the last of several wins: after --name=a --name=b this gives
    // "b", while values() gives both in order.
    for (auto option = given_.rbegin(); option != given_.rend(); ++option) {
        if (option->first == name) return option->second;
    }
    return std::nullopt;
}

std::vector<std::string> ParsedOptions::values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [optionName, optionValue] : given_) {
        if (optionName == name) out.push_back(optionValue);
    }
    return out;
}

namespace {

// The option an argument names ("--name", "--name=VALUE" or "-x"), with its value when
// written inline; nullptr when none of the table's.
const KnownOption* optionNamed(std::string_view arg, std::span<const KnownOption> known,
                               std::optional<std::string_view>& inlineValue) {
    if (arg.starts_with("--")) {
        std::string_view name = arg.substr(2);
        // Split at the first '=', so --name=a=b has the value "a=b".
        if (const auto equals = name.find('='); equals != std::string_view::npos) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const auto found =
            std::find_if(known.begin(), known.end(), [name](const auto& option) { return option.name == name; });
        return found == known.end() ? nullptr : &*found;
    }
    // A short option is exactly two characters: -xVALUE or several letters in one word match
    // nothing.
    if (arg.size() != 2) return nullptr;
    const auto found = std::find_if(known.begin(), known.end(), [arg](const auto& option) {
        return option.shortName != 0 && option.shortName == arg[1];
    });
    return found == known.end() ? nullptr : &*found;
}

bool isOneOf(std::span<const std::string_view> words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

std::variant<ParsedOptions, std::string> parseOptions(std::span<char* const> args, std::span<const KnownOption> known) {
    const std::vector<std::string_view> words(args.begin(), args.end());
    return parseOptions(words, known);
}

std::variant<ParsedOptions, std::string> parseOptions(std::span<const std::string_view> args,
                                                      std::span<const KnownOption> known) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string_view arg = args[at];
        // A lone "-" and an empty word are positional too.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            parsed.helpWanted = true;
            continue;
        }
        std::optional<std::string_view> inlineValue;
        const KnownOption* option = optionNamed(arg, known, inlineValue);
        if (option == nullptr) return "unknown option " + shownName(arg);
        std::string name(option->name);
        if (!option->takesValue && inlineValue) return "option --" + name + " takes no value";
        if (option->takesValue && !inlineValue && !option->optionalWords.empty()) {
            // The next word is taken only when it is one of the option's own words; otherwise it
            // stays to be parsed by itself.
            if (at + 1 < args.size() && isOneOf(option->optionalWords, args[at + 1])) inlineValue = args[++at];
        } else if (option->takesValue && !inlineValue) {
            if (at + 1 == args.size()) return "option " + shownName(arg) + " needs a value";
            // Taken whatever it looks like, so even "--help" or "--" here is the value.
            inlineValue = args[++at];
        }
        // Stored under the long name even when given as -x. Both strings are copies, so the result
        // doesn't depend on `args`.
        parsed.given_.emplace_back(std::move(name), std::string(inlineValue.value_or("")));
    }
    return parsed;
}

}  // namespace selfdoc
