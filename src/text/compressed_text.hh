#pragma once
// A text compressed with gzip, bzip2 or xz (NEWS.gz, changelog.Debian.gz, *.bz2, *.xz), known
// by its magic bytes and uncompressed as it is read: by zlib, libbz2 and liblzma, never
// past a bound, so that a small file that would uncompress to gigabytes is refused, not read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace selfdoc {

// "gzip", "bzip2" or "xz" when the bytes begin as such a file does; nothing otherwise.
std::optional<std::string_view> compressionOf(std::span<const std::uint8_t> bytes);

// The uncompressed bytes, or what is wrong ("not a complete gzip file", "uncompresses to
// more than 4194304 bytes ..."), for bytes that compressionOf names. Every stream of a
// file made of several (gzip and bzip2 allow it, as cat of two files makes) is read.
std::variant<std::vector<std::uint8_t>, std::string> uncompress(std::span<const std::uint8_t> bytes, std::size_t limit);

}  // namespace selfdoc
