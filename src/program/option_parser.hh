#pragma once
// The one parser for the options of every `selfdoc` command and of document programs:
// "--name VALUE", "--name=VALUE", "-x VALUE", flags, an option whose value is one of a few
// words and may be left out ("--trace" or "--trace all"), repeated options, positional
// arguments, "--" to end the options, and --help / -h.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace selfdoc {

struct KnownOption {
    std::string_view name;  // long name without the dashes: "title" for --title
    char shortName = 0;     // 'o' for -o, or 0
    bool takesValue = false;
    // When not empty, the value may be left out: "--trace" alone, or "--trace all", the next
    // argument taken as the value only when it is one of these words (so that in
    // "--trace FILE" FILE stays a file); "--trace=all" too.
    std::span<const std::string_view> optionalWords = {};
};

class ParsedOptions {
public:
    bool helpWanted = false;
    std::vector<std::string> positional;

    bool has(std::string_view name) const { return count(name) > 0; }
    // How many times the option was given.
    std::size_t count(std::string_view name) const;
    // The value given last (the command line's last word wins), if any.
    std::optional<std::string> value(std::string_view name) const;
    // Every value of a repeated option, in order.
    std::vector<std::string> values(std::string_view name) const;
    // The options as given, in order: the long name and the value ("" for a flag).
    const std::vector<std::pair<std::string, std::string>>& given() const { return given_; }

private:
    friend std::variant<ParsedOptions, std::string> parseOptions(std::span<const std::string_view>,
                                                                 std::span<const KnownOption>);
    std::vector<std::pair<std::string, std::string>> given_;
};

// Gives the parsed options, or a message saying what is wrong ("unknown option --x", its
// control bytes escaped as names are).
std::variant<ParsedOptions, std::string> parseOptions(std::span<const std::string_view> args,
                                                      std::span<const KnownOption> known);
std::variant<ParsedOptions, std::string> parseOptions(std::span<char* const> args, std::span<const KnownOption> known);

// One table of two: a command's own options and those it shares with another.
template <std::size_t N, std::size_t M>
constexpr std::array<KnownOption, N + M> joinedOptions(const std::array<KnownOption, N>& first,
                                                       const std::array<KnownOption, M>& second) {
    std::array<KnownOption, N + M> all{};
    for (std::size_t i = 0; i < N; ++i) all[i] = first[i];
    for (std::size_t i = 0; i < M; ++i) all[N + i] = second[i];
    return all;
}

}  // namespace selfdoc
