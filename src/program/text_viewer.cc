#include "program/text_viewer.hh"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "base/screen_geometry.hh"
#include "control/key_codes.hh"
#include "control/viewer.hh"
#include "package/layout.hh"
#include "pc/forwarding_pc.hh"
#include "program/text_search.hh"
#include "tools/go_to_line.hh"
#include "tools/prompt_field.hh"

namespace selfdoc {
namespace {

// The status bar's "Row=0000": its cells from this column, which show the whole text's row.
constexpr int rowCells = 63;
constexpr int rowCellCount = 8;

// "Row=0883" up to 9999, "R=012345" up to 999999, "R1234567" beyond.
std::array<std::uint8_t, rowCellCount> rowField(std::uint64_t row) {
    std::string digits = std::to_string(row);
    std::string field = digits.size() <= 4 ? "Row=" + std::string(4 - digits.size(), '0') + digits
                        : digits.size() <= 6
                            ? "R=" + std::string(6 - digits.size(), '0') + digits
                            : "R" + digits.substr(digits.size() - std::min<std::size_t>(digits.size(), 7));
    std::array<std::uint8_t, rowCellCount> cells{};
    std::copy_n(field.begin(), rowCellCount, cells.begin());
    return cells;
}

// Where the viewer goes on: a part and the view in it.
struct PartMove {
    std::size_t part = 0;
    ViewState view;
};

// What a key of the main loop left for the next key read to look at.
enum class Pending { nothing, find, findAgain };

// The go-to-line field of a text in parts: the viewer's holds four digits, and a long text has
// lines past 9999. Ten digits reach any line of a text under 10 GB.
constexpr std::uint8_t lineNumberDigits = 10;

// The machine as the viewer of one part sees it: every call passed on, and the keys of the
// main loop looked at first, so that those that leave the part end the run with a PartMove.
// The run ends as the reader's Esc ends it, unseen: from the move on every key read gives
// Esc (a NUL character, which no hotkey takes) and the quitting's calls go nowhere.
class PartMoves final : public ForwardingPc {
public:
    PartMoves(Pc& machine, PartedText& text, const KeyTable& keys, const PromptText& lineNumberPrompt)
        : ForwardingPc(machine), machine_(machine), text_(text), keys_(keys), lineNumberPrompt_(lineNumberPrompt) {}

    // The viewer starts on part `part`; its first key read sets the view.
    void startPart(std::size_t part, const ViewState& view) {
        part_ = part;
        start_ = view;
        pending_ = Pending::nothing;
        inPrompt_ = false;
        move_.reset();
    }
    void watch(ViewAccess access) { access_ = std::move(access); }
    std::uint64_t topLine() {
        return text_.part(part_)->firstLine +
               static_cast<std::uint64_t>(std::max<std::int16_t>(access_.read().topLine, 0));
    }
    // Where the run that ended goes on, or nothing when the program ended.
    std::optional<PartMove> takeMove() { return std::exchange(move_, std::nullopt); }

    // The status bar is drawn cell by cell from column 0: its row shows the whole text's.
    void setCursorPosition(CursorPosition position) override {
        if (move_) return;
        cursor_ = position;
        ForwardingPc::setCursorPosition(position);
    }
    void writeCharAttribute(std::uint8_t character, std::uint8_t attribute, std::uint16_t count) override {
        if (move_) return;
        if (count == 1) character = statusCell(cursor_.row, cursor_.column, character);
        ForwardingPc::writeCharAttribute(character, attribute, count);
    }
    void storeVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) override {
        if (move_) return;
        const int cell = offset / 2;
        if (offset % 2 == 0 && cell / ScreenSize::columns == ScreenSize::statusRow) {
            const auto character =
                statusCell(ScreenSize::statusRow, cell % ScreenSize::columns, static_cast<std::uint8_t>(word));
            word = static_cast<std::uint16_t>((word & 0xFF00) | character);
        }
        ForwardingPc::storeVideoWord(segment, offset, word);
    }
    void hotkeys(HotkeyQuery query) { hotkeys_ = std::move(query); }

