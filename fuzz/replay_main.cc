// Replays fuzz inputs without libFuzzer: `selfdoc_fuzz_replay TARGET PATH...` runs every file
// (directories are walked, in name order) through the target. A broken check aborts.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "fuzz_targets.hh"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputsUnder(const fs::path& path) {
    std::vector<fs::path> files;
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        // The directory iterator promises no order; sorting makes every replay of the same files
        // run the same way.
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "Usage: selfdoc_fuzz_replay package_reader|viewer|engines|key_decoder PATH...\n";
        return 2;
    }
    const auto target = selfdoc::fuzz::targetNamed(argv[1]);
    if (target == nullptr) {
        std::cerr << "selfdoc_fuzz_replay: unknown target '" << argv[1] << "'\n";
        return 2;
    }
    std::size_t count = 0;
    for (int i = 2; i < argc; ++i) {
        // Looked up as each argument's turn comes, so the inputs of earlier paths have already run
        // when a missing one ends the program with 2.
        if (!fs::exists(argv[i])) {
            std::cerr << "selfdoc_fuzz_replay: no such file or directory: " << argv[i] << "\n";
            return 2;
        }
        for (const fs::path& file : inputsUnder(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // The name goes out before the target runs: when a check aborts, the last name shown
            // is the input that broke it.
            std::cerr << file.string() << "\n";
            target(bytes);
            ++count;
        }
    }
    std::cout << count << " inputs replayed through " << argv[1] << ", no finding\n";
    // Exit code 1 marks a run that tried nothing, such as one on an empty directory, so that it
    // does not pass for a success.
    return count == 0 ? 1 : 0;
}
