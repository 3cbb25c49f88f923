// Fixtures of the block-character tests: a fake of the world gate (physics characters,
// models, collision parts, regions, game data as plain maps), parameter tables made by
// paramgen, and map layouts written by reswrite and loaded as the first block's layout.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Chr/ChrInsFactory.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/Field/WorldInfo.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Map/MsbResCap.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"
#include "tools/reswrite/ResWriter.h"

namespace chrtest {

// Queries are answered from maps the test fills, keyed by the character's address or by an id,
// while commands from the code under test are appended to vectors so a test can check both their
// content and their order. No method here erases an entry, so records keyed by an address stay
// after that character is gone.
class FakeWorldLinks : public ChrWorldLinks {
 public:
  // The first request creates a default state, so the result is not null. Map nodes do not move,
  // so the pointer stays valid while other characters are added.
  ChrPhysicsState* GetPhysics(const ChrIns& chr) override { return &physics[&chr]; }
  bool GetCtrlTransform(const ChrIns& chr, tl_float32 out[12]) override {
    // A character without a stored transform gets the identity. A stored vector needs at least 12
    // floats, since the loop reads them without checking its size.
    auto it = transforms.find(&chr);
    const tl_float32 identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) out[i] = it == transforms.end() ? identity[i] : it->second[i];
    return true;
  }
  void SetRotationAngles(ChrIns& chr, const tl_float32 a[4]) override {
    // Writes into the same record GetPhysics hands out, so a test sees the new angles there.
    for (int i = 0; i < 4; ++i) physics[&chr].angles[i] = a[i];
  }
  bool CtrlGroundTest(const ChrIns&) override { return grounded; }
  void SetCtrlGeneratedBit(ChrIns& chr, bool on) override { generatedBits[&chr] = on; }
  ChrModelState* GetModel(const ChrIns& chr) override {
    // Unlike physics, a model is not made on demand: a character has none until the test adds it.
    auto it = models.find(&chr);
    return it == models.end() ? nullptr : &it->second;
  }
  void QueueDrawCommand(tl_int32 command, void*, void*) override { drawCommands.push_back(command); }
  bool ReadFloorPart(const void* part, ChrFloorPart& out) override {
    auto it = floorParts.find(part);
    // On a miss, out keeps whatever the caller had in it.
    if (it == floorParts.end()) return false;
    out = it->second;
    return true;
  }
  void* FindHitInstance(tl_int32, tl_int32 partId) override {
    // Parts are found by part id alone; the first argument plays no role.
    auto it = hitsById.find(partId);
    return it == hitsById.end() ? nullptr : it->second;
  }
  bool HasNetSyncEntry(tl_int32 id) override { return netSync.count(id) != 0; }
  void ReleaseAttack(tl_int32 handle) override { releasedAttacks.push_back(handle); }
  // The answer depends on the region number only. The layout and the position are ignored, so a
  // test blocks a region for every point at once.
  bool RegionContains(const MsbView&, tl_int32 region, const tl_float32*) override { return blockedRegions.count(region) != 0; }
  void NotifyGeneratorRevive(tl_int32 generator, tl_int32 chr) override { notices.push_back({generator, chr}); }
  bool AreChrsSuppressed() override { return suppressed; }
  bool IsMultiplayClient() override { return client; }
  void* AllocAiPlayerData(tl_int32 id, tl_int32& playerNo) override {
    // A refusal leaves playerNo untouched and records no id.
    if (!aiDataFree) return nullptr;
    // The number is taken before the push, so the first player gets kNpcPlayerFirst and the second
    // kNpcPlayerFirst + 1. All of them share the one aiPlayer object.
    playerNo = PlayerIns::kNpcPlayerFirst + static_cast<tl_int32>(aiData.size());  // the AI players' numbers
    aiData.push_back(id);
    return &aiPlayer;
  }
  tl_int32* GetGeneratorRespawnCounters() override { return counters; }
  tl_int32 GetInitAttributeByte(tl_int32 table, tl_int32 id) override {
    auto it = attributes.find({table, id});
    // A pair the test did not enter reads as -1.
    return it == attributes.end() ? -1 : it->second;
  }
  void AddSpecialEffect(ChrIns& chr, tl_int32 id) override { effects[&chr].push_back(id); }

  std::map<const ChrIns*, ChrPhysicsState> physics;
  std::map<const ChrIns*, std::vector<tl_float32>> transforms;
  std::map<const ChrIns*, ChrModelState> models;
  std::map<const ChrIns*, bool> generatedBits;
  std::map<const void*, ChrFloorPart> floorParts;
  std::map<tl_int32, void*> hitsById;
  std::map<std::pair<tl_int32, tl_int32>, tl_int32> attributes;
  std::map<ChrIns*, std::vector<tl_int32>> effects;
  std::set<tl_int32> netSync, blockedRegions;
  std::vector<tl_int32> drawCommands, releasedAttacks, aiData;
  // The game data every AI player is handed.
  PlayerGameData aiPlayer{false};
  std::vector<std::pair<tl_int32, tl_int32>> notices;
  // Handed out by pointer, so the code under test counts directly in this array.
  tl_int32 counters[3] = {};
  bool grounded = false, suppressed = false, client = false, aiDataFree = true;
};

