// The event services' character lookups by entity id against a world character manager
// without a field: the local player for 10000 (with an empty entity table), the network
// player of a session slot for 10001 onward within the player list, nothing for negative
// ids, ids past 14095 without such an entity, or slots past the list; and the switch of
// the map collision parts an id names, every one of them.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/EventWorld/EventWorldMethodLinks.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldRes.h"

#include <map>
#include <string>

namespace {

using namespace NS_ZARN;

// Player i of the list has session slot 2 * i.
class SlotLinks : public ChrOnlineLinks {
 public:
  tl_int32 GetSessionSlot(const PlayerIns& player) override {
    WorldChrManImp* man = WorldChrManImp::GetInstance();
    for (tl_int32 i = 0; man && i < man->players.count; ++i) {
      if (man->players.entries[i].chr == &player) return 2 * i;
    }
    return -1;
  }
};

PlayerIns* MakePlayer(tl_int32 handle) {
  return new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, handle, 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
}

TEST(EventEntityLookupsTest, CharactersByEntityId) {
  EXPECT_EQ(nullptr, FindChrInsByEntityId(10000));  // no manager
  SlotLinks links;
  SetChrOnlineLinks(&links);
  {
    WorldChrManImp man(nullptr);
    ASSERT_EQ(&man, WorldChrManImp::GetInstance());
    man.CreatePlayerTables();
    PlayerIns* local = MakePlayer(0x10000001);
    PlayerIns* second = MakePlayer(0x10000002);
    man.localPlayer = local;
    man.players.entries[0].chr = local;
    man.players.entries[1].chr = second;
    EXPECT_EQ(nullptr, FindChrInsByEntityId(-1));
    EXPECT_EQ(nullptr, FindChrInsByEntityId(14096));
    EXPECT_EQ(nullptr, FindChrInsByEntityId(1000));
    EXPECT_EQ(local, FindChrInsByEntityId(10000));
    EXPECT_EQ(local, FindChrInsByEntityId(10001));   // session slot 0
    EXPECT_EQ(second, FindChrInsByEntityId(10003));  // session slot 2
    EXPECT_EQ(nullptr, FindChrInsByEntityId(10002));
    // Slots past the player list's count name nobody, whatever the links answer.
    EXPECT_EQ(nullptr, FindChrInsByEntityId(10001 + WorldChrManImp::kPlayerCount));
    EXPECT_EQ(nullptr, FindChrInsByEntityId(14095));
    man.players.entries[0].chr = nullptr;
    man.players.entries[1].chr = nullptr;
    man.localPlayer = nullptr;
    TLDelete(local);
    TLDelete(second);
  }
  SetChrOnlineLinks(nullptr);
  EXPECT_EQ(nullptr, FindObjInsByEntityId(5));
  EXPECT_EQ(0, SetMapHitsEnabled(5, true));
}

// Collision files that load at once and physics systems that are only numbers.
class LoadedHitSide : public HitResSide {
 public:
  void* RequestFile(const tl_wchar*, tl_int32) override { return &files_[++next_]; }
  bool IsFileLoaded(void*) override { return true; }
  void ReleaseFile(void*) override {}
  bool IsFileHeld(const tl_wchar*) override { return false; }
  void* BuildSystem(void*, void*) override { return reinterpret_cast<void*>(static_cast<intptr_t>(++next_)); }
  void SetSystemTransform(void*, const tl_float32*, const tl_float32*) override {}
  void SetSystemGroup(void*, tl_int32) override {}
  void EnableSystem(void*, void*, bool) override {}
  void ReleaseSystem(void*) override {}
  void PlayEffect(tl_int32, const tl_float32*, const tl_float32*) override {}
  void PlaySound(const char*, const tl_float32*) override {}
  bool WriteTextFile(const char*, const std::string&) override { return true; }

