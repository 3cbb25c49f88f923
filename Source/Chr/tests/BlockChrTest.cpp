// Characters made from a block's map layout: the factory's choice of class and its
// in-place re-creation, the sliced creation and release of a block, the id tables of
// activation, the world character reset and the enemy generators.
#include <gtest/gtest.h>

#include "Source/Chr/ChrGenerator.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/ChrWorldHooks.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Chr/WorldBlockChrPrepare.h"
#include "Source/Chr/tests/BlockChrTestSupport.h"

namespace chrtest {

using paramgen::RuleRow;
using reswrite::MsbCharacterData;

namespace {
// Serves as both position and rotation for parts whose placement does not matter to the test.
const float kOrigin[3] = {0, 0, 0};

// Gives a character record that has just its chara-init id set. An id above 0 makes the factory
// build a player; the other fields keep their defaults.
MsbCharacterData CharaInit(std::int32_t id) {
  MsbCharacterData d;
  d.charaInitId = id;
  return d;
}
}  // namespace

// ---- the factory

TEST_F(BlockChrTest, CharaInitIdChoosesTheClassAndTheRowChoosesTheType) {
  LoadParams(paramgen::CharaInitParamType(),
             {{1, RuleRow(paramgen::CharaInitParamType()).Set("npcPlayerType", 1)},
              {2, RuleRow(paramgen::CharaInitParamType()).Set("npcPlayerType", 2)},
              {3, RuleRow(paramgen::CharaInitParamType()).Set("npcPlayerType", 3)},
              {4, RuleRow(paramgen::CharaInitParamType()).Set("npcPlayerType", 6)}});
  reswrite::MsbDesc d;
  d.models = {reswrite::MsbModel("c2300", 2)};
  const std::int32_t ids[] = {0, 1, 2, 3, 4};
  // Each part uses its own index as its id, so part 3 reads row 3 and the expected table below can
  // go by index alone.
  for (std::int32_t id : ids) d.parts.push_back(reswrite::MsbCharacterPart("p", 2, 0, -1, kOrigin, kOrigin, CharaInit(id)));
  const MsbView* layout = Load(d);
  ASSERT_NE(layout, nullptr);
  MakeBlock(0, layout);

  struct Case {
    tl_int32 index;
    bool player;
    tl_int32 chrType;
  };
  // Part 0 has id 0 and becomes an enemy of type 5. For the others the row's npcPlayerType
  // decides: 1 gives 7, 2 gives 9, 3 gives 4 and 6 gives 5. Parts 0 and 4 share type 5 but not
  // their class, so chrType alone does not tell a player from an enemy.
  const Case cases[] = {{0, false, 5}, {1, true, 7}, {2, true, 9}, {3, true, 4}, {4, true, 5}};
  for (const Case& c : cases) {
    ChrIns* chr = man->blocks[0].GetChrAt(c.index);
    ASSERT_NE(chr, nullptr) << c.index;
    EXPECT_EQ(chr->IsPlayerIns(), c.player) << c.index;
    EXPECT_EQ(chr->chrType, c.chrType) << c.index;
    EXPECT_EQ(chr->GetHandle(), MakeChrHandle(0, c.index));
    EXPECT_EQ(chr->netSyncId, ChrFactoryNetSyncId(0, c.index));
    // The cast below is valid only for a PlayerIns, so the enemy row ends here.
    if (!c.player) continue;
    // An AI-driven player in its whole form: the record's number and game data, the AI
    // manipulator pair driving it, the AI player's physics groups.
    const PlayerIns* player = static_cast<const PlayerIns*>(chr);
    // Numbers are handed out in order of creation, and the enemy at part 0 takes none. Part 1
    // therefore gets kNpcPlayerFirst itself and part 4 gets kNpcPlayerFirst + 3.
    EXPECT_EQ(player->playerNo, PlayerIns::kNpcPlayerFirst + c.index - 1) << c.index;
    EXPECT_TRUE(player->IsNpcPlayer()) << c.index;
    EXPECT_EQ(static_cast<const void*>(player->gameData), static_cast<const void*>(&links.aiPlayer)) << c.index;
    EXPECT_NE(player->GetAiManipulator(), nullptr) << c.index;
    EXPECT_EQ(player->GetPhysicsDesc().groupA, c.chrType == 4 ? 4 : 2) << c.index;
    // The mask looks at the low six bits of the byte; the upper two are left out of the check.
    EXPECT_EQ(player->GetPhysicsDesc().flagByte & 0x3F, 12) << c.index;
  }
  // Game data was requested once per player, in part order, and not for the enemy with id 0.
  EXPECT_EQ(links.aiData, (std::vector<tl_int32>{1, 2, 3, 4}));
}

TEST_F(BlockChrTest, AMultiplayClientMakesAFlaggedNpcPlayerType4) {
  LoadParams(paramgen::CharaInitParamType(), {{1, RuleRow(paramgen::CharaInitParamType()).Set("npcPlayerType", 1)}});
  // The flag in the NPC row and the client role act together here: npcPlayerType 1 by itself gives
  // type 7, as the test above shows, and this setup gives 4.
  LoadParams(paramgen::NpcParamType(), {{700, RuleRow(paramgen::NpcParamType()).Set("flags325", 0x80)}});
  MsbCharacterData data = CharaInit(1);
  data.npcParamId = 700;
  reswrite::MsbDesc d;
  d.models = {reswrite::MsbModel("c0000", 2)};
  d.parts = {reswrite::MsbCharacterPart("p", 2, 0, -1, kOrigin, kOrigin, data)};
  const MsbView* layout = Load(d);
  // The role has to be set before MakeBlock, because the factory settles the type while it creates
  // the character.
  links.client = true;
  MakeBlock(0, layout);
  ASSERT_NE(man->blocks[0].GetChrAt(0), nullptr);
  EXPECT_EQ(man->blocks[0].GetChrAt(0)->chrType, 4);
}

TEST_F(BlockChrTest, BadPartsCreateNothingAndAClassChangeAllocatesAnew) {
  reswrite::MsbDesc d = Enemies(2);
  // A part that cannot be created leaves its entry null and does not stop the run: part 2 after it
  // is still made.
  d.parts[1].modelIndex = 7;  // no such model
  d.parts.push_back(reswrite::MsbCharacterPart("npc", 2, 0, -1, kOrigin, kOrigin, CharaInit(9)));
  const MsbView* layout = Load(d);
  MakeBlock(0, layout);
  WorldBlockChr& block = man->blocks[0];
  EXPECT_NE(block.GetChrAt(0), nullptr);
  EXPECT_EQ(block.GetChrAt(1), nullptr);  // the model index leaves the list
  EXPECT_NE(block.GetChrAt(2), nullptr);

  // Part 2 names a chara-init id: an enemy standing in its entry is replaced by a new
  // player object, not rebuilt in place.
  ChrInsFactory factory;
  // ReleaseEntry empties the entry and passes ownership to the caller, who must then delete the
  // object or hand it on.
  ChrIns* old = block.chrs.ReleaseEntry(2);
  TLDelete(old);
  // The enemy is built with the address of entry 2, so the ReleaseEntry call on the next line can
  // take it from there and give it to the factory as the object to replace.
  EnemyIns* enemy = new (16, TLGetDefaultHeap()) EnemyIns(&block.chrs.entries[2], nullptr, 0, u"c2300", -1, nullptr, -1, -1);
  ChrIns* made = factory.CreateFromPart(2, 0, layout, block.chrs.ReleaseEntry(2), &block.chrs.entries[2]);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsPlayerIns());
  EXPECT_EQ(block.chrs.entries[2].chr, made);
  (void)enemy;

