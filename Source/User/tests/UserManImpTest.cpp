/*
 * Checks a user manager on its own: which key an active index selects, including indexes outside
 * the table, and how the debug page's lines follow the manager's state and lifetime.
 */
#include <gtest/gtest.h>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/User/UserManImp.h"

namespace {

TEST(UserManImp, ActiveUserKeyReadsUserZeroWhileNoneIsActive) {
  NS_ZARN::UserManImp man;
  // Slot i gets the value 100 + i, so the value read back tells which slot was used.
  for (tl_int32 i = 0; i < TLUP::kUserSlotCount; ++i) man.userKeys[i].value = 100u + static_cast<tl_uint32>(i);
  TLUP::TLUserKey out;
  EXPECT_EQ(&out, &man.GetActiveUserKey(out));
  EXPECT_EQ(100u, out.value);  // index -1
  man.activeUserIndex = 2;
  EXPECT_EQ(102u, man.GetActiveUserKey(out).value);
  man.activeUserIndex = 3;
  EXPECT_EQ(103u, man.GetActiveUserKey(out).value);
  // Any negative index falls back to slot 0, not just -1.
  man.activeUserIndex = -7;
  EXPECT_EQ(100u, man.GetActiveUserKey(out).value);
  man.activeUserIndex = 4;  // past the table: the invalid key
  EXPECT_FALSE(man.GetActiveUserKey(out).IsValid());
}

TEST(UserManImp, TheDebugPageShowsTheActiveUserPlayingAndTimers) {
  NS_ZARN::DbgMenuStaticLabelNode root(u"root");
  {
    NS_ZARN::UserManImp man(&root);
    ASSERT_EQ(1u, root.GetChildCount());
    auto* page = static_cast<NS_ZARN::DbgMenuItemNode*>(root.GetChild(0));
    ASSERT_EQ(2u, page->GetChildCount());
    man.SetPlaying();
    // Both timers start at 5 s, so a step of 1.5 s leaves the 3.50 shown twice below.
    man.UpdatePresence(1.5f);
    EXPECT_EQ(u"ActiveUser:0", dbgmenutest::DrawnLine(*page->GetChild(0)));
    EXPECT_EQ(u"isPlaying:1 update:3.50 reset:3.50<リッチプレゼンス", dbgmenutest::DrawnLine(*page->GetChild(1)));
  }
  EXPECT_EQ(0u, root.GetChildCount());
  NS_ZARN::UserManImp without;
  EXPECT_EQ(nullptr, without.debugPage);
}

}  // namespace
