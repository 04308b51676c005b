#pragma once
// The reader's yes before a document's command runs on the terminal. The first time the
// document asks for a given command, the bottom rows show it whole and ask; the answer, yes
// or no, holds for that exact command for the rest of the run, so a page that runs it each
// time it is drawn asks once.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/attributes.hh"
#include "pc/pc.hh"
#include "pc/text_video.hh"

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

// Where the question stands in its course: keys held back, waiting for Y, Y given and
// waiting for Enter.
enum class QuestionState : std::uint8_t { holding, ready, armed };

// What the question row says in each state.
constexpr std::string_view questionHolding = " Run this command?";
constexpr std::string_view questionReady = " Run this command? Y then Enter runs it, any other key does not";
constexpr std::string_view questionArmed = " Run this command? Y - Enter runs it, any other key does not";

// The bars' black on light grey, and the colour of a control byte's name in the command.
constexpr std::uint8_t questionAttribute = Attribute::bar;
constexpr std::uint8_t controlByteAttribute = 0x4F;  // bright white on red

// How the terminal shows the glyphs of code page 437: as themselves (UTF-8), or as ASCII
// stand-ins.
enum class CommandGlyphs : std::uint8_t { shown, asciiStandIns };

// The question over the bottom rows of the screen, in the bars' colours, each row in full:
// a heading ("The document asks to run this command (N bytes):"), the command on as many
// rows as it takes, 78 cells a row between blank margins, and the question on row 24 with
// the cursor after it. Every byte of the command shows: a byte of code page 437 as its
// glyph; a control byte, DEL and 255 (whose glyph is blank) by their names as cat -v writes
// them (^@ ... ^_, ^?, M-^?) in `controlByteAttribute`, never cut between two rows; with
// `CommandGlyphs::asciiStandIns` so is every byte from 128 (M-^@ ... M-~). At most
// 123 bytes, each at most 4 cells, take at most 7 rows: the question covers rows 16 to 24
// at the most, and never the title bar. Returns the first row it covers; the rows as they
// were are the caller's to keep.
int drawCommandQuestion(TextVideo& video, std::span<const std::uint8_t> command, QuestionState state,
                        CommandGlyphs glyphs = CommandGlyphs::shown);
// Only the question row, for a change of state.
void drawQuestionRow(TextVideo& video, QuestionState state);
// The first row the question over this command covers.
int commandQuestionTop(std::span<const std::uint8_t> command, CommandGlyphs glyphs = CommandGlyphs::shown);

// The reader's answer, key by key. Only a deliberate key counts: none before the keyboard
// has been still for `holdOff`, counted from the moment the question showed and from every
// key that came since, so that the second key of a double tap and the repeats of a held key
// are dropped (keys typed ahead the caller drops). Then Y, and Enter after it, say yes; Y
// again keeps waiting for Enter; any other key says no.
class CommandAnswer {
public:
    using Clock = std::chrono::steady_clock;
    // Longer than the usual delay before a held key repeats (X: 660 ms, most desktops 500).
    static constexpr std::chrono::milliseconds holdOff{750};

    explicit CommandAnswer(Clock::time_point shown) : quietFrom_(shown) {}

    QuestionState state(Clock::time_point now) const;
    // When the keys start to count, as things stand.
    Clock::time_point readyAt() const { return quietFrom_ + holdOff; }
    // Takes a key that came at `arrived`: yes or no once the answer is given, else nothing.
    std::optional<bool> take(KeyWord key, Clock::time_point arrived);

private:
    Clock::time_point quietFrom_;
    bool armed_ = false;
};

}  // namespace selfdoc
