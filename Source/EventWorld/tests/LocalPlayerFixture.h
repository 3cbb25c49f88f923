// A world character manager holding one local player (a player character without model,
// physics or controller) over its own game data, for the event links' world-side tests.
#pragma once

#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameData/PlayerGameData.h"

namespace eventworldtest {

class LocalPlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    man_ = new NS_ZARN::WorldChrManImp(nullptr);
    man_->CreatePlayerTables();
    data_ = new NS_ZARN::PlayerGameData(true);
    player_ = new (16, TLGetDefaultHeap())
        NS_ZARN::PlayerIns(nullptr, nullptr, 0x10000001, 1, 1, 0, data_, nullptr, nullptr, -1, -1);
    man_->localPlayer = player_;
    man_->players.entries[0].chr = player_;
  }
  void TearDown() override {
    man_->localPlayer = nullptr;
    man_->players.entries[0].chr = nullptr;
    TLDelete(player_);
    delete data_;
    delete man_;
  }

  NS_ZARN::WorldChrManImp* man_ = nullptr;
  NS_ZARN::PlayerGameData* data_ = nullptr;
  NS_ZARN::PlayerIns* player_ = nullptr;
};

}  // namespace eventworldtest
