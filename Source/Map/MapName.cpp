/*
 * Converts between map names such as m12_01_00_00 and 32-bit ids, one byte per number with the
 * area on top, giving 0x0C010000. The Assign functions leave the text unchanged for kNoMapId,
 * while the Format functions write question marks. The last two functions choose maps by area and
 * block alone.
 */
#include "Source/Map/MapName.h"

namespace NS_ZARN {

namespace {

// Gives two decimal digits only for values below 100.
void PutPair(tl_wchar* at, tl_uint32 value) {
  at[0] = static_cast<tl_wchar>(u'0' + value / 10);
  at[1] = static_cast<tl_wchar>(u'0' + value % 10);
}

}  // namespace

// Checks neither length nor digits; the caller must pass a complete name. Anything after the
// fourth pair is ignored.
tl_uint32 MapIdFromMapName(const tl_wchar* name) {
  tl_uint32 id = 0;
  for (int field = 0; field < 4; ++field) {
    const tl_wchar* pair = name + 1 + 3 * field;
    const tl_uint32 value = 10u * (static_cast<tl_uint32>(pair[0]) - u'0') + (static_cast<tl_uint32>(pair[1]) - u'0');
    id = (id << 8) + value;
  }
  return id;
}

// The buffer needs room for kMapNameLength + 1 characters and is untouched on failure.
bool MapNameFromMapId(tl_uint32 id, tl_wchar* name) {
  if (id == kNoMapId) return false;
  name[0] = u'm';
  for (int field = 0; field < 4; ++field) {
    tl_wchar* pair = name + 1 + 3 * field;
    PutPair(pair, (id >> (24 - 8 * field)) & 0xFF);
    if (field < 3) pair[2] = u'_';
  }
  name[kMapNameLength] = 0;
  return true;
}

TLString& FormatMapName(tl_uint32 id, TLString& out) {
  if (!AssignMapName(out, id)) out.assign(u"m??_??_??_??");
  return out;
}

bool AssignMapName(TLString& out, tl_uint32 id) {
  tl_wchar name[kMapNameLength + 1];
  if (!MapNameFromMapId(id, name)) return false;
  out.assign(name);
  return true;
}

bool AreaNameFromMapId(tl_uint32 id, tl_wchar* name) {
  if (id == kNoMapId) return false;
  name[0] = u'm';
  PutPair(name + 1, id >> 24);
  name[kAreaNameLength] = 0;
  return true;
}

bool AssignAreaName(TLString& out, tl_uint32 id) {
  tl_wchar name[kAreaNameLength + 1];
  if (!AreaNameFromMapId(id, name)) return false;
  out.assign(name);
  return true;
}

TLString& FormatAreaName(tl_uint32 id, TLString& out) {
  if (!AssignAreaName(out, id)) out.assign(u"m??");
  return out;
}

bool UsesPatchedTalkScript(tl_uint32 id) {
  const tl_uint32 area = id >> 24;
  const tl_uint32 block = (id >> 16) & 0xFF;
  switch (area) {
    case 10:
    case 13:
      return block <= 2;
    case 12:
      return block <= 1;
    case 15:
      return block == 1;
    case 14:
    case 16:
    case 18:
      return block == 0;
    default:
      return false;
  }
}

// Differs from the talk script list: area 12 needs block 1 exactly, area 15 also takes block 0,
// and area 17 appears only here.
bool UsesPatchedLuaScript(tl_uint32 id) {
  const tl_uint32 area = id >> 24;
  const tl_uint32 block = (id >> 16) & 0xFF;
  switch (area) {
    case 12:
      return block == 1;
    case 15:
      return block <= 1;
    case 16:
    case 17:
    case 18:
      return block == 0;
    default:
      return false;
  }
}

}  // namespace NS_ZARN
