// The world character manager: handles, the player and replay-ghost tables, table
// registration, the id lookups, the player's type change and the oversize world.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/ChrThreads.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/GameData/PlayerGameData.h"

namespace chrtest {

// Checks how characters are stored in the world manager and found again. FillBlock puts enemies
// into a block's entry table, and RegisterChrTable makes that table reachable by its slot; a
// handle is then split into slot and index to get back to the character. CreatePlayerTables adds
// two tables after the blocks, one for players and one for replay ghosts. Fake links stand in for
// controls, game data and the online session, so tests can set what the manager reads and see what
// it asked for. Later tests load a small map layout to check what an enemy takes from its map
// part.
TEST(ChrHandles, PackingOfBothForms) {
  // 268484613 is 0x1000C005: the kind bits 0x10000000, slot 3 shifted left by 14 bits (49152), and
  // index 5.
  EXPECT_EQ(MakeChrHandle(3, 5), 268484613);
  EXPECT_EQ(ChrHandleSlot(268484613), 3);
  EXPECT_EQ(ChrHandleIndex(268484613), 5);
  // The short form has no kind bits and shifts the slot by 11: 3 * 2048 + 5 = 6149.
  EXPECT_EQ(MakeChrShortHandle(3, 5), 6149u);
  EXPECT_EQ(ChrShortHandleSlot(6149), 3);
  EXPECT_EQ(ChrShortHandleIndex(6149), 5);
}

TEST_F(ChrWorldTest, HandleLookups) {
  std::vector<EnemyIns*> chrs = FillBlock(1, 6);
  man->RegisterChrTable(1, &man->blocks[1].chrs);
  EXPECT_EQ(man->GetChrInsByHandle(-1), nullptr);
  EXPECT_EQ(man->GetChrInsByHandle(MakeChrHandle(1, 5)), chrs[5]);
  // The block holds six characters, so index 5 is the last one and 6 finds nothing.
  EXPECT_EQ(man->GetChrInsByHandle(MakeChrHandle(1, 6)), nullptr);  // index out of range
  // Kind bits are not checked.
  EXPECT_EQ(man->GetChrInsByHandle(MakeChrHandle(1, 2) & 0x0FFFFFFF), chrs[2]);
  EXPECT_EQ(man->GetChrEntryByHandle(MakeChrHandle(1, 2)), &man->blocks[1].chrs.entries[2]);
  // A slot at blockCount + 2 or beyond is refused even with a table there.
  const tl_int32 beyond = man->blockCount + 2;
  // Written straight into the slot table, past RegisterChrTable, so that only the range check can
  // refuse it. Valid slots are the blocks, then the players at blockCount and the ghosts at
  // blockCount + 1.
  man->slotTables[beyond] = &man->blocks[1].chrs;
  EXPECT_EQ(man->GetChrInsByHandle(MakeChrHandle(beyond, 0)), nullptr);
  man->slotTables[beyond] = nullptr;
  EXPECT_EQ(man->GetChrInsByHandleInBlocks(MakeChrHandle(1, 3)), chrs[3]);
  EXPECT_EQ(man->GetChrInsByShortHandle(static_cast<tl_int32>(MakeChrShortHandle(1, 4))), chrs[4]);
  EXPECT_EQ(man->GetChrInsByShortHandle(-1), nullptr);
  EXPECT_EQ(man->FindChrInsByShortHandleInBlocks(0xFFFF), nullptr);
  EXPECT_EQ(man->FindChrInsByShortHandleInBlocks(static_cast<tl_int32>(MakeChrShortHandle(1, 1))), chrs[1]);
}

// A network source that names where its player starts.
class StartSource : public ChrManipulator {
 public:
  explicit StartSource(bool named) : named_(named) {}
  tl_int32 GetKind() const override { return kKindNetwork; }
  // On false the outputs are left untouched, so a caller may use them only after true.
  bool TakeWarp(Vec4* position, Vec4* angles, tl_int32) override {
    if (!named_) return false;
    *position = Vec4{3.0f, 4.0f, 5.0f, 1.0f};
    *angles = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    return true;
  }

