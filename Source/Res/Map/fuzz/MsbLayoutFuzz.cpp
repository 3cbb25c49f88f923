// Fuzz harness: a map layout from outside, loaded into a capsule and read through every
// accessor over every entry of every section and type.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Map/MsbResCap.h"

using namespace NS_ZARN;

// The manager is created once and shared by every input, so a run must leave no capsule behind.
// Traces are off because damaged input would otherwise trace on nearly every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  if (!MsbMan::Create()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The loader takes a 32-bit size, so a larger input would be cut short by the cast below.
  if (size > 0xFFFFFFFFu) return 0;
  // The first byte picks the block's area (99 and above changes the group words).
  const tl_wchar* name = size && data[0] & 1 ? u"m99_00_00_00" : u"m10_01_00_00";
  // The size is tested before the first byte, so an empty input takes the m10 name without reading
  // data.
  MsbResCap* cap = MsbMan::GetInstance()->LoadMsb(name, data, static_cast<tl_uint32>(size));
  if (!cap) std::abort();
  // The sum only gives the results a use; its value means nothing.
  std::size_t sum = 0;
  for (tl_int32 s = 0; s < kMsbSectionCount; ++s) {
    const MsbSection section = static_cast<MsbSection>(s);
    for (tl_int32 i = 0; i < cap->GetEntryCount(section); ++i) {
      const MsbEntry e = cap->GetEntry(section, i);
      // strlen runs to the terminator, so a name that did not end inside the copy would be read
      // past its end here.
      sum += std::strlen(cap->GetEntryName(e));
      sum += static_cast<std::size_t>(cap->GetEntryType(section, e));
      // The event and part readers are called on entries of every section, so they must hold for
      // entries of the wrong kind too.
      sum += cap->GetEventId(e) + cap->GetEventData(e) + cap->GetPartId(e) + cap->GetPartData(e);
    }
  }
  // Types run from -1 to 13, one step outside the valid range at each end.
  for (tl_int32 t = -1; t <= kMsbEventTypes; ++t) {
    for (tl_int32 i = 0; i < cap->GetEventCount(t); ++i) sum += cap->GetEventByIndex(t, i).offset;
    sum += cap->FindEventById(t, 0).offset;
  }
  for (tl_int32 t = -1; t <= kMsbPartTypes; ++t) {
    for (tl_int32 i = 0; i < cap->GetPartCount(t); ++i) sum += cap->GetPartByIndex(t, i).offset;
    sum += cap->FindPartById(t, 0).offset;
  }
  for (tl_int32 t = 0; t < kMsbModelTypes; ++t)
    for (tl_int32 i = 0; i < cap->GetModelCount(t); ++i) sum += cap->GetModelByIndex(t, i).offset;
  for (tl_int32 r = -1; r <= cap->GetRouteCount(); ++r) {
    const MsbEntry route = cap->GetRouteByIndex(r);
    sum += static_cast<std::size_t>(cap->GetRouteMoveType(route)) + (cap->HasRoutePointData(route) ? 1u : 0u);
    for (tl_int32 i = -1; i <= 8; ++i) sum += static_cast<std::size_t>(cap->GetRoutePoint(route, i));
  }
  for (tl_int32 p = 0; p < cap->GetEntryCount(kMsbParts); ++p) {
    // Every list ends: no event is visited twice.
    std::vector<bool> seen(static_cast<std::size_t>(cap->GetEntryCount(kMsbEvents)), false);
    for (tl_int32 e = cap->GetPartEventHead(p); e >= 0; e = cap->GetEventLinkNext(e)) {
      // A list that came back on itself would never end; the abort reports it at the first
      // repeated event.
      if (seen[static_cast<std::size_t>(e)]) std::abort();
      seen[static_cast<std::size_t>(e)] = true;
    }
  }
  std::vector<tl_int32> areas;
  cap->CollectConnectedAreas(areas);
  if (cap->GetConnectedMapCount() > kMsbMaxConnectedMaps) std::abort();
  (void)sum;
  MsbMan::GetInstance()->ReleaseMsb(cap);
  // A capsule still found under this name would be handed to the next input in place of a fresh
  // load.
  if (MsbMan::GetInstance()->FindMsb(name)) std::abort();
  return 0;
}
