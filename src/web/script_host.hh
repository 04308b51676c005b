#pragma once
// The page script as the engine's host (page.js, as `Module.page`): its clock, keys, sleeps,
// painting, downloads and printing, for the BrowserPc of either entry of the page's engine.
// Built with em++, never part of selfdoc itself.

#include "browser/browser_pc.hh"

namespace selfdoc {

class ScriptHost final : public PageHost {
public:
    double now() override;
    double sinceMidnight() override;
    std::optional<KeyWord> typedKey() override;
    void takeTypedKey() override;
    std::optional<KeyWord> takeKeyForWait() override;
    void sleep(std::optional<double> until, bool idle) override;
    void paint(const TextVideo& video) override;
    void download(const std::string& name, const std::vector<std::uint8_t>& bytes) override;
    void print(const std::vector<std::uint8_t>& bytes) override;
    void ended(std::uint8_t exitCode) override;
    void refusedName(const std::string& why) override;
};

// Tells the page that its file holds no document that can be shown, and why.
void pageRefusedDocument(const char* message);

// The line at the top of the text window, from 1 (of the whole text, for a text in parts),
// of the running viewer: set by the entry that started it, null when none runs.
class TopLineSource {
public:
    virtual double topLine() const = 0;

protected:
    ~TopLineSource() = default;
};
extern const TopLineSource* pageTopLine;

}  // namespace selfdoc