 private:
  bool named_;
};

class StartCtrlLinks : public FakeCtrlLinks {
 public:
  // Replaces the network source alone; other kinds go to the ordinary fake.
  ChrManipulator* CreateManipulator(ChrIns& chr, tl_int32 kind, tl_int32 thinkId, tl_int32 npcId) override {
    if (kind != ChrManipulator::kKindNetwork) return FakeCtrlLinks::CreateManipulator(chr, kind, thinkId, npcId);
    // Each source copies the flag as it is now, so changing `named` later affects only players
    // created after that.
    return new (16, TLGetDefaultHeap()) StartSource(named);
  }
  bool named = true;
};

// Game data by player number, and one physics record that every warp writes.
class PlayerDataLinks : public ChrWorldLinks {
 public:
  PlayerGameData* GetLocalPlayerGameData() override { return &localData; }
  PlayerGameData* GetPlayerGameData(tl_int32 playerNo) override {
    // Keeps the numbers asked for, which lets the test prove that the local player never goes
    // through this lookup.
    asked.push_back(playerNo);
    return &remoteData;
  }
  // One record serves every character, so it shows the last warp written and must be cleared
  // between cases.
  ChrPhysicsState* GetPhysics(const ChrIns&) override { return &physics; }
  PlayerGameData localData, remoteData;
  std::vector<tl_int32> asked;
  ChrPhysicsState physics;
};

TEST_F(ChrWorldTest, PlayersTakeTheirCreationValuesAndTheRemoteOneItsSourcesStart) {
  StartCtrlLinks starts;
  PlayerDataLinks data;
  // Both links go in before a player is created, because creation reads the manipulator, the game
  // data and the physics record through them.
  SetChrCtrlLinks(&starts);
  SetChrWorldLinks(&data);
  man->CreatePlayerTables();
  // The local player: CHR_TYPE, then player number; the pad kind's physics flags.
  PlayerIns* local = man->CreateLocalPlayer(2, 7);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->chrType, 2);
  EXPECT_EQ(local->playerNo, 7);
  EXPECT_EQ(static_cast<void*>(local->gameData), static_cast<void*>(&data.localData));
  EXPECT_EQ(local->GetPhysicsDesc().flagByte & 0x3F, 44);
  EXPECT_EQ(data.physics.warpFlags[0], 0);  // the local player is placed by the game flow

  // A remote player: player number, then CHR_TYPE; its game data by number, and the
  // start its network source names.
  int peer = 0;
  PlayerIns* remote = man->CreateRemotePlayer(3, 1, &peer);
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(remote->playerNo, 3);
  EXPECT_EQ(remote->chrType, 1);
  // One entry: the remote player's 3. The local player's data came from its own getter.
  EXPECT_EQ(data.asked, (std::vector<tl_int32>{3}));
  EXPECT_EQ(static_cast<void*>(remote->gameData), static_cast<void*>(&data.remoteData));
  EXPECT_EQ(remote->GetManipulatorKind(), ChrManipulator::kKindNetwork);
  // The low six bits are 0x0C here against 0x2C for the local player, so the two differ in bit
  // 0x20.
  EXPECT_EQ(remote->GetPhysicsDesc().flagByte & 0x3F, 12);
  EXPECT_EQ(data.physics.position[0], 3.0f);
  EXPECT_EQ(data.physics.position[1], 4.0f);
  EXPECT_EQ(data.physics.position[2], 5.0f);
  EXPECT_EQ(data.physics.warpFlags[0], 1);

  // A source that names no start leaves the physics character where it is.
  starts.named = false;
  // Clears the 3, 4, 5 left by the previous player, which would otherwise look like a warp.
  data.physics = ChrPhysicsState();
  PlayerIns* unplaced = man->CreateRemotePlayer(4, 1, &peer);
  ASSERT_NE(unplaced, nullptr);
  EXPECT_EQ(data.physics.position[0], 0.0f);
  EXPECT_EQ(data.physics.warpFlags[0], 0);

