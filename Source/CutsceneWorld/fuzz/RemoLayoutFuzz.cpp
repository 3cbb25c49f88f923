// A cut part's layout lookup over a layout of any bytes: every part name of the layout,
// and a few fixed names, are looked up. Nothing may crash; a name the layout lists must
// be found, as the first part of that name (without regard to case), with its place
// among the parts of its kind (the parts of that kind before it) and terminated texts,
// unless that first part has a kind no list holds or a place outside its kind's list
// (then it is refused). The second happens in a layout whose entries share bytes: the
// load rewrites an entry in place after the kinds were counted, so an entry counted as
// one kind can read as another.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Source/CutsceneWorld/RemoFieldServices.h"
#include "Source/Res/Map/MsbResCap.h"

using namespace NS_ZARN;

namespace {

std::string Lower(const char* s) {
  std::string r;
  for (; *s; ++s) r += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
  return r;
}

// The part's place among the parts of its kind: the parts of that kind before it.
tl_int32 PlaceInKind(const MsbView& layout, MsbEntry part) {
  const tl_int32 kind = layout.GetEntryType(kMsbParts, part);
  tl_int32 place = 0;
  for (tl_int32 j = 0; j < part.index; ++j) {
    const MsbEntry before = layout.GetEntry(kMsbParts, j);
    if (before && layout.GetEntryType(kMsbParts, before) == kind) ++place;
  }
  return place;
}

// True when the part's kind is one of the part kinds, each of which has a list, and the
// part's place lies inside that list.
bool HasKindList(const MsbView& layout, MsbEntry part) {
  const tl_int32 kind = layout.GetEntryType(kMsbParts, part);
  return kind >= 0 && kind < kMsbPartTypes && PlaceInKind(layout, part) < layout.GetPartCount(kind);
}

void Check(const MsbView& layout, const char* name) {
  RemoLayoutPart part;
  tl_int32 kindIndex = -1;
  if (!RemoReadLayoutPart(layout, name, &part, &kindIndex)) return;
  if (std::memchr(part.modelName, 0, sizeof(part.modelName)) == nullptr) std::abort();
  if (std::memchr(part.mapName, 0, sizeof(part.mapName)) == nullptr) std::abort();
  const tl_int32 count = layout.GetPartCount(part.kind);
  if (kindIndex < 0 || kindIndex >= count) std::abort();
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
    // The first part of the name answers.
    MsbEntry first = entry;
    for (tl_int32 k = 0; k < i; ++k) {
      const MsbEntry earlier = layout->GetEntry(kMsbParts, k);
      const char* other = earlier ? layout->GetEntryName(earlier) : nullptr;
      if (other && Lower(other) == Lower(name)) {
        first = earlier;
        break;
      }
    }
    RemoLayoutPart part;
    tl_int32 place = -1;
    if (RemoReadLayoutPart(*layout, name, &part, &place) != HasKindList(*layout, first)) std::abort();
    if (HasKindList(*layout, first) &&
        (part.kind != layout->GetEntryType(kMsbParts, first) || place != PlaceInKind(*layout, first)))
      std::abort();
    Check(*layout, name);
  }
  for (const char* name : {"", "m2000B1_0000", "c0000", "h0001B0_0000"}) Check(*layout, name);
  // Every place of the list, and one past it.
  for (tl_int32 i = -1; i <= n; ++i) {
    RemoLayoutPart part;
    const bool listed = i >= 0 && i < n && layout->GetEntry(kMsbParts, i) && HasKindList(*layout, layout->GetEntry(kMsbParts, i));
    if (RemoReadLayoutPartAt(*layout, i, &part, nullptr) != listed) std::abort();
  }
  MsbMan::GetInstance()->ReleaseMsb(layout);
  return 0;
}
