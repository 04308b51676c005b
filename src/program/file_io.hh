#pragma once
// Reading and writing whole files for the command line, with errors that name the file and
// the reason ("notes.txt: cannot open: No such file or directory").
//
// Inputs are regular files only, opened without blocking and read up to a bound, so that a
// device, a FIFO or an endless file is refused at once. Outputs are written beside their
// name and renamed over it once complete, so that a failed write leaves the old file whole.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace selfdoc {

struct FileError {
    std::string message;
    // The file was refused for its size alone.
    bool tooLarge = false;
};

// Far more than any text that could fit a document (58883 bytes stored, each from at most a
// few bytes of UTF-8), and still small enough to read at once.
constexpr std::size_t textFileLimit = std::size_t{4} << 20;
// A text that is shown a part at a time (`view`, `play`, `text`) is read from its file as the
// reader reaches it, and a pipe's is held in memory: at most an eighth of this machine's
// memory, so that holding it leaves the rest room (never less than textFileLimit).
std::uint64_t longTextLimit();
constexpr std::size_t keyScriptLimit = std::size_t{1} << 20;
// A document program: the viewer program is some 400 KB, an older one (a copy of selfdoc
// with the file appended) some 10 MB.
constexpr std::size_t programFileLimit = std::size_t{64} << 20;

// A regular file of at most `limit` bytes. A larger one is refused as
// "PATH: too large for WHAT: more than LIMIT bytes".
std::variant<std::vector<std::uint8_t>, FileError> readInputFile(const std::string& path, std::size_t limit,
                                                                 std::string_view what);

// A regular file kept open to be read a piece at a time.
class InputFile {
public:
    InputFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();
    std::uint64_t size() const { return size_; }
    // Up to into.size() bytes from `offset`, fewer only at the end; nothing when reading fails.
    std::optional<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> into) const;

private:
    int fd_;
    std::uint64_t size_;
};
// A regular file of at most `limit` bytes, opened; refused as readInputFile refuses.
std::variant<std::unique_ptr<InputFile>, FileError> openInputFile(const std::string& path, std::uint64_t limit,
                                                                  std::string_view what);

struct PackageFile {
    // The self-displaying file.
    std::vector<std::uint8_t> bytes;
    // When the file is an executable made by `pack --exe`: its size; the bytes are then the
    // self-displaying file it carries. 0 otherwise.
    std::uint64_t executableSize = 0;
    // An executable that is not `ownProgram` outside its slot (another build, an older program
    // with the file appended, a program altered): what it shows and runs is its own affair.
    bool foreignProgram = false;
};
// A self-displaying file, or the one a document program made by `pack --exe` carries (the
// slot that the loader maps). Anything else larger than a self-displaying file can be is
// refused, a damaged document program as "PATH: the document in this file is damaged".
// `ownProgram` is the viewer program that document programs are compared with.
std::variant<PackageFile, FileError> readPackageFile(const std::string& path, std::span<const std::uint8_t> ownProgram);

// Creates or replaces the regular file `path` with `bytes`: written to a new file in the
// same directory, synced, then renamed over the name, keeping the mode of the file it
// replaces. Refused before anything is written: a symbolic link (never followed, whoever
// made it), a directory, anything but a regular file (a device, a FIFO, a socket), and a
// file that is one of `inputs`. With `executable`, the new file also gets the execute bits that its read
// bits allow (as chmod +x under a umask of 022 would).
std::optional<FileError> writeOutputFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                         std::span<const std::string> inputs, bool executable = false);

// True when `path` names a FIFO (a named pipe, or a pipe such as bash's <(cmd) gives as
// /dev/fd/N): a file read as standard input is, to its end, with no size known first.
bool isPipe(const std::string& path);

// The pipe at `path` up to its end, or its first `most` bytes when it is longer. The open
// waits for a writer, as cat's does; anything but a FIFO is refused.
std::variant<std::vector<std::uint8_t>, FileError> readPipe(const std::string& path, std::size_t most);

// Creates or replaces the entry `name` of `directory` with `bytes` as the DOS file rules
// do: never through a symbolic link (refused), only over a regular file that may be
// written, through a temporary that takes the name once complete, the file it replaces
// kept as NAME~ (an older NAME~ as NAME.~1~, ...).
std::optional<FileError> writeFileInDirectory(const std::string& directory, const std::string& name,
                                              std::span<const std::uint8_t> bytes);

// Standard input up to its end, or its first `most` bytes when it is longer.
std::variant<std::vector<std::uint8_t>, FileError> readStandardInput(std::size_t most);

std::optional<FileError> writeStandardOutput(std::span<const std::uint8_t> bytes);

// The bytes as `cat -v` shows them: every byte that could steer a terminal by its name, the
// controls but tab and LF as ^@ ... ^_, DEL as ^?, a byte from 0x80 as M- and the name of
// the byte 0x80 below it (M-^[, M-a, M-^?).
std::string shownAsCatV(std::span<const std::uint8_t> bytes);

// Stored bytes (a document's text, markup and CR LF included) for standard output: into a
// file or a pipe as they are; on a terminal as `cat -v` shows them, so that no escape
// sequence among them (a window title set, the clipboard written) reaches it. True in
// `shownVisibly` when a byte was so shown.
std::optional<FileError> writeStoredBytes(std::span<const std::uint8_t> bytes, bool& shownVisibly);
// What standard error says then, after the program's name.
constexpr std::string_view shownVisiblyNote =
    "standard output is a terminal: its control bytes and bytes from 0x80 were shown as cat -v "
    "shows them; redirect it (> FILE, | less) for the bytes as stored";

}  // namespace selfdoc
