// A menu gate whose neighbours are plain fields, recording what the menu code asks of
// them, and a fixture that installs it around a created menu manager.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"

namespace NS_ZARN {

// Actions asked of the links are appended to vectors in call order, and questions are answered
// from fields the test sets beforehand. The defaults describe an idle game: no player, no region,
// no movie and no boss.
struct FakeMenuLinks : MenuManLinks {
  // One value that got through the tag cache. Only f or i is meaningful, chosen by isFloat; the
  // other is 0.
  struct TagPass {
    bool isFloat;
    tl_int32 colour;
    tl_int32 row;
    tl_float32 f;
    tl_int32 i;
  };
  std::vector<TagPass> tags;
  std::vector<tl_uint32> stopped;   // cue ids
  std::vector<tl_int32> soundTypes;
  tl_uint32 nextCue = 100;

  bool player = false;
  tl_int32 playerHp = 100;
  bool region = false;
  tl_int32 regionNameId = -1;
  tl_uint32 regionMapId = 0;
  bool generalOwner = false;
  bool moviePlaying = false;
  std::vector<tl_float32> fades;  // fade layer 0 alphas set at once
  std::vector<tl_int32> loadedScreens;
  tl_uint32 random = 0;
  tl_int32 bossHandle = -1;
  tl_int32 bossHp = 0;
  std::vector<VcBankResCap*> releasedBanks;

  // The colour comes first here, whereas the cache's own setters take row, value, colour. Both are
  // tl_int32, so a swap would compile.
  void SetTagFloat(tl_int32 colour, tl_int32 row, tl_float32 value) override {
    tags.push_back({true, colour, row, value, 0});
  }
  void SetTagInt(tl_int32 colour, tl_int32 row, tl_int32 value) override { tags.push_back({false, colour, row, 0, value}); }
  tl_int32 GetChrHandleByEntityId(tl_int32 entityId) override { return entityId == 802 ? bossHandle : -1; }
  // Each handle gets a fresh id, starting at 100, so tests can tell two cues apart.
  VCSoundHandle CreateSoundHandleFromCategoryId(tl_int32 type, tl_int32) override {
    soundTypes.push_back(type);
    return VCSoundHandle(nextCue++, 0);
  }
  void StopCue(const TLVC::VCCueHandle& cue) override { stopped.push_back(cue.GetId()); }
  bool HasLocalPlayer() override { return player; }
  tl_int32 GetLocalPlayerHp() override { return playerHp; }
  // Both outputs are written even when the answer is false.
  bool GetPlayerMapRegion(tl_int32& id, tl_uint32& mapId) override {
    id = regionNameId;
    mapId = regionMapId;
    return region;
  }
  bool IsGeneralOwnerOpen() override { return generalOwner; }
  bool IsMoviePlayingOrPreparing() override { return moviePlaying; }
  struct MoviePlay {
    tl_int32 id, width, height;
    bool mute, flag;
  };
  std::vector<MoviePlay> movies;
  void PlayMovie(tl_int32 id, tl_int32 width, tl_int32 height, bool mute, bool flag) override {
    movies.push_back({id, width, height, mute, flag});
  }
  void SetFadeLayer0Black(tl_float32 alpha) override { fades.push_back(alpha); }
  void LoadNowLoadingTexture(tl_int32 id) override { loadedScreens.push_back(id); }
  tl_uint32 NextMtRandom() override { return random; }
  void ReleaseSoundBank(VcBankResCap* bank) override { releasedBanks.push_back(bank); }
  // Leaves hp untouched for a handle other than bossHandle.
  bool GetChrHpByHandle(tl_int32 handle, tl_int32& hp) override {
    if (handle != bossHandle) return false;
    hp = bossHp;
    return true;
  }
};

// The links are installed before the manager is created and removed after it is destroyed, because
// shutdown still calls them, for instance to release listed sound banks.
class MenuManFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMenuManLinks(&links);
    MenuMan::Create();
    menu = MenuMan::GetInstance();
    ASSERT_NE(menu, nullptr);
  }
  void TearDown() override {
    DestroyMenuManagers();
    SetMenuManLinks(nullptr);
  }

  // A member, so it outlives TearDown and the manager's last calls into it.
  FakeMenuLinks links;
  MenuMan* menu = nullptr;
};

}  // namespace NS_ZARN
