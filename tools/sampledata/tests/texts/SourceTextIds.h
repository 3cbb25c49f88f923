// The text ids the program's sources ask for, read from the sources themselves: every call
// of a text lookup (the message manager's per-kind lookups, the item lookups, a lookup by
// bank, the general dialog's requests, the key-guide and line-help tags, the action prompt
// requests and the functions that answer a prompt's or question's text), each argument
// followed to the numbers it can take: literals (both arms of a choice, a sum's base),
// constants and variables of its file (every value assigned to them), the entries of a
// table it indexes, the values a function of its file returns, and constants of the
// headers of the tree.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sample_text_coverage_test {

// A category the program reads texts from: a message kind ("Dialog", "InGameMenu", ...:
// the message manager's lookup names), or a bank by number ("bank 70").
struct SourceTextId {
  std::string category;
  long long id;
  std::string from;  // the file and the call
};

// Every id the sources under `root` (Source/, without tests, fuzz harnesses and the
// harness room) ask for. `kinds` are the message manager's per-kind lookup names.
std::vector<SourceTextId> ScanSourceTextIds(const std::string& root, const std::set<std::string>& kinds);

}  // namespace sample_text_coverage_test