  // The players go while the links they were created with are still installed. Both link objects
  // are locals of this test, so the manager must not keep them afterwards; the fixture's own
  // control links are put back.
  man->ReleaseAll();
  SetChrWorldLinks(nullptr);
  SetChrCtrlLinks(&ctrl);
}

TEST_F(ChrWorldTest, ThePlayerTable) {
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->GetHandle(), MakeChrHandle(man->blockCount, 0));
  // A second request returns the existing player and ignores the new type and number; the factory
  // count below stays at 1.
  EXPECT_EQ(man->CreateLocalPlayer(1, 1), local);
  EXPECT_EQ(factory.players, 1);
  EXPECT_TRUE(local->IsLocalPlayer());
  EXPECT_FALSE(local->IsRemotePlayer());
  EXPECT_EQ(man->GetFocusChr(), local);

  // Remote players take entries 1-3, never 0, even when 0 is free.
  man->RemoveChr(local);
  EXPECT_EQ(man->localPlayer, nullptr);
  EXPECT_EQ(man->players.entries[0].chr, nullptr);
  EXPECT_NE(local->removalFlags & 0x10, 0);  // alive until the frame's deferred deletes
  EXPECT_EQ(local->GetEntry(), nullptr);
  deferred->Run();
  deferred->Run();  // list 1 runs on the second
  for (tl_int32 i = 1; i <= 3; ++i) {
    PlayerIns* remote = man->CreateRemotePlayer(0, 0, nullptr);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->GetHandle(), MakeChrHandle(man->blockCount, i));
    EXPECT_TRUE(remote->IsRemotePlayer());
  }
  // Entries 1 to 3 are full and entry 0 is free, yet a fourth remote player is refused: entry 0 is
  // kept for the local player.
  EXPECT_EQ(man->CreateRemotePlayer(0, 0, nullptr), nullptr);
  EXPECT_EQ(man->players.entries[0].chr, nullptr);

  // Fifteen replay ghosts, no sixteenth.
  for (tl_int32 i = 0; i < WorldChrManImp::kReplayGhostCount; ++i) {
    PlayerIns* ghost = man->CreateReplayGhost();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->GetHandle(), MakeChrHandle(man->blockCount + 1, i));
  }
  EXPECT_EQ(man->CreateReplayGhost(), nullptr);
  EXPECT_EQ(man->CountReplayGhosts(), 15);
  EXPECT_EQ(factory.ghosts, 15);
  EXPECT_EQ(man->GetChrInsByHandle(MakeChrHandle(man->blockCount + 1, 14)), man->replayGhosts.entries[14].chr);
}

TEST_F(ChrWorldTest, RegisteringTablesKeepsThemSortedAndOnce) {
  FillBlock(2, 1);
  FillBlock(0, 1);
  man->CreatePlayerTables();
  // Registered as 2, then 0, with the player tables already in, so the order checked below comes
  // from sorting by slot and not from the order of the calls.
  man->RegisterChrTable(2, &man->blocks[2].chrs);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  ASSERT_EQ(man->activeBlockCount, 2);
  EXPECT_EQ(man->activeBlocks[0], &man->blocks[0]);
  EXPECT_EQ(man->activeBlocks[1], &man->blocks[2]);
  ASSERT_EQ(man->tableCount, 4);
  // The two blocks, then the player and ghost tables, which always follow the last block slot.
  const tl_int32 slots[] = {0, 2, man->blockCount, man->blockCount + 1};
  for (tl_int32 i = 0; i < 4; ++i) EXPECT_EQ(man->tables[i].slot, slots[i]);

  // A registered slot: only the slot table changes.
  WorldChrEntryTable other;
  // Lookups by handle go through slotTables and would now see the new table, while the sorted list
  // still points at the old one.
  man->RegisterChrTable(2, &other);
  EXPECT_EQ(man->slotTables[2], &other);
  EXPECT_EQ(man->tables[1].table, &man->blocks[2].chrs);
  EXPECT_EQ(man->tableCount, 4);
  EXPECT_EQ(man->activeBlockCount, 2);

  // Null unregisters the slot. The lists close the gap: block 2 moves to the front, and the freed
  // tail becomes null in activeBlocks and -1 in tables.
  man->RegisterChrTable(0, nullptr);
  EXPECT_EQ(man->slotTables[0], nullptr);
  ASSERT_EQ(man->activeBlockCount, 1);
  EXPECT_EQ(man->activeBlocks[0], &man->blocks[2]);
  EXPECT_EQ(man->activeBlocks[1], nullptr);
  EXPECT_EQ(man->tableCount, 3);
  EXPECT_EQ(man->tables[0].slot, 2);
  EXPECT_EQ(man->tables[3].slot, -1);
  // `other` is a local, so slot 2 gets the block's own table back before it goes out of scope.
  man->RegisterChrTable(2, &man->blocks[2].chrs);
}

