// The object records' tests: fake gates that record what objects play, spawn, send and
// write, a two-peer loopback session (per-member and per-kind queues; the host in state
// 3, the client in state 6), and a fixture that builds blocks of object parts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/Field/ObjAnimNetSync.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/tests/FeatureTestSupport.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace objrecords {

using namespace NS_ZARN;
using featuretest::MapId;

struct FakePhys {
  tl_int32 bodies = 2;
  tl_int32 moving = 1;
  bool debris = false;
};

struct Packet {
  tl_int32 kind;
  std::vector<tl_uint8> bytes;
};

// Declared early because LoopbackSession takes pointers to it; Join is defined further down, where
// the members it sets are known.
class RecordingLinks;

// Two peers joined by queues: what one sends to all lands in the other's queue of the
// kind (member 0 of the receiver is the sender).
class LoopbackSession {
 public:
  void Join(RecordingLinks* host, RecordingLinks* client);
};

// Answers each query from a public field that a test may set beforehand, and appends what objects
// do to public vectors that a test reads afterwards. Instances are handed out as pointers into
// this object, so it must outlive the objects built from it.
class RecordingLinks : public ObjLinks {
 public:
  // ---- switches
  bool IsAllDrawGroupsMode() override { return capture; }
  // Shares the capture flag with IsAllDrawGroupsMode, so a test turns both modes on together.
  bool IsBreakCaptureMode() override { return capture; }
  bool IsSessionClient() override { return sessionState == 6; }
  bool IsPreBreakRecordedObjects() override { return preBreak; }
  tl_uint32 NextRandom() override { return 0; }
  // ---- binders and instances
  void* RequestBinder(const tl_wchar*, bool) override { return &capsule; }
  tl_int32 GetLoadState(void*) override { return 4; }
  bool HasCaptureVariant(void*) override { return captureVariant; }
  ObjInstanceSet BuildInstances(ObjIns&, void*, tl_int32 variant) override {
    lastVariant = variant;
    ObjInstanceSet s;
    if (withModel) s.model = &model;
    if (withPhysics) {
      // Each build copies physTemplate into its own FakePhys: changing the template affects later
      // builds only. Holding them by unique_ptr keeps the pointers given out valid while the
      // vector grows.
      physics.emplace_back(new FakePhys(physTemplate));
      s.physics = physics.back().get();
    }
    // All objects share this one handle, and the slot state behind it is shared too.
    if (withAnim) s.anim = &anim;
    return s;
  }
  bool GetDmyPolyMatrix(void*, tl_int32 id, Mtx44* out) override {
    if (id != dummyId) return false;
    // Builds an identity matrix with the translation in row 3, so the dummy polygon sits at (7, 8,
    // 9).
    std::memset(out, 0, sizeof *out);
    out->m[0][0] = out->m[1][1] = out->m[2][2] = out->m[3][3] = 1.0f;
    out->m[3][0] = 7.0f;
    out->m[3][1] = 8.0f;
    out->m[3][2] = 9.0f;
    return true;
  }
  // dummyCount polygons of dummyId, the i-th at (7 + i, 8, 9).
  tl_int32 GetDmyPolyMatrices(void* model, tl_int32 id, Mtx44* out, tl_int32 capacity) override {
    tl_int32 n = 0;
    // A foreign id yields 0, and capacity caps the count: with dummyCount 3 and capacity 2 the
    // loop writes x = 7 and x = 8 and returns 2.
    for (; id == dummyId && n < dummyCount && n < capacity; ++n) {
      GetDmyPolyMatrix(model, id, &out[n]);
      out[n].m[3][0] += static_cast<tl_float32>(n);
    }
    return n;
  }
  // ---- physics
  tl_int32 GetBodyCount(void* p) override { return static_cast<FakePhys*>(p)->bodies; }
  bool HasDynamicBodies(void*) override { return true; }
  void MakeDebris(void* p, const Vec4&, tl_float32, tl_float32, tl_float32, tl_float32) override {
    static_cast<FakePhys*>(p)->debris = true;
  }
  // Reports the same number on every call until the test changes moving, so bodies come to rest
  // only when the test says so.
  tl_int32 Settle(void* p, tl_float32) override { return static_cast<FakePhys*>(p)->moving; }
  void ApplyPose(void*, const tl_uint8* record, tl_int32 size, const Mtx34&, tl_uint32) override {
    // Copies the bytes, so a test can compare them after the caller's buffer is gone.
    appliedPoses.emplace_back(record, record + size);
  }
  // ---- animation
  tl_int32 PlayAnim(void*, tl_int32 id) override {
    played.push_back(id);
    slotId = id;
    // Incremented before returning, so the first slot is 1. slotTime is left as SetAnimTime last
    // set it.
    return ++slot;
  }
  bool IsSlotPlaying(void*, tl_int32) override { return true; }
  tl_float32 GetAnimDuration(void*, tl_int32) override { return duration; }
  void SetAnimTime(void*, tl_int32, tl_float32 t) override { slotTime = t; }
  // Ignores the slot asked for and reports the id last played and the time last set, whichever
  // object did so.
  bool GetSlotAnim(void*, tl_int32, tl_int32* id, tl_float32* time) override {
    *id = slotId;
    *time = slotTime;
    return true;
  }
  bool IsAnimLooping(void*, tl_int32) override { return looping; }
  // ---- sounds and effects
  void PlaySound(const Vec4& at, tl_int32 type, tl_int32 number) override { sounds.push_back({at, type, number}); }
  void SpawnEffect(ObjIns&, tl_int32 id, const Mtx34& at) override { effects.push_back({id, at}); }
  // ---- the session
  tl_int32 GetSessionMemberCount() override { return peer ? 1 : 0; }
  bool SendPacketToAll(tl_int32 kind, const tl_uint8* payload, tl_uint32 length) override {
    // Recorded even with no peer, so a test without a session can still inspect what was sent; the
    // call then returns false.
    sent.push_back({kind, std::vector<tl_uint8>(payload, payload + length)});
    if (peer) peer->queues[0][kind].emplace_back(payload, payload + length);
    return peer != nullptr;
  }
  tl_uint32 ReceivePacket(tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) override {
    auto& q = queues[member][kind];
    // 0 means either nothing queued or a packet larger than the buffer. The latter stays at the
    // front: a 20-byte packet read with capacity 16 gives 0 and is still there for a larger
    // buffer.
    if (q.empty() || q.front().size() > capacity) return 0;
    // Copied before pop_front, which destroys the queued element.
    const std::vector<tl_uint8> p = q.front();
    q.pop_front();
    std::memcpy(buffer, p.data(), p.size());
    return static_cast<tl_uint32>(p.size());
  }
  // ---- capture
  tl_int32 GetLocalPlayerMapId() override { return playerMap; }
  void SetGraphicsFrameFlag() override { ++frameFlags; }
  void GetLocalDateTime(tl_int32 (&out)[6]) override {
    for (int i = 0; i < 6; ++i) out[i] = clock[i];
  }
  bool WriteWholeFile(const char* path, const std::string& bytes) override {
    // A second write to the same path replaces the first.
    files[path] = bytes;
    return true;
  }

