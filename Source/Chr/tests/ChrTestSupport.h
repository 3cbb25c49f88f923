// Shared fixtures of the character tests: a world of a few blocks, fakes of the
// neighbours' gates, and block characters made in a block's table.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldRes.h"
#include "Source/Sys/DelayDeleteManImp.h"

namespace chrtest {

using namespace NS_ZARN;

// Counts proxy steps and manipulator requests; positions are set per controller.
class FakeCtrlLinks : public ChrCtrlLinks {
 public:
  ChrManipulator* CreateManipulator(ChrIns&, tl_int32 kind, tl_int32 thinkId, tl_int32 npcParamId) override {
    lastKind = kind;
    lastThinkId = thinkId;
    lastNpcId = npcParamId;
    ++manipulators;
    // A real object: the players own and delete what they are handed.
    return new (16, TLGetDefaultHeap()) ChrManipulator();
  }
  void UpdatePhysicsProxy(ChrCtrl*) override { steps.fetch_add(1); }
  bool GetPhysicsPosition(const ChrCtrl* ctrl, tl_float32 out[4]) override {
    const tl_float32* p = reinterpret_cast<const tl_float32*>(ctrl);
    for (int i = 0; i < 4; ++i) out[i] = p[i];
    return true;
  }
  void ReviveCollisionFilter(ChrCtrl*) override { ++revived; }

  std::atomic<tl_int32> steps{0};
  tl_int32 manipulators = 0, lastKind = -1, lastThinkId = 0, lastNpcId = 0, revived = 0;
};

// The factory's player creation: counts what it made.
class FakeFactory : public ChrInsFactoryLinks {
 public:
  PlayerIns* CreatePlayerIns(WorldChrEntry* entry, tl_int32 handle, tl_int32 a, tl_int32 b, const void* peer,
                             bool local) override {
    ++players;
    return ChrInsFactoryLinks::CreatePlayerIns(entry, handle, a, b, peer, local);
  }
  PlayerIns* CreateReplayGhostIns(WorldChrEntry* entry, tl_int32 handle, tl_int32 value) override {
    ++ghosts;
    return ChrInsFactoryLinks::CreateReplayGhostIns(entry, handle, value);
  }
  tl_int32 players = 0, ghosts = 0;
};

// Session slots by player, for the short-handle lookups.
class FakeOnline : public ChrOnlineLinks {
 public:
  tl_int32 GetSessionSlot(const PlayerIns& player) override {
    for (auto& s : slots) {
      if (s.first == &player) return s.second;
    }
    return -1;
  }
  bool IsSamePeer(const PlayerIns& player, const void* peer) override {
    for (auto& p : peers) {
      if (p.first == &player) return p.second == peer;
    }
    return false;
  }
  tl_int32 GetSessionState() override { return state; }
  bool IsGameManMultiplay() override { return multiplay; }
  std::vector<std::pair<const PlayerIns*, tl_int32>> slots;
  std::vector<std::pair<const PlayerIns*, const void*>> peers;
  tl_int32 state = 0;
  bool multiplay = false;
};

class ChrWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetChrCtrlLinks(&ctrl);
    SetChrInsFactoryLinks(&factory);
    SetChrOnlineLinks(&online);
    deferred = DelayDeleteManImp::Create();
    const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u, 0x0B000000u};
    ASSERT_TRUE(world.BuildFromMapIdSet(ids, 3));
    man = new WorldChrManImp(&world);
    ASSERT_EQ(WorldChrManImp::GetInstance(), man);
  }
  void TearDown() override {
    delete man;
    EXPECT_EQ(WorldChrManImp::GetInstance(), nullptr);
    DelayDeleteManImp::DestroyForTesting();
    SetChrCtrlLinks(nullptr);
    SetChrInsFactoryLinks(nullptr);
    SetChrOnlineLinks(nullptr);
  }

  // Fills block b's table with n enemies (entry index i, handle of the block), registers
  // it and returns the characters.
  std::vector<EnemyIns*> FillBlock(tl_int32 b, tl_int32 n) {
    WorldBlockChr& block = man->blocks[b];
    EXPECT_TRUE(block.chrs.Allocate(n));
    std::vector<EnemyIns*> made;
    for (tl_int32 i = 0; i < n; ++i) {
      made.push_back(new (16, TLGetDefaultHeap())
                         EnemyIns(&block.chrs.entries[i], nullptr, MakeChrHandle(b, i), u"c2300", 0, nullptr, -1, -1));
    }
    return made;
  }

  FakeCtrlLinks ctrl;
  FakeFactory factory;
  FakeOnline online;
  WorldInfoOwner world;
  WorldChrManImp* man = nullptr;
  DelayDeleteManImp* deferred = nullptr;
};

}  // namespace chrtest
