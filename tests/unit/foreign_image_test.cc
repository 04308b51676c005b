// Files whose viewer image is another maker's, made by the build from the selfdoc under test
// (tests/corpus/make_bad_files.py --foreign-images): selfdoc shows each with its own image,
// exactly as the same text packed by selfdoc, and `info` names what differs.

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The directory is fixed when the tests are compiled, through a macro the build defines.
const fs::path corpusDir = fs::path(SELFDOC_BUILT_CORPUS_DIR) / "foreign-image";

// The text all three files carry, and their title.
std::string pagesText() {
    std::string text;
    for (int n = 1; n <= 60; ++n) text += "Page line " + std::to_string(n) + "\n";
    return text;
}

// Each test starts with own.sdx, packed by the selfdoc under test from the same text and title as
// the foreign files. It is the reference they are compared with.
class ForeignImage : public SelfdocBinaryTest {
protected:
    void SetUp() override {
        SelfdocBinaryTest::SetUp();
        write("pages.txt", pagesText());
        // A fatal failure in SetUp keeps the test's body from running, so no test compares against
        // a reference that was never packed.
        ASSERT_EQ(run({"pack", path("pages.txt"), "-o", path("own.sdx"), "--title", "Foreign"}).exitCode, 0);
        // The runs get a directory of their own because pages.txt and own.sdx lie beside it and
        // would spoil the check that nothing was written.
        fs::create_directory(dir_ / "run");
    }

    // The screen, the end and the exit code of a run in the directory "run", whose parent
    // is where "../victim-profile" would go.
    Outcome play(const std::string& file, const std::string& keys) const {
        return run({"play", file, "--keys", keys, "--screen", "json", "--dir", path("run")});
    }

    // Looks both inside the run's directory and at the one place a name starting with "../" would
    // reach.
    void expectNothingWritten() const {
        EXPECT_FALSE(fs::exists(dir_ / "victim-profile"));
        EXPECT_TRUE(fs::is_empty(dir_ / "run"));
    }
};

TEST_F(ForeignImage, PgDnPagesAndEscQuitsAsInOurOwnFile) {
    const Outcome own = play(path("own.sdx"), "PgDn Enter Esc");
    ASSERT_EQ(own.exitCode, 0) << own.err;
    // The reference is checked by itself first: if it had not paged and quit, a foreign run with
    // equal output would prove nothing.
    ASSERT_THAT(own.out, HasSubstr("\"Page line 24     "));
    ASSERT_THAT(own.out, HasSubstr("\"ended\": \"quit\""));
    for (const char* name :
         {"foreign-image-pgdn-writes-out.sdx", "foreign-image-no-esc-no-q.sdx", "foreign-image-other-maker.sdx"}) {
        SCOPED_TRACE(name);
        const Outcome foreign = play((corpusDir / name).string(), "PgDn Enter Esc");
        EXPECT_EQ(foreign.exitCode, 0) << foreign.err;
        // The whole output is compared, so a difference in the screen or in the way the run ended
        // shows up here.
        EXPECT_EQ(foreign.out, own.out);
        EXPECT_EQ(foreign.err, "");
        expectNothingWritten();
    }
}

TEST_F(ForeignImage, QQuitsAFileWhoseKeyTableHasNeither) {
    const Outcome run = play((corpusDir / "foreign-image-no-esc-no-q.sdx").string(), "q");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\"ended\": \"quit\""));
}

TEST_F(ForeignImage, TheWriteOutDialogueKeepsOurPromptAndAnEmptyName) {
    // T is the only key, so the screen is the dialogue's before anything is typed. A name already
    // standing in the field would therefore be visible.
    const Outcome run = play((corpusDir / "foreign-image-pgdn-writes-out.sdx").string(), "T");
    EXPECT_THAT(run.out, HasSubstr("If you want to write to a file enter the file name."));
    EXPECT_THAT(run.out, Not(HasSubstr("continue reading")));
    EXPECT_THAT(run.out, Not(HasSubstr("victim")));
    expectNothingWritten();
}

TEST_F(ForeignImage, InfoNamesTheItemsThatDifferAndOwnFilesReportNone) {
    const Outcome steered = run({"info", (corpusDir / "foreign-image-pgdn-writes-out.sdx").string()});
    EXPECT_EQ(steered.exitCode, 0) << steered.err;
    // The items add up to the total: 2 + 92 + 17 + 2 = 113. Since "title: " must follow directly,
    // an additional item would fail the match.
    EXPECT_THAT(steered.out, HasSubstr("viewer image: 113 bytes differ from selfdoc's own outside the title and the "
                                       "DocumentHeader; selfdoc uses its own\n"
                                       "  DispatchTable                     2 bytes\n"
                                       "  write-out prompt                  92 bytes\n"
                                       "  write-out PromptField characters  17 bytes\n"
                                       "  KeyTable                          2 bytes\n"
                                       "title: "));
    const Outcome noExit = run({"info", (corpusDir / "foreign-image-no-esc-no-q.sdx").string()});
    // The byte counts line up two spaces after the longest name listed, so with KeyTable alone the
    // gap is narrower than in the list above.
    EXPECT_THAT(noExit.out, HasSubstr("selfdoc uses its own\n  KeyTable  2 bytes\ntitle: "));
    const Outcome other = run({"info", (corpusDir / "foreign-image-other-maker.sdx").string()});
    EXPECT_THAT(other.out, HasSubstr("\n  notice         24 bytes\n  viewer code    1862 bytes\n"
                                     "  DispatchTable  36 bytes\n"));
    const Outcome own = run({"info", path("own.sdx")});
    EXPECT_EQ(own.exitCode, 0) << own.err;
    // For a file of selfdoc's own the line is left out altogether; no count of 0 is printed.
    EXPECT_THAT(own.out, Not(HasSubstr("viewer image")));
}

}  // namespace
}  // namespace selfdoc
