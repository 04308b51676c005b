#pragma once
// The viewer run on a virtual PC seen through a WatchedPc: a document packed from a text,
// a key script, and what the run left behind.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "control/viewer.hh"
#include "package/document_package.hh"
#include "package/packer.hh"
#include "virtual_pc_fixture.hh"
#include "watched_pc.hh"

namespace selfdoc {

class ViewerRunTest : public VirtualPcTest {
protected:
    // Lines "line 00" to "line NN", each followed by whatever `extra` gives for it.
    static std::string numberedLines(int count, const std::function<std::string(int)>& extra = {}) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "line " + std::string(i < 10 ? "0" : "") + std::to_string(i);
            if (extra) text += extra(i);
            text += "\n";
        }
        return text;
    }

    RunEnd play(std::string_view text, std::string_view keys) {
        script(keys);
        auto packed = packDocument(bytes(text), bytes("Test"));
        if (!std::holds_alternative<std::vector<std::uint8_t>>(packed)) {
            ADD_FAILURE() << "the text does not pack";
            return RunEnd::running;
        }
        auto read = DocumentPackage::read(std::get<std::vector<std::uint8_t>>(packed));
        if (!std::holds_alternative<DocumentPackage>(read)) {
            ADD_FAILURE() << "the packed text does not read";
            return RunEnd::running;
        }
        package = std::make_unique<DocumentPackage>(std::move(std::get<DocumentPackage>(read)));
        watched = std::make_unique<WatchedPc>(*pc);
        return pc->run([&](Pc&) { return startViewer(*watched, *package); });
    }

    // The text row as the screen shows it, trailing blanks dropped.
    std::string row(int r) const {
        std::string text;
        for (int c = 0; c < 80; ++c) text += static_cast<char>(pc->cell(r, c).character);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    std::unique_ptr<DocumentPackage> package;
    std::unique_ptr<WatchedPc> watched;
};

}  // namespace selfdoc