  struct Sound {
    Vec4 at;
    tl_int32 type, number;
  };
  struct Effect {
    tl_int32 id;
    Mtx34 at;
  };
  bool capture = false, preBreak = false, captureVariant = false;
  bool withModel = true, withPhysics = false, withAnim = false, looping = true;
  tl_int32 sessionState = 3;
  tl_int32 dummyId = 100;
  tl_int32 dummyCount = 1;
  tl_int32 lastVariant = -1, slot = 0, slotId = -1, frameFlags = 0, playerMap = -1;
  tl_float32 slotTime = 0.0f, duration = 10.0f;
  // A fixed time, so anything derived from it is the same on every run.
  tl_int32 clock[6] = {2026, 12, 16, 9, 30, 5};
  // Only the addresses of these matter; they serve as non-null handles.
  char capsule = 0, model = 0, anim = 0;
  FakePhys physTemplate;
  std::vector<std::unique_ptr<FakePhys>> physics;
  std::vector<tl_int32> played;
  std::vector<Sound> sounds;
  std::vector<Effect> effects;
  std::vector<std::vector<tl_uint8>> appliedPoses;
  std::vector<Packet> sent;
  // Indexed by member, then by kind; each queue is first in, first out.
  std::map<tl_int32, std::map<tl_int32, std::deque<std::vector<tl_uint8>>>> queues;
  // Not owned. Both ends of a joined pair must stay alive while either sends.
  RecordingLinks* peer = nullptr;
  std::map<std::string, std::string> files;
};

inline void LoopbackSession::Join(RecordingLinks* host, RecordingLinks* client) {
  host->sessionState = 3;
  client->sessionState = 6;
  host->peer = client;
  client->peer = host;
}

struct Part {
  tl_int32 model = 1;
  tl_int32 animId = -1;
  tl_uint8 animSync = 0;
  std::string name;  // empty: "o_<index>"
};

