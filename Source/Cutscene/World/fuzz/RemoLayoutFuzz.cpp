// A cut part's layout lookup over a layout of any bytes: every part name of the layout,
// and a few fixed names, are looked up. Nothing may crash; a name the layout lists must
// be found, as the first part of that name (without regard to case), with its place
// among the parts of its kind inside that kind's list and terminated texts.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Source/Cutscene/World/RemoFieldServices.h"
#include "Source/Res/Map/MsbResCap.h"

using namespace NS_ZARN;

namespace {

std::string Lower(const char* s) {
  std::string r;
  for (; *s; ++s) r += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
  return r;
}

void Check(const MsbView& layout, const char* name) {
  RemoLayoutPart part;
  tl_int32 kindIndex = -1;
  if (!RemoReadLayoutPart(layout, name, &part, &kindIndex)) return;
  if (std::memchr(part.modelName, 0, sizeof(part.modelName)) == nullptr) std::abort();
  if (std::memchr(part.mapName, 0, sizeof(part.mapName)) == nullptr) std::abort();
  const tl_int32 first = layout.GetPartFirstIndex(part.kind);
  const tl_int32 count = layout.GetPartCount(part.kind);
  if (first >= 0 && count > 0 && (kindIndex < 0 || kindIndex >= count)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool made = MsbMan::Create();
  if (!made) return 0;
  MsbResCap* layout = MsbMan::GetInstance()->LoadMsb(u"m10_02_00_00", data, static_cast<tl_uint32>(size));
  if (!layout) return 0;
  const tl_int32 n = layout->GetEntryCount(kMsbParts);
  for (tl_int32 i = 0; i < n; ++i) {
    const MsbEntry entry = layout->GetEntry(kMsbParts, i);
    const char* name = entry ? layout->GetEntryName(entry) : nullptr;
    if (!name) continue;
    RemoLayoutPart part;
    if (!RemoReadLayoutPart(*layout, name, &part, nullptr)) std::abort();
    // The first part of the name answers.
    for (tl_int32 k = 0; k < i; ++k) {
      const MsbEntry earlier = layout->GetEntry(kMsbParts, k);
      const char* other = earlier ? layout->GetEntryName(earlier) : nullptr;
      if (other && Lower(other) == Lower(name)) {
        if (part.kind != layout->GetEntryType(kMsbParts, earlier)) std::abort();
        break;
      }
    }
    Check(*layout, name);
  }
  for (const char* name : {"", "m2000B1_0000", "c0000", "h0001B0_0000"}) Check(*layout, name);
  // Every place of the list, and one past it.
  for (tl_int32 i = -1; i <= n; ++i) {
    RemoLayoutPart part;
    if (RemoReadLayoutPartAt(*layout, i, &part, nullptr) != (i >= 0 && i < n && layout->GetEntry(kMsbParts, i)))
      std::abort();
  }
  MsbMan::GetInstance()->ReleaseMsb(layout);
  return 0;
}