TEST_F(ChrWorldTest, EntityAndTalkIds) {
  std::vector<EnemyIns*> b0 = FillBlock(0, 3);
  std::vector<EnemyIns*> b2 = FillBlock(2, 2);
  b0[0]->eventEntityId = 500;
  b0[1]->eventEntityId = 400;
  b0[2]->eventEntityId = 400;  // a duplicate: the lowest entry answers
  b0[1]->partDataValue = 77;
  b2[0]->eventEntityId = 900;
  b2[1]->partDataValue = 0;  // no talk id
  // The id tables are built from the characters' fields, so the ids have to be set before this
  // call.
  man->blocks[0].BuildIdTables();
  man->blocks[2].BuildIdTables();
  man->RegisterChrTable(2, &man->blocks[2].chrs);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  local->eventEntityId = 900;  // blocks come before players
  local->partDataValue = 88;   // talk ids never reach the players

  EXPECT_EQ(man->FindChrHandleByEventEntityId(-5), -1);
  // Both b0[1] and b0[2] carry 400, and entry 1 answers.
  EXPECT_EQ(man->FindChrHandleByEventEntityId(400), b0[1]->GetHandle());
  EXPECT_EQ(man->FindChrHandleByEventEntityId(500), b0[0]->GetHandle());
  EXPECT_EQ(man->FindChrHandleByEventEntityId(900), b2[0]->GetHandle());
  local->eventEntityId = 1000;  // the local player answers 10000 whatever its field holds
  // The local player's field holds 1000 now and is still not found by it; the next line reaches
  // that player by 10000.
  EXPECT_EQ(man->FindChrHandleByEventEntityId(1000), -1);
  EXPECT_EQ(man->FindChrHandleByEventEntityId(10000), local->GetHandle());
  EXPECT_EQ(man->FindChrHandleByEventEntityId(401), -1);
  EXPECT_EQ(man->FindChrHandleByTalkId(77), b0[1]->GetHandle());
  EXPECT_EQ(man->FindChrHandleByTalkId(88), -1);
  EXPECT_EQ(man->FindChrHandleByTalkId(0), -1);
  const ChrIdHandle table[] = {{1, 10}, {3, 30}, {5, 50}, {7, 70}};
  // Probes below, between and above the stored ids: 3 gives 30, while 0, 4 and 8 give -1.
  for (tl_int32 id = 0; id <= 8; ++id) EXPECT_EQ(FindIdHandle(table, 4, id), id % 2 ? id * 10 : -1) << id;
  // With a count of 0 the array is not searched, although its first element has id 1.
  EXPECT_EQ(FindIdHandle(table, 0, 1), -1);
}