  // No free game data: nothing, and the entry stays free.
  links.aiDataFree = false;
  // The player made above goes first, so that the entry is empty and the null check below shows
  // that the failed creation put nothing into it.
  TLDelete(block.chrs.ReleaseEntry(2));
  EXPECT_EQ(factory.CreateFromPart(2, 0, layout, nullptr, &block.chrs.entries[2]), nullptr);
  EXPECT_EQ(block.chrs.entries[2].chr, nullptr);
  // The layout has three character parts, 0 to 2, so index 9 finds none and gives null.
  EXPECT_EQ(factory.CreateFromPart(9, 0, layout, nullptr, &block.chrs.entries[2]), nullptr);
}

TEST_F(BlockChrTest, ModelNamesThatAreNotPlainGiveNoName) {
  reswrite::MsbDesc d = Enemies(2);
  // The name holds path separators and dots. The character itself is still created; it is the
  // lookup of the name that refuses it.
  d.models.push_back(reswrite::MsbModel("c2300/../x", 2));
  d.parts[1].modelIndex = 1;
  const MsbView* layout = Load(d);
  MakeBlock(0, layout);
  char name[64];
  const ChrIns* plain = man->blocks[0].GetChrAt(0);
  const ChrIns* odd = man->blocks[0].GetChrAt(1);
  ASSERT_TRUE(plain && odd);
  EXPECT_TRUE(ChrResGetLinks().GetPartModelName(&plain->partRef, plain->partIndex, name, sizeof name));
  EXPECT_STREQ(name, "c2300");
  EXPECT_FALSE(ChrResGetLinks().GetPartModelName(&odd->partRef, odd->partIndex, name, sizeof name));
  // The buffer still held "c2300" from the call before, so an empty string proves that a refusal
  // clears it and does not leave the old name behind.
  EXPECT_STREQ(name, "");
}

