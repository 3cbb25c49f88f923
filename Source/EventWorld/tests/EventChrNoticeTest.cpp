// The characters' notices the program's links pass on: a damaging hit on the local player
// marks the talk manager as damaged by the attacker, and a collision part a character
// touches lands in the event manager's frame report of touched parts when both have an
// entity id.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrContacts.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/EventWorld/EventBodyWorldLinks.h"
#include "Source/EventWorld/EventChrTouchLinks.h"
#include "Source/Talk/WorldTalkManImpl.h"

namespace {

using namespace NS_ZARN;

// A part is the event entity id it carries.
class PartWorldLinks : public ChrWorldLinks {
 public:
  bool ReadFloorPart(const void* part, ChrFloorPart& out) override {
    out.eventEntityId = *static_cast<const tl_int32*>(part);
    return true;
  }
};

struct LocalPlayer {
  LocalPlayer() : man(nullptr) {
    man.CreatePlayerTables();
    local = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000000, 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
    other = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000005, 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
    man.localPlayer = local;
    man.players.entries[0].chr = local;
  }
  ~LocalPlayer() {
    man.players.entries[0].chr = nullptr;
    man.localPlayer = nullptr;
    TLDelete(local);
    TLDelete(other);
  }
  WorldChrManImp man;
  PlayerIns* local;
  PlayerIns* other;
};

TEST(EventChrNoticeTest, TheTalksHearOfAnAttackOnTheLocalPlayer) {
  InstallEventBodyWorldLinks();
  LocalPlayer w;
  ChrDamageLinks& links = GetChrDamageLinks();
  links.TellTalkOfAttack(*w.local, 42);  // no talk manager: nothing to tell
  ASSERT_NE(WorldTalkManImpl::Create(), nullptr);
  WorldTalkManImpl* talk = WorldTalkManImpl::GetInstance();
  const struct {
    bool local;
    tl_int32 attacker;
    bool damaged;
    tl_int32 seen;
  } cases[] = {{true, 42, true, 42}, {true, -1, true, -1}, {false, 42, false, -1}};
  for (const auto& c : cases) {
    talk->SetPlayerDamaged(false, -1);
    links.TellTalkOfAttack(c.local ? *w.local : *w.other, c.attacker);
    EXPECT_EQ(talk->IsPlayerDamaged(), c.damaged) << c.local << " " << c.attacker;
    EXPECT_EQ(talk->GetPlayerDamageAttacker(), c.seen) << c.local << " " << c.attacker;
  }
  WorldTalkManImpl::Destroy();
}

TEST(EventChrNoticeTest, ATouchedPartReachesTheEventReports) {
  InstallEventChrTouchLinks();
  PartWorldLinks parts;
  ChrWorldLinks& before = GetChrWorldLinks();
  SetChrWorldLinks(&parts);
  LocalPlayer w;
  CreateEventMan();
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  EventManSetUp(man, -1);
  const struct {
    tl_int32 partId;
    bool reported;
  } cases[] = {{555, true}, {-1, false}};
  for (const auto& c : cases) {
    man->hitPairsA.clear();
    tl_int32 part = c.partId;
    GetChrTouchLinks().NoticeTouchHitPart(*w.local, &part);
    ASSERT_EQ(man->hitPairsA.size(), c.reported ? 1u : 0u) << c.partId;
    if (c.reported) {
      EXPECT_EQ(man->hitPairsA[0].entityId, 10000);
      EXPECT_EQ(man->hitPairsA[0].partId, c.partId);
    }
  }
  GetChrTouchLinks().NoticeTouchHitPart(*w.local, nullptr);
  EXPECT_TRUE(man->hitPairsA.empty());
  DestroyEventMan();
  SetChrWorldLinks(&before);
}

}  // namespace
