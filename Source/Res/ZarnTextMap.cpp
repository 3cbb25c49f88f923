#include "Source/Res/ZarnTextMap.h"

namespace NS_ZARN {

const tl_wchar*& LookupTextByKey(const tl_wchar* key, const tl_wchar*& out, const ZarnTextMap& map) {
  static const tl_wchar kEmpty[1] = {0};
  // The map orders default-heap strings; the key is copied into one for the search.
  const TLString keyText(key ? key : kEmpty);
  const auto it = map.lower_bound(keyText);
  out = (it != map.end() && !(keyText < it->first)) ? it->second.c_str() : kEmpty;
  return out;
}

}  // namespace NS_ZARN
