#pragma once
// The reader's yes before a document's command runs on the terminal. The first time the
// document asks for a given command, the status row shows it and asks; the answer, yes or
// no, holds for that exact command for the rest of the run, so a page that runs it each
// time it is drawn asks once.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/text_video.hh"

namespace selfdoc {

class CommandConsent {
public:
    // With `ask` false every command runs without a question (--allow-commands).
    explicit CommandConsent(bool ask) : ask_(ask) {}

    // The answer that holds for the command (its whole argument vector), or nothing when
    // the reader must be asked.
    std::optional<bool> answerFor(const std::vector<std::string>& arguments) const;
    void remember(const std::vector<std::string>& arguments, bool yes) { answers_[arguments] = yes; }

private:
    bool ask_;
    std::map<std::vector<std::string>, bool> answers_;
};

// The question on the status row: the command, each byte its glyph, cut with "..." where
// it would not leave room, then "Run this command? Y/N", in the bars' black on grey; the
// cursor stands after it. Row 24 as it was is the caller's to keep.
void drawCommandQuestion(TextVideo& video, std::span<const std::uint8_t> command);

// Whether a key answers the question with yes: Y in either case.
constexpr bool answersYes(std::uint8_t character) { return character == 'y' || character == 'Y'; }

}  // namespace selfdoc
