#pragma once
// A small parser for the options of a sub-command: "--name VALUE", "--name=VALUE", "-x VALUE",
// flags, positional arguments, "--" to end the options, and --help / -h for every command.

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace selfdoc {

struct OptionSpec {
    std::string_view name;  // long name without the dashes: "title" for --title
    char shortName = 0;     // 'o' for -o, or 0
    bool takesValue = false;
};

class ParsedOptions {
public:
    bool helpWanted = false;
    std::vector<std::string> positional;

    bool has(std::string_view name) const { return present_.contains(std::string(name)); }
    std::optional<std::string> value(std::string_view name) const;

private:
    friend std::variant<ParsedOptions, std::string> parseOptions(std::span<char*>, std::span<const OptionSpec>);
    std::set<std::string> present_;
    std::map<std::string, std::string> values_;
};

// Gives the parsed options, or a message saying what is wrong ("unknown option --x").
std::variant<ParsedOptions, std::string> parseOptions(std::span<char*> args, std::span<const OptionSpec> specs);

}  // namespace selfdoc