    // Once the reader moves, the viewer's quitting shows nothing and ends nothing.
    void scrollWindowUp(ScreenWindow window, std::uint8_t lines, std::uint8_t fill) override {
        if (!move_) ForwardingPc::scrollWindowUp(window, lines, fill);
    }
    void scrollWindowDown(ScreenWindow window, std::uint8_t lines, std::uint8_t fill) override {
        if (!move_) ForwardingPc::scrollWindowDown(window, lines, fill);
    }
    void teletype(std::uint8_t character) override {
        if (!move_) ForwardingPc::teletype(character);
    }
    void showMouseCursor() override {
        if (!move_) ForwardingPc::showMouseCursor();
    }
    void terminate(std::uint8_t exitCode) override {
        if (!move_) ForwardingPc::terminate(exitCode);
    }
    void endProgram() override {
        if (!move_) ForwardingPc::endProgram();
    }
    std::optional<KeyWord> peekKey() override { return move_ ? std::optional(quitKey()) : ForwardingPc::peekKey(); }

    // Writing out (T) writes the whole text, a part at a time, where the viewer writes its part.
    std::optional<std::uint16_t> writeFile(FileHandle handle, std::span<const std::uint8_t> bytes) override {
        if (!std::exchange(writingOut_, false)) return ForwardingPc::writeFile(handle, bytes);
        for (std::size_t k = 0; const auto part = text_.stored(k); ++k) {
            const auto written = ForwardingPc::writeFile(handle, *part);
            if (!written || *written != part->size()) return written;
        }
        return static_cast<std::uint16_t>(bytes.size());
    }

    KeyWord waitKey() override {
        writingOut_ = false;
        if (move_) return quitKey();
        if (start_ && access_.set) return showStart();
        if (inPrompt_) return promptKey();
        if (const Pending pending = std::exchange(pending_, Pending::nothing); pending != Pending::nothing) {
            if (auto redraw = settle(pending)) return *redraw;
        }
        const KeyWord key = ForwardingPc::waitKey();
        if (auto leave = look(key)) return *leave;
        return key;
    }

private:
    KeyWord quitKey() const { return static_cast<KeyWord>(keys_[DispatchIndex::esc - 1] << 8); }

    // A Left key at a column offset one sideways step more than the one wanted redraws the page at the view set.
    KeyWord redrawAt(ViewState view) {
        view.columnOffset = static_cast<std::int16_t>(view.columnOffset + Sideways::step);
        access_.set(view);
        return static_cast<KeyWord>(keys_[DispatchIndex::left - 1] << 8);
    }

    KeyWord showStart() {
        ViewState view = *std::exchange(start_, std::nullopt);
        return redrawAt(view);
    }

    KeyWord promptKey() {
        const KeyWord key = ForwardingPc::waitKey();
        if (charCode(key) == PromptEnd::accepted || charCode(key) == PromptEnd::cancelled) {
            inPrompt_ = false;
            writingOut_ = writing_ && charCode(key) == PromptEnd::accepted;
            writing_ = false;
            if (charCode(key) == PromptEnd::cancelled) pending_ = Pending::nothing;
        }
        return key;
    }

    std::uint8_t statusCell(int row, int column, std::uint8_t character) {
        if (row != ScreenSize::statusRow) return character;
        barRun_ = column == 0 ? 1 : (column == barRun_ ? barRun_ + 1 : 0);
        if (barRun_ == 0 || column < rowCells || column >= rowCells + rowCellCount || !access_.read) return character;
        if (column == rowCells) {
            const std::int64_t top = std::max<std::int16_t>(access_.read().topLine, 0);
            rowCells_ = rowField(text_.part(part_)->firstLine + static_cast<std::uint64_t>(top) + 1);
        }
        return rowCells_[static_cast<std::size_t>(column - rowCells)];
    }

    std::uint64_t lines(std::size_t k) { return text_.part(k)->lines; }
    std::int16_t lastPageTop(std::size_t k) {
        return static_cast<std::int16_t>(
            std::max<std::int64_t>(0, static_cast<std::int64_t>(lines(k)) - ScreenSize::textRows));
    }

