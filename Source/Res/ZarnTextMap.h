// Key-to-text maps of the debug list files (the debug selection, model viewer and list
// steps): wide keys and wide texts in key order.
#pragma once

#include <map>

#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

typedef std::map<TLString, TLString> ZarnTextMap;

// Sets out to the text of the key, or to an empty text when the key is absent (never
// null); returns out. The text stays valid while the map entry lives.
const tl_wchar*& LookupTextByKey(const tl_wchar* key, const tl_wchar*& out, const ZarnTextMap& map);

}  // namespace NS_ZARN
