// The object actions of a layout of any bytes: the layout is block 0's active layout; its
// objects are built and shown, its actions loaded, stepped with a focus character that
// stands in the block and confirms every prompt, replicated from their flags, executed
// and replayed one by one, then unloaded. Nothing may crash; the records keep states of
// 0-4, door groups stay inside the array and the block unloads empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>

#include "Source/Field/ObjActLinks.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldObjActMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

using namespace NS_ZARN;

namespace {

// Each input that loads as a layout goes through the whole life of its object actions in one
// block: objects, action records, updates, replication, execution, replay and unloading. Two link
// classes stand in for the engine. One gives all objects a shared model and each its own animation
// countdown; the other supplies the focus character, event flags and button presses. Both are
// registered before the world is built and cleared after it is destroyed, and std::abort turns a
// broken rule into a crash the fuzzer reports.
struct Anim {
  int left = 0;
};

class LayoutObjLinks : public ObjLinks {
 public:
  bool IsAllDrawGroupsMode() override { return false; }
  bool IsBreakCaptureMode() override { return false; }
  void* RequestBinder(const tl_wchar*, bool) override { return &thing; }
  tl_int32 GetLoadState(void*) override { return 4; }
  ObjInstanceSet BuildInstances(ObjIns&, void*, tl_int32) override {
    anims.emplace_back();
    ObjInstanceSet s;
    s.model = &thing;
    s.anim = &anims.back();
    return s;
  }
  bool GetDmyPolyMatrix(void*, tl_int32 id, Mtx44* out) override {
    // Ids divisible by 3 have no matrix, so the found and the missing case both occur. For the
    // rest id % 5 becomes the x offset: id 7 gives 2, id 6 fails.
    if (id % 3 == 0) return false;
    *out = Mtx44{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {static_cast<tl_float32>(id % 5), 0, 1, 1}}};
    return true;
  }
  tl_int32 PlayAnim(void* a, tl_int32) override {
    static_cast<Anim*>(a)->left = 3;
    return 0;
  }
  // The query itself uses up the animation: after PlayAnim sets left to 3, three calls answer true
  // and the fourth false.
  bool IsSlotPlaying(void* a, tl_int32) override { return static_cast<Anim*>(a)->left-- > 0; }
  tl_float32 GetAnimDuration(void*, tl_int32) override { return 1.0f; }
  int thing = 0;
  // A deque, because emplace_back leaves earlier elements in place; BuildInstances hands out their
  // addresses, which a growing vector would invalidate.
  std::deque<Anim> anims;
};

class Chr : public FieldInsBase {
 public:
  Chr() : FieldInsBase(0x10000001) {}
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return GetFieldInsBaseClass(); }
  tl_int32 GetKind() const override { return kKindChr; }
};

class LayoutActLinks : public ObjActLinks {
 public:
  FieldInsBase* GetFocusChr() override { return &chr; }
  FieldInsBase* GetChrByHandle(tl_int32 h) override { return h == chr.GetHandle() ? &chr : nullptr; }
  tl_int32 GetChrBlockIndex(FieldInsBase*) override { return 0; }
  bool GetChrPosition(FieldInsBase*, Vec4* out) override {
    *out = {0, 0, 1, 1};
    return true;
  }
  bool GetChrFrame(FieldInsBase*, Mtx34* out) override {
    *out = Mtx34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    return true;
  }
  bool HasEventFlagStore() override { return true; }
  // operator[] inserts a missing id as false, so a flag that was never set reads as off.
  bool GetEventFlag(tl_int32 id) override { return flags[id]; }
  void SetEventFlag(tl_int32 id, bool on) override { flags[id] = on; }
  bool RequestActionButton(tl_int32) override { return true; }
  // Writes no more than capacity entries but reports 12, so the caller has to limit the count
  // itself; the navNodeCount check at the end catches one that does not.
  tl_int32 FindNavNodesAtPosition(tl_uint32, const Vec4&, tl_int32* out, tl_int32 capacity) override {
    for (tl_int32 i = 0; i < capacity; ++i) out[i] = i;
    return 12;  // more than there is room for
  }
  Chr chr;
  std::map<tl_int32, bool> flags;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so the managers are made on the first input and shared by the later ones.
  static const bool made = MsbMan::Create() && CreateParamManagers();
  (void)made;
  LayoutObjLinks objLinks;
  LayoutActLinks links;
  SetObjLinks(&objLinks);
  SetObjActLinks(&links);
  MsbResCap* layout = MsbMan::GetInstance()->LoadMsb(u"m10_00_00_00", data, static_cast<tl_uint32>(size));
  if (layout) {
    WorldInfoOwner world;
    // The area is in the top byte and the block in the next: 0x0A010000 is area 10, block 1.
    const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u};
    if (!world.BuildFromMapIdSet(ids, 2)) std::abort();
    world.GetBlockInfo(0)->SetActiveFiles(layout, nullptr, nullptr, nullptr, nullptr);
    world.GetBlockInfo(0)->SetLocked(true);
    WorldObjManImp objs(&world);
    WorldObjManImp::SetInstance(&objs);
    objs.CreateBlockObjects(0, nullptr);
    objs.GetBlock(0)->BackReadMask() = DrawGroupMask::kDefault;
    for (int f = 0; f < 8; ++f) {
      objs.ApplyDrawGroups();
      objs.Update(1.0f / 30.0f, false);
    }
    WorldObjActManImpl acts(&world);
    acts.LoadBlock(0);
    WorldBlockObjAct* block = acts.GetBlockPart(0);
    for (int f = 0; f < 6; ++f) acts.Update(1.0f / 30.0f);
    acts.ReplicateFromFlags(0);
    for (tl_int32 i = 0; i < block->GetRecordCount(); ++i) {
      acts.ExecuteByIndexAs(0, i, &links.chr);
      acts.ReplayObjAct(0, i);
      acts.Update(1.0f / 30.0f);
    }
    const ObjActInfo* first = block->GetRecord(0);
    for (tl_int32 i = 0; i < block->GetRecordCount(); ++i) {
      const ObjActInfo* r = block->GetRecord(i);
      if (r->TriggerState < 0 || r->TriggerState > 4) std::abort();
      // A group head is null, the record itself or an earlier record: record 5 may point to record
      // 3 but not to record 6.
      if (r->groupHead && (r->groupHead < first || r->groupHead > r)) std::abort();
      if (r->navNodeCount < 0 || r->navNodeCount > ObjActInfo::kMaxNavNodes) std::abort();
    }
    acts.UnloadBlock(0);
    // The block part outlives UnloadBlock, which only empties it, so the pointer taken earlier can
    // still be asked.
    if (block->GetRecordCount() != 0 || block->IsLoaded()) std::abort();
    WorldObjManImp::SetInstance(nullptr);
    MsbMan::GetInstance()->ReleaseMsb(layout);
  }
  // The links live on this stack frame, so the global pointers must not survive the return.
  SetObjActLinks(nullptr);
  SetObjLinks(nullptr);
  return 0;
}