TEST_F(ChrWorldTest, ShortHandlesOfPlayersUseTheirSessionSlot) {
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  PlayerIns* remote = man->CreateRemotePlayer(0, 0, &online);
  // The session slots differ from the table entries: the local player is entry 0 but slot 2, and
  // the remote one is entry 1 but slot 0.
  online.slots = {{local, 2}, {remote, 0}};
  online.peers = {{remote, &online}};
  const tl_uint32 shortHandle = man->GetShortHandle(local);
  EXPECT_EQ(shortHandle, MakeChrShortHandle(man->blockCount, 2));
  // This lookup maps the index back through the session slots and so returns the same player.
  // Reading entry 2 directly, as the plain lookup does, finds no player there.
  EXPECT_EQ(man->FindChrInsByShortHandleInBlocks(static_cast<tl_int32>(shortHandle)), local);
  // The plain lookup reads the player entry with that index instead.
  EXPECT_EQ(man->GetChrInsByShortHandle(static_cast<tl_int32>(shortHandle)), man->players.entries[2].chr);
  EXPECT_EQ(man->GetShortHandle(nullptr), kChrShortHandleNone);
  EXPECT_EQ(man->FindPlayerInsBySlot(0), remote);
  EXPECT_EQ(man->FindPlayerByPeerHandle(&online), remote);
  EXPECT_EQ(man->FindPlayerByPeerHandle(nullptr), nullptr);
}

TEST_F(ChrWorldTest, SetPlayerChrTypeGivesTheTeamByTypeAndCode) {
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  const tl_int32 handle = local->GetHandle();
  struct Case {
    tl_int32 type;
    tl_int8 code;
    tl_int32 team;
  };
  // Each row is type, code and expected team. For types 2 and 13 the code decides: type 2 gives 18
  // for code 10 but 17 for code 8, and type 13 gives 2 for code 13 but 17 for code 14.
  const Case cases[] = {{2, 2, 16}, {2, 10, 18}, {2, 34, 16}, {2, 8, 17}, {2, 0, 3},  {13, 13, 2}, {13, 14, 17},
                        {13, 0, 16}, {6, 0, 0},  {10, 2, 0},  {11, 13, 0}, {0, 0, 1}, {8, 0, 4},   {12, 0, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " code " << int(c.code));
    // The type changes in place: the handle stays valid through all the cases, and the same player
    // comes back each time.
    EXPECT_EQ(man->SetPlayerChrType(handle, c.type, c.code), local);
    EXPECT_EQ(local->chrType, c.type);
    EXPECT_EQ(local->teamType, c.team);
  }
  // A team of 5 stays; the dead bit is cleared and the collision filter revived.
  local->teamType = 5;
  man->players.entries[0].flags |= WorldChrEntry::kDead;
  man->SetPlayerChrType(handle, 2, 2);
  EXPECT_EQ(local->teamType, 5);
  EXPECT_FALSE(man->players.entries[0].IsDead());
  // Only players.
  std::vector<EnemyIns*> b0 = FillBlock(0, 1);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  // The handle finds a living enemy, but the call answers null because that character is not a
  // player.
  EXPECT_EQ(man->SetPlayerChrType(b0[0]->GetHandle(), 2, 2), nullptr);
  EXPECT_EQ(man->SetPlayerChrType(-1, 2, 2), nullptr);
}

TEST_F(ChrWorldTest, MultiplayFlags) {
  man->CreatePlayerTables();
  man->CreateLocalPlayer(0, 0);
  PlayerIns* remote = man->CreateRemotePlayer(0, 0, nullptr);
  remote->chrType = 1;
  online.state = 3;
  online.multiplay = true;
  man->UpdateMultiplayFlags();
  EXPECT_EQ(man->remotePlayersActive, 1);
  EXPECT_EQ(man->chrType1Present, 1);
  // The remote player and the multiplay flag are unchanged; the session state alone, going from 3
  // to 5, clears both results.
  online.state = 5;
  man->UpdateMultiplayFlags();
  EXPECT_EQ(man->remotePlayersActive, 0);
  EXPECT_EQ(man->chrType1Present, 0);
}