TEST_F(BlockChrTest, PlacementTakesThePartsPlaceAndCollisionPart) {
  reswrite::MsbDesc d;
  d.models = {reswrite::MsbModel("c2300", 2)};
  reswrite::MsbEntryDesc collision;
  collision.name = "h0";
  collision.type = 5;
  collision.id = 4000;
  d.parts.push_back(collision);
  MsbCharacterData data;
  // Names the collision part h0. Its id 4000 leads to the hit registered below, which the
  // character then takes as its floor.
  data.collisionIndex = 0;
  const float at[3] = {3, 4, 5};
  // The layout gives angles in degrees and the character keeps radians: 90 becomes 1.5707964.
  const float rot[3] = {0, 90, 0};
  d.parts.push_back(reswrite::MsbCharacterPart("e", 2, 0, -1, at, rot, data));
  const MsbView* layout = Load(d);
  // Only the address of this variable matters; it stands for a hit object that the character keeps
  // as a pointer.
  int hit = 0;
  links.hitsById[4000] = &hit;
  ChrFloorPart part;
  part.blockIndex = 0;
  links.floorParts[&hit] = part;
  MakeBlock(0, layout);
  // GetChrAt counts character parts alone, while partIndex counts parts of all types. The first
  // character is therefore index 0 here but has partIndex 1.
  ChrIns* chr = man->blocks[0].GetChrAt(0);
  ASSERT_NE(chr, nullptr);
  EXPECT_EQ(chr->partIndex, 1);  // the first character part follows the collision part
  EXPECT_EQ(chr->floorHit, &hit);
  EXPECT_EQ(chr->drawPartRef, &hit);
  EXPECT_FLOAT_EQ(chr->homePosition[0], 3.0f);
  EXPECT_FLOAT_EQ(chr->homePosition[2], 5.0f);
  EXPECT_NEAR(chr->initialAngles[1], 1.5707964f, 1e-6f);
  EXPECT_FLOAT_EQ(links.physics[chr].prevPosition[1], 4.0f);
}

// ---- creation, activation and release of a block

TEST_F(BlockChrTest, TwentyFivePartsTakeThreeSlices) {
  const MsbView* layout = Load(Enemies(25));
  WorldBlockChr& block = man->blocks[0];
  man->StartBlockChrCreation(block, layout, 0);
  // The table has its full size before the first character exists, so entries that are still
  // waiting read as null.
  ASSERT_EQ(block.chrs.count, 25);
  const tl_int32 made[] = {10, 20, 25};
  const bool answers[] = {false, false, true};
  for (int call = 0; call < 3; ++call) {
    // One call makes at most ten characters and answers true once the last is done: 10, then 20,
    // then the remaining 5.
    EXPECT_EQ(man->ContinueBlockChrCreation(block), answers[call]);
    tl_int32 n = 0;
    for (tl_int32 i = 0; i < 25; ++i) n += block.GetChrAt(i) ? 1 : 0;
    EXPECT_EQ(n, made[call]);
  }
  // The progress value keeps the start of the last slice. It is not moved on to 25 when creation
  // ends, so use the return value and not this field to detect the end.
  EXPECT_EQ(block.createProgress, 20);
  // Not reachable before activation.
  EXPECT_EQ(man->GetChrInsByHandle(MakeChrHandle(0, 3)), nullptr);
  // The block's record is made active first; ActivateBlockChrs then registers the table through
  // which handles are resolved.
  ActivateRecord(0, layout);
  man->ActivateBlockChrs(block);
  EXPECT_EQ(man->GetChrInsByHandle(MakeChrHandle(0, 3)), block.GetChrAt(3));
}

