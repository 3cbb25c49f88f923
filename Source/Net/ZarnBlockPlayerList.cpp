/*
 * Stores copied names and finds one by exact, case-sensitive comparison.
 */
#include "Source/Net/ZarnBlockPlayerList.h"

namespace NS_ZARN {

void ZarnBlockPlayerList::Add(const tl_wchar* name) {
  if (!name) return;
  std::vector<tl_wchar> text;
  for (const tl_wchar* p = name; *p; ++p) text.push_back(*p);
  // The stored zero stops Contains at the entry's end.
  text.push_back(0);
  names_.push_back(std::move(text));
}

bool ZarnBlockPlayerList::Contains(const tl_wchar* name) const {
  if (!name) return false;
  for (const std::vector<tl_wchar>& entry : names_) {
    tl_size i = 0;
    while (entry[i] && name[i] && entry[i] == name[i]) ++i;
    // Equal only if both texts ended; "ab" against "abc" differs.
    if (entry[i] == name[i]) return true;
  }
  return false;
}

}  // namespace NS_ZARN
