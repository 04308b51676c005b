#pragma once
// A virtual PC over a fresh temporary directory, removed after the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_script.hh"
#include "platform/virtual_pc.hh"

namespace selfdoc {

class VirtualPcTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "selfdoc-vpc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        pc = std::make_unique<VirtualPc>(directory);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(directory, ignored);
    }

    void script(std::string_view text) {
        auto parsed = parseKeyScript(text);
        ASSERT_TRUE(std::holds_alternative<std::vector<ScriptedKey>>(parsed)) << text;
        pc->setKeyScript(std::get<std::vector<ScriptedKey>>(parsed));
    }

    static std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

    std::filesystem::path directory;
    std::unique_ptr<VirtualPc> pc;
};

}  // namespace selfdoc