TEST_F(BlockChrTest, TheStepWaitsForTheLayoutAndFinishesInStateFour) {
  const MsbView* layout = Load(Enemies(12));
  // Without a layout the step stays in state 1 however often it runs, and it can be released from
  // there without having finished.
  WorldBlockChrPrepare* waiting = new (8, TLGetDefaultHeap()) WorldBlockChrPrepare(0x0A000000u, 0, static_cast<const MsbView*>(nullptr));
  for (int i = 0; i < 5; ++i) waiting->Run(1.0f / 30);
  EXPECT_EQ(waiting->GetState(), 1);
  Task::Release(waiting);

  WorldBlockChrPrepare* step = new (8, TLGetDefaultHeap()) WorldBlockChrPrepare(0x0A000000u, 0, layout);
  int frames = 0;
  // The limit of 20 frames turns a step that never finishes into a failed check instead of an
  // endless loop.
  while (!step->IsFinished() && frames < 20) {
    step->Run(1.0f / 30);
    ++frames;
  }
  EXPECT_EQ(frames, 5);  // begin, bind, start, two slices
  EXPECT_EQ(step->GetBound(), &man->blocks[0]);
  // Index 11 belongs to the second slice: the first covers 0 to 9, the second 10 and 11.
  EXPECT_NE(man->blocks[0].GetChrAt(11), nullptr);
  EXPECT_STREQ(step->GetRuntimeClass()->GetName(), "WorldBlockChrPrepare");
  Task::Release(step);
}

TEST_F(BlockChrTest, ASuppressionSwitchLeavesTheTableEmptyButRegistered) {
  const MsbView* layout = Load(Enemies(4));
  // The switch is read when creation starts, so it has to be set before that call.
  links.suppressed = true;
  WorldBlockChr& block = man->blocks[0];
  man->StartBlockChrCreation(block, layout, 0);
  EXPECT_EQ(block.chrs.count, 0);
  EXPECT_TRUE(man->ContinueBlockChrCreation(block));
  man->ActivateBlockChrs(block);
  // The empty table is registered all the same, so a null slot means that the block is not active,
  // not that it has no characters.
  EXPECT_EQ(man->slotTables[0], &block.chrs);
  EXPECT_EQ(block.chrs.count, 0);
}

TEST_F(BlockChrTest, IdTablesKeepTheLowestIndexAndSkipUnsetIds) {
  reswrite::MsbDesc d = Enemies(5);
  d.parts[1].id = 500;
  // Parts 1 and 3 now share an id. Both pairs stay in the table and count towards entityIdCount,
  // but the lookup answers with part 1.
  d.parts[3].id = 500;
  d.parts[4].id = -1;
  MsbCharacterData talk;
  talk.talkId = 0;
  d.parts[0].typeData = reswrite::MsbCharacterPartData(talk);
  talk.talkId = 77;
  d.parts[2].typeData = reswrite::MsbCharacterPartData(talk);
  MakeBlock(0, Load(d));
  WorldBlockChr& block = man->blocks[0];
  EXPECT_EQ(man->FindChrHandleByEventEntityId(500), MakeChrHandle(0, 1));
  EXPECT_EQ(man->FindChrHandleByEventEntityId(102), MakeChrHandle(0, 2));
  EXPECT_EQ(block.entityIdCount, 4);  // part 4 has none
  EXPECT_EQ(block.talkIdCount, 1);    // talk id 0 makes no pair
  EXPECT_EQ(man->FindChrHandleByTalkId(77), MakeChrHandle(0, 2));
  // Each placed character answers its own part's entity id (-1 for a part without one),
  // as the talk names the character it talks for.
  for (const auto& [index, id] : std::vector<std::pair<tl_int32, tl_int32>>{{1, 500}, {2, 102}, {3, 500}, {4, -1}}) {
    const ChrIns* chr = man->GetChrInsByHandle(MakeChrHandle(0, index));
    ASSERT_NE(chr, nullptr) << index;
    EXPECT_EQ(chr->GetEventEntityId(), id) << index;
  }
}

