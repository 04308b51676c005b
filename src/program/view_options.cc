/*
 * Reads the viewer's terminal options, from a single argument or from the words of an environment
 * variable. takeViewOption handles one word and says whether it knew it; the environment readers
 * split the variable with variableWords and go through the words in order, so a later word
 * overrides an earlier one.
 */
#include "program/view_options.hh"

#include <cstdlib>
#include <vector>

#include "host/console.hh"

namespace selfdoc {

bool takeViewOption(std::string_view argument, TerminalOptions& options) {
    if (argument == "--pager-keys" || argument == "--no-pager-keys") {
        options.pagerKeys = argument == "--pager-keys";
        return true;
    }
    if (argument == "--mouse" || argument == "--no-mouse") {
        options.mouse = argument == "--mouse";
        return true;
    }
    return false;
}

namespace {

// The words of the variable, blank-separated; none when it is not set.
std::vector<std::string_view> variableWords() {
    // The views point into the environment's own string, so they must be used before the variable
    // is changed.
    std::vector<std::string_view> out;
    const char* value = std::getenv(std::string(viewOptionsVariable).c_str());
    if (value == nullptr) return out;
    const std::string_view words(value);
    std::size_t at = 0;
    while (at < words.size()) {
        const std::size_t start = words.find_first_not_of(" \t\n", at);
        if (start == std::string_view::npos) break;
        // In " --mouse  --literal" the words span 1 to 8 and 10 to 19, the last end being the
        // size.
        const std::size_t end = std::min(words.find_first_of(" \t\n", start), words.size());
        out.push_back(words.substr(start, end - start));
        at = end;
    }
    return out;
}

}  // namespace

std::optional<std::string> takeViewOptionsFromEnvironment(TerminalOptions& options, TildeReading* tildes) {
    for (const std::string_view word : variableWords()) {
        TildeReading reading = TildeReading::automatic;
        if (takeTildeOption(word, reading)) {
            // A caller that passes null still has the tilde words accepted, just not stored.
            if (tildes) *tildes = reading;
        } else if (!takeViewOption(word, options)) {
            // Stops at the first unknown word; options set by the words before it stay set.
            return std::string(viewOptionsVariable) + " holds '" + shownName(word) +
                   "'; it takes --pager-keys, --mouse, --no-pager-keys, --no-mouse, --markup and --literal";
        }
    }
    return std::nullopt;
}

void takeTildeReadingFromEnvironment(TildeReading& tildes) {
    // Words that are no tilde option are passed over without a message.
    for (const std::string_view word : variableWords()) (void)takeTildeOption(word, tildes);
}

}  // namespace selfdoc
