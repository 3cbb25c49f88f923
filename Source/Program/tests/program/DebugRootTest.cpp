// The debug-menu root in the whole program: made at start-up once the debug-menu manager
// exists, it holds the pages of the managers made after it, in the order they are made;
// the graphics manager's pages hold the movie's; the shutdown deletes the root after
// every family whose page hangs under it (under ASan, a family left with its page in a
// deleted root would show).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Movie/ZarnMovie.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/ZarnSystem.h"

namespace NS_ZARN {
namespace {

std::vector<std::u16string> Titles(const DbgMenuItemNode* node) {
  std::vector<std::u16string> titles;
  for (tl_size i = 0; i < node->GetChildCount(); ++i) {
    auto* child = dynamic_cast<DbgMenuNode*>(node->GetChild(i));
    if (!child) continue;
    DbgMenuString text;
    child->GetText(text);
    titles.emplace_back(text.c_str(), text.size());
  }
  return titles;
}

// Whether `wanted` appear in `titles` in this order (others may stand between them).
bool InOrder(const std::vector<std::u16string>& titles, const std::vector<std::u16string>& wanted) {
  size_t at = 0;
  for (const std::u16string& title : titles) {
    if (at < wanted.size() && title == wanted[at]) ++at;
  }
  return at == wanted.size();
}

TEST(DebugRootTest, TheRootHoldsTheManagersPagesInTheOrderTheyAreMadeAndGoesLast) {
  ZarnSystem::DeleteForTesting();
  SteamLocalReset();
  XLiveLocalResetInitialize();
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  {
    ZarnHeadlessWindow window(-1);
    ZarnSystem::CreateManagers(&window);
    ZarnSystem* system = ZarnSystem::GetInstance();
    ASSERT_NE(nullptr, system);
    const DbgMenuItemNode* root = system->GetDebugMenuRoot();
    ASSERT_NE(nullptr, root);
    for (int frame = 0; frame < 150; ++frame) ASSERT_TRUE(ZarnSystem::Frame());
    const std::vector<std::u16string> titles = Titles(root);
    EXPECT_TRUE(InOrder(titles, {u"MEM MAN", u"PERF MAN", u"HG MAN", u"TASK MAN", u"GAME MAN"})) << titles.size();
    // The game manager's first debug parent is its node under the root.
    ASSERT_NE(nullptr, GameMan::GetInstance());
    const DbgMenuItemNode* gameParent = GameMan::GetInstance()->GetDebugParent(0);
    ASSERT_NE(nullptr, gameParent);
    EXPECT_EQ(root, gameParent->GetParent());
    // The graphics manager's pages are those under the root.
    ASSERT_NE(nullptr, HgManImp::GetInstance());
    const DbgMenuItemNode* hg = HgManImp::GetInstance()->GetDbgMenuNode();
    ASSERT_NE(nullptr, hg);
    EXPECT_EQ(root, hg->GetParent());
    // The movie's page joins the graphics manager's once the movie exists.
    const ZarnMovie* movie = HgManImp::GetInstance()->GetZarnMovie();
    ASSERT_NE(nullptr, movie);
    ASSERT_NE(nullptr, movie->GetDebugNode());
    EXPECT_EQ(hg, movie->GetDebugNode()->GetParent());
    ZarnSystem::DeleteForTesting();
    SteamLocalReset();
    XLiveLocalResetInitialize();
  }
}

}  // namespace
}  // namespace NS_ZARN