TEST_F(BlockChrTest, SixtyFiveParkedEntriesReleaseInThreeSteps) {
  MakeBlock(0, Load(Enemies(65)));
  WorldBlockChr& block = man->blocks[0];
  // With true the characters are parked: each moves from chr to releasing in its entry and is
  // destroyed later, in steps. The slot is emptied at once, so handles stop resolving before the
  // objects are gone.
  man->ReleaseBlockChrs(block, true);
  EXPECT_EQ(man->slotTables[0], nullptr);
  EXPECT_EQ(block.GetChrAt(0), nullptr);  // parked
  EXPECT_NE(block.chrs.entries[64].releasing, nullptr);
  // False means that entries remain. Two steps are not enough for 65 entries, so one step handles
  // at most 32.
  EXPECT_FALSE(man->StepReleaseBlockChrs(block));
  EXPECT_FALSE(man->StepReleaseBlockChrs(block));
  EXPECT_TRUE(man->StepReleaseBlockChrs(block));
  // The step that finishes the last entry also frees the table and drops the layout, which leaves
  // the block ready for a new creation.
  EXPECT_EQ(block.chrs.count, 0);
  EXPECT_EQ(block.chrs.entries, nullptr);
  EXPECT_EQ(block.createLayout, nullptr);
}

TEST_F(BlockChrTest, TheHooksFillTheCharacterSlotsAndAnswerWithoutABlock) {
  WorldHooks hooks;
  InstallChrWorldHooks(hooks);
  const WorldHook slots[] = {kHookBlockChrPrepareCreate, kHookBlockChrPrepareDone, kHookBlockChrPrepareRelease,
                             kHookBlockChrActivate,      kHookBlockChrStartRelease, kHookBlockChrQueueEmpty,
                             kHookBlockChrReleaseNow};
  for (WorldHook h : slots) {
    ASSERT_NE(hooks.fn[h], nullptr) << GetWorldHookName(h);
    // The pointers in the call are null, so no block is named. Each hook has to answer true then,
    // so that a caller waiting for it can go on.
    const WorldHookCall call = {h, nullptr, nullptr, nullptr, 1.0f / 30, nullptr};
    EXPECT_TRUE(hooks.fn[h](hooks.user, call)) << GetWorldHookName(h);
  }
  // The install call fills the character slots and leaves the slot of another system alone.
  EXPECT_EQ(hooks.fn[kHookBlockPointsActivate], nullptr);
  EXPECT_EQ(GetBlockChrPrepare(0), nullptr);
}

TEST_F(BlockChrTest, AModelReloadHoldsItsCharactersOutUntilTheyLeft) {
  reswrite::MsbDesc d = Enemies(3);
  d.models.push_back(reswrite::MsbModel("c4100", 2));
  d.parts[2].modelIndex = 1;
  MakeBlock(0, Load(d));
  WorldChrEntryTable& table = man->blocks[0].chrs;
  // The state is set by hand, as no world step runs here. Entry 0 is the one character counted as
  // being in the world.
  table.entries[0].state = WorldChrEntry::kStateActive;
  // The upper-case name matches c2300, so the comparison ignores case. Both characters of that
  // model get the hold bit, including the one that is not in the world, so that it cannot enter
  // meanwhile.
  EXPECT_FALSE(table.BeginModelReload("C2300"));  // one of them is still in the world
  EXPECT_EQ(table.GetChr(0)->debugFlags3 & 0x10, 0x10);
  EXPECT_EQ(table.GetChr(1)->debugFlags3 & 0x10, 0x10);
  EXPECT_EQ(table.GetChr(2)->debugFlags3 & 0x10, 0);
  table.entries[0].state = WorldChrEntry::kStateNone;
  // The same call serves as the poll: it is repeated until it answers true, and EndModelReload
  // then lifts the hold.
  EXPECT_TRUE(table.BeginModelReload("c2300"));
  table.EndModelReload("c2300");
  EXPECT_EQ(table.GetChr(0)->debugFlags3 & 0x10, 0);
}

