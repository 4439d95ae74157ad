#pragma once
// The filter of a find over a list: the records in which any of the given fields contains the
// text, letters compared without regard to case across the whole Windows-1252 repertoire (é finds
// É, ÿ finds Ÿ; ß has no capital and finds itself). The process's case tables, which UPPER and
// the keys of new files follow, are left as they are: the filter folds both sides through its own
// function, kFindUpperFunction, which BindFindUpper enters into the evaluator's names. The text is what a user typed, so it only ever
// becomes the contents of one quoted literal: single quotes are doubled, control characters are
// dropped, and it is cut to kFindTextLimit characters, so that the whole filter stays within the
// view manager's limits whatever is typed. Trailing blanks are dropped (fields are space-padded);
// a text that is then empty gives an empty filter, which finds everything.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ordilan {

inline constexpr std::size_t kFindTextLimit = 100;

// The text as the find uses it: control characters dropped, cut to kFindTextLimit, trailing
// blanks removed.
std::string CleanFindText(std::string_view text);

// INSTRING('TEXT', FINDUPPER(field), 1, 1) <> 0 for each field, joined with " OR "; the text
// upper-cased the same way. `fields` are names the filter language knows ("DAT:COMPANY").
std::string FindFilterText(std::string_view text, const std::vector<std::string>& fields);

// The upper-case form by the code page's own case pairs (runtime/code_pages.h), of one text.
inline constexpr const char* kFindUpperFunction = "FINDUPPER";
// Binds kFindUpperFunction in the current name table; the find's filters compile only while it
// is bound. UnbindFindUpper takes it out again.
bool BindFindUpper();
void UnbindFindUpper();

}  // namespace ordilan
