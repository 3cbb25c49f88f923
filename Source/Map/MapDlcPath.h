// The downloadable-content maps keep their files under their own mounts. The rewrite
// reads the file's base name as a map name: a map of area 12, block 1, is replaced by the
// pattern filled with the map name; block 0 by the same with the map's last number set
// to 1; every other path, and a base name too short for a map name, stays as it is. The
// pattern holds one "%s" (nameTwice false) or two (true), each the map name.
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

void RewriteDlcMapPath(TLString& path, const tl_wchar* pattern, bool nameTwice);

// The rewrite of each map file kind that moved.
void RewriteDlcBreakobjPath(TLString& path);
void RewriteDlcNvmbndPath(TLString& path);
void RewriteDlcMcpPath(TLString& path);
void RewriteDlcMcgPath(TLString& path);
void RewriteDlcMsbPath(TLString& path);

}  // namespace NS_ZARN
