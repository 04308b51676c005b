/*
 * Checks how a DOS-style command tail becomes the argument list of a host program, which COMSPEC
 * setting is passed on in the environment block, and that a program can be started and waited for.
 * The tail and environment tests compare returned strings and bytes, while the last test runs a
 * real /bin/sh. The fixture provides a directory of files, because a COMSPEC value is judged by
 * the file it names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/host_command.hh"

namespace selfdoc {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The process id and the test name keep the directory apart from those of other tests and of runs
// side by side.
class HostDirectory : public testing::Test {
protected:
    void SetUp() override {
        directory_ =
            std::filesystem::temp_directory_path() / ("selfdoc-host-" + std::to_string(getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path directory_;
};

TEST(HostCommand, SplitsTheTailIntoSlashCAndOneCommand) {
    const std::vector<std::uint8_t> path = bytesOf("/bin/sh");
    // The first byte counts the characters before the carriage return: 0x0A covers the ten of "/C
    // dir  *.", whose double space is kept.
    EXPECT_EQ(commandArguments(path, bytesOf("\x0A/C dir  *.\r")),
              (std::vector<std::string>{"/bin/sh", "/C", "dir  *."}));
    EXPECT_EQ(commandArguments(path, bytesOf("\x03/C \r")), (std::vector<std::string>{"/bin/sh", "/C", ""}));
    // A lower-case /c comes out as /C, and code page 437 bytes become UTF-8: 0x82 turns into
    // U+00E9 (C3 A9) and 0xE9 into U+0398 (CE 98).
    EXPECT_EQ(commandArguments(path, bytesOf("\x06/c \x82t\xE9\r")),
              (std::vector<std::string>{"/bin/sh", "/C", "\xC3\xA9t\xCE\x98"}));
    EXPECT_EQ(commandArguments(path, bytesOf("\x04 ver\r")), (std::vector<std::string>{"/bin/sh", " ver"}));
    // A count beyond the tail is cut at its end.
    EXPECT_EQ(commandArguments(path, bytesOf("\x7F/C x")), (std::vector<std::string>{"/bin/sh", "/C", "x"}));
}

TEST_F(HostDirectory, HandsOnOnlyAComspecThatNamesAnExecutableFileByItsFullPath) {
    const std::string program = (directory_ / "interpreter").string();
    std::ofstream(program) << "#!/bin/sh\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string plain = (directory_ / "plain").string();
    std::ofstream(plain) << "text\n";
    std::filesystem::permissions(plain, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string link = (directory_ / "link").string();
    // A link to an executable is accepted, and the block then holds the path of the link, not of
    // its target.
    std::filesystem::create_symlink(program, link);
    // The length is given because a plain literal would end at the zero byte and make an empty
    // string. This single zero byte is the block without settings.
    const std::string none("\0", 1);
    struct Case {
        std::vector<std::string> settings;
        std::string block;
    };
    const std::vector<Case> cases = {
        {{"HOME=/root", "COMSPEC=" + program, "TERM=xterm"}, "COMSPEC=" + program + std::string("\0\0", 2)},
        {{"COMSPEC=" + link}, "COMSPEC=" + link + std::string("\0\0", 2)},
        {{"HOME=/root", "TERM=xterm"}, none},
        {{"MY_COMSPEC=" + program}, none},
        {{"FOO=xCOMSPEC=" + program}, none},
        {{"comspec=" + program}, none},
        {{"COMSPEC=interpreter"}, none},
        {{"COMSPEC=./interpreter"}, none},
        {{"COMSPEC="}, none},
        {{"COMSPEC=" + plain}, none},
        {{"COMSPEC=" + directory_.string()}, none},
        {{"COMSPEC=" + (directory_ / "missing").string()}, none},
        // The first setting is the one the shell and getenv see.
        {{"COMSPEC=interpreter", "COMSPEC=" + program}, none},
    };
    for (const Case& c : cases) {
        std::vector<std::string> settings = c.settings;
        std::vector<char*> environment;
        // The pointers lead into the strings of `settings`, which must stay unchanged until the
        // call is done; the null pointer ends the list.
        for (auto& setting : settings) environment.push_back(setting.data());
        environment.push_back(nullptr);
        const std::vector<std::uint8_t> block = hostEnvironmentBlock(environment.data());
        EXPECT_EQ(std::string(block.begin(), block.end()), c.block) << c.settings.front();
    }
    EXPECT_EQ(hostEnvironmentBlock(nullptr), std::vector<std::uint8_t>{0});
}

TEST(HostCommand, RunsAProgramWithTheDefaultSignalsAndWaits) {
    const auto program = spawnProgram({"/bin/sh", "-c", "exit 7"}, nullptr);
    ASSERT_TRUE(program);
    const int status = waitProgram(*program);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    // A program that cannot be started is reported by spawnProgram itself, not by a later exit
    // status.
    EXPECT_FALSE(spawnProgram({"/no/such/interpreter", "/C", "x"}, nullptr));
}

}  // namespace
}  // namespace selfdoc
