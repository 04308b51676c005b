/*
 * Runs the built selfdoc program through a shell and judges it by its exit status and the text it
 * prints. Each test composes a command line, hands it to run() and checks the CommandRun that
 * comes back. Standard output is a pipe or /dev/null here, so view is seen where it refuses its
 * arguments, cannot open a file, finds no terminal or prints its help. The documents to view are
 * packed first, under temporary names that carry the process id so that parallel runs do not
 * collide.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace selfdoc {
namespace {

struct CommandRun {
    int exitCode;
    std::string output;
};

// The parentheses make 2>&1 cover the whole command, yet a redirection inside them still wins:
// with "> /dev/null" within, only standard error reaches the pipe.
CommandRun run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("(" + command + ") 2>&1").c_str(), "r"), pclose);
    std::string output;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
    // release() takes the stream from the pointer, whose deleter would otherwise close it a second
    // time; closing by hand is what yields the wait status.
    const int status = pclose(pipe.release());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(ViewCommand, SaysSoWithoutATerminalAndExits2) {
    const std::filesystem::path document =
        std::filesystem::temp_directory_path() / ("selfdoc-view-" + std::to_string(getpid()) + ".sdx");
    ASSERT_EQ(run(std::string(SELFDOC_BINARY) + " pack " SELFDOC_SOURCE_DIR "/docs/sample.txt -o " + document.string())
                  .exitCode,
              0);
    const CommandRun direct =
        run(std::string(SELFDOC_BINARY) + " view " + document.string() + " < /dev/null > /dev/null");
    EXPECT_EQ(direct.exitCode, 2);
    EXPECT_NE(direct.output.find("terminal"), std::string::npos) << direct.output;
    std::filesystem::remove(document);
}

TEST(ViewCommand, RefusesBadUse) {
    EXPECT_EQ(run(std::string(SELFDOC_BINARY) + " view").exitCode, 2);
    EXPECT_EQ(run(std::string(SELFDOC_BINARY) + " view a b").exitCode, 2);
    EXPECT_EQ(run(std::string(SELFDOC_BINARY) + " view --bogus x").exitCode, 2);
    const CommandRun engine = run(std::string(SELFDOC_BINARY) + " view --engine qemu x");
    EXPECT_EQ(engine.exitCode, 2);
    EXPECT_NE(engine.output.find("--engine takes native or image, not 'qemu'"), std::string::npos) << engine.output;
    const CommandRun missing = run(std::string(SELFDOC_BINARY) + " view /no/such/file.sdx");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("/no/such/file.sdx"), std::string::npos) << missing.output;
    // After "--" a name like an option's is a file's: it is opened, and only then is the
    // terminal found missing.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("selfdoc-view-dashes-" + std::to_string(getpid()));
    std::filesystem::create_directory(directory);
    ASSERT_EQ(run(std::string(SELFDOC_BINARY) + " pack " SELFDOC_SOURCE_DIR "/docs/sample.txt -o " +
                  (directory / "-notes").string())
                  .exitCode,
              0);
    const std::string inDirectory = "cd " + directory.string() + " && " + SELFDOC_BINARY;
    for (const std::string line : {" view -- -notes", " -- -notes", " view --engine image -- -notes"}) {
        const CommandRun opened = run(inDirectory + line + " < /dev/null > /dev/null");
        EXPECT_EQ(opened.exitCode, 2) << line;
        EXPECT_NE(opened.output.find("view needs a terminal"), std::string::npos) << line << ": " << opened.output;
    }
    // The directory holds no file of this name, so the failed open shows that the word was taken
    // as a name.
    const CommandRun optionsEnded = run(inDirectory + " view -- --allow-commands < /dev/null > /dev/null");
    EXPECT_NE(optionsEnded.output.find("--allow-commands: cannot open"), std::string::npos) << optionsEnded.output;
    // Without "--" the name of the same existing file is read as an option.
    EXPECT_NE(run(inDirectory + " view -notes").output.find("unknown option -notes"), std::string::npos);
    std::filesystem::remove_all(directory);
    const CommandRun help = run(std::string(SELFDOC_BINARY) + " view --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Usage: selfdoc view FILE"), std::string::npos);
}

}  // namespace
}  // namespace selfdoc