// An enemy whose resource readiness is set by the test and whose revivals are recorded
// (a revival clears the generate bit, as the enemy's own revival does).
class TestEnemy : public EnemyIns {
 public:
  // The model name is fixed to the "c2300" that Enemies() writes for model 0.
  TestEnemy(WorldChrEntry* entry, tl_int32 handle, const MsbPartRef* part = nullptr, tl_int32 partIndex = -1,
            tl_int32 syncId = -1)
      : EnemyIns(entry, nullptr, handle, u"c2300", -1, part, partIndex, syncId) {}
  // Starts out false, so a test must set ready before the enemy counts as loaded.
  bool IsResourceReady() const override { return ready; }
  void ReviveAt(const tl_float32 position[4], const tl_float32*, bool) override {
    // Only x is kept. That is enough to tell places apart in an Enemies() layout, where x is the
    // part's index.
    revivedAt.push_back(position[0]);
    if (entry) entry->flags = static_cast<tl_uint8>(entry->flags & ~WorldChrEntry::kGenerate);
  }
  bool ready = false;
  std::vector<tl_float32> revivedAt;
};

// Tests get a character manager from the base fixture, the fake gate, and empty layout and
// parameter managers. The usual path is Enemies() to describe a layout, Load() to register it, and
// MakeBlock() to create and activate its characters. The fixture releases the loaded layouts and
// tables itself.
class BlockChrTest : public ChrWorldTest {
 protected:
  void SetUp() override {
    ChrWorldTest::SetUp();
    SetChrWorldLinks(&links);
    ASSERT_TRUE(MsbMan::Create());
    ASSERT_TRUE(CreateParamManagers());
  }
  void TearDown() override {
    delete man;  // the characters go before the layouts they read
    man = nullptr;
    // Each successful Load() is matched by one release, and this must come before the manager is
    // destroyed.
    for (MsbResCap* c : loaded_) MsbMan::GetInstance()->ReleaseMsb(c);
    MsbMan::Destroy();
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](ResCap* c) {
      // The capsule leaves the table before it is deleted, so the table does not keep a pointer to
      // freed memory.
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
    // The gate pointer refers to a member of this fixture, so it is cleared before the fixture is
    // destroyed.
    SetChrWorldLinks(nullptr);
    ChrWorldTest::TearDown();
  }

  // A layout of block 0 ("m10_00_00_00").
  const MsbView* Load(const reswrite::MsbDesc& desc, const tl_wchar* name = u"m10_00_00_00") {
    const std::string bytes = reswrite::WriteMsb(desc);
    MsbResCap* c = MsbMan::GetInstance()->LoadMsb(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
    // A failed load returns null to the test and is not recorded, so TearDown has nothing to
    // release for it.
    if (c) loaded_.push_back(c);
    return c;
  }
  // n enemy parts of model 0 ("c2300"), entity ids 100 + i, at x = i.
  static reswrite::MsbDesc Enemies(tl_int32 n) {
    reswrite::MsbDesc d;
    d.models = {reswrite::MsbModel("c2300", 2)};
    for (tl_int32 i = 0; i < n; ++i) {
      const float at[3] = {static_cast<float>(i), 0, 0};
      const float rot[3] = {0, 0, 0};
      // Enemies(2) gives "e0" with id 100 at x = 0 and "e1" with id 101 at x = 1; Enemies(0) gives
      // the model and no parts.
      d.parts.push_back(reswrite::MsbCharacterPart("e" + std::to_string(i), 2, 0, 100 + i, at, rot, {}));
    }
    return d;
  }
  // The block's record made active with the layout (the residency's activation step).
  void ActivateRecord(tl_int32 b, const MsbView* layout) {
    WorldBlockInfo* info = man->blocks[b].blockRec;
    info->SetActiveFiles(layout, nullptr, nullptr, nullptr, nullptr);
    info->SetLocked(true);
  }
  // Creation, slice by slice, then activation.
  void MakeBlock(tl_int32 b, const MsbView* layout) {
    man->StartBlockChrCreation(man->blocks[b], layout, b);
    // Each call does one slice and returns true when the block is finished, so the loop body is
    // empty.
    while (!man->ContinueBlockChrCreation(man->blocks[b])) {
    }
    // The record has to hold the layout before the characters are activated, while creation was
    // given the layout directly.
    ActivateRecord(b, layout);
    man->ActivateBlockChrs(man->blocks[b]);
  }
  void LoadParams(const paramgen::RuleParamType& type, const std::map<std::uint32_t, paramgen::RuleRow>& rows) {
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    // Widens the name one char at a time, which is right for ASCII table names only.
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size())));
  }

  FakeWorldLinks links;
  std::vector<MsbResCap*> loaded_;
};

}  // namespace chrtest
