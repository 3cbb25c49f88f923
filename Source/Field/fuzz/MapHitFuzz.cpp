// Map collision over a layout of any bytes: the collision, connect-collision and
// light-map spot records are read for two blocks of one world, the parts are built and
// walked up to full collision and down again over a side that loads every file at once,
// display groups are propagated, every entity id and handle is looked up and every
// part's export text is built. Nothing may crash, and every handle found must lead back
// to a part that holds it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"

using namespace NS_ZARN;

namespace {

class InstantSide : public HitResSide {
 public:
  void* RequestFile(const tl_wchar*, tl_int32) override { return ++files, &token; }
  bool IsFileLoaded(void*) override { return true; }
  void ReleaseFile(void*) override { --files; }
  bool IsFileHeld(const tl_wchar*) override { return false; }
  void* BuildSystem(void*, void*) override { return ++systems, &token; }
  void SetSystemTransform(void*, const tl_float32*, const tl_float32*) override {}
  void SetSystemGroup(void*, tl_int32 group) override {
    if (group < 0 || group > 63) std::abort();
  }
  void EnableSystem(void*, void*, bool) override {}
  void ReleaseSystem(void*) override { --systems; }
  void PlayEffect(tl_int32, const tl_float32*, const tl_float32*) override {}
  void PlaySound(const char*, const tl_float32*) override {}
  bool WriteTextFile(const char*, const std::string&) override { return true; }
  int token = 0;
  int files = 0;
  int systems = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool made = MsbMan::Create();
  (void)made;
  MsbResCap* layout = MsbMan::GetInstance()->LoadMsb(u"m10_01_00_00", data, static_cast<tl_uint32>(size));
  if (!layout) return 0;
  InstantSide side;
  SetHitResSide(&side);
  {
    WorldInfoOwner world;
    const tl_uint32 ids[] = {0x0A010000u, 0x0B000000u};
    if (!world.BuildFromMapIdSet(ids, 2)) std::abort();
    WorldHitManImp hits(&world);
    for (tl_int32 b = 0; b < 2; ++b) {
      world.GetBlockInfo(b)->SetActiveFiles(layout, nullptr, nullptr, nullptr, nullptr);
      world.GetBlockInfo(b)->SetLocked(true);
      hits.LoadBlock(b);
      hits.GetBlockPart(b)->naviGroups = DrawGroupMask::kDefault;
    }
    hits.currentBlockSlot = 0;
    DrawGroupMask in[27], out[27];
    for (DrawGroupMask& m : in) m = DrawGroupMask::kDefault;
    for (tl_int32 a = 0; a < hits.GetAreaCount(); ++a) hits.PropagateDispGroups(a, in, out);
    for (int f = 0; f < 12; ++f) {
      hits.UpdateBackreadTargets(hits.GetIns(0, 0));
      hits.Update(1.0f / 30);
    }
    std::vector<tl_int32> handles;
    for (tl_int32 b = 0; b < 2; ++b) {
      WorldBlockHit* block = hits.GetBlockPart(b);
      for (tl_int32 i = 0; i < block->GetInsCount(); ++i) {
        HitIns* p = block->GetIns(i);
        if (hits.GetInsByHandle(p->GetHandle()) != p) std::abort();
        (void)BuildHitExportText(p->GetInfo(), nullptr);
        const tl_int32 id = p->GetInfo().GetRecord().eventEntityId;
        handles.clear();
        hits.CollectHandlesByEntityId(id, handles);
        for (tl_int32 h : handles) {
          HitIns* q = hits.GetInsByHandle(h);
          if (!q || q->GetInfo().GetRecord().eventEntityId != id) std::abort();
        }
      }
      std::vector<tl_int32> vagrants;
      hits.CollectVagrantEntityIds(b, vagrants);
    }
    hits.currentBlockSlot = -1;
    for (tl_int32 b = 0; b < 2; ++b) hits.GetBlockPart(b)->naviGroups = DrawGroupMask::kZero;
    for (int f = 0; f < 12; ++f) {
      hits.UpdateBackreadTargets(nullptr);
      hits.Update(1.0f / 30);
    }
    if (!hits.IsAllReady()) std::abort();
    for (tl_int32 b = 0; b < 2; ++b) hits.ReleaseBlock(b);
  }
  if (side.files != 0 || side.systems != 0) std::abort();
  SetHitResSide(nullptr);
  MsbMan::GetInstance()->ReleaseMsb(layout);
  return 0;
}
