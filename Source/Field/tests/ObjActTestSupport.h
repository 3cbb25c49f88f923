// The object action tests' set-up: layouts with object parts and object action entries
// written with the project's MSB writer, ObjActParam rows written with paramgen, objects
// brought into view through a fake object gate whose animations play until a test ends
// them, and a fake of the object action links: characters, an event flag store that may
// be absent, the button, menus, dialogs, kicks, AI notices, navigation nodes and a
// two-peer loopback session with per-member, per-kind queues.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Source/Field/ObjActLinks.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldObjActMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/tests/FeatureTestSupport.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace objacttest {

using namespace NS_ZARN;
using featuretest::MapId;
using paramgen::RuleRow;
using reswrite::MsbDesc;

// The starting id of -1 and time of -1.0 are overwritten by PlayAnim, so a test can tell a control
// that never ran from one that did. Nothing advances the time by itself; it changes only through
// PlayAnim and SetAnimTime.
struct FakeAnim {
  tl_int32 id = -1;
  bool playing = false;
  tl_float32 time = -1.0f;
};

// Binders load at once; every object gets a model and an animation control whose
// animation plays until the test stops it; dummy polygons come from a table.
class ActObjLinks : public ObjLinks {
 public:
  bool IsAllDrawGroupsMode() override { return false; }
  bool IsBreakCaptureMode() override { return false; }
  // Every request gets the address of the same member as a non-null handle, whatever the name, so
  // no binder has to exist on disk.
  void* RequestBinder(const tl_wchar*, bool) override { return &capsule; }
  tl_int32 GetLoadState(void*) override { return 4; }
  // Each call appends a new FakeAnim, so every built object has its own playing state, while the
  // model pointer is shared by all of them.
  ObjInstanceSet BuildInstances(ObjIns&, void*, tl_int32) override {
    anims.emplace_back();
    ObjInstanceSet s;
    s.model = &model;
    s.anim = &anims.back();
    return s;
  }
  // The model argument is ignored, so one table serves all objects. An id that is not in the table
  // returns false and leaves the output untouched.
  bool GetDmyPolyMatrix(void*, tl_int32 id, Mtx44* out) override {
    auto it = polys.find(id);
    if (it == polys.end()) return false;
    *out = it->second;
    return true;
  }
  // Playing an id again restarts it at time 0. The list of played ids covers all objects in call
  // order, duplicates included.
  tl_int32 PlayAnim(void* anim, tl_int32 id) override {
    FakeAnim* a = static_cast<FakeAnim*>(anim);
    a->id = id;
    a->playing = true;
    a->time = 0.0f;
    played.push_back(id);
    return 0;
  }
  // This stays true past the 2.0 that GetAnimDuration reports, so code waiting for an animation to
  // end goes on only after StopAll.
  bool IsSlotPlaying(void* anim, tl_int32) override { return static_cast<FakeAnim*>(anim)->playing; }
  tl_float32 GetAnimDuration(void*, tl_int32) override { return 2.0f; }
  void SetAnimTime(void* anim, tl_int32, tl_float32 t) override { static_cast<FakeAnim*>(anim)->time = t; }
  // Only the playing mark is cleared; id and time remain, so a test can still read what ran last.
  void StopAll() {
    for (FakeAnim& a : anims) a.playing = false;
  }

  // A dummy polygon: rotation rows (x axis, y axis, z axis) and the position.
  void SetPoly(tl_int32 id, const Vec4& position, const Vec4 (&rows)[3]) {
    // The axes fill rows 0 to 2 and the position fills row 3: a position of (1, 2, 3) ends up in
    // m[3][0] to m[3][2]. The zero fill supplies the fourth column of the axis rows, and the w of
    // the position is not used.
    Mtx44 m = {};
    for (int r = 0; r < 3; ++r) {
      m.m[r][0] = rows[r].x, m.m[r][1] = rows[r].y, m.m[r][2] = rows[r].z;
    }
    m.m[3][0] = position.x, m.m[3][1] = position.y, m.m[3][2] = position.z, m.m[3][3] = 1.0f;
    polys[id] = m;
  }
  void SetPoly(tl_int32 id, const Vec4& position) {
    const Vec4 identity[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    SetPoly(id, position, identity);
  }

  char capsule = 0;
  int model = 0;
  // A deque, because objects keep pointers to its elements: appending to a deque leaves earlier
  // elements where they are, whereas a growing vector would move them and leave those pointers
  // dangling.
  std::deque<FakeAnim> anims;
  std::map<tl_int32, Mtx44> polys;
  std::vector<tl_int32> played;
};

// It reports the runtime class of the base, so only its kind marks it as a character.
class FakeChr : public FieldInsBase {
 public:
  explicit FakeChr(tl_int32 handle) : FieldInsBase(handle) {}
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return GetFieldInsBaseClass(); }
  tl_int32 GetKind() const override { return kKindChr; }
};