TEST_F(ChrWorldTest, VisitStopsATableAtTheFirstTrue) {
  std::vector<EnemyIns*> b0 = FillBlock(0, 3);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  struct Counter : WorldChrManImp::Visitor {
    bool Visit(ChrIns* chr) override {
      ++seen;
      // True ends the walk through the current table.
      return chr == stop;
    }
    int seen = 0;
    ChrIns* stop = nullptr;
  } counter;
  counter.stop = b0[1];
  // b0[0] is passed in and not visited, b0[1] answers true, and b0[2] is never reached, which
  // leaves a count of 1.
  man->VisitChrs(counter, b0[0]);
  EXPECT_EQ(counter.seen, 1);
}

// A world info beyond 9 areas or 27 blocks fills the inline records only.
class OversizeWorld : public WorldInfo {
 public:
  OversizeWorld() {
    // 12 areas and 31 blocks, against the limits of 9 and 27.
    areaCount_ = 12;
    blockCount_ = 31;
  }
};

TEST(WorldChrManOversize, FillsOnlyTheInlineRecords) {
  OversizeWorld world;
  WorldChrManImp man(&world);
  EXPECT_EQ(man.areaCount, WorldChrManImp::kMaxAreas);
  EXPECT_EQ(man.blockCount, WorldChrManImp::kMaxBlocks);
  man.CreatePlayerTables();
  // The player and ghost slots follow the clamped block count: 27 and 28, not 31 and 32.
  EXPECT_EQ(man.tables[0].slot, 27);
  EXPECT_EQ(man.tables[1].slot, 28);
  EXPECT_NE(man.CreateLocalPlayer(0, 0), nullptr);
  EXPECT_EQ(man.GetChrInsByHandle(MakeChrHandle(27, 0)), man.localPlayer);
}

TEST(WorldChrManThreads, BothWorkersRunAndEndWithTheManager) {
  WorldInfo world;
  // Created with new so that the test chooses the moment of destruction and can wait for the
  // threads at the delete below.
  WorldChrManImp* man = new WorldChrManImp(&world);
  ASSERT_NE(man->GetProxyThread(), nullptr);
  ASSERT_NE(man->GetUpdateThread(), nullptr);
  EXPECT_STREQ(man->GetProxyThread()->GetThread()->GetName(), "ChrProxyThreadMan::Thread");
  EXPECT_STREQ(man->GetUpdateThread()->GetThread()->GetName(), "ChrInsManThread::Thread");
  delete man;  // both threads quit and are waited for
}

}  // namespace chrtest