// ---- the world reset

TEST_F(BlockChrTest, ResetChrsRecreatesAbsentRespawningOnesAndHoldsPresentOnes) {
  LoadParams(paramgen::NpcParamType(), {{800, RuleRow(paramgen::NpcParamType()).Set("flags328", 0x02)}});
  reswrite::MsbDesc d = Enemies(3);
  MsbCharacterData kept;
  kept.npcParamId = 800;  // does not respawn
  d.parts[2].typeData = reswrite::MsbCharacterPartData(kept);
  MakeBlock(0, Load(d));
  WorldChrEntryTable& table = man->blocks[0].chrs;
  ChrIns* present = table.GetChr(0);
  ChrIns* absent = table.GetChr(1);
  ChrIns* other = table.GetChr(2);
  table.entries[0].state = WorldChrEntry::kStateActive;
  // An hp of 0 works as a marker. A re-created character starts with 1, while one that is merely
  // held out keeps the 0.
  present->hp = 0;
  absent->hp = 0;

  man->ResetBlockChrs(man->blocks[0]);
  EXPECT_EQ(table.GetChr(0), present);
  EXPECT_EQ(present->hp, 0);  // only held out
  EXPECT_EQ(present->debugFlags3 & 0x08, 0x08);
  // The object is rebuilt in the same memory, so the pointer stays valid but what it points to is
  // new. State that was kept only in the character is lost at this point.
  EXPECT_EQ(table.GetChr(1), absent);  // the same place...
  EXPECT_EQ(absent->hp, 1);            // ...a new character
  EXPECT_EQ(absent->debugFlags3 & 0x08, 0x08);
  // Part 2 is neither rebuilt nor held out; for it the reset leaves ten effect entries, 110 to
  // 119.
  EXPECT_EQ(other->debugFlags3 & 0x08, 0);
  EXPECT_EQ(links.effects[other], (std::vector<tl_int32>{110, 111, 112, 113, 114, 115, 116, 117, 118, 119}));
}

TEST_F(BlockChrTest, TheResetRunsThroughItsStatesWithTheEventSide) {
  // The enemy data stays held while a reset runs.
  struct Links : ChrResLinks {
    EneDatManImp* GetEneDatMan() override { return &eneDat; }
    EneDatManImp eneDat;
  } resLinks;
  // The links are installed before the block is made, so the characters work with this object from
  // the start.
  ChrResSetLinks(&resLinks);
  MakeBlock(0, Load(Enemies(1)));
  man->StepChrReset();
  EXPECT_EQ(resLinks.eneDat.holdCounter, 0);  // idle: nothing held
  WorldChrEntryTable& table = man->blocks[0].chrs;
  table.entries[0].state = WorldChrEntry::kStateActive;
  man->RequestChrReset();
  man->StepChrReset();
  // The character in entry 0 is still active, so the step puts the hold on it and stays in state
  // 1.
  EXPECT_EQ(man->resetState, 1);  // still in the world
  EXPECT_EQ(table.GetChr(0)->debugFlags3 & 0x08, 0x08);
  table.entries[0].state = WorldChrEntry::kStateNone;  // it left
  man->StepChrReset();
  // With nobody left in the world, one step goes from 1 to 3 and then waits for the event side.
  EXPECT_EQ(man->resetState, 3);
  man->RequestChrReset();  // refused while running
  // Asking for 5 has no effect while the state is 3: the event side has to go through 4 first.
  man->AdvanceChrResetTo5();
  EXPECT_EQ(man->resetState, 3);
  man->AdvanceChrResetTo4();
  man->StepChrReset();
  // A step in state 4 changes nothing; it is AdvanceChrResetTo5 that lets the reset finish.
  EXPECT_EQ(man->resetState, 4);
  man->AdvanceChrResetTo5();
  // Zeroed so that the 5 read afterwards can come only from the next step. That same step ends the
  // reset, returns the state to 0 and lifts the hold.
  resLinks.eneDat.holdCounter = 0;
  man->StepChrReset();
  EXPECT_EQ(resLinks.eneDat.holdCounter, 5);
  EXPECT_EQ(man->resetState, 0);
  EXPECT_EQ(table.GetChr(0)->debugFlags3 & 0x08, 0);
  delete man;  // the characters let their records go first
  man = nullptr;
  // The links object is local to this test, so the global pointer must be cleared before it goes
  // out of scope, and only after the characters that use it are gone.
  ChrResSetLinks(nullptr);
}

