// Fuzz harness: event files. The input is read as an event script (EMEVD), as event
// names (EMELD) and as instruction definitions (EMEDF). A script that fails its check
// must load as no events; one that loads has every event run, each as its own instance
// with a parameter block from the input's first bytes, for 30 frames of the instance
// list. The condition tests see a small world: the local player and a character near the
// origin, an object with two door ends and a region (all from the input's last bytes, so
// that tests can go either way). Names and definitions are looked up for every event id
// and instruction; every row of the action banks (2000-2012) also runs with argument
// blocks of every length from 0 to 64. Reading outside the bytes, a crash or a hang is a
// failure.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Event/EmevdData.h"
#include "Source/Event/EmevdInstructions.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventIns.h"

using namespace NS_ZARN;

namespace {

// Regions are spheres of radius 2 about their record's centre.
struct FuzzRecord {
  tl_int32 id;
  Vec4 centre;
};
const EventRegionHooks kFuzzRegionHooks = {
    [](const MapPointParam* r, tl_int32* id, tl_int32* shape) {
      *id = reinterpret_cast<const FuzzRecord*>(r)->id;
      *shape = 2;
      return true;
    },
    [](tl_int32) { return reinterpret_cast<ZarnRegion*>(new FuzzRecord{}); },
    [](ZarnRegion* region, MapPointParam* r, tl_int32) {
      *reinterpret_cast<FuzzRecord*>(region) = *reinterpret_cast<FuzzRecord*>(r);
      return true;
    },
    [](ZarnRegion* region) { delete reinterpret_cast<FuzzRecord*>(region); },
    nullptr,
    nullptr,
    [](const ZarnRegion* region, const Vec4& p) {
      const Vec4& c = reinterpret_cast<const FuzzRecord*>(region)->centre;
      return (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z) < 4.0f;
    },
    [](ZarnRegion*, tl_float32 angle, const Vec4&, const Vec4&) { return angle < 90.0f; },
    nullptr,
    nullptr,
    nullptr,
};

class FuzzWorld : public EventConditionLinks {
 public:
  tl_float32 shift = 0.0f;
  Chr GetChr(tl_int32 id) override {
    Chr c;
    c.exists = id == 10000 || id == 5000;
    c.hp = id == 5000 ? 0 : 40;
    c.maxHp = id == 5000 ? 0 : 80;
    c.position = {id == 5000 ? 1.0f : shift, 0.0f, 0.0f, 1.0f};
    return c;
  }
  Obj GetObj(tl_int32 id) override {
    Obj o;
    o.exists = id == 6000;
    o.position = {0.0f, 0.0f, 1.0f, 1.0f};
    o.destroyed = shift > 1.0f;
    return o;
  }
  tl_int32 CollectObjDummyPolys(tl_int32 id, tl_int32, tl_int32, Vec4* out, tl_int32 capacity) override {
    if (id != 6000) return 0;
    const Vec4 ends[2] = {{-1.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f + shift, 1.0f}};
    for (tl_int32 i = 0; i < 2 && i < capacity; ++i) out[i] = ends[i];
    return 2;
  }
  LocalPlayer GetLocalPlayer() override {
    LocalPlayer p;
    p.exists = true;
    return p;
  }
  tl_int32 GetPlayerCount() override { return 2; }
  bool GetPlayerPosition(tl_int32 i, Vec4* out) override {
    *out = {i == 0 ? shift : 3.0f, 0.0f, 0.0f, 1.0f};
    return i == 0 || i == 1;
  }
  tl_int32 GetCurrentMapId() override { return 0x0A000000; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzWorld world;
  static FuzzRecord region = {1000500, {0.0f, 0.0f, 0.0f, 1.0f}};
  static const bool ready = [] {
    TLTraceSetEnabled(false);
    ZarnEventFlagManImp::Create();
    EventConditionLinks::Set(&world);
    SetEventRegionHooks(&kFuzzRegionHooks);
    CreateEventMan();
    ZarnEventObserver* observer = CreateZarnEventObserver();
    observer->AddRegion(reinterpret_cast<MapPointParam*>(&region), 0);
    ZarnEventMan::GetInstance()->observer = observer;
    return true;
  }();
  (void)ready;
  const tl_uint32 n = static_cast<tl_uint32>(size);
  world.shift = size ? static_cast<tl_float32>(data[size - 1] % 4) : 0.0f;
  EmeldData* names = EmeldData::Parse(data, n);
  EmedfData* defs = EmedfData::Parse(data, n);
  EmevdData* script = EmevdData::Parse(data, n);
  script->SetNames(names);
  script->SetDefinitions(defs);
  const EmevdView& view = script->GetView();
  if (!EmevdView::Check(data, n, nullptr) && (view.IsValid() || !script->GetIndex().empty())) std::abort();
  std::u16string text;
  {
    EmkEventInsList list;
    const tl_uint32 block = n < 16 ? n : 16;
    EmevdEvent event;
    for (tl_int32 i = 0; i < view.GetEventCount() && i < 64; ++i) {
      if (!view.GetEvent(i, &event)) std::abort();
      names->GetView().GetEventName(event.id, &text);
      EmevdInstruction instruction;
      for (tl_int32 k = 0; k < 8 && view.GetInstruction(event, k, &instruction); ++k) {
        defs->GetView().GetCategoryName(instruction.bank, &text);
        defs->GetView().GetInstructionName(instruction.bank, instruction.index, &text);
        tl_int32 first = 0, second = 0;
        if (view.GetLayerKeys(instruction, &first, &second)) {
          names->GetView().GetLayerName(first, &text);
          names->GetView().GetLayerSubName(first, second, &text);
          defs->GetView().GetLayerGroupName(first, &text);
          defs->GetView().GetLayerEntryName(first, second, &text);
        }
      }
      list.CreateInstance(script, event, (i & 1) != 0, i & 0x7FFF, (i & 2) ? data : nullptr, (i & 2) ? block : 0, 0);
    }
    for (int frame = 0; frame < 30; ++frame) list.Update(1.0f / 30);
    // Every row of the action banks, on an instance of the first event, with argument
    // blocks of every length from 0 to 64 taken from the input (each in a buffer of exactly
    // that length, so that a read past it is caught).
    if (view.GetEventCount() > 0 && view.GetEvent(0, &event)) {
      ZarnEmkEventIns* probe = list.CreateInstance(script, event, false, 0x7FFF, nullptr, 0, 0);
      for (tl_int32 bank = 2000; probe && bank <= 2012; ++bank) {
        for (tl_int32 index = 0; index < 48; ++index) {
          for (tl_uint32 length = 0; length <= 64; ++length) {
            std::vector<tl_uint8> args(length);
            for (tl_uint32 i = 0; i < length; ++i) args[i] = n ? data[(i + length + index) % n] : 0;
            ExecuteEmevdInstruction(*probe, bank, index, length ? args.data() : nullptr, length);
          }
        }
      }
      list.Update(1.0f / 30);
    }
    list.StopFileEvents(script, 0);
  }
  EmevdData::Release(script);
  EmeldData::Release(names);
  EmedfData::Release(defs);
  return 0;
}
