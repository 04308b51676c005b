#pragma once
// A text too long for one document, cut into parts that each fit one: the same cut for
// `pack --split` and for `view`, `play`, `check` and `shot --part K`, so that part K is the
// same text whichever shows it.
//
// Sizes count what a document stores: the code page 437 bytes with every line ended by CR LF,
// and two bytes a line in the LineTable (with one more entry for the end of the text). That
// is the one limit that every command names: documentCapacity.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "package/layout.hh"

namespace selfdoc {

// The most a document holds of text and LineTable together.
constexpr std::uint32_t documentCapacity = layout::maxTextAndTable;

// textLength + 2 * entryCount of the document that a text with CR LF line ends makes.
std::uint64_t storedSize(std::span<const std::uint8_t> stored);

// A line that no part can hold: its number from 1 and its stored size.
struct LineTooLong {
    std::size_t line = 0;
    std::uint64_t size = 0;
};

// Cuts a text whose every line ends with CR LF (as withCrLfLineEnds gives it) into parts of
// whole lines, each with storedSize at most `capacity`; their concatenation is the text. Each
// part is filled as far as it goes, but ends at a page break (a line holding a form feed),
// before a heading (a line that starts in column one after a blank line: a chapter's title, a
// changelog entry's first line) or after a blank line when one stands in the last eighth of
// what it could hold, in that order. A text that fits is one part; an empty one is one empty
// part.
std::variant<std::vector<std::span<const std::uint8_t>>, LineTooLong> cutIntoParts(
    std::span<const std::uint8_t> stored, std::uint32_t capacity = documentCapacity);

// "too long for one document: 212345 bytes as stored, and one holds at most 58883" with
// what the figure counts.
std::string tooLongForOneDocument(std::uint64_t size);

// "212345 bytes as stored, more than the 58883 one document holds"
std::string storedSizeBeyondOneDocument(std::uint64_t size);

// "line 12 takes 60001 bytes as stored; one document holds at most 58883, so no cut can fit
// it: break the line"
std::string lineTooLongMessage(const LineTooLong& line);

// The title of part k of n: "Title (k/n)", the title cut to leave the bar room for the
// number. One part keeps the title as it is.
std::vector<std::uint8_t> partTitle(std::span<const std::uint8_t> title, std::size_t k, std::size_t n);

}  // namespace selfdoc