namespace chrtest {

TEST_F(ChrWorldTest, LocalPlayerPlayRegionAndHitPart) {
  // With no local player both questions answer false instead of reading a region id.
  EXPECT_FALSE(man->IsLocalPlayerInPlayRegion());
  EXPECT_FALSE(man->IsLocalPlayerPlayRegionOpen());
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  // The two questions differ. Ids from 0 to 999999 are inside and open, and 1000000 is the first
  // beyond. -2 is open without being inside a region, and -15 depends on a flag and stays closed
  // here.
  const struct {
    tl_int32 id;
    bool inRegion, open;
  } cases[] = {{0, true, true}, {999999, true, true}, {1000000, false, false}, {-1, false, false}, {-2, false, true},
               {-15, false, false}};  // flag 5: no flag store here
  for (const auto& c : cases) {
    local->playRegionId = c.id;
    EXPECT_EQ(man->IsLocalPlayerInPlayRegion(), c.inRegion) << c.id;
    EXPECT_EQ(man->IsLocalPlayerPlayRegionOpen(), c.open) << c.id;
  }
  int part = 0;
  EXPECT_FALSE(man->IsLocalPlayerAliveOnHitPart(nullptr));
  // Parts are compared by address, so a plain int can serve as one.
  local->floorHit = &part;
  EXPECT_TRUE(man->IsLocalPlayerAliveOnHitPart(&part));
  ChrActionFlagBlock block;
  // The player's hp is untouched at this point; this bit alone makes the answer false.
  block.flags = 1;
  man->players.entries[0].actionFlags = &block;
  EXPECT_FALSE(man->IsLocalPlayerAliveOnHitPart(&part));
  // Takes the flags out again so that the next check depends on hp only, and so that the entry
  // does not keep the address of a local.
  man->players.entries[0].actionFlags = nullptr;
  local->hp = 0;
  EXPECT_FALSE(man->IsLocalPlayerAliveOnHitPart(&part));
}

TEST_F(ChrWorldTest, KillChrsBelowHeightOfOneBlockAndModel) {
  std::vector<EnemyIns*> b1 = FillBlock(1, 3);  // map 0x0A010000: area 10, block 1
  std::vector<EnemyIns*> b2 = FillBlock(2, 1);  // area 11
  man->RegisterChrTable(1, &man->blocks[1].chrs);
  man->RegisterChrTable(2, &man->blocks[2].chrs);
  for (EnemyIns* chr : b1) chr->SetMaxHp(50), chr->SetHp(50);
  b2[0]->SetMaxHp(50), b2[0]->SetHp(50);
  b1[0]->initialPosition[1] = -10.0f;
  b1[1]->initialPosition[1] = 5.0f;
  b1[2]->initialPosition[1] = -10.0f;
  b1[2]->modelId = 2310;
  b2[0]->initialPosition[1] = -10.0f;
  // Kills what is below height 0 in area 10, block 1, with model 2300, and all of these must hold.
  // b1[0] at -10 meets them. b1[1] is too high at 5, b1[2] has model 2310, and b2[0] is low enough
  // but on another map.
  man->KillChrsBelowHeight(10, 1, 0.0f, 2300);
  EXPECT_EQ(b1[0]->hp, 0);
  EXPECT_EQ(b1[1]->hp, 50);  // above
  EXPECT_EQ(b1[2]->hp, 50);  // another model
  EXPECT_EQ(b2[0]->hp, 50);  // another area
}

}  // namespace chrtest

#include <cstring>
#include <string>

#include "Source/Res/Map/MsbResCap.h"
#include "tools/reswrite/ResWriter.h"