    // Ends the run, to go on in `move`: the key that quits.
    KeyWord leave(const PartMove& move) {
        move_ = move;
        return quitKey();
    }
    KeyWord moveTo(std::size_t part, const ViewState& from, std::int64_t topLine, std::int16_t column) {
        ViewState view = from;
        view.topLine = static_cast<std::int16_t>(topLine);
        view.columnOffset = column;
        return leave(PartMove{part, view});
    }

    // The view after a key that may take the reader to another part: the key that ends the
    // run when it does, or that redraws the page once the front end has done what it asks.
    std::optional<KeyWord> look(KeyWord key) {
        const ViewState view = access_.read();
        if (view.keysLocked || key == altK) return std::nullopt;
        const std::uint8_t character = upperCase(charCode(key));
        if ((hotkeys_ && hotkeys_(character)) || character == 'S' || scanCode(key) == 0) return std::nullopt;
        const auto at = std::find(keys_.begin(), keys_.end() - 1, scanCode(key));
        if (at == keys_.end() - 1) return std::nullopt;
        const int index = static_cast<int>(at - keys_.begin()) + 1;
        const bool atFirstPage = view.topLine <= 0;
        const bool atLastPage = view.topLine >= lastPageTop(part_);
        switch (index) {
            case DispatchIndex::home:
                if (part_ > 0) return moveTo(0, view, 0, 0);
                break;
            case DispatchIndex::end:
                if (const std::size_t last = text_.lastPart(); last != part_)
                    return moveTo(last, view, lastPageTop(last), 0);
                break;
            case DispatchIndex::pageUp:
            case DispatchIndex::up:
                if (atFirstPage && part_ > 0) return moveTo(part_ - 1, view, lastPageTop(part_ - 1), view.columnOffset);
                break;
            case DispatchIndex::pageDown:
            case DispatchIndex::down:
                if (atLastPage && text_.part(part_ + 1)) return moveTo(part_ + 1, view, 0, view.columnOffset);
                break;
            case DispatchIndex::find:
                before_ = view;
                inPrompt_ = true;
                pending_ = Pending::find;
                break;
            case DispatchIndex::lineNumber:
                return goToLine(view);
            case DispatchIndex::writeOut:
                inPrompt_ = true;
                writing_ = true;
                break;
            case DispatchIndex::findAgain:
                before_ = view;
                pending_ = Pending::findAgain;
                break;
            default:
                break;
        }
        return std::nullopt;
    }

    // After a find that the viewer did within its part: where the whole text says the view
    // goes. A key that redraws it there, or nothing when the viewer is there.
    std::optional<KeyWord> settle(Pending pending) {
        const ViewState view = access_.read();
        const auto wanted = findTarget(pending, view);
        if (!wanted) return std::nullopt;
        if (wanted->part != part_) return leave(*wanted);
        if (wanted->view.topLine == view.topLine && wanted->view.columnOffset == view.columnOffset) return std::nullopt;
        return redrawAt(wanted->view);
    }

    std::optional<PartMove> findTarget(Pending pending, const ViewState& view) {
        const std::uint64_t first = text_.part(part_)->firstLine;
        const auto length = std::min<std::size_t>(view.searchLength, view.searchField.size() - 1);
        const std::span<const std::uint8_t> needle(view.searchField.data(), length);
        if (needle.empty() || needle[0] == 0) return std::nullopt;
        const bool again = pending == Pending::findAgain;
        const std::uint64_t start =
            first + static_cast<std::uint64_t>(std::max<std::int16_t>(before_.topLine, 0)) + (again ? 1 : 0);
        const std::uint64_t startByte = again ? 0 : static_cast<std::uint64_t>(before_.columnOffset) + 1;
        const auto line = findInText(text_, needle, start, startByte);
        if (!line) return std::nullopt;
        const std::size_t part = *text_.partOfLine(*line);
        PartMove move{part, view};
        move.view.topLine = static_cast<std::int16_t>(*line - text_.part(part)->firstLine);
        move.view.columnOffset = 0;
        return move;
    }

