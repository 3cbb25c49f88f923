#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace NS_ZARN
