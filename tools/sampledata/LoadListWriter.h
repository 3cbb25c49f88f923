// Writers of the game's load lists (".loadlist": one virtual path a line) and pair lists
// (".loadlistlist", ".worldloadlistlist": up to two names a line), for tests, fixtures and
// the sample data. Lines are given as UTF-16 and written in code page 932, each ended by
// CR LF or by LF. Comment lines ("#...") and empty lines are written as given.
//
// A line the format cannot hold (a character without a code page 932 form, or a line break
// inside it) is refused: the call answers false with a reason and leaves `out` empty.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gwtools {

enum class LineEnd { CrLf, Lf };

// Every line followed by its line end.
bool WriteLoadList(const std::vector<std::u16string>& lines, std::string& out, LineEnd end = LineEnd::CrLf,
                   std::string* error = nullptr);

// Every pair as "first<separator>second" followed by its line end; a pair with an empty
// second name is written as its first name alone. The separator is one of the readers'
// delimiters: U+3000 (ideographic space), ' ', '#' or TAB; a name holding a delimiter is
// refused, since the reader would split it.
bool WritePairList(const std::vector<std::pair<std::u16string, std::u16string>>& pairs, std::string& out,
                   LineEnd end = LineEnd::CrLf, char16_t separator = u' ', std::string* error = nullptr);

}  // namespace gwtools
