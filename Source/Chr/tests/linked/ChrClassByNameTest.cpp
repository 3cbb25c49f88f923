// The character classes as a program finds them by name, naming none of them: the
// object library keeps every registration with its base, and the player and enemy
// classes are made by name with the character core's constructor arguments.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace chr_class_by_name_test {

using namespace TLRF;

TEST(ChrClassByName, EveryClassIsFoundWithItsBase) {
  const struct {
    const char* name;
    const char* base;
  } links[] = {{"ChrIns", ""}, {"EnemyIns", "ChrIns"}, {"PlayerIns", "ChrIns"}, {"ReplayGhostIns", "PlayerIns"},
               {"ChrCtrl", ""}, {"ActionCtrl", ""}, {"ChrManipulator", ""}, {"PadManipulator", "ChrManipulator"},
               {"NetworkManipulator", "ChrManipulator"}, {"NetAIManipulator", "ChrManipulator"},
               {"ReplayManipulator", "ChrManipulator"}, {"ComManipulator", "ChrManipulator"},
               {"EnemyCtrl", "ChrCtrl"}, {"PlayerCtrl", "ChrCtrl"}};
  for (const auto& link : links) {
    SCOPED_TRACE(link.name);
    TLRuntimeClass* record = TLRuntimeClass::FindByName(link.name);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetName(), link.name);
    EXPECT_FALSE(record->IsPrimitive());
    if (*link.base) {
      ASSERT_NE(record->GetBaseClass(), nullptr);
      EXPECT_STREQ(record->GetBaseClass()->GetName(), link.base);
    } else {
      EXPECT_EQ(record->GetBaseClass(), nullptr);
    }
  }
}

TEST(ChrClassByName, EnemyAndPlayerAreMadeAndDestroyedByName) {
  TLRuntimeClass* enemy = TLRuntimeClass::FindByName("EnemyIns");
  ASSERT_NE(enemy, nullptr);
  TLRuntimeConstructionContext enemyArgs(nullptr, false);
  enemyArgs.SetNil(0);                     // no manager entry: the character makes its own
  enemyArgs.SetNil(1);                     // the object being built
  enemyArgs.SetNumber(2, 0x10000000);      // the handle
  enemyArgs.SetWideString(3, u"c2300");    // the model
  enemyArgs.SetNumber(4, 7);               // the character id
  enemyArgs.SetNil(5);                     // not placed
  enemyArgs.SetNumber(6, -1);
  enemyArgs.SetNumber(7, -1);
  TLObjectRef made;
  enemy->CreateInstance(made, &enemyArgs);
  ASSERT_FALSE(made.IsEmpty());
  EXPECT_EQ(made.runtimeClass, enemy);

  TLRuntimeClass* player = TLRuntimeClass::FindByName(u"PlayerIns");
  ASSERT_NE(player, nullptr);
  TLRuntimeConstructionContext playerArgs(nullptr, false);
  playerArgs.SetNil(0);
  playerArgs.SetNil(1);
  playerArgs.SetNumber(2, 0x10000000);
  playerArgs.SetNumber(3, 0);  // CHR_TYPE
  playerArgs.SetNil(4);
  playerArgs.SetNumber(5, -1);
  playerArgs.SetNumber(6, -1);
  TLObjectRef madePlayer;
  player->CreateInstance(madePlayer, &playerArgs);
  ASSERT_FALSE(madePlayer.IsEmpty());

  // Through the enemy record the player is not destroyed; through the base it is.
  TLRuntimeClass* base = TLRuntimeClass::FindByName("ChrIns");
  TLObjectRef ref = madePlayer;
  enemy->DestroyInstance(ref, nullptr);
  EXPECT_TRUE(ref.IsEmpty());
  base->DestroyInstance(madePlayer, nullptr);
  EXPECT_TRUE(madePlayer.IsEmpty());
  base->DestroyInstance(made, nullptr);
  EXPECT_TRUE(made.IsEmpty());
}

}  // namespace chr_class_by_name_test