 private:
  std::map<int, int> files_;
  int next_ = 0;
};

HitLayout* TwoHitsOf500(WorldBlockInfo& block) {
  HitLayout* layout = new HitLayout;
  layout->mapId = block.GetMapId();
  for (const char* name : {"h0001B0", "h0002B0", "h0003B0"}) {
    HitPartRecord part;
    part.name = name;
    part.modelName = name;
    part.hitFilterId = 1;
    layout->parts.push_back(part);
  }
  layout->parts[0].eventEntityId = 500;
  layout->parts[2].eventEntityId = 500;
  layout->parts[1].eventEntityId = 600;
  return layout;
}

TEST(EventEntityLookupsTest, AnIdNamingTwoMapHitsSwitchesBoth) {
  LoadedHitSide side;
  SetHitResSide(&side);
  SetHitLayoutSource(&TwoHitsOf500);
  {
    WorldInfoOwner world;
    const tl_uint32 ids[] = {0x0A000000u};
    ASSERT_TRUE(world.BuildFromMapIdSet(ids, 1));
    ASSERT_TRUE(WorldHitManImp::Create(&world));
    WorldHitManImp* hits = WorldHitManImp::GetInstance();
    for (tl_int32 s = 0; s < hits->GetBlockCount(); ++s) hits->LoadBlock(s);
    ASSERT_NE(nullptr, hits->GetIns(0, 2));
    for (tl_int32 i = 0; i < 3; ++i) hits->GetIns(0, i)->SetEnabled(true);
    EXPECT_EQ(2, SetMapHitsEnabled(500, false));
    EXPECT_FALSE(hits->GetIns(0, 0)->IsEnabled());
    EXPECT_TRUE(hits->GetIns(0, 1)->IsEnabled());
    EXPECT_FALSE(hits->GetIns(0, 2)->IsEnabled());
    EXPECT_EQ(1, SetMapHitsEnabled(600, false));
    EXPECT_FALSE(hits->GetIns(0, 1)->IsEnabled());
    EXPECT_EQ(2, SetMapHitsEnabled(500, true));
    EXPECT_TRUE(hits->GetIns(0, 0)->IsEnabled());
    EXPECT_EQ(0, SetMapHitsEnabled(700, true));
    EXPECT_EQ(0, SetMapHitsEnabled(-1, true));
    // The script's group of collisions: every part the manager lists for the group's id.
    EventWorldLinks& methods = GetEventWorldMethodLinks();
    hits->GetIns(0, 1)->SetEnabled(true);
    methods.SetMapHitGroupEnabled(500, false);
    EXPECT_FALSE(hits->GetIns(0, 0)->IsEnabled());
    EXPECT_TRUE(hits->GetIns(0, 1)->IsEnabled());
    EXPECT_FALSE(hits->GetIns(0, 2)->IsEnabled());
    methods.SetMapHitGroupEnabled(-1, true);
    EXPECT_FALSE(hits->GetIns(0, 0)->IsEnabled());
    methods.SetMapHitGroupEnabled(500, true);
    EXPECT_TRUE(hits->GetIns(0, 0)->IsEnabled());
    EXPECT_TRUE(hits->GetIns(0, 2)->IsEnabled());
    // One part of the id is the one a character is bound to.
    HitIns* of500 = FindMapHitByEntityId(500);
    EXPECT_TRUE(of500 == hits->GetIns(0, 0) || of500 == hits->GetIns(0, 2));
    EXPECT_EQ(hits->GetIns(0, 1), FindMapHitByEntityId(600));
    EXPECT_EQ(nullptr, FindMapHitByEntityId(700));
    EXPECT_EQ(nullptr, FindMapHitByEntityId(-1));
    WorldHitManImp::Destroy();
    EXPECT_EQ(nullptr, FindMapHitByEntityId(500));
  }
  SetHitLayoutSource(nullptr);
  SetHitResSide(nullptr);
}

// The player's name from its game data goes into the tag row; other ids and players
// without data change nothing.
class NameLinks : public PlayerInsLinks {
 public:
  tl_int32 GetPlayerName(PlayerGameData*, tl_wchar out[16]) override {
    const tl_wchar name[] = u"Aldric";
    for (int i = 0; i < 6; ++i) out[i] = name[i];
    return 6;
  }
};

TEST(EventEntityLookupsTest, ThePlayersNameGoesIntoItsTagRow) {
  NameLinks names;
  PlayerInsLinks* const previousLinks = &GetPlayerInsLinks();  // the program's, kept for the later cases
  SetPlayerInsLinks(&names);
  ASSERT_TRUE(MsgTagManImp::Create());
  {
    WorldChrManImp man(nullptr);
    man.CreatePlayerTables();
    PlayerGameData* data = reinterpret_cast<PlayerGameData*>(&names);  // only passed through the links
    PlayerIns* local =
        new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 1, 7, 0, data, nullptr, nullptr, -1, -1);
    PlayerIns* bare = MakePlayer(0x10000002);
    man.localPlayer = local;
    EXPECT_TRUE(SetPlayerNameTag(10000, 3));
    tl_wchar text[16] = {};
    MsgTagManImp::GetInstance()->GetTagText(3).CopyTo(text, 15);
    EXPECT_EQ(std::u16string(u"Aldric"), std::u16string(text));
    EXPECT_FALSE(SetPlayerNameTag(9999, 3));
    EXPECT_FALSE(SetPlayerNameTag(10001, 3));  // no player list entry
    man.localPlayer = bare;
    EXPECT_FALSE(SetPlayerNameTag(10000, 4));  // no player data
    man.localPlayer = nullptr;
    TLDelete(local);
    TLDelete(bare);
  }
  MsgTagManImp::Destroy();
  SetPlayerInsLinks(previousLinks);
}

}  // namespace
