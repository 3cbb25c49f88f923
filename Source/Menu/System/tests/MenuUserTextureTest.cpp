/*
 * Drives the menu's table of user textures through its static methods: path formatting, index
 * refusals, release requests, ownership by menu systems and the debug page. The entries and the
 * states behind GetStates() are shared by the whole process, so a test that changes them puts them
 * back before it ends. Only the second test works on states of its own, and even there the owners
 * live in the shared table. No texture pack is loaded anywhere; load states are written by hand,
 * and the tests watch how the methods react to them.
 */
#include <gtest/gtest.h>

#include <string>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/MenuUserTexture.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/File/FileMan.h"

namespace NS_ZARN {
namespace {

TEST(MenuUserTexture, TheTableAndItsRefusals) {
  for (tl_int32 i = 0; i < MenuUserTexture::kEntries; ++i) {
    const MenuUserTextureEntry* e = MenuUserTexture::GetEntry(i);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->textureKey, 1000);
    EXPECT_EQ(std::u16string(e->dlgResName), u"E00_00");
  }
  tl_wchar path[64];
  ASSERT_TRUE(MenuUserTexture::FormatPath(16, path, 64));
  EXPECT_EQ(std::u16string(path), u"menutexture:/16.tpf");
  ASSERT_TRUE(MenuUserTexture::FormatPath(0, path, 64));
  EXPECT_EQ(std::u16string(path), u"menutexture:/00.tpf");
  MenuUserTextureStates& states = MenuUserTexture::GetStates();
  // 17 is the first index past the last entry, 16, whose path was formatted above. Each method has
  // to refuse such an index by itself, since none of them can count on the caller having asked
  // IsValidIndex first.
  for (tl_int32 bad : {17, -1, 1000}) {
    EXPECT_FALSE(MenuUserTexture::IsValidIndex(bad));
    EXPECT_FALSE(MenuUserTexture::Load(bad));
    EXPECT_FALSE(MenuUserTexture::FormatPath(bad, path, 64));
    EXPECT_FALSE(MenuUserTexture::Unload(bad, states));
    EXPECT_EQ(MenuUserTexture::GetEntry(bad), nullptr);
  }
  // Without a file manager nothing can be loaded.
  if (!FileMan::GetInstance()) {
    EXPECT_FALSE(MenuUserTexture::Load(3));
  }
}

TEST(MenuUserTexture, ReleaseRequestsAndHandOversFollowTheStatesAndOwners) {
  MenuUserTextureStates states;
  // A request moves an entry from state 1 to state 2 and does nothing in states 0 and 2, so asking
  // twice is the same as asking once.
  MenuUserTexture::RequestRelease(4, states);  // state 0: nothing
  EXPECT_EQ(states.state[4], 0);
  states.state[4] = 1;
  MenuUserTexture::RequestRelease(4, states);
  EXPECT_EQ(states.state[4], 2);
  MenuUserTexture::RequestRelease(4, states);  // state 2 stays
  EXPECT_EQ(states.state[4], 2);
  states.state[4] = 0;

  SetMenuManLinks(nullptr);
  MenuMan::Create();
  ZarnMenuSys* mine = ZarnMenuSys::Create(u"NowLoading");
  ZarnMenuSys* other = ZarnMenuSys::Create(u"Other");
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(other, nullptr);
  MenuUserTexture::SetOwner(5, mine);
  EXPECT_EQ(MenuUserTexture::GetEntry(5)->owner, mine);
  // No pack yet: nothing is handed over to anyone.
  MenuUserTexture::HandOver(states, other);
  // Even the true owner gets nothing here: the entry has an owner but no pack, so its state stays
  // 0.
  MenuUserTexture::HandOver(states, mine);
  EXPECT_EQ(states.state[5], 0);
  // A release for another system leaves the entry.
  states.state[5] = 2;
  MenuUserTexture::ReleaseRequested(states, other);
  EXPECT_EQ(states.state[5], 2);
  EXPECT_EQ(MenuUserTexture::GetEntry(5)->owner, mine);
  states.state[5] = 0;
  ZarnMenuSys::Destroy(other);
  ZarnMenuSys::Destroy(mine);
  // A destroyed system owns no entry any more.
  EXPECT_EQ(MenuUserTexture::GetEntry(5)->owner, nullptr);
  DestroyMenuManagers();
}

TEST(MenuUserTexture, TheDebugPageShowsEachEntryInItsPlaceOfTheMenuManagersPage) {
  SetMenuManLinks(nullptr);
  DbgMenuStaticLabelNode root(u"root");
  MenuMan::Create(&root);
  DbgMenuStaticLabelNode* menuPage = MenuMan::GetInstance()->GetDebugNode();
  ASSERT_NE(menuPage, nullptr);
  DbgMenuItemNode* page = nullptr;
  tl_size at = 0;
  // The page is looked up by its title, not by a fixed position, and its index is kept for the
  // check of its neighbour below.
  for (tl_size i = 0; i < menuPage->GetChildCount(); ++i) {
    auto* n = dynamic_cast<DbgMenuItemNode*>(menuPage->GetChild(i));
    if (n && dbgmenutest::Title(*n) == u"Menu User Texture Data") {
      page = n;
      at = i;
    }
  }
  ASSERT_NE(page, nullptr);
  // Just before "Menu Sub Node".
  EXPECT_EQ(menuPage->GetChild(at + 1), MenuMan::GetInstance()->GetSubNode());
  // One child for each entry, in index order, which is why child 12 is the page of entry 12.
  ASSERT_EQ(page->GetChildCount(), 17u);
  auto* entry = dynamic_cast<DbgMenuItemNode*>(page->GetChild(12));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*entry), u"12:User Texture");
  ASSERT_EQ(entry->GetChildCount(), 5u);
  ZarnMenuSys* owner = ZarnMenuSys::Create(u"NowLoading");
  ASSERT_NE(owner, nullptr);
  MenuUserTexture::SetOwner(12, owner);
  // The lines read the shared states and the entry's owner at the time they are drawn, so setting
  // both by hand is enough to see them change.
  MenuUserTexture::GetStates().state[12] = 1;
  EXPECT_EQ(dbgmenutest::DrawnLine(*entry->GetChild(1)), u"Owner : NowLoading");
  EXPECT_EQ(dbgmenutest::DrawnLine(*entry->GetChild(2)), u"Res Name : 12");
  EXPECT_EQ(dbgmenutest::DrawnLine(*entry->GetChild(3)), u"Dlg Res Name : E00_00");
  EXPECT_EQ(dbgmenutest::DrawnLine(*entry->GetChild(4)), u"Load State : 1");
  // rfind with position 0 finds the text only at the very start, so this checks the label and
  // leaves the figure after it open.
  EXPECT_EQ(dbgmenutest::DrawnLine(*entry->GetChild(0)).rfind(u"FileCap : ", 0), 0u);
  // The shared state outlives this test and has to be 0 again for whatever runs next.
  MenuUserTexture::GetStates().state[12] = 0;
  ZarnMenuSys::Destroy(owner);
  EXPECT_EQ(dbgmenutest::DrawnLine(*entry->GetChild(1)), u"Owner : (none)");
  DestroyMenuManagers();
}

}  // namespace
}  // namespace NS_ZARN
