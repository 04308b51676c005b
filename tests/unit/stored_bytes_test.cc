// Stored bytes on a terminal show as cat -v shows them.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "program/file_io.hh"
#include "selfdoc_binary_fixture.hh"

namespace selfdoc {
namespace {

using StoredBytes = SelfdocBinaryTest;

TEST_F(StoredBytes, ShowsEveryByteAsCatVDoes) {
    std::vector<std::uint8_t> every;
    // The counter is an int because a byte would wrap from 255 to 0 and the loop would never end.
    for (int value = 0; value < 256; ++value) every.push_back(static_cast<std::uint8_t>(value));
    // Adds bytes in sequence, such as CR before LF and whole escape sequences, which the ascending
    // run lacks.
    const std::string sample = "Title\r\n\x1B]52;c;aGk=\x07\x1B[2J~1E\xB0\xFF\t|\n";
    every.insert(every.end(), sample.begin(), sample.end());
    write("bytes", every);
    const Outcome catV = shell("cat -v bytes");
    // The system's own cat supplies the expected text, so it must have succeeded.
    ASSERT_EQ(catV.exitCode, 0);
    EXPECT_EQ(shownAsCatV(every), catV.out);
}

}  // namespace
}  // namespace selfdoc