namespace chrtest {

// Type data of an enemy part: think id at 8, NPC parameter id at 12, talk id at 16 and
// chara-init id at 24.
std::string EnemyData(tl_int32 think, tl_int32 npc, tl_int32 talk, tl_int32 charaInit) {
  std::string d(64, '\0');
  const tl_int32 words[][2] = {{8, think}, {12, npc}, {16, talk}, {24, charaInit}};
  // Each pair is a byte offset and a value, copied as four bytes; everything between the words
  // stays zero.
  for (const auto& w : words) std::memcpy(&d[static_cast<size_t>(w[0])], &w[1], 4);
  return d;
}

// Writes a small map layout to bytes in memory and loads it through the map manager, so the
// enemies under test read real part records. The manager is a singleton, created in SetUp and
// destroyed in TearDown, and the layout is valid only between the two.
class PlacedChrTest : public ChrWorldTest {
 protected:
  void SetUp() override {
    ChrWorldTest::SetUp();
    ASSERT_TRUE(MsbMan::Create());
    reswrite::MsbDesc d;
    d.models = {reswrite::MsbModel("c2300", 2)};
    reswrite::MsbEntryDesc piece;
    piece.name = "piece";
    reswrite::MsbEntryDesc enemy;
    enemy.name = "c2300_0000";
    enemy.type = 2;
    enemy.typeData = EnemyData(900, 1200, 55, 3000);
    // A copy of the enemy, so it keeps type 2 and the tests see only a different name and
    // different type data.
    reswrite::MsbEntryDesc unplaced = enemy;
    unplaced.name = "c2300_0001";
    unplaced.typeData = EnemyData(0, 0, 0, -1);
    // The order fixes the indices used with PartAt: 0 is the piece, 1 the enemy with ids, 2 the
    // one whose chara-init word is -1.
    d.parts = {piece, enemy, unplaced};
    const std::string bytes = reswrite::WriteMsb(d);
    // The name gives area 10, block 1, which is block index 1 in the test world. `bytes` ends with
    // this method while the layout is used afterwards, so the layout cannot depend on that buffer.
    layout = MsbMan::GetInstance()->LoadMsb(u"m10_01_00_00", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    ASSERT_NE(layout, nullptr);
  }
  void TearDown() override {
    // The layout goes back to the manager before the manager itself is destroyed.
    MsbMan::GetInstance()->ReleaseMsb(layout);
    MsbMan::Destroy();
    ChrWorldTest::TearDown();
  }
  MsbPartRef PartAt(tl_int32 index) const {
    MsbPartRef ref;
    ref.layout = layout;
    ref.part = layout->GetEntry(kMsbParts, index);
    return ref;
  }
  MsbResCap* layout = nullptr;
};

TEST_F(PlacedChrTest, APlacedEnemyReadsItsPartAndBlock) {
  WorldBlockChr& block = man->blocks[1];
  ASSERT_TRUE(block.chrs.Allocate(2));
  const MsbPartRef part = PartAt(1);
  // Lives on the stack but is tied to a real entry of block 1, so the manager can find it once the
  // table is registered.
  EnemyIns chr(&block.chrs.entries[0], nullptr, MakeChrHandle(1, 0), u"c2300", 0, &part, 1, -1);
  EXPECT_EQ(chr.blockIndex, 1);
  EXPECT_EQ(chr.charaInitId, 3000);
  EXPECT_EQ(chr.partDataValue, 55);
  EXPECT_EQ(chr.GetPartDataValue(), 55);
  ASSERT_NE(chr.navPosition, nullptr);
  EXPECT_EQ(chr.navPosition->owner, world.GetBlockInfo(1));
  EXPECT_EQ(chr.navPosition->ownerIndex, world.GetBlockInfo(1)->GetWorldBlockIndex());

  // The AI manipulator takes its ids from the part while its chara-init word is not
  // negative; without it the enemy's own NPC parameter reference (its creation value).
  ChrManipulator* aipart = chr.CreateManipulator(&part, 6);
  EXPECT_NE(aipart, nullptr);
  // The caller owns the manipulator. The fake recorded the ids while creating it, so they can
  // still be read after the delete.
  TLDelete(aipart);
  EXPECT_EQ(ctrl.lastThinkId, 900);
  EXPECT_EQ(ctrl.lastNpcId, 1200);
  const MsbPartRef other = PartAt(2);
  ChrManipulator* aiother = chr.CreateManipulator(&other, 6);
  EXPECT_NE(aiother, nullptr);
  TLDelete(aiother);
  EXPECT_EQ(ctrl.lastNpcId, 0);

  // Its short handle: the block, and its place among the layout's enemy parts.
  man->RegisterChrTable(1, &block.chrs);
  // The enemy is part 1 of the layout, but the piece before it is not counted among the enemies,
  // so its index is 0.
  EXPECT_EQ(man->GetShortHandle(&chr), MakeChrShortHandle(1, 0));
  EXPECT_EQ(man->GetChrInsByMapPart(0, part), &chr);
  // The table is unregistered and the entry emptied before `chr` goes out of scope; otherwise both
  // would lead to a destroyed object, and the table would treat a stack object as its own.
  man->RegisterChrTable(1, nullptr);
  block.chrs.entries[0].chr = nullptr;  // the character is the test's own
}

TEST_F(PlacedChrTest, AnEnemyOfAnotherKindOfPartTakesNothingFromIt) {
  // An entry outside any block table, so the block index checked below has to come from the part's
  // layout.
  WorldChrEntry entry;
  const MsbPartRef piece = PartAt(0);
  EnemyIns chr(&entry, nullptr, 0x10000000, u"c2300", 0, &piece, 0, -1);
  EXPECT_EQ(chr.blockIndex, 1);  // placed all the same
  // The piece is not an enemy part, so its type data is not read, and these two fields keep their
  // defaults of -1 and 0.
  EXPECT_EQ(chr.charaInitId, -1);
  EXPECT_EQ(chr.partDataValue, 0);
}

}  // namespace chrtest
