/*
 * Gives each test its own VirtualPc: SetUp() builds it before the test body, which may then load
 * keys with script() and turn text into call arguments with bytes().
 */
#pragma once
// A virtual PC over a fresh temporary directory, removed after the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/key_script.hh"
#include "pc/virtual_pc.hh"
#include "temp_directory.hh"

namespace selfdoc {

class VirtualPcTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so no body meets a null pc.
        ASSERT_FALSE(temp_.path().empty());
        directory = temp_.path();
        pc = std::make_unique<VirtualPc>(directory);
    }

    void script(std::string_view text) {
        auto parsed = parseKeyScript(text);
        ASSERT_TRUE(std::holds_alternative<std::vector<ScriptedKey>>(parsed)) << text;
        pc->setKeyScript(std::get<std::vector<ScriptedKey>>(parsed));
    }

    static std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

    // Declared first and so destroyed last, after the pc that works in it.
    TempDirectory temp_{"selfdoc-vpc"};
    std::filesystem::path directory;
    std::unique_ptr<VirtualPc> pc;
};

}  // namespace selfdoc
