#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal/host_command.hh"

namespace selfdoc {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(HostCommand, SplitsTheTailIntoSlashCAndOneCommand) {
    const std::vector<std::uint8_t> path = bytesOf("/bin/sh");
    EXPECT_EQ(commandArguments(path, bytesOf("\x0A/C dir  *.\r")), (std::vector<std::string>{"/bin/sh", "/C", "dir  *."}));
    EXPECT_EQ(commandArguments(path, bytesOf("\x03/C \r")), (std::vector<std::string>{"/bin/sh", "/C", ""}));
    EXPECT_EQ(commandArguments(path, bytesOf("\x06/c \x82t\xE9\r")), (std::vector<std::string>{"/bin/sh", "/C", "\xC3\xA9t\xCE\x98"}));
    EXPECT_EQ(commandArguments(path, bytesOf("\x04 ver\r")), (std::vector<std::string>{"/bin/sh", " ver"}));
    // A count beyond the tail is cut at its end.
    EXPECT_EQ(commandArguments(path, bytesOf("\x7F/C x")), (std::vector<std::string>{"/bin/sh", "/C", "x"}));
}

TEST(HostCommand, PutsComspecFirstInTheEnvironmentBlock) {
    std::vector<std::string> settings = {"HOME=/root", "COMSPEC=/bin/sh", "TERM=xterm"};
    std::vector<char*> environment;
    for (auto& setting : settings) environment.push_back(setting.data());
    environment.push_back(nullptr);
    const std::vector<std::uint8_t> block = hostEnvironmentBlock(environment.data());
    constexpr char expected[] = "COMSPEC=/bin/sh\0HOME=/root\0TERM=xterm\0";
    EXPECT_EQ(std::string(block.begin(), block.end()), std::string(expected, sizeof expected));
    EXPECT_EQ(hostEnvironmentBlock(nullptr), std::vector<std::uint8_t>{0});
}

TEST(HostCommand, RunsAProgramWithTheDefaultSignalsAndWaits) {
    const auto program = spawnProgram({"/bin/sh", "-c", "exit 7"}, nullptr);
    ASSERT_TRUE(program);
    const int status = waitProgram(*program);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_FALSE(spawnProgram({"/no/such/interpreter", "/C", "x"}, nullptr));
}

}  // namespace
}  // namespace selfdoc