// Installs links_ as the object links for each test and owns the managers the test creates. A
// typical test calls World, Manager, Layout and Fill, in an order where the world exists before
// the manager, then steps with Frames.
class ObjRecordsFixture : public featuretest::FeatureFixture {
 protected:
  void SetUp() override {
    FeatureFixture::SetUp();
    ASSERT_TRUE(CreateParamManagers());
    SetObjLinks(&links_);
  }
  void TearDown() override {
    for (auto& m : managers_) {
      // Clears the singleton only if it points at one of our managers, before they are destroyed,
      // so it is never left dangling.
      if (WorldObjManImp::GetInstance() == m.get()) WorldObjManImp::SetInstance(nullptr);
    }
    managers_.clear();
    SetObjLinks(nullptr);
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](ResCap* c) {
      // Unlinked from the table before deletion, so the table never holds a freed pointer. This
      // relies on ForEach tolerating removal of the entry being visited.
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
    FeatureFixture::TearDown();
  }
  // ObjectParam rows: hit points per model number.
  void Rows(const std::map<std::uint32_t, tl_int32>& hp) {
    std::map<std::uint32_t, paramgen::RuleRow> rows;
    for (const auto& [id, h] : hp) {
      paramgen::RuleRow r(paramgen::ObjectParamType());
      r.Set("hp", h);
      rows.emplace(id, r);
    }
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(paramgen::ObjectParamType(), rows));
    // A failed ASSERT leaves only this helper; the calling test carries on unless it checks for
    // fatal failures.
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"ObjectParam", bytes.data(), static_cast<tl_uint32>(bytes.size())));
  }
  const MsbView* Layout(const std::vector<Part>& parts) {
    featuretest::MsbDesc d;
    // Parts refer to models by index, so distinct numbers are gathered in order of first use:
    // parts with models 5, 7, 5 give the list {5, 7} and indices 0, 1, 0.
    std::vector<tl_int32> models;
    for (const Part& p : parts) {
      bool known = false;
      for (tl_int32 m : models) known = known || m == p.model;
      if (!known) models.push_back(p.model);
    }
    for (tl_int32 n : models) d.models.push_back(reswrite::MsbObjectModel(n));
    for (size_t j = 0; j < parts.size(); ++j) {
      tl_int32 index = 0;
      for (size_t m = 0; m < models.size(); ++m) {
        if (models[m] == parts[j].model) index = static_cast<tl_int32>(m);
      }
      reswrite::MsbObjectData data;
      data.initialAnimId = parts[j].animId;
      data.animSync = parts[j].animSync;
      // x is the part's position in the list, which lets a test tell objects apart: the third part
      // stands at (2, 2, 3).
      const float pos[3] = {static_cast<float>(j), 2.0f, 3.0f};
      const float rot[3] = {0, 0, 0};
      const std::string name = parts[j].name.empty() ? "o_" + std::to_string(j) : parts[j].name;
      d.parts.push_back(reswrite::MsbObjectPart(name, index, -1, pos, rot, 1, data));
    }
    // Qualified because this overload hides the base class's Layout.
    return FeatureFixture::Layout(d);
  }
  // A world of the map ids (area 10); no blocks are filled yet.
  void World(const std::vector<tl_uint32>& ids) { Build(ids); }
  // A manager over the world (the singleton while `current`).
  WorldObjManImp* Manager() {
    managers_.push_back(std::make_unique<WorldObjManImp>(world_.get()));
    // The newest manager becomes the singleton, while earlier ones stay alive in managers_. A test
    // with two peers must switch the instance itself when it steps the other one.
    WorldObjManImp::SetInstance(managers_.back().get());
    return managers_.back().get();
  }
  // The block's layout in place and its objects made by the manager.
  void Fill(WorldObjManImp* man, tl_int32 slot, const MsbView* layout, void* breakobj = nullptr) {
    // The layout is activated and the block locked before the manager is asked to create the
    // block's objects.
    Activate(slot, layout);
    world_->GetBlockInfo(slot)->SetLocked(true);
    man->CreateBlockObjects(slot, breakobj);
  }
  // Runs n whole frames in a fixed order: draw groups, update, post-update. At the default dt, 30
  // frames make one second.
  void Frames(WorldObjManImp* man, tl_int32 n, tl_float32 dt = 1.0f / 30.0f) {
    for (tl_int32 i = 0; i < n; ++i) {
      man->ApplyDrawGroups();
      man->Update(dt, false);
      man->PostUpdate(dt);
    }
  }
  void WantAll(WorldObjManImp* man) {
    // Overwrites the whole mask, leaving just the lowest bit of the first word set, for every
    // block the manager has.
    for (tl_int32 b = 0; b < man->GetBlockCount(); ++b) man->GetBlock(b)->BackReadMask() = {{1, 0, 0, 0}};
  }

  // Declared before managers_, so it is destroyed after them.
  RecordingLinks links_;
  std::vector<std::unique_ptr<WorldObjManImp>> managers_;
};

}  // namespace objrecords
