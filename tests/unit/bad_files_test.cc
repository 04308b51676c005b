// The hostile files through `selfdoc info` and `selfdoc play`: each is refused with exit 2 and
// the message its manifest gives, or, where the file is sound, runs as any file does. Those of
// tests/corpus/bad are kept in the sources (tests/corpus/bad_files.txt); those whose viewer
// image is a changed copy of ours are made by the build from the selfdoc under test.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "temp_directory.hh"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A directory of hostile files and the manifest that lists them.
struct Corpus {
    fs::path directory;
    fs::path manifest;
};

const std::vector<Corpus> corpora = {
    {fs::path(SELFDOC_SOURCE_DIR) / "tests" / "corpus" / "bad",
     fs::path(SELFDOC_SOURCE_DIR) / "tests" / "corpus" / "bad_files.txt"},
    {fs::path(SELFDOC_BUILT_CORPUS_DIR) / "foreign-image",
     fs::path(SELFDOC_BUILT_CORPUS_DIR) / "foreign_image_files.txt"},
};

struct BadFile {
    std::string name;
    fs::path path;
    bool valid = false;
    std::string message;  // refused: the reason the reader gives
    std::string info;     // valid: a line of `selfdoc info`
    std::string screen;   // valid: a piece of the screen `selfdoc play` shows
};

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    return fields;
}

std::vector<BadFile> manifest(const Corpus& corpus) {
    std::vector<BadFile> files;
    std::ifstream in(corpus.manifest);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = split(line, '\t');
        BadFile file;
        file.name = fields.at(0);
        file.path = corpus.directory / file.name;
        file.valid = fields.at(1) == "valid";
        if (file.valid) {
            file.info = fields.at(2);
            file.screen = fields.at(3);
        } else {
            file.message = fields.at(2);
        }
        files.push_back(file);
    }
    return files;
}

std::vector<BadFile> allBadFiles() {
    std::vector<BadFile> files;
    for (const Corpus& corpus : corpora) {
        const std::vector<BadFile> listed = manifest(corpus);
        files.insert(files.end(), listed.begin(), listed.end());
    }
    return files;
}

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (const char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class BadFiles : public ::testing::TestWithParam<BadFile> {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        dir_ = temp_.path();
    }

    // Runs selfdoc in the temporary directory, so that nothing a run writes lands elsewhere.
    Outcome run(const std::vector<std::string>& args) const {
        std::string command = "cd " + quoted(dir_.string()) + " && " + quoted(SELFDOC_BINARY);
        for (const std::string& arg : args) command += " " + quoted(arg);
        command += " </dev/null >stdout 2>stderr";
        const int status = std::system(command.c_str());
        Outcome result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = readText(dir_ / "stdout");
        result.err = readText(dir_ / "stderr");
        return result;
    }

    TempDirectory temp_{"selfdoc-bad"};
    fs::path dir_;
};

TEST_P(BadFiles, InfoAndPlay) {
    const BadFile& file = GetParam();
    const std::string path = file.path.string();
    const Outcome info = run({"info", path});
    const Outcome play = run({"play", path, "--keys", "Esc"});
    if (file.valid) {
        EXPECT_EQ(info.exitCode, 0) << info.err;
        EXPECT_THAT(info.out, HasSubstr(file.info));
        EXPECT_EQ(play.exitCode, 0) << play.err;
        EXPECT_THAT(play.out, HasSubstr(file.screen));
        EXPECT_EQ(play.err, "");
    } else {
        const std::string expected = "selfdoc: " + path + ": " + file.message + "\n";
        EXPECT_EQ(info.exitCode, 2);
        EXPECT_EQ(info.err, expected);
        EXPECT_EQ(info.out, "");
        // A file without two NUL bytes in a row reads as a plain text, with a notice when
        // it begins as a DOS program does.
        const std::string bytes = readText(path);
        if (bytes.find(std::string(2, '\0')) == std::string::npos) {
            EXPECT_EQ(play.exitCode, 0) << play.err;
            EXPECT_EQ(play.err.find("begins with \"MZ\" as DOS programs do") != std::string::npos,
                      bytes.starts_with("MZ"))
                << play.err;
            return;
        }
        EXPECT_EQ(play.exitCode, 2);
        EXPECT_EQ(play.err, expected);
        EXPECT_EQ(play.out, "");
    }
}

std::string caseName(const ::testing::TestParamInfo<BadFile>& info) {
    std::string name = info.param.name.substr(0, info.param.name.rfind('.'));
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadFiles, ::testing::ValuesIn(allBadFiles()), caseName);

// Every file of each directory is listed in its manifest, and no name twice in all of them,
// since the names also name the cases.
TEST(BadFilesManifest, ListsEveryFileOnce) {
    std::set<std::string> names;
    for (const Corpus& corpus : corpora) {
        SCOPED_TRACE(corpus.manifest.string());
        std::set<std::string> listed;
        for (const BadFile& file : manifest(corpus)) {
            EXPECT_TRUE(names.insert(file.name).second) << file.name;
            listed.insert(file.name);
        }
        std::set<std::string> present;
        for (const auto& entry : fs::directory_iterator(corpus.directory))
            present.insert(entry.path().filename().string());
        EXPECT_FALSE(present.empty());
        EXPECT_EQ(listed, present);
    }
}

}  // namespace
}  // namespace selfdoc
