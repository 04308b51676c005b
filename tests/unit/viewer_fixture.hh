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
#include "pc/forwarding_pc.hh"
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
class LoggingPc final : public ForwardingPc {
public:
    explicit LoggingPc(VirtualPc& pc) : ForwardingPc(pc) {}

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

    void setCursorPosition(CursorPosition p) override {
        log_.push_back("cursor " + std::to_string(p.row) + " " + std::to_string(p.column));
        ForwardingPc::setCursorPosition(p);
    }
    void scrollWindowUp(ScreenWindow w, std::uint8_t lines, std::uint8_t fill) override {
        log_.push_back(scroll("up", w, lines));
        ForwardingPc::scrollWindowUp(w, lines, fill);
    }
    void scrollWindowDown(ScreenWindow w, std::uint8_t lines, std::uint8_t fill) override {
        log_.push_back(scroll("down", w, lines));
        ForwardingPc::scrollWindowDown(w, lines, fill);
    }
    void writeCharAttribute(std::uint8_t c, std::uint8_t a, std::uint16_t n) override {
        log_.push_back("cell");
        ForwardingPc::writeCharAttribute(c, a, n);
    }
    void teletype(std::uint8_t c) override {
        log_.push_back("teletype");
        ForwardingPc::teletype(c);
    }
    void storeVideoWord(std::uint16_t s, std::uint16_t o, std::uint16_t w) override {
        log_.push_back("cell");
        ForwardingPc::storeVideoWord(s, o, w);
    }
    KeyWord waitKey() override {
        log_.push_back("key");
        return ForwardingPc::waitKey();
    }

private:
    static std::string scroll(const char* way, ScreenWindow w, std::uint8_t lines) {
        return std::string("scroll ") + way + " " + std::to_string(w.top) + "-" + std::to_string(w.bottom) + " by " +
               std::to_string(lines);
    }

    std::vector<std::string> log_;
};

}  // namespace selfdoc
