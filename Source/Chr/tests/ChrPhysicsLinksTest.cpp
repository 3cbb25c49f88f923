// The characters' answers to the physics code: field kinds, players and CHR_TYPE, the
// pass-through pair rule over the player's contact entries, map hit touches and the
// touched-hit list, with fake map hit parts read through the field links.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrContacts.h"
#include "Source/Chr/ChrPhysicsLinks.h"
#include "Source/Chr/ChrProgramLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Field/FieldInsBase.h"

namespace {

using namespace NS_ZARN;

// A map hit part: a field instance of kind 0 with a hit type read by the field links.
class FakeHit : public FieldInsBase {
 public:
  explicit FakeHit(tl_int32 hitType) : FieldInsBase(0), hitType(hitType) {}
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return GetFieldInsBaseClass(); }
  tl_int32 GetKind() const override { return kKindHit; }
  tl_int32 hitType;
};

// Casts any non-null part straight to FakeHit, so only FakeHit addresses or null may reach the
// link in these tests. Only the kind and the hit type are written; the rest of the record stays as
// the caller made it.
class HitWorldLinks : public ChrWorldLinks {
 public:
  bool ReadFloorPart(const void* part, ChrFloorPart& out) override {
    if (!part) return false;
    out.kind = 0;
    out.hitType = static_cast<const FakeHit*>(part)->hitType;
    return true;
  }
};

// Keeps the pointers as they came, in call order, so a test compares them by address while its
// FakeHit objects are still on the stack.
class RecordingTouchLinks : public ChrTouchLinks {
 public:
  void NoticeTouchHitPart(ChrIns& chr, void* hit) override { notices.push_back({&chr, hit}); }
  void HandHitPartToManipulator(ChrIns& chr, void* hit) override { handed.push_back({&chr, hit}); }
  std::vector<std::pair<ChrIns*, void*>> notices, handed;
};

class ChrPhysicsLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both fakes are installed before the characters are built, and TearDown deletes the
    // characters before it clears the links, which point at members that die with the fixture.
    SetChrWorldLinks(&world);
    SetChrTouchLinks(&touch);
    player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 2, nullptr, -1, -1);
    enemy = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000002, u"c2230", 0, nullptr, -1, -1);
  }
  void TearDown() override {
    TLDelete(enemy);
    TLDelete(player);
    SetChrTouchLinks(nullptr);
    SetChrWorldLinks(nullptr);
  }
  ChrInsPhysicsLink& link = GetChrInsPhysicsLink();
  HitWorldLinks world;
  RecordingTouchLinks touch;
  PlayerIns* player = nullptr;
  EnemyIns* enemy = nullptr;
};

TEST_F(ChrPhysicsLinks, TheProgramInstallsTheCharacterLink) {
  // Starting from null proves that the install call itself sets the link. The last line puts null
  // back so the global does not carry over into other tests.
  SetChrPhysicsLink(nullptr);
  InstallChrProgramLinks();
  EXPECT_EQ(GetChrPhysicsLink(), &link);
  SetChrPhysicsLink(nullptr);
}

TEST_F(ChrPhysicsLinks, KindsPlayersAndChrType) {
  FakeHit hit(0);
  EXPECT_EQ(link.GetFieldKind(player), ChrPhysicsLink::kFieldCharacter);
  EXPECT_EQ(link.GetFieldKind(enemy), ChrPhysicsLink::kFieldCharacter);
  EXPECT_EQ(link.GetFieldKind(&hit), ChrPhysicsLink::kFieldMapHit);
  EXPECT_TRUE(link.IsPlayer(player));
  EXPECT_FALSE(link.IsPlayer(enemy));
  EXPECT_FALSE(link.IsPlayer(&hit)) << "a map hit is no character";
  EXPECT_EQ(link.GetChrType(player), 2);
  // The type is changed after construction, so the 4 below shows that the link reads the
  // character's current field.
  enemy->chrType = 4;
  EXPECT_EQ(link.GetChrType(enemy), 4);
  EXPECT_EQ(link.GetChrType(&hit), 0) << "a map hit has no CHR_TYPE";
}

