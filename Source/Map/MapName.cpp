#include "Source/Map/MapName.h"

namespace NS_ZARN {

tl_uint32 MapIdFromMapName(const tl_wchar* name) {
  tl_uint32 id = 0;
  for (int field = 0; field < 4; ++field) {
    const tl_wchar* pair = name + 1 + 3 * field;
    const tl_uint32 value = 10u * (static_cast<tl_uint32>(pair[0]) - u'0') + (static_cast<tl_uint32>(pair[1]) - u'0');
    id = (id << 8) + value;
  }
  return id;
}

bool MapNameFromMapId(tl_uint32 id, tl_wchar* name) {
  if (id == kNoMapId) return false;
  name[0] = u'm';
  for (int field = 0; field < 4; ++field) {
    const tl_uint32 value = (id >> (24 - 8 * field)) & 0xFF;
    tl_wchar* pair = name + 1 + 3 * field;
    pair[0] = static_cast<tl_wchar>(u'0' + value / 10);
    pair[1] = static_cast<tl_wchar>(u'0' + value % 10);
    if (field < 3) pair[2] = u'_';
  }
  name[kMapNameLength] = 0;
  return true;
}

}  // namespace NS_ZARN