// Two peers' queues: what peer p receives from its one member, by kind.
struct LoopbackNet {
  // The key is the receiving peer and the kind. Each element is one whole packet, taken in the
  // order sent.
  std::map<std::pair<int, int>, std::deque<std::vector<tl_uint8>>> queues;
  // Every packet sent: sender, kind, bytes.
  struct Sent {
    int from;
    tl_int32 kind;
    std::vector<tl_uint8> bytes;
  };
  // Receiving does not remove anything from this log, so a test can check traffic that has already
  // been delivered.
  std::vector<Sent> sent;
  // Indexing the map creates an empty queue for a pair not seen before, so the answer is 0 then;
  // this is also why the method is not const.
  tl_int32 Waiting(int peer, tl_int32 kind) { return static_cast<tl_int32>(queues[{peer, kind}].size()); }
};

struct Placement {
  FieldInsBase* chr;
  Vec4 position;
  Vec4 angles;
};

class ActLinks : public ObjActLinks {
 public:
  // ---- characters
  FieldInsBase* GetFocusChr() override { return focus; }
  // With duplicate handles the first character in list order wins.
  FieldInsBase* GetChrByHandle(tl_int32 handle) override {
    for (FieldInsBase* c : chrs) {
      if (c->GetHandle() == handle) return c;
    }
    return nullptr;
  }
  // A negative index or one past the end gives null instead of reading outside the list.
  FieldInsBase* GetWorldChrByIndex(tl_int32 i) override {
    return i >= 0 && i < static_cast<tl_int32>(chrs.size()) ? chrs[static_cast<size_t>(i)] : nullptr;
  }
  // The count check comes first because indexing alone would insert the character with block 0
  // instead of answering -1.
  tl_int32 GetChrBlockIndex(FieldInsBase* chr) override { return blockOf.count(chr) ? blockOf[chr] : -1; }
  bool GetChrPosition(FieldInsBase* chr, Vec4* out) override {
    if (!positions.count(chr)) return false;
    *out = positions[chr];
    return true;
  }
  // A character without a stored frame gets the identity, and the call succeeds either way. Frames
  // are kept apart from positions, so moving a character does not change its frame.
  bool GetChrFrame(FieldInsBase* chr, Mtx34* out) override {
    Mtx34 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    *out = frames.count(chr) ? frames[chr] : m;
    return true;
  }
  bool IsPlayerType(FieldInsBase* chr) override { return playerType.count(chr) != 0; }
  bool IsLocalPlayer(FieldInsBase* chr) override { return chr == local; }
  // The position is stored as well as logged, so a later GetChrPosition sees the move. The angles
  // are only logged; the frame stays as it was.
  void PlaceChr(FieldInsBase* chr, const Vec4& position, const Vec4& angles) override {
    places.push_back({chr, position, angles});
    positions[chr] = position;
  }
  // Warps move the character like PlaceChr but are only counted, so a test can tell the two apart.
  void WarpChr(FieldInsBase* chr, const Vec4& position) override { positions[chr] = position, ++warps; }
  bool IsPlayingEventAnimation(FieldInsBase*) override { return false; }
  void PlayEventAnimation(FieldInsBase*, tl_int32 animId) override { eventAnims.push_back(animId); }
  tl_int32 GetChrNetworkId(FieldInsBase* chr) override { return netIds.count(chr) ? netIds[chr] : -1; }
  FieldInsBase* ResolveChrNetworkId(tl_int32 id) override {
    for (auto& [chr, n] : netIds) {
      if (n == id) return chr;
    }
    return nullptr;
  }
  // ---- conditions
  bool HoldsGoods(tl_int32 id) override { return goods.count(id) != 0; }
  bool SpecialEffectRowExists(tl_int32 id) override { return effectRows.count(id) != 0; }
  // The character is ignored: an effect id in the set counts for everyone.
  bool HasSpecialEffect(FieldInsBase*, tl_int32 id) override { return effects.count(id) != 0; }
  // ---- flags
  bool HasEventFlagStore() override { return store; }
  bool GetEventFlag(tl_int32 id) override { return flags.count(id) ? flags[id] : false; }
  void SetEventFlag(tl_int32 id, bool on) override { flags[id] = on; }
  // ---- events, menus, AI, navigation
  bool RequestActionButton(tl_int32 textId) override {
    offered.push_back(textId);
    return confirm;
  }
  void PostObjActExecuted(tl_int32 eventId) override { kicks.push_back(eventId); }
  tl_uint32 GetMenuStateFlags() override { return menus; }
  void RequestFailureDialog(tl_int32 textId) override { dialogs.push_back(textId); }
  void NotifyObjActFinished(tl_int32 chrHandle) override { finished.push_back(chrHandle); }
  // The count returned is the number written, not the number known: nodes {1, 2, 3} with a
  // capacity of 2 write 1 and 2 and return 2.
  tl_int32 FindNavNodesAtPosition(tl_uint32, const Vec4&, tl_int32* out, tl_int32 capacity) override {
    tl_int32 n = 0;
    for (tl_int32 id : navNodes) {
      if (n < capacity) out[n++] = id;
    }
    return n;
  }
  bool SetNavNodeFlags(tl_uint32, tl_int32 nodeId, tl_uint32 f, bool clear) override {
    // The sign carries the direction: setting flags 4 on node 7 is logged as {7, 4}, clearing them
    // as {7, -4}.
    navCalls.push_back({nodeId, clear ? -static_cast<tl_int32>(f) : static_cast<tl_int32>(f)});
    return true;
  }
  // ---- session
  tl_int32 GetSessionState() override { return sessionState; }
  // Each peer sees exactly one other member, index 0, as soon as a net is attached, whatever the
  // session state says.
  tl_int32 GetMemberCount() override { return net ? 1 : 0; }
  tl_int32 GetHostMember() override { return sessionState == kSessionClient ? 0 : -1; }
  bool SendPacketToAll(tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) override {
    if (!net) return false;
    std::vector<tl_uint8> v(bytes, bytes + size);
    net->sent.push_back({self, kind, v});
    // The other peer is 1 - self, so self must be 0 or 1. The packet goes into that peer's queue
    // and never into the sender's own.
    net->queues[{1 - self, kind}].push_back(v);
    return true;
  }
  // The result is -1 without a net, for a member other than 0, and for an empty queue, so a loop
  // that receives until a negative result ends.
  tl_int32 ReceivePacket(tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) override {
    if (!net || member != 0) return -1;
    auto& q = net->queues[{self, kind}];
    if (q.empty()) return -1;
    std::vector<tl_uint8> v = q.front();
    q.pop_front();
    // The copy stops at the capacity, but the full size is returned and the packet is gone from
    // the queue: 12 bytes into a buffer of 8 copy 8 and return 12.
    for (size_t i = 0; i < v.size() && i < capacity; ++i) buffer[i] = v[i];
    return static_cast<tl_int32>(v.size());
  }