// ---- generators

class GeneratorTest : public BlockChrTest {
 protected:
  // Six spawn characters (parts 0-5), four points at x = 10, 20, 30, 40, and the given
  // generator record (its spawn list filled with the six parts).
  void Make(reswrite::MsbGeneratorData g, tl_int32 entityId = 1403001) {
    reswrite::MsbDesc d = Enemies(6);
    for (int i = 0; i < 4; ++i) {
      // The x value tells which point was used: region 0 lies at 10, region 1 at 20, so a revival
      // at 20 means point 1.
      const float at[3] = {10.0f * (i + 1), 0, 0};
      d.regions.push_back(reswrite::MsbPoint("pt", 0, {}, -1, at));
    }
    for (int i = 0; i < 6; ++i) g.spawns[i] = i;
    d.events = {reswrite::MsbGenerator("gen", entityId, g)};
    const MsbView* layout = Load(d);
    WorldBlockChr& block = man->blocks[0];
    man->StartBlockChrCreation(block, layout, 0);
    while (!man->ContinueBlockChrCreation(block)) {
    }
    // Stand-ins that record their revival replace the factory's enemies.
    MsbPartRef ref;
    ref.layout = layout;
    for (tl_int32 i = 0; i < 6; ++i) {
      // The factory's enemy is removed first, because its replacement is built with the address of
      // the same entry. This happens before activation, so that the generator is set up with the
      // replacements.
      TLDelete(block.chrs.ReleaseEntry(i));
      ref.part = layout->GetPartByIndex(2, i);
      chrs[i] = new (16, TLGetDefaultHeap()) TestEnemy(&block.chrs.entries[i], MakeChrHandle(0, i), &ref, i);
    }
    ActivateRecord(0, layout);
    man->ActivateBlockChrs(block);
    // The test's flag blocks in place of the controllers' (Init hands those over).
    for (tl_int32 i = 0; i < 6; ++i) block.chrs.entries[i].actionFlags = &flags[i];
    ASSERT_EQ(block.generatorCount, 1);
    gen = reinterpret_cast<Generator*>(block.generators[0]);
  }
  // Three may live at once and three start alive, so the other three of the six are held in
  // reserve. Two points are set, regions 0 and 1.
  static reswrite::MsbGeneratorData Basic() {
    reswrite::MsbGeneratorData g;
    g.maxNum = 3;
    g.initialNum = 3;
    g.points[0] = 0;
    g.points[1] = 1;
    return g;
  }
  bool Generated(int i) const { return man->blocks[0].chrs.entries[i].IsGenerated(); }

  TestEnemy* chrs[6] = {};
  ChrActionFlagBlock flags[6];
  Generator* gen = nullptr;
};

TEST_F(GeneratorTest, HoldsBackBeyondTheInitialCountAndRevivesAtTheNextPoint) {
  Make(Basic());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Generated(i), i >= 3) << i;
  EXPECT_TRUE(links.generatedBits[chrs[4]]);
  man->UpdateGenerators(0.1f);
  EXPECT_EQ(gen->waiting, 0);  // three living

  flags[1].flags = 1;  // one of the living dies
  // Clearing the timer makes the next update look for deaths at once and not wait for its
  // interval.
  gen->updateTimer = 0.0f;
  man->UpdateGenerators(0.1f);
  ASSERT_EQ(chrs[3]->revivedAt.size(), 1u);  // the first held back, at point 0
  EXPECT_FLOAT_EQ(chrs[3]->revivedAt[0], 10.0f);
  EXPECT_EQ(gen->lastPoint, 0);
  EXPECT_EQ(gen->waiting, 0);
  EXPECT_EQ(links.counters[1], 1);  // entity id 1403001 keeps count 1
  EXPECT_EQ(links.notices.size(), 1u);

  flags[2].flags = 1;
  gen->updateTimer = 0.0f;
  man->UpdateGenerators(0.1f);
  ASSERT_EQ(chrs[4]->revivedAt.size(), 1u);
  // Points are used in turn: the first revival took point 0 and this one takes point 1, at x = 20.
  EXPECT_FLOAT_EQ(chrs[4]->revivedAt[0], 20.0f);  // the next point
}

