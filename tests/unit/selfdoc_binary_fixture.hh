#pragma once
// The built selfdoc program run as a user runs it, in a fresh temporary directory: its exit
// code, standard output and standard error.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "temp_directory.hh"

namespace selfdoc {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class SelfdocBinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        dir_ = temp_.path();
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // selfdoc with these arguments, standard input empty; `before` is shell text put in
    // front of the command (a ulimit, a trap, a timeout).
    Outcome run(const std::vector<std::string>& args, const std::string& before = "") const {
        std::string command = before + quoted(SELFDOC_BINARY);
        for (const std::string& arg : args) command += " " + quoted(arg);
        command += " </dev/null >" + quoted(path("stdout")) + " 2>" + quoted(path("stderr"));
        return outcome(std::system(command.c_str()));
    }

    // A shell command line run in the test's directory, standard input empty unless the
    // line redirects it.
    Outcome shell(const std::string& command) const {
        const std::string line = "cd " + quoted(dir_.string()) + " && (" + command + ") </dev/null >stdout 2>stderr";
        return outcome(std::system(line.c_str()));
    }

    static std::string readText(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::vector<std::uint8_t> readBytes(const std::string& file) {
        const std::string s = readText(file);
        return {s.begin(), s.end()};
    }
    void write(const std::string& name, std::span<const std::uint8_t> bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void write(const std::string& name, std::string_view text) const {
        write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    TempDirectory temp_{"selfdoc-cli"};
    std::filesystem::path dir_;

private:
    Outcome outcome(int status) const {
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readText(path("stdout")),
                readText(path("stderr"))};
    }
    static std::string quoted(const std::string& arg) {
        std::string out = "'";
        for (const char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
};

}  // namespace selfdoc
