/*
 * Creates the task manager with and without a debug menu root and checks that its page exists only
 * when the root accepts it. The page must also leave the root when the manager is destroyed.
 */
#include <gtest/gtest.h>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {
namespace {

// A node that takes no children.
class TaskManRefusingRoot : public DbgMenuNode {
 public:
  void Update(const DbgMenuInput&, tl_uint32) override {}
  void Draw(DbgMenuDraw&, tl_uint32) override {}
  void GetText(DbgMenuString& text) override { text = u"root"; }
};

TEST(TaskManDebugPage, HangsUnderTheRootAndLeavesWithTheManager) {
  DbgMenuStaticLabelNode root(u"root");
  TaskManImp* manager = TaskManImp::Create(&root);
  ASSERT_NE(nullptr, manager);
  DbgMenuStaticLabelNode* page = manager->GetDebugNode();
  ASSERT_NE(nullptr, page);
  ASSERT_EQ(1u, root.GetChildCount());
  EXPECT_EQ(page, root.GetChild(0));
  EXPECT_TRUE(page->IsOwned());
  DbgMenuString title;
  page->GetText(title);
  EXPECT_EQ(std::u16string(u"TASK MAN"), std::u16string(title.c_str()));
  TaskManImp::Destroy();
  // The root is a local that outlives the manager, so the count shows that Destroy itself unhooked
  // the page.
  EXPECT_EQ(0u, root.GetChildCount());
}

TEST(TaskManDebugPage, NoRootOrARefusingRootLeavesNoPage) {
  TaskManImp* manager = TaskManImp::Create();
  ASSERT_NE(nullptr, manager);
  EXPECT_EQ(nullptr, manager->GetDebugNode());
  TaskManImp::Destroy();
  TaskManRefusingRoot refusing;
  manager = TaskManImp::Create(&refusing);
  // A missing page is no failure: the manager is still created, only without a debug node.
  ASSERT_NE(nullptr, manager);
  EXPECT_EQ(nullptr, manager->GetDebugNode());
  TaskManImp::Destroy();
}

}  // namespace
}  // namespace NS_ZARN
