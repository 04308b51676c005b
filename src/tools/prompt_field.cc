#include "tools/prompt_field.hh"

#include "base/screen_geometry.hh"
#include "control/key_codes.hh"
#include "control/viewer.hh"

namespace selfdoc {
namespace {

constexpr std::uint8_t cr = 0x0D;

// One editing run: the field's place on the screen and the position under the cursor.
class Editor {
public:
    Editor(Pc& pc, std::uint8_t& insertMode, PromptField& field) : pc_(pc), insertMode_(insertMode), field_(field) {
        start_ = pc_.readCursorPosition();
    }

    std::uint8_t run() {
        drawPromptField(pc_, field_);
        for (;;) {
            const KeyWord key = pc_.waitKey();
            const std::uint8_t character = charCode(key);
            const std::uint8_t scan = scanCode(key);
            if (character == PromptEnd::cancelled) {
                clearPromptField(field_);
                return PromptEnd::cancelled;
            }
            if (character == PromptEnd::accepted) return PromptEnd::accepted;
            if (scan == ScanCode::del) {
                deleteAt();
            } else if (scan == ScanCode::left) {
                left();
            } else if (scan == ScanCode::right) {
                right();
            } else if (scan == ScanCode::ins) {
                insertMode_ ^= 1;
            } else if (scan == ScanCode::home || scan == ScanCode::end) {
                clearPromptField(field_);
                redraw();
            } else if (character == KeyChar::backspace) {
                if (i_ > 0) {
                    moveTo(i_ - 1);
                    deleteAt();
                }
            } else {
                type(character);
            }
        }
    }

private:
    std::size_t capacity() const { return field_.capacity(); }

    void moveTo(std::size_t i) {
        i_ = i;
        pc_.setCursorPosition({start_.row, static_cast<std::uint8_t>(start_.column + i_)});
    }

    void redraw() {
        pc_.setCursorPosition(start_);
        drawPromptField(pc_, field_);
        moveTo(i_);
    }

    // A space just before a NUL position is taken back, so Right then Left leaves no trace.
    void left() {
        if (i_ == 0) return;
        if (field_[i_] == 0 && field_[i_ - 1] == ' ') field_[i_ - 1] = 0;
        moveTo(i_ - 1);
    }

    void right() {
        if (i_ == capacity()) return;
        // A NUL left here would end the content before anything typed after it. With "ab", Right
        // and then "c" give "ab c".
        if (field_[i_] == 0) field_[i_] = ' ';
        moveTo(i_ + 1);
    }

    void deleteAt() {
        for (std::size_t j = i_; j < capacity(); ++j) field_[j] = field_[j + 1];
        redraw();
    }

    void type(std::uint8_t character) {
        // Code page 437's letters above 0x7F are taken too: a German or French keyboard types
        // them, and a text that holds them must be found.
        if (i_ == capacity() || character < 0x1C) return;
        if (insertMode_) {
            for (std::size_t j = capacity() - 1; j > i_; --j) field_[j] = field_[j - 1];
            redraw();
        }
        field_[i_] = character;
        pc_.writeCharAttribute(character, Attribute::promptBlank, 1);
        moveTo(i_ + 1);
    }

    Pc& pc_;
    // Refers to the viewer's state, so a toggle with Ins carries over to the next field edited.
    std::uint8_t& insertMode_;
    PromptField& field_;
    CursorPosition start_{};
    std::size_t i_ = 0;
};

}  // namespace

PromptField::PromptField(std::uint8_t capacity) : capacity_(capacity) { SELFDOC_INVARIANT(capacity <= maxCapacity); }

// The capacity may not exceed maxCapacity. The terminator is not read from the image; it stays 0
// from the array's initialisation.
PromptField::PromptField(std::uint8_t capacity, const Segment& image, layout::Address chars) : capacity_(capacity) {
    for (std::size_t i = 0; i < capacity_; ++i) chars_[i] = image.byte(static_cast<layout::Address>(chars + i));
}

// The span views the field itself, so later edits show through it.
std::span<const std::uint8_t> PromptField::content() const {
    std::size_t n = 0;
    while (n < capacity_ && chars_[n] != 0) ++n;
    return std::span(chars_).first(n);
}

std::uint8_t editPromptField(Pc& pc, std::uint8_t& insertMode, PromptField& field) {
    return Editor(pc, insertMode, field).run();
}

std::uint8_t promptOnStatusRow(Pc& pc, const PromptText& prompt, int fieldColumn, std::uint8_t& insertMode,
                               PromptField& field) {
    pc.setCursorPosition({static_cast<std::uint8_t>(ScreenSize::statusRow), 0});
    // The prompt's CR and 79 characters leave column 79 alone: a teletype write there would
    // scroll the whole screen.
    for (const std::uint8_t b : prompt) {
        if (b == 0) break;
        pc.teletype(b);
    }
    pc.setCursorPosition({static_cast<std::uint8_t>(ScreenSize::statusRow), static_cast<std::uint8_t>(fieldColumn)});
    return editPromptField(pc, insertMode, field);
}

std::uint8_t editPromptField(Viewer& viewer, PromptField& field) {
    return editPromptField(viewer.pc, viewer.state.insertMode, field);
}

void drawPromptField(Pc& pc, const PromptField& field) {
    const CursorPosition start = pc.readCursorPosition();
    pc.writeCharAttribute(' ', Attribute::promptBlank, field.capacity());
    for (std::size_t k = 0; k < field.capacity(); ++k) {
        if (field[k] == 0 || field[k] == cr) break;
        pc.setCursorPosition({start.row, static_cast<std::uint8_t>(start.column + k)});
        pc.writeCharAttribute(field[k], Attribute::bar, 1);
    }
    pc.setCursorPosition(start);
}

void clearPromptField(PromptField& field) {
    for (std::size_t i = 0; i < field.capacity(); ++i) field[i] = 0;
}

}  // namespace selfdoc
