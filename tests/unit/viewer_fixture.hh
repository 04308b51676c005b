#pragma once
// A viewer over a packed document on a virtual PC, for tests that call the viewer's own
// operations (key translation, scrolling, the status bar) instead of running it whole, and a
// Pc that logs the screen calls a whole run makes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "control/viewer.hh"
#include "package/document_package.hh"
#include "package/packer.hh"
#include "virtual_pc_fixture.hh"

namespace selfdoc {

class ViewerTest : public VirtualPcTest {
protected:
    // Lines "line 0" to "line <count - 1>".
    static std::string lines(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
        return text;
    }

    // Packs the text and builds the viewer over it; the viewer is not started.
    Viewer& open(std::string_view text) {
        auto packed = packDocument(bytes(text), bytes("Test"));
        EXPECT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(packed));
        auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packed));
        EXPECT_TRUE(std::holds_alternative<DocumentPackage>(read));
        package = std::make_unique<DocumentPackage>(std::move(std::get<DocumentPackage>(read)));
        viewer = std::make_unique<Viewer>(*pc, *package);
        return *viewer;
    }

    // Row r of the screen as text.
    std::string row(int r) const {
        std::string text;
        for (int c = 0; c < 80; ++c) text += static_cast<char>(pc->cell(r, c).character);
        return text;
    }

    std::unique_ptr<DocumentPackage> package;
    std::unique_ptr<Viewer> viewer;
};

// Passes every call on to a VirtualPc and logs the screen calls: one word per call ("scroll up
// 1-23 by 1", "cell", "cursor 24 0", ...), and "key" for each key waited for.
class LoggingPc final : public Pc {
public:
    explicit LoggingPc(VirtualPc& pc) : pc_(pc) {}

    const std::vector<std::string>& log() const { return log_; }
    // The calls made after the n-th key wait (counted from 1) and before the next one.
    std::vector<std::string> afterKey(int n) const {
        std::vector<std::string> calls;
        int keys = 0;
        for (const auto& call : log_) {
            if (call == "key") {
                ++keys;
                continue;
            }
            if (keys == n) calls.push_back(call);
        }
        return calls;
    }

    std::uint8_t readVideoMode() override { return pc_.readVideoMode(); }
    void setCursorPosition(CursorPosition p) override {
        log_.push_back("cursor " + std::to_string(p.row) + " " + std::to_string(p.column));
        pc_.setCursorPosition(p);
    }
    CursorPosition readCursorPosition() override { return pc_.readCursorPosition(); }
    void scrollWindowUp(ScreenWindow w, std::uint8_t lines, std::uint8_t fill) override {
        log_.push_back(scroll("up", w, lines));
        pc_.scrollWindowUp(w, lines, fill);
    }
    void scrollWindowDown(ScreenWindow w, std::uint8_t lines, std::uint8_t fill) override {
        log_.push_back(scroll("down", w, lines));
        pc_.scrollWindowDown(w, lines, fill);
    }
    void writeCharAttribute(std::uint8_t c, std::uint8_t a, std::uint16_t n) override {
        log_.push_back("cell");
        pc_.writeCharAttribute(c, a, n);
    }
    void teletype(std::uint8_t c) override {
        log_.push_back("teletype");
        pc_.teletype(c);
    }
    void storeVideoWord(std::uint16_t s, std::uint16_t o, std::uint16_t w) override {
        log_.push_back("cell");
        pc_.storeVideoWord(s, o, w);
    }
    std::uint8_t readPort(std::uint16_t port) override { return pc_.readPort(port); }
    void disableInterrupts() override { pc_.disableInterrupts(); }
    void enableInterrupts() override { pc_.enableInterrupts(); }
    KeyWord waitKey() override {
        log_.push_back("key");
        return pc_.waitKey();
    }
    std::optional<KeyWord> peekKey() override { return pc_.peekKey(); }
    std::uint32_t readTickCount() override { return pc_.readTickCount(); }
    void printString(std::span<const std::uint8_t> text) override { pc_.printString(text); }
    std::optional<FileHandle> createFile(std::span<const std::uint8_t> name, std::uint16_t attribute) override {
        return pc_.createFile(name, attribute);
    }
    std::optional<FileHandle> openFile(std::span<const std::uint8_t> name, std::uint8_t access) override {
        return pc_.openFile(name, access);
    }
    std::optional<std::uint16_t> writeFile(FileHandle h, std::span<const std::uint8_t> bytes) override {
        return pc_.writeFile(h, bytes);
    }
    void closeFile(FileHandle h) override { pc_.closeFile(h); }
    void resizeMemoryBlock(std::uint16_t paragraphs) override { pc_.resizeMemoryBlock(paragraphs); }
    bool execute(const ExecRequest& request) override { return pc_.execute(request); }
    void terminate(std::uint8_t code) override { pc_.terminate(code); }
    void endProgram() override { pc_.endProgram(); }
    std::span<const std::uint8_t> environmentBlock() override { return pc_.environmentBlock(); }
    std::uint16_t programSegment() override { return pc_.programSegment(); }

private:
    static std::string scroll(const char* way, ScreenWindow w, std::uint8_t lines) {
        return std::string("scroll ") + way + " " + std::to_string(w.top) + "-" + std::to_string(w.bottom) + " by " +
               std::to_string(lines);
    }

    VirtualPc& pc_;
    std::vector<std::string> log_;
};

}  // namespace selfdoc