    // N: the viewer's go-to-line prompt, drawn as it draws it but with a field that holds the
    // whole text's line numbers; then the page at the line, redrawn as the viewer redraws it
    // after its prompt (where it was, when the prompt is left or the number refused).
    KeyWord goToLine(const ViewState& view) {
        ViewState at = view;
        const std::uint8_t end =
            promptOnStatusRow(machine_, lineNumberPrompt_, lineNumberFieldColumn, at.insertMode, lineNumber_);
        if (end == PromptEnd::accepted && lineNumber_[0] != 0) {
            const std::span<const std::uint8_t> positions(&lineNumber_[0], lineNumber_.capacity());
            if (const auto number = parseLineNumber(positions)) {
                if (const auto move = lineTarget(*number, at)) {
                    if (move->part != part_) return leave(*move);
                    at = move->view;
                }
            }
        }
        return redrawAt(at);
    }

    // Line `number` of the whole text at the top, as the viewer's own prompt puts a line of its
    // document; nothing past the end.
    std::optional<PartMove> lineTarget(std::uint64_t number, const ViewState& view) {
        const std::uint64_t line = number == 0 ? 0 : number - 1;
        PartMove move{part_, view};
        if (const auto part = text_.partOfLine(line)) {
            move.part = *part;
            move.view.topLine = static_cast<std::int16_t>(line - text_.part(*part)->firstLine);
        } else if (text_.complete() && line == text_.totalLines()) {
            // One more than the lines: the end of the text at the top.
            move.part = text_.lastPart();
            move.view.topLine = static_cast<std::int16_t>(lines(move.part));
        } else {
            return std::nullopt;
        }
        return move;
    }

    Pc& machine_;
    PartedText& text_;
    const KeyTable& keys_;
    const PromptText lineNumberPrompt_;  // the image's
    PromptField lineNumber_{lineNumberDigits};
    std::size_t part_ = 0;
    std::optional<ViewState> start_;
    ViewAccess access_;
    HotkeyQuery hotkeys_;
    Pending pending_ = Pending::nothing;
    bool inPrompt_ = false;
    bool writing_ = false;     // the prompt is the write-out's
    bool writingOut_ = false;  // its name was given: the next write is the text's
    ViewState before_;
    CursorPosition cursor_;
    int barRun_ = 0;  // the next column of a status bar being drawn, or 0
    std::array<std::uint8_t, rowCellCount> rowCells_{};
    std::optional<PartMove> move_;  // the reader left the part: the run ends
};

}  // namespace

std::uint8_t runTextViewer(Engine engine, Pc& pc, PartedText& text, std::size_t firstPart,
                           const std::function<void(HotkeyQuery)>& tell,
                           const std::function<void(TopLineQuery)>& where) {
    std::optional<KeyTable> keys;
    std::optional<PartMoves> machine;
    // Converting many parts (End, a find) lets the machine see the reader's Esc meanwhile.
    struct Unwatched {
        PartedText& text;
        ~Unwatched() { text.onProgress({}); }
    };
    const Unwatched unwatched{text};
    text.onProgress([&pc] { pc.stillRunning(); });
    PartMove at{firstPart, ViewState{}};
    for (;;) {
        // The file is let go once read: the package holds what the viewer reads.
        auto read = [&] {
            auto file = text.file(at.part);
            if (!file) file = text.file(at.part = 0);
            return DocumentPackage::read(*file);
        }();
        auto& package = std::get<DocumentPackage>(read);
        if (!keys) {
            keys = keyTableFromImage(package.segment());
            PromptText prompt{};
            for (unsigned i = 0; i < promptSize; ++i) {
                prompt[i] = package.segment().byte(static_cast<layout::Address>(layout::lineNumberPrompt + i));
            }
            machine.emplace(pc, text, *keys, prompt);
        }
        machine->startPart(at.part, at.view);
        ViewerWatch watch;
        watch.tell = [&](HotkeyQuery query) {
            machine->hotkeys(query);
            tell(std::move(query));
        };
        watch.watch = [&](ViewAccess access) {
            const bool running = static_cast<bool>(access.read);
            machine->watch(std::move(access));
            where(running ? TopLineQuery([&] { return machine->topLine(); }) : TopLineQuery());
        };
        const std::uint8_t exitCode = runViewer(engine, *machine, package, watch);
        auto move = machine->takeMove();
        if (!move) return exitCode;
        at = *move;
    }
}

}  // namespace selfdoc