// The pair rule holds (true) for every pair but (non-player, player), where the player's
// contact entry of the non-player decides: held while its push lasts, then passed.
TEST_F(ChrPhysicsLinks, PassThroughRuleFollowsThePlayersContactEntry) {
  EXPECT_TRUE(link.PassThroughRule(player, enemy)) << "the second is no player";
  EXPECT_TRUE(link.PassThroughRule(enemy, enemy));
  EXPECT_TRUE(link.PassThroughRule(player, player)) << "both players";
  EXPECT_TRUE(link.PassThroughRule(enemy, player)) << "no contact entry yet";
  EXPECT_EQ(player->contacts.Count(), 0) << "the rule only asks";

  // The first argument is the one whose contacts change: the enemy touching the player records
  // nothing, the player touching the enemy records one entry.
  link.TouchCharacter(enemy, player);
  EXPECT_EQ(enemy->contacts.Count(), 0) << "a non-player keeps no contacts";
  link.TouchCharacter(player, enemy);
  ASSERT_EQ(player->contacts.Count(), 1);
  EXPECT_TRUE(link.PassThroughRule(enemy, player)) << "pushed for less than its push time";
  // Thirteen rounds of 0.1 add up to 1.3, enough to use up the push time. Each round touches
  // before it ages, so the entry is renewed like that of a player who keeps walking into the
  // enemy.
  for (int frame = 0; frame < 13; ++frame) {
    link.TouchCharacter(player, enemy);
    player->AgeContacts(0.1f);
  }
  EXPECT_FALSE(link.PassThroughRule(enemy, player)) << "pushed long enough: the player walks through";
}

TEST_F(ChrPhysicsLinks, MapHitTouchesAndKinds) {
  FakeHit kind11(11), plain(0), wall(12);
  EXPECT_TRUE(link.CanTouchMapHit(&kind11, player));
  // The notice does not depend on the answer: this part is refused, yet it is the second entry in
  // the notices below.
  EXPECT_FALSE(link.CanTouchMapHit(&plain, enemy));
  ASSERT_EQ(touch.notices.size(), 2u) << "each check queues a touch notice";
  EXPECT_EQ(touch.notices[1].first, enemy);
  EXPECT_EQ(touch.notices[1].second, &plain);

  // Type 0 goes first and must leave the list empty, so the single entry seen afterwards can only
  // come from the type 11 part.
  link.TouchMapHit(&plain, player);
  EXPECT_TRUE(touch.handed.empty());
  link.TouchMapHit(&kind11, player);
  ASSERT_EQ(touch.handed.size(), 1u) << "kind 11 goes to the manipulator";
  EXPECT_EQ(touch.handed[0].second, &kind11);

  EXPECT_EQ(link.GetHitPartKind(&wall), 12);
  EXPECT_EQ(link.GetHitPartKind(&kind11), 11);
  // The same two questions are asked again without the links. The wall's 12 falls back to 0, and
  // the type 11 part that was accepted above is now refused.
  SetChrWorldLinks(nullptr);
  EXPECT_EQ(link.GetHitPartKind(&wall), 0) << "without the field links no part has a kind";
  EXPECT_FALSE(link.CanTouchMapHit(&kind11, player));
}

TEST_F(ChrPhysicsLinks, TouchedHitPartsByKind) {
  struct Case {
    tl_int32 hitType;
    bool accepted;
  } cases[] = {{17, true}, {20, true}, {21, true}, {23, true}, {0, false}, {11, false}, {12, false}, {22, false}};
  // The accepted types are a set, not a range: 22 is refused although 21 and 23 on either side of
  // it are accepted.
  for (const Case& c : cases) {
    FakeHit hit(c.hitType);
    EXPECT_EQ(link.AcceptsHitPart(enemy, &hit), c.accepted) << "hit type " << c.hitType;
  }
  FakeHit a(17), b(20);
  link.AppendTouchedHit(player, &a);
  link.AppendTouchedHit(player, &b);
  ASSERT_NE(player->touchedHitsHead, nullptr);
  // A list of one node would have the same head and tail, so two different pointers show that the
  // second append added a node.
  EXPECT_NE(player->touchedHitsHead, player->touchedHitsTail) << "both parts in the list";
  // The list is emptied while a and b still exist, since the player lives on until TearDown.
  player->ClearTouchedHits();
}

}  // namespace
