/*
 * Redirects paths of area 12 maps to the downloadable-content mounts. One function parses the base
 * name into a map id, adjusts it and formats a new path; the others only supply a pattern. For
 * example, a base name m12_00_00_00.msb becomes map_dlc:/MapStudio/m12_00_00_01.msb.
 */
#include "Source/Map/MapDlcPath.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Map/MapName.h"

namespace NS_ZARN {

// Rewrites a downloadable-content map path with the pattern (two %s: the map name).
void RewriteDlcMapPath(TLString& path, const tl_wchar* pattern, bool nameTwice) {
  const tl_wchar* text = path.c_str();
  const tl_wchar* base = text;
  for (const tl_wchar* p = text; *p; ++p) {
    if (*p == u'/' || *p == u'\\') base = p + 1;
  }
  tl_int32 length = 0;
  while (base[length] && base[length] != u'.') ++length;
  // The parser reads fixed offsets without looking for the terminator, so this check must come
  // first.
  if (length < kMapNameLength) return;  // too short to hold a map name
  tl_uint32 id = MapIdFromMapName(base);
  if ((id >> 24) != 12) return;
  const tl_uint32 block = (id >> 16) & 0xFF;
  if (block == 0) {
    id = (id & 0xFFFFFF00u) | 1;
  } else if (block != 1) {
    return;
  }
  tl_wchar name[kMapNameLength + 1];
  if (!MapNameFromMapId(id, name)) return;
  tl_wchar result[128];
  // The flag must match the number of %s in the pattern. The longest result of the patterns below
  // is 41 characters.
  if (nameTwice) {
    TLFormatWUnchecked(result, 127, pattern, name, name);
  } else {
    TLFormatWUnchecked(result, 127, pattern, name);
  }
  path = result;
}

void RewriteDlcBreakobjPath(TLString& path) { RewriteDlcMapPath(path, u"breakobj_dlc:/%s.breakobj", false); }
void RewriteDlcNvmbndPath(TLString& path) { RewriteDlcMapPath(path, u"map_dlc:/%s/%s.nvmbnd", true); }
void RewriteDlcMcpPath(TLString& path) { RewriteDlcMapPath(path, u"map_dlc:/%s/%s.mcp", true); }
void RewriteDlcMcgPath(TLString& path) { RewriteDlcMapPath(path, u"map_dlc:/%s/%s.mcg", true); }
void RewriteDlcMsbPath(TLString& path) { RewriteDlcMapPath(path, u"map_dlc:/MapStudio/%s.msb", false); }

}  // namespace NS_ZARN
