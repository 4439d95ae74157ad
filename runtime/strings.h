#pragma once
// The runtime's string functions. Text is single-byte (Windows-1252); comparison, UPPER and LOWER
// go through the process's character tables (CurrentCharTables), so installing other collation,
// case or digraph tables changes them at once.
#include <cstddef>
#include <string>
#include <string_view>

namespace ordilan {

// Byte by byte, the shorter text counting as padded with blanks (trailing blanks never decide);
// at the first pair of characters with different collation weights the result is the difference
// of the weights (< 0, 0, > 0). Digraphs, when defined, are expanded before weighing.
int CompareStrings(std::string_view a, std::string_view b);
// The same after mapping lower-case letters to their upper-case partners.
int CompareStringsNoCase(std::string_view a, std::string_view b);

std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
// Without trailing blanks.
std::string Clip(std::string_view text);
// Leading blanks removed, then padded with blanks or cut to `width` (the text's own length when
// width < 0).
std::string Left(std::string_view text, int width = -1);
// Right-aligned in `width` characters (trailing blanks do not count as text): padded on the left,
// cut on the left when longer.
std::string Right(std::string_view text, int width = -1);
// Leading and trailing blanks removed, then centred in `width` characters; an odd spare blank goes
// to the right; a longer text keeps its middle part.
std::string Center(std::string_view text, int width = -1);
// `text` repeated to `length` characters (empty text gives blanks).
std::string All(std::string_view text, int length = 255);
// A negative start counts from the end (start + length of text, at least 0); a positive start
// counts from 1 (0 acts as 1) and is limited to the end; at most `length` characters from there.
std::string Sub(std::string_view text, int start, int length);
// Position (from 1) of the first occurrence of `sub` found at start, start + step, ...; step 0 is
// the length of sub; a negative step searches towards the beginning. 0 when sub is empty, start is
// not a position of text, sub is longer than text or nothing is found.
int InString(std::string_view sub, std::string_view text, int step = 1, int start = 1);
// The same search by trying every position in turn (no skip table, no character scan); kept as the
// reference the fast paths are checked against.
int InStringPlain(std::string_view sub, std::string_view text, int step = 1, int start = 1);
// 1 when the text is not empty and converts to a number in full (trailing blanks allowed), else 0.
int Numeric(std::string_view text);

}  // namespace ordilan