TEST_F(GeneratorTest, WithoutAValidPointItKeepsWaiting) {
  reswrite::MsbGeneratorData g = Basic();
  // The layout has four regions, 0 to 3, so index 9 matches none. The death is still counted as
  // waiting, but nobody is revived.
  g.points[0] = g.points[1] = 9;  // no such regions
  Make(g);
  flags[0].flags = 1;
  man->UpdateGenerators(0.1f);
  EXPECT_EQ(gen->waiting, 1);
  for (TestEnemy* c : chrs) EXPECT_TRUE(c->revivedAt.empty());
}

TEST_F(GeneratorTest, ALimitOfZeroNeverRunsTheTimer) {
  reswrite::MsbGeneratorData g = Basic();
  g.limit = 0;
  // Equal bounds leave no room for a random interval, so the timer can be compared with exactly 5.
  g.minInterval = g.maxInterval = 5.0f;
  Make(g);
  flags[0].flags = 1;
  for (int i = 0; i < 10; ++i) man->UpdateGenerators(1.0f);
  EXPECT_EQ(gen->waiting, 1);
  // Ten updates of one second have passed and the timer still shows its full 5 seconds. The death
  // was counted, yet with a limit of 0 the countdown does not start.
  EXPECT_FLOAT_EQ(gen->respawnTimer, 5.0f);
  EXPECT_FALSE(gen->CanRespawn());
}

TEST_F(GeneratorTest, TypeTwoWaitsForItsEntityId) {
  reswrite::MsbGeneratorData g = Basic();
  g.genType = 2;
  Make(g, 5000);
  flags[0].flags = 1;
  man->UpdateGenerators(0.1f);
  // A type 2 generator starts disabled and does not even count the death until it is switched on.
  EXPECT_EQ(gen->waiting, 0);
  man->SetGeneratorsEnabled(4999, true);
  // An id that does not match leaves it off; 5000 is the entity id given to Make.
  EXPECT_EQ(gen->enabled, 0);
  man->SetGeneratorsEnabled(5000, true);
  gen->updateTimer = 0.0f;
  man->UpdateGenerators(0.1f);
  EXPECT_EQ(chrs[3]->revivedAt.size(), 1u);
  EXPECT_EQ(links.counters[0] + links.counters[1] + links.counters[2], 0);  // no saved count
}

TEST_F(GeneratorTest, AnOccupiedPointIsSkippedButTheIndexAdvances) {
  Make(Basic());
  links.blockedRegions = {0};
  flags[0].flags = 1;
  man->UpdateGenerators(0.1f);
  EXPECT_TRUE(chrs[3]->revivedAt.empty());
  // The point counts as used although nobody appeared there. Without that the generator would try
  // the same blocked point again and could not move on to a free one.
  EXPECT_EQ(gen->lastPoint, 0);
  EXPECT_EQ(gen->waiting, 1);
  // No timer reset is needed here: the revival that is still waiting is tried again on the very
  // next update, now at point 1.
  man->UpdateGenerators(0.1f);
  ASSERT_EQ(chrs[3]->revivedAt.size(), 1u);
  EXPECT_FLOAT_EQ(chrs[3]->revivedAt[0], 20.0f);
  EXPECT_TRUE(man->IsGeneratorSpawn(chrs[5]));
  tl_float32 p[4], a[4];
  EXPECT_TRUE(man->FindGeneratorPlacement(chrs[5], p, a));
  // x = 10 is point 0, which is still listed as blocked, so this lookup does not ask whether the
  // point is occupied.
  EXPECT_FLOAT_EQ(p[0], 10.0f);
}

}  // namespace chrtest
