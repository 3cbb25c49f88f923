// Event bodies over the world character manager: the owner found by entity id and kept by
// handle, and the hit reception's event scale: a character carrying a body takes the
// share its body passes on, any other the damage as it came.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventBody.h"
#include "Source/EventWorld/EventBodyWorldLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"

namespace {

using namespace NS_ZARN;

TEST(EventBodyWorldTest, ACharacterWithABodyTakesWhatTheBodyPassesOn) {
  InstallEventBodyWorldLinks();
  CreateEventMan();
  {
    WorldChrManImp man(nullptr);
    man.CreatePlayerTables();
    PlayerIns* local =
        new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000000, 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
    PlayerIns* other =
        new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000005, 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
    man.localPlayer = local;
    man.players.entries[0].chr = local;
    local->hp = 100;
    other->hp = 100;
    ChrDamageLinks& links = GetChrDamageLinks();
    tl_float32 superArmorScale = 0.0f;
    EXPECT_FLOAT_EQ(100.0f, links.ScaleDamage(*local, 100.0f, &superArmorScale));
    EXPECT_FLOAT_EQ(1.0f, superArmorScale);

    EventBody* body = new (alignof(EventBody), TLGetDefaultHeap())
        EventBody(200, 900, 0.5f, nullptr, 10000, 0.2f, false, 0);
    ASSERT_TRUE(ZarnEventMan::GetInstance()->AddScriptEventBody(body, -1));
    EXPECT_NE(-1, body->ownerHandle);  // found at creation (no rate record: the HP stay)
    EXPECT_EQ(200, body->hp);
    EXPECT_FLOAT_EQ(10.0f, links.ScaleDamage(*local, 100.0f, &superArmorScale));
    EXPECT_EQ(150, body->hp);
    EXPECT_FLOAT_EQ(100.0f, links.ScaleDamage(*other, 100.0f, &superArmorScale));
    EXPECT_EQ(150, body->hp);

    // The owner gone: the cached handle goes back to -1 and nothing is taken.
    man.players.entries[0].chr = nullptr;
    man.localPlayer = nullptr;
    EXPECT_FLOAT_EQ(100.0f, links.ScaleDamage(*local, 100.0f, &superArmorScale));
    EXPECT_FLOAT_EQ(0.0f, body->ApplyDamage(100.0f, false));
    EXPECT_EQ(-1, body->ownerHandle);
    TLDelete(local);
    TLDelete(other);
  }
  DestroyEventMan();
}

}  // namespace
