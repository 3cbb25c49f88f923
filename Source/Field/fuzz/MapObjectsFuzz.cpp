// The object manager over a layout of any bytes: the layout is the active layout of two
// blocks; their objects are built, shown, stepped until their resources rest, hit,
// broken, restored and looked up; then the blocks are released. Nothing may crash, every
// object must be found again by its handle and every entity id found must lead to an
// object that carries it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"

using namespace NS_ZARN;

namespace {

// Binders load at once; objects get a model and physics with a few bodies.
class InstantLinks : public ObjLinks {
 public:
  bool IsAllDrawGroupsMode() override { return false; }
  bool IsBreakCaptureMode() override { return false; }
  void* RequestBinder(const tl_wchar*, bool) override { return &thing; }
  tl_int32 GetLoadState(void*) override { return 4; }
  ObjInstanceSet BuildInstances(ObjIns&, void*, tl_int32) override {
    ObjInstanceSet s;
    s.model = &thing;
    s.physics = &thing;
    return s;
  }
  tl_int32 GetBodyCount(void*) override { return 2; }
  int thing = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool made = MsbMan::Create();
  (void)made;
  static InstantLinks links;
  SetObjLinks(&links);
  MsbResCap* layout = MsbMan::GetInstance()->LoadMsb(u"m10_00_00_00", data, static_cast<tl_uint32>(size));
  if (!layout) return 0;
  {
    WorldInfoOwner world;
    const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u};
    if (!world.BuildFromMapIdSet(ids, 2)) std::abort();
    WorldObjManImp man(&world);
    WorldObjManImp::SetInstance(&man);
    for (tl_int32 b = 0; b < 2; ++b) {
      world.GetBlockInfo(b)->SetActiveFiles(layout, nullptr, nullptr, nullptr, nullptr);
      world.GetBlockInfo(b)->SetLocked(true);
      man.CreateBlockObjects(b, nullptr);
      man.GetBlock(b)->BackReadMask() = DrawGroupMask::kDefault;
    }
    for (int f = 0; f < 8; ++f) {
      man.ApplyDrawGroups();
      man.Update(1.0f / 30.0f, false);
      man.PostUpdate(1.0f / 30.0f);
      man.OnPhysicsStep();
    }
    for (tl_int32 b = 0; b < 2; ++b) {
      WorldBlockObj* block = man.GetBlock(b);
      for (tl_int32 i = 0; i < block->GetObjCount(); ++i) {
        ObjIns* obj = block->GetObjIns(i);
        if (man.GetObjInsByHandle(obj->GetHandle()) != obj) std::abort();
        const tl_int32 id = obj->GetEntityId();
        if (id >= 0) {
          ObjIns* found = man.GetObjInsByHandle(block->FindObjHandleByEntityId(id));
          if (!found || found->GetEntityId() != id) std::abort();
        }
        ObjHitRecord hit;
        hit.damage = 40.0f;
        obj->OnHit(hit, (i & 1) != 0);
        if (i % 3 == 0) obj->Break(Vec4{0, 0, 0, 1}, true);
        if (i % 5 == 0) obj->Restore();
        (void)man.FindObjAtHeight(b, Vec4{0, 0, 0, 1});
      }
    }
    for (int f = 0; f < 4; ++f) man.Update(1.0f / 30.0f, false);
    man.ReleaseBlockObjects(0);
    WorldObjManImp::SetInstance(nullptr);
  }
  MsbMan::GetInstance()->ReleaseMsb(layout);
  SetObjLinks(nullptr);
  return 0;
}
