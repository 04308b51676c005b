/*
 * Turns a DOS command tail into an argument vector, picks the one environment setting a document
 * gets, and starts and awaits host programs. commandArguments takes its command from commandText,
 * so the text that can be shown and the text that is run come from the same bytes and differ only
 * in encoding. The pid that spawnProgram gives back goes to waitProgram, which reaps it.
 */
#include "terminal/host_command.hh"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "codepage/cp437.hh"

namespace selfdoc {
namespace {

constexpr std::size_t environmentLimit = 32768;
constexpr std::string_view comspecSetting = "COMSPEC=";

// Bytes below 0x80 pass unchanged, control bytes included; the others become UTF-8 sequences, so
// the result can be longer than the input.
std::string cp437ToHost(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::uint8_t b : bytes) {
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += cp437GlyphUtf8(b);
        }
    }
    return out;
}

}  // namespace

namespace {

std::span<const std::uint8_t> tailCharacters(std::span<const std::uint8_t> commandTail) {
    if (commandTail.empty()) return {};
    // The first byte is the count: {3, 'd', 'i', 'r', 0x0D} gives "dir". A count larger than the
    // bytes present is cut to them.
    const std::size_t count = std::min<std::size_t>(commandTail[0], commandTail.size() - 1);
    return commandTail.subspan(1, count);
}

bool startsWithSwitch(std::span<const std::uint8_t> text) {
    return text.size() >= 2 && text[0] == '/' && (text[1] == 'C' || text[1] == 'c');
}

}  // namespace

std::span<const std::uint8_t> commandText(std::span<const std::uint8_t> commandTail) {
    std::span<const std::uint8_t> text = tailCharacters(commandTail);
    if (!startsWithSwitch(text)) return text;
    text = text.subspan(2);
    // Only one space goes: "/C  dir" keeps its second, and "/Cdir" gives "dir".
    if (!text.empty() && text[0] == ' ') text = text.subspan(1);
    return text;
}

std::vector<std::string> commandArguments(std::span<const std::uint8_t> programPath,
                                          std::span<const std::uint8_t> commandTail) {
    std::vector<std::string> arguments{std::string(programPath.begin(), programPath.end())};
    // Without a count byte there is no argument; a count of 0 still adds an empty one.
    if (commandTail.empty()) return arguments;
    if (startsWithSwitch(tailCharacters(commandTail))) arguments.emplace_back("/C");
    arguments.push_back(cp437ToHost(commandText(commandTail)));
    return arguments;
}

std::vector<std::uint8_t> hostEnvironmentBlock(char** environment) {
    std::vector<std::uint8_t> block;
    for (char** entry = environment; entry && *entry; ++entry) {
        const std::string_view setting(*entry);
        if (!setting.starts_with(comspecSetting)) continue;
        // The first COMSPEC is the one getenv and the shell see.
        const std::string path(setting.substr(comspecSetting.size()));
        // The 2 stands for the setting's NUL and the closing NUL.
        const bool runnable = path.starts_with('/') && setting.size() + 2 <= environmentLimit && isExecutableFile(path);
        if (runnable) {
            block.insert(block.end(), setting.begin(), setting.end());
            block.push_back(0);
        }
        // A first COMSPEC that fails the test is not replaced by a later one.
        break;
    }
    block.push_back(0);
    return block;
}

bool isExecutableFile(const std::string& path) {
    struct stat status {};
    // A directory can pass the X_OK test too, hence S_ISREG.
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<pid_t> spawnProgram(const std::vector<std::string>& arguments, char** environment, int standardInput,
                                  bool quiet) {
    if (arguments.empty() || arguments[0].empty()) return std::nullopt;
    std::vector<char*> argv;
    // The pointers borrow from `arguments`, which outlives the spawn.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Ignored signals and the signal mask survive exec, so both are reset for the child.
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (standardInput >= 0) posix_spawn_file_actions_adddup2(&actions, standardInput, STDIN_FILENO);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t program = -1;
    // posix_spawn takes argv[0] as a path, without a PATH search, and returns its error instead of
    // setting errno.
    const int result = posix_spawn(&program, argv[0], &actions, &attributes, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) return std::nullopt;
    return program;
}

int waitProgram(pid_t program) {
    int status = 0;
    while (waitpid(program, &status, 0) < 0) {
        // A signal that interrupts the wait only restarts it.
        if (errno != EINTR) return -1;
    }
    return status;
}

}  // namespace selfdoc
