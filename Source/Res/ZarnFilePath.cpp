#include "Source/Res/ZarnFilePath.h"

#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace NS_ZARN {

tl_uint32 HashTextNoCase31(const tl_wchar* text) {
  if (!text) return 0;
  tl_uint32 h = 0;
  for (; *text; ++text) h = h * 31u + TLTowupper(*text);
  return h % 4294967295u;
}

}  // namespace NS_ZARN
