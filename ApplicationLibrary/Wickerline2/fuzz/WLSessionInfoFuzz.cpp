// Fuzz harness: a session description from a peer, read into a description that already
// holds values; a failed read must leave it exactly as it was, and a successful one must
// write back out.
#include <cstdint>
#include <cstdlib>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x10000) return 0;
  TLWL::WLVector<TLWL::WLValue> values;
  values.emplace_back(1, static_cast<tl_int32>(7), 0);
  const tl_uint8 platform[4] = {1, 2, 3, 4};
  TLWL::WLSessionInfo info(values, TLString(u"host"), TLWL::WLOnlineIdDataRef(), platform, sizeof(platform));
  TLIO::TLMemoryInputStream in(data, static_cast<tl_uint32>(size));
  if (!info.Read(&in)) {
    if (info.GetValues().size() != 1 || info.GetName() != TLString(u"host") || info.GetPlatformDataSize() != 4) {
      std::abort();
    }
    return 0;
  }
  tl_uint8 out[TLWL::WLSessionInfo::kMaxBytes];
  TLIO::TLMemoryOutputStream stream(out, sizeof(out));
  info.Write(&stream);
  for (const TLWL::WLValue& value : info.GetValues()) {
    value.ToText();
    value.ToInt64();
  }
  return 0;
}
