/*
 * Sorts a command's arguments, in one pass from left to right, into positional ones, options
 * present and option values. The first fault ends parseOptions with a message in place of the
 * result. Names are stored in their long form, so -o and --output are looked up alike through has
 * and value.
 */
#include "cli/option_parser.hh"

#include "platform/console.hh"

namespace selfdoc {

std::optional<std::string> ParsedOptions::value(std::string_view name) const {
    // A flag that was given has no entry here either; only has tells it from one left out.
    const auto found = values_.find(std::string(name));
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

std::variant<ParsedOptions, std::string> parseOptions(std::span<char*> args, std::span<const OptionSpec> known) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" is too short for an option and counts as positional.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad option after --help still gives its message.
            parsed.helpWanted = true;
            continue;
        }
        const OptionSpec* option = nullptr;
        std::optional<std::string_view> inlineValue;
        if (arg.starts_with("--")) {
            std::string_view name = arg.substr(2);
            // Cuts at the first equals sign: "--title=a=b" gives the value "a=b", and "--title="
            // an empty value, not a missing one.
            if (const auto equals = name.find('='); equals != std::string_view::npos) {
                inlineValue = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
            for (const OptionSpec& candidate : known) {
                if (candidate.name == name) option = &candidate;
            }
        } else if (arg.size() == 2) {
            for (const OptionSpec& candidate : known) {
                if (candidate.shortName != 0 && candidate.shortName == arg[1]) option = &candidate;
            }
        }
        if (option == nullptr) return "unknown option " + shownName(arg);
        const std::string name(option->name);
        if (!option->takesValue) {
            if (inlineValue) return "option --" + name + " takes no value";
            parsed.present_.insert(name);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 == args.size()) return "option " + std::string(arg) + " needs a value";
            // Takes the next argument whatever it looks like, even "--", and steps past it.
            inlineValue = args[++i];
        }
        parsed.present_.insert(name);
        // A repeated option keeps its last value.
        parsed.values_[name] = std::string(*inlineValue);
    }
    return parsed;
}

}  // namespace selfdoc
