// The three object action receivers (kinds 43, 44 and 45) fed arbitrary packets through
// the session's queues, with frames between, on a block of a door and a one-shot action.
// Nothing may crash; every record keeps a trigger state of 0-4 and its group; a door's
// records stay in their group and the timers name existing records.
//
// Input: one role byte (bit 0 host, bit 1 client), then frames of
//   selector (u8: 0 kind 43, 1 kind 44, 2 kind 45, 3 a frame of 1/30 s, else a frame of
//   the byte's tenths of a second), length (u8), that many bytes (the packet).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Source/Field/ObjActLinks.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldObjActMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/reswrite/ResWriter.h"

using namespace NS_ZARN;

namespace {

// A fixed layout of two objects and three events is driven by the input, which chooses the session
// role, the packets and the frame lengths. Packets wait in a queue for each pair of member and
// kind until the manager asks for them through ReceivePacket. After the last frame the timers are
// checked and then run out with one long update, and only then are the records examined. The
// layout is shared by all inputs, while links, world and managers are made anew for each.
struct Anim {
  bool playing = false;
};

class FuzzObjLinks : public ObjLinks {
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
  tl_int32 PlayAnim(void* a, tl_int32) override {
    static_cast<Anim*>(a)->playing = true;
    return 0;
  }
  // The counter is shared by all objects and moves only for an animation that was started, since
  // && skips it otherwise. Each seventh such query answers false; playing is never cleared, so the
  // eighth answers true again.
  bool IsSlotPlaying(void* a, tl_int32) override {
    // Animations end after a while.
    return static_cast<Anim*>(a)->playing && (++ticks % 7) != 0;
  }
  tl_float32 GetAnimDuration(void*, tl_int32) override { return 1.0f; }
  int thing = 0;
  int ticks = 0;
  std::deque<Anim> anims;
};

class FuzzActLinks : public ObjActLinks {
 public:
  bool HasEventFlagStore() override { return true; }
  bool GetEventFlag(tl_int32 id) override { return flags[id]; }
  void SetEventFlag(tl_int32 id, bool on) override { flags[id] = on; }
  tl_int32 GetSessionState() override { return state; }
  tl_int32 GetMemberCount() override { return 2; }
  tl_int32 GetHostMember() override { return 0; }
  // Nothing is delivered; the size alone decides, so 2040 bytes succeed and 2041 fail.
  bool SendPacketToAll(tl_int32, const tl_uint8*, tl_uint32 size) override { return size <= 2040; }
  // Returns the packet's whole size even if only capacity bytes were copied, so the caller has to
  // compare the two. An empty queue gives -1, which keeps it apart from an empty packet's 0.
  tl_int32 ReceivePacket(tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) override {
    auto& q = queues[{member, kind}];
    if (q.empty()) return -1;
    // Copied before pop_front, which destroys the element that front() refers to.
    const std::string p = q.front();
    q.pop_front();
    for (size_t i = 0; i < p.size() && i < capacity; ++i) buffer[i] = static_cast<tl_uint8>(p[i]);
    return static_cast<tl_int32>(p.size());
  }
  std::map<tl_int32, bool> flags;
  std::map<std::pair<tl_int32, tl_int32>, std::deque<std::string>> queues;
  tl_int32 state = 0;
};

const MsbResCap* TheLayout() {
  // Built once on the first call and kept for the process. If the load fails the pointer stays
  // null and each input returns early.
  static const MsbResCap* layout = [] {
    reswrite::MsbDesc d;
    d.models.push_back(reswrite::MsbObjectModel(1));
    const float at[3] = {0, 0, 0}, rot[3] = {0, 0, 0};
    for (int j = 0; j < 2; ++j) {
      d.parts.push_back(reswrite::MsbObjectPart("o" + std::to_string(j), 0, -1, at, rot, 1, reswrite::MsbObjectData()));
    }
    // These three events become the seven records counted at the end, the first four of which
    // share one group head.
    d.events.push_back(reswrite::MsbPlacedEvent("door", 5, -1, -1, 0, reswrite::MsbObjActEventData(10, 0, 5, 1, 100)));
    d.events.push_back(reswrite::MsbPlacedEvent("lever", 5, -1, -1, 1, reswrite::MsbObjActEventData(11, 1, 5, 2, 101)));
    d.events.push_back(reswrite::MsbPlacedEvent("pair", 5, -1, -1, 2, reswrite::MsbObjActEventData(12, 1, 5, 3, -1)));
    const std::string bytes = reswrite::WriteMsb(d);
    return MsbMan::GetInstance()->LoadMsb(u"m10_00_00_00", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }();
  return layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool made = MsbMan::Create() && CreateParamManagers();
  (void)made;
  const MsbResCap* layout = TheLayout();
  if (!layout || size < 1) return 0;
  FuzzObjLinks objLinks;
  FuzzActLinks links;
  // Bit 0 wins over bit 1: a role byte of 3 is host, 2 is client, and 4 leaves the state at 0.
  links.state = (data[0] & 1) ? ObjActLinks::kSessionHost : (data[0] & 2) ? ObjActLinks::kSessionClient : 0;
  SetObjLinks(&objLinks);
  SetObjActLinks(&links);
  {
    // The inner scope destroys the world and its managers before the links are cleared below.
    WorldInfoOwner world;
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
    static const tl_int32 kKinds[3] = {43, 44, 45};
    size_t at = 1;
    tl_int32 member = 0;
    // An entry needs both selector and length, so a single byte left at the end is ignored.
    while (at + 2 <= size) {
      const std::uint8_t selector = data[at];
      const size_t length = data[at + 1];
      // The length byte is consumed for frame selectors too, where its value has no effect.
      at += 2;
      if (selector < 3) {
        // Cuts a length that runs past the input: with 4 bytes left and a length of 200, n is 4.
        // The loop condition keeps at within size, so the subtraction cannot wrap.
        const size_t n = length < size - at ? length : size - at;
        links.queues[{member, kKinds[selector]}].push_back(std::string(reinterpret_cast<const char*>(data + at), n));
        // Senders alternate between members 0 and 1 from packet to packet, whatever the kind;
        // member 0 is the one GetHostMember names.
        member ^= 1;
        at += n;
      } else {
        // Selector 4 makes a frame of 0.4 s and 255 one of 25.5 s, so short and very long steps
        // both occur.
        acts.Update(selector == 3 ? 1.0f / 30.0f : static_cast<tl_float32>(selector) / 10.0f);
      }
    }
    // Gives packets queued after the last frame selector an update in which they can be received.
    acts.Update(1.0f / 30.0f);
    for (const WorldObjActManImpl::HostTimer* t = acts.GetTimers(); t; t = t->next) {
      if (!acts.GetObjActInfo(t->block, t->record) || t->remaining > 10.0f) std::abort();
    }
    // Longer than the 10 seconds just checked as the upper limit, so no timer may remain
    // afterwards.
    acts.Update(11.0f);
    if (acts.GetTimers()) std::abort();
    WorldBlockObjAct* block = acts.GetBlockPart(0);
    // Packets may change the state of records but never their number.
    if (block->GetRecordCount() != 7) std::abort();
    for (tl_int32 i = 0; i < block->GetRecordCount(); ++i) {
      const ObjActInfo* r = block->GetRecord(i);
      if (r->TriggerState < 0 || r->TriggerState > 4) std::abort();
      if (i < 4 && r->groupHead != block->GetRecord(0)) std::abort();
    }
    WorldObjManImp::SetInstance(nullptr);
  }
  SetObjActLinks(nullptr);
  SetObjLinks(nullptr);
  return 0;
}
