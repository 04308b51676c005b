#include "program/view_options.hh"

#include <cstdlib>

#include "platform/console.hh"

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

std::optional<std::string> takeViewOptionsFromEnvironment(TerminalOptions& options) {
    const char* value = std::getenv(std::string(viewOptionsVariable).c_str());
    if (value == nullptr) return std::nullopt;
    const std::string_view words(value);
    std::size_t at = 0;
    while (at < words.size()) {
        const std::size_t start = words.find_first_not_of(" \t\n", at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(words.find_first_of(" \t\n", start), words.size());
        const std::string_view word = words.substr(start, end - start);
        if (!takeViewOption(word, options)) {
            return std::string(viewOptionsVariable) + " holds '" + shownName(word) +
                   "'; it takes --pager-keys, --mouse, --no-pager-keys and --no-mouse";
        }
        at = end;
    }
    return std::nullopt;
}

}  // namespace selfdoc