  FieldInsBase* focus = nullptr;
  FieldInsBase* local = nullptr;
  std::vector<FieldInsBase*> chrs;
  std::map<FieldInsBase*, tl_int32> blockOf;
  std::map<FieldInsBase*, Vec4> positions;
  std::map<FieldInsBase*, Mtx34> frames;
  std::set<FieldInsBase*> playerType;
  std::map<FieldInsBase*, tl_int32> netIds;
  std::set<tl_int32> goods, effectRows, effects;
  bool store = true;
  std::map<tl_int32, bool> flags;
  bool confirm = false;
  tl_uint32 menus = 0;
  std::vector<tl_int32> offered, kicks, dialogs, finished, eventAnims, navNodes;
  std::vector<std::pair<tl_int32, tl_int32>> navCalls;
  std::vector<Placement> places;
  tl_int32 warps = 0;
  tl_int32 sessionState = 0;
  // Not owned. Two ActLinks that share one net and have self 0 and 1 form the two peers; null
  // means that nothing is sent or received.
  LoopbackNet* net = nullptr;
  int self = 0;
};

// One object action entry of a layout: the part it names, its parameter id, kind code,
// flag and kicked event id.
struct EntrySpec {
  tl_int32 part = 0;
  tl_int16 prm = 100;
  tl_uint8 kind = 0;
  tl_int32 flag = -1;
  tl_int32 event = 5000;
};

// The cast holds only for instances built by ActObjLinks, which stores a FakeAnim there. A null
// object gives null.
inline FakeAnim* AnimOf(ObjIns* obj) { return obj ? static_cast<FakeAnim*>(obj->GetInstances().anim) : nullptr; }

inline RuleRow ActRow() { return RuleRow(paramgen::ObjActParamType()); }

// A world of blocks m10_00 and m10_01 with one layout, its objects in view and the action
// manager; the fixture's links are installed.
class ObjActFixture : public featuretest::FeatureFixture {
 protected:
  void SetUp() override {
    FeatureFixture::SetUp();
    ASSERT_TRUE(CreateParamManagers());
    SetObjLinks(&objLinks_);
    SetObjActLinks(&links_);
  }
  // Both managers were built on the world, so they go before the base fixture's teardown. They
  // also go while the links are still installed, and the global instance pointer is cleared so it
  // does not outlive its object.
  void TearDown() override {
    acts_.reset();
    objs_.reset();
    WorldObjManImp::SetInstance(nullptr);
    SetObjActLinks(nullptr);
    SetObjLinks(nullptr);
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    // Tables loaded by LoadRows are still held here. Each is taken out of the hash table before it
    // is deleted, so the table keeps no pointer to freed memory.
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
    FeatureFixture::TearDown();
  }
  // The map's keys are the row ids, which an EntrySpec names in prm. A failed assertion here only
  // leaves this helper; the calling test runs on.
  void LoadRows(const std::map<std::uint32_t, RuleRow>& rows) {
    const paramgen::Bytes bytes =
        paramgen::WriteParamTable(paramgen::RuleParamTable(paramgen::ObjActParamType(), rows));
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"ObjActParam", bytes.data(),
                                                          static_cast<tl_uint32>(bytes.size())));
  }
  // Models by name and type, object parts (model index, position), then the entries.
  struct ObjSpec {
    tl_int32 model = 0;
    float position[3] = {0, 0, 0};
  };
  // Objects are the only parts added, in list order, so the second one is part 1, named "o_1".
  // Entries are named "act_0", "act_1" and so on in the same way.
  static MsbDesc ActLayout(const std::vector<reswrite::MsbEntryDesc>& models, const std::vector<ObjSpec>& objects,
                           const std::vector<EntrySpec>& entries) {
    MsbDesc d;
    d.models = models;
    for (size_t j = 0; j < objects.size(); ++j) {
      const float rot[3] = {0, 0, 0};
      d.parts.push_back(reswrite::MsbObjectPart("o_" + std::to_string(j), objects[j].model, -1, objects[j].position,
                                                rot, 1, reswrite::MsbObjectData()));
    }
    for (size_t e = 0; e < entries.size(); ++e) {
      const EntrySpec& s = entries[e];
      d.events.push_back(reswrite::MsbPlacedEvent("act_" + std::to_string(e), 5, -1, -1, static_cast<tl_int32>(e),
                                                  reswrite::MsbObjActEventData(s.event, s.part, s.prm, s.kind, s.flag)));
    }
    return d;
  }
  // The world with the layout in block 0; objects built and shown; actions loaded.
  bool MakeWorld(const MsbView* layout) {
    // Only block 0 gets the layout. The second block stays without one, so a test can put the
    // player in a different block from the objects.
    Build({MapId(10, 0), MapId(10, 1)});
    Activate(0, layout);
    world_->GetBlockInfo(0)->SetLocked(true);
    objs_ = std::make_unique<WorldObjManImp>(world_.get());
    WorldObjManImp::SetInstance(objs_.get());
    objs_->CreateBlockObjects(0, nullptr);
    // All-groups mode is off in ActObjLinks, so the objects depend on this mask to come into view.
    objs_->GetBlock(0)->BackReadMask() = {{1, 0, 0, 0}};
    // Eight rounds, about 0.27 s of game time, let the objects get from request to built instances
    // before the actions are loaded.
    for (int i = 0; i < 8; ++i) {
      objs_->ApplyDrawGroups();
      objs_->Update(1.0f / 30.0f, false);
    }
    acts_ = std::make_unique<WorldObjActManImpl>(world_.get());
    return acts_->LoadBlock(0);
  }
  ObjActInfo* Rec(tl_int32 i) { return acts_->GetObjActInfo(0, i); }
  // Each record is dereferenced, so the whole range must be loaded: States(1, 2) reads records 1
  // and 2 of block 0.
  std::vector<tl_int32> States(tl_int32 first, tl_int32 count) {
    std::vector<tl_int32> s;
    for (tl_int32 i = first; i < first + count; ++i) s.push_back(Rec(i)->TriggerState);
    return s;
  }
  // The player character in block `block` at the position, facing -z.
  FakeChr& Player(tl_int32 block = 0, Vec4 at = {0, 0, 2, 1}) {
    links_.chrs.push_back(&player_);
    links_.focus = &player_;
    links_.local = &player_;
    links_.playerType.insert(&player_);
    links_.blockOf[&player_] = block;
    links_.positions[&player_] = at;
    return player_;
  }
  // Only the action manager is updated, not the object manager. Animations therefore end when the
  // test calls StopAll, not after a number of frames.
  void Frames(tl_int32 n, tl_float32 dt = 1.0f / 30.0f) {
    for (tl_int32 i = 0; i < n; ++i) acts_->Update(dt);
  }

  ActObjLinks objLinks_;
  ActLinks links_;
  FakeChr player_{0x10000001};
  std::unique_ptr<WorldObjManImp> objs_;
  std::unique_ptr<WorldObjActManImpl> acts_;
};

}  // namespace objacttest
