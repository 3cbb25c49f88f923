/*
 * Drives the log category tree and its debug page against a real log manager. The fixture starts
 * that manager, keeps its category repository and takes everything down after each test. The tests
 * register names, walk the resulting nodes, then act as the debug menu would: GetReplacement with
 * a decide flag enters a child page, Update with step flags changes an entry, and a recording draw
 * gives back the line. Steps are checked both in the drawn text and in the repository, because a
 * node without a category of its own shows the one it inherits from above.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Logging/TLAppender.h"
#include "ClassLibrary/Core/Logging/TLCategory.h"
#include "ClassLibrary/Core/Logging/TLLogManager.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Sys/ZarnLoggerManImp.h"

namespace NS_ZARN {
namespace {

std::u16string LoggerLine(DbgMenuItem* item) { return dbgmenutest::DrawnLine(*item); }

// The cast is unchecked, so the item must be a DbgMenuNode, as pages are.
std::u16string LoggerTitle(DbgMenuItem* item) { return dbgmenutest::Title(*static_cast<DbgMenuNode*>(item)); }

// A node's name runs on to the end of the registered text, so it has to be cut at the dot: for
// "x.Alpha.Beta" the first node reads "Alpha.Beta" and this returns "Alpha". Not for the root,
// whose name is null.
std::u16string Component(const ZarnLoggerTreeNode* node) {
  std::u16string text;
  for (const tl_wchar* p = node->name; *p && *p != u'.'; ++p) text += *p;
  return text;
}

DbgMenuInput LoggerInput(tl_uint32 flags) {
  DbgMenuInput input;
  input.flags = flags;
  return input;
}

// An output that only has a name.
class NamedOutput final : public TLLG::TLAppender {
 public:
  explicit NamedOutput(const tl_wchar* name) : TLLG::TLAppender(name, nullptr, TLGetDefaultHeap()) {}
  void Append(const TLLG::TLLoggingEvent&) override {}
};

class LoggerManTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can use repository_
  // without checking it.
  void SetUp() override {
    TLLG::TLLogManager::SetEnabled(true);
    TLLG::TLLogManagerConfig config;
    config.strategyClass = "TLForegroundStrategy";
    ASSERT_TRUE(TLLG::TLLogManager::GetInstance()->Initialize(&config));
    repository_ = TLLG::TLLogManager::GetInstance()->GetCategoryRepository();
    ASSERT_NE(nullptr, repository_);
  }
  // The tree manager goes first, while the log manager and root_ still exist. Destroy also runs
  // here when a test made no manager or has already destroyed it, so it must accept having none.
  void TearDown() override {
    ZarnLoggerManImp::Destroy();
    TLLG::TLLogManager::DestroyInstance();
    TLLG::TLLogManager::SetEnabled(false);
  }
  // Puts a named output into the repository, where the output entry of the page can find it by
  // name.
  TLLG::TLAppender* Output(const tl_wchar* name) {
    TLLG::TLAppender* output = new (TLGetDefaultHeap()) NamedOutput(name);
    EXPECT_TRUE(repository_->AddAppender(output));
    return output;
  }
  // Gives the category in effect for a name, which may belong to a node above: once Beta has none
  // of its own, asking for "Zarn.Alpha.Beta" returns "Zarn.Alpha".
  TLLG::TLCategory* Effect(const tl_wchar* name) { return repository_->GetCategory(name); }
  std::u16string EffectName(const tl_wchar* name) {
    const TLString& text = Effect(name)->GetName();
    return std::u16string(text.c_str(), text.size());
  }

  TLLG::TLCategoryRepository* repository_ = nullptr;
  // Outlives the manager (TearDown destroys it first), as the system's root does.
  DbgMenuStaticLabelNode root_{u"root"};
};

TEST_F(LoggerManTest, ConfigureGameLoggingSetsTheRootToWarn) {
  TLLG::TLCategory* root = repository_->GetRootCategory();
  // Moved away from WARN first, so the check below passes only if the configuration was really
  // applied.
  root->SetLevel(TLLG::kTLLogLevelDebug);
  ConfigureGameLogging();
  EXPECT_EQ(TLLG::kTLLogLevelWarn, root->GetLevel());

  // With logging off nothing is configured.
  root->SetLevel(TLLG::kTLLogLevelDebug);
  TLLG::TLLogManager::SetEnabled(false);
  ConfigureGameLogging();
  TLLG::TLLogManager::SetEnabled(true);
  EXPECT_EQ(TLLG::kTLLogLevelDebug, root->GetLevel());
}

TEST_F(LoggerManTest, NamesFormASortedTree) {
  // Registered before the manager exists: kept until it is made.
  ZarnLoggerManImp::RegisterCategory(1, u"x.Alpha.Gamma");
  ZarnLoggerManImp* manager = ZarnLoggerManImp::Create();
  ASSERT_NE(nullptr, manager);
  // The first component is ignored, so "x" and "whatever" lead to the same root, and Beta joins
  // Gamma under one Alpha node.
  ZarnLoggerManImp::RegisterCategory(2, u"whatever.Alpha.Beta");
  ZarnLoggerManImp::RegisterCategory(3, u"noDot");
  ZarnLoggerManImp::RegisterCategory(4, u"x.Alp");
  ZarnLoggerTreeNode* root = manager->GetRoot();
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(nullptr, root->name);
  // "Alp" is a node of its own although "Alpha" begins with it, so components are compared over
  // their whole length, and the shorter sorts first. With "noDot" adding nothing, these two are
  // the root's only children.
  ZarnLoggerTreeNode* alp = root->firstChild;
  ASSERT_NE(nullptr, alp);
  EXPECT_EQ(u"Alp", Component(alp));
  ZarnLoggerTreeNode* alpha = alp->nextSibling;
  ASSERT_NE(nullptr, alpha);
  EXPECT_EQ(u"Alpha", Component(alpha));
  EXPECT_EQ(nullptr, alpha->nextSibling);
  EXPECT_EQ(nullptr, alp->firstChild);
  ASSERT_NE(nullptr, alpha->firstChild);
  // Registered after Gamma, yet first, because siblings are sorted by text and not by time of
  // registration.
  EXPECT_EQ(u"Beta", Component(alpha->firstChild));
  ASSERT_NE(nullptr, alpha->firstChild->nextSibling);
  EXPECT_EQ(u"Gamma", Component(alpha->firstChild->nextSibling));
  EXPECT_EQ(alpha, alpha->firstChild->parent);
}

// The manager keeps its own copy of every name: a caller's temporary text, gone (and
// overwritten) right after the call, leaves the tree intact, before and after the
// manager is made.
TEST_F(LoggerManTest, NamesOutliveTheCallersText) {
  auto registerTemporary = [](const char16_t* name) {
    std::u16string* text = new std::u16string(name);
    ZarnLoggerManImp::RegisterCategory(0, text->c_str());
    // Overwrites the characters in place before freeing them, so a node that still pointed into
    // this text would read "#" even if the freed memory were not used again.
    text->assign(text->size(), u'#');
    delete text;
  };
  registerTemporary(u"x.Before.One");
  ZarnLoggerManImp* manager = ZarnLoggerManImp::Create();
  ASSERT_NE(nullptr, manager);
  registerTemporary(u"x.After.Two");
  // "After" comes first although it was registered second, so names from the pending list and
  // later ones end up in one sorted list.
  ZarnLoggerTreeNode* after = manager->GetRoot()->firstChild;
  ASSERT_NE(nullptr, after);
  EXPECT_EQ(u"After", Component(after));
  ASSERT_NE(nullptr, after->firstChild);
  EXPECT_EQ(u"Two", Component(after->firstChild));
  ZarnLoggerTreeNode* before = after->nextSibling;
  ASSERT_NE(nullptr, before);
  EXPECT_EQ(u"Before", Component(before));
  ASSERT_NE(nullptr, before->firstChild);
  EXPECT_EQ(u"One", Component(before->firstChild));
}

// The page's tree: "ログ管理" holding the reload page and "ログカテゴリ".
TEST_F(LoggerManTest, PageTextsAndStepping) {
  ZarnLoggerManImp::RegisterCategory(0, u"x.Alpha.Beta");
  ZarnLoggerManImp::RegisterCategory(0, u"x.Alpha.Gamma");
  ZarnLoggerManImp* manager = ZarnLoggerManImp::Create();
  manager->BuildDebugPage(&root_);
  ASSERT_NE(nullptr, manager->GetDebugPage());
  EXPECT_EQ(u"ログ管理", LoggerTitle(manager->GetDebugPage()));
  DbgMenuItemNode* page = manager->GetDebugPage();
  ASSERT_EQ(2u, page->GetChildCount());
  DbgMenuItemNode* reload = static_cast<DbgMenuItemNode*>(page->GetChild(0));
  EXPECT_EQ(u"ログプロパティリロード", LoggerTitle(reload));
  ASSERT_EQ(3u, reload->GetChildCount());
  EXPECT_EQ(u"※Push【□+○】Load[config:/log.properties]", LoggerLine(reload->GetChild(0)));
  EXPECT_EQ(u"※Push【□+○】Load[/app_home/N:/ZARN/data/DVDROOT/log.properties]", LoggerLine(reload->GetChild(2)));

  DbgMenuItemNode* tree = manager->GetTreePage();
  ASSERT_EQ(page->GetChild(1), tree);
  EXPECT_EQ(u"ログカテゴリ", LoggerTitle(tree));
  ASSERT_EQ(6u, tree->GetChildCount());  // four entries, "---", one child
  EXPECT_EQ(u"---", LoggerLine(tree->GetChild(4)));
  EXPECT_EQ(u"[Alpha](*)", LoggerLine(tree->GetChild(5)));

  // Entering Alpha builds its page; without deciding the last page comes back.
  EXPECT_EQ(nullptr, tree->GetChild(5)->GetReplacement(LoggerInput(0), 0));
  DbgMenuItem* alphaPage = tree->GetChild(5)->GetReplacement(LoggerInput(DbgMenuInput::kDecide), 0);
  ASSERT_NE(nullptr, alphaPage);
  EXPECT_EQ(alphaPage, tree->GetChild(5)->GetReplacement(LoggerInput(0), 0));
  EXPECT_EQ(u"[Alpha](*)", LoggerTitle(alphaPage));
  DbgMenuItemNode* alpha = static_cast<DbgMenuItemNode*>(alphaPage);
  // Four entries, the separator at index 4, then Beta at 5 and Gamma at 6.
  ASSERT_EQ(7u, alpha->GetChildCount());
  EXPECT_EQ(u"[Beta](*)", LoggerLine(alpha->GetChild(5)));
  EXPECT_EQ(u"[Gamma](*)", LoggerLine(alpha->GetChild(6)));
  // Beta's page is built now and read again further down; its lines are worked out at each draw,
  // so they follow later changes to the categories.
  DbgMenuItemNode* beta =
      static_cast<DbgMenuItemNode*>(alpha->GetChild(5)->GetReplacement(LoggerInput(DbgMenuInput::kDecide), 0));
  ASSERT_NE(nullptr, beta);

  // The root follows the configuration; Alpha and Beta follow the root.
  TLLG::TLAppender* tty4 = Output(u"TTY4");
  Output(u"TTY6");
  TLLG::TLCategory* rootCategory = repository_->GetRootCategory();
  // Leaves TTY4 as the root's one output, so the output lines below are known. The configuration
  // then sets the level to WARN and keeps this output.
  rootCategory->ClearAppenders();
  rootCategory->AddAppender(tty4);
  ConfigureGameLogging();
  EXPECT_EQ(u"Zarn <カテゴリ名", LoggerLine(tree->GetChild(0)));
  EXPECT_EQ(u"Zarn.Alpha <カテゴリ名", LoggerLine(alpha->GetChild(0)));
  // The name part is blank because the root category is the one in effect.
  EXPECT_EQ(u" <使用中の設定", LoggerLine(alpha->GetChild(1)));
  EXPECT_EQ(u"【WARN】<ログレベル", LoggerLine(alpha->GetChild(2)));
  EXPECT_EQ(u"【TTY4】<出力先", LoggerLine(alpha->GetChild(3)));

  // Beta has its own category; stepping Alpha's level up makes Alpha's own category
  // (ERROR, the root's outputs) and Beta follows Alpha again.
  repository_->CreateCategory(u"Zarn.Alpha.Beta")->SetLevel(TLLG::kTLLogLevelInfo);
  EXPECT_EQ(u"Zarn.Alpha.Beta <使用中の設定", LoggerLine(beta->GetChild(1)));
  // The level in effect is the root's WARN, so one step up gives ERROR. It goes into a new
  // category for Alpha, not into the inherited one: the root must still be at WARN afterwards.
  // Beta's own INFO category is taken away by the same step.
  alpha->GetChild(2)->Update(LoggerInput(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(u"Zarn.Alpha", EffectName(u"Zarn.Alpha"));
  EXPECT_EQ(TLLG::kTLLogLevelError, Effect(u"Zarn.Alpha")->GetLevel());
  EXPECT_FALSE(Effect(u"Zarn.Alpha")->IsTerminating());
  EXPECT_EQ(tty4, *Effect(u"Zarn.Alpha")->GetFirstAppender());
  EXPECT_EQ(u"Zarn.Alpha", EffectName(u"Zarn.Alpha.Beta"));
  EXPECT_EQ(u"【ERROR】<ログレベル", LoggerLine(beta->GetChild(2)));
  EXPECT_EQ(TLLG::kTLLogLevelWarn, rootCategory->GetLevel());

  // Steps on the node's own category; reset keeps the level; the ends of the table hold.
  const struct {
    tl_uint32 flags;
    const char16_t* line;
  } levelSteps[] = {
      {DbgMenuInput::kIncrease, u"【FATAL】<ログレベル"},
      {DbgMenuInput::kIncrease, u"【NEVER】<ログレベル"},
      {DbgMenuInput::kIncrease | DbgMenuInput::kWrapUp, u"【NEVER】<ログレベル"},
      {DbgMenuInput::kReset | DbgMenuInput::kDecrease, u"【NEVER】<ログレベル"},
      {DbgMenuInput::kDecrease, u"【FATAL】<ログレベル"},
  };
  // The steps build on each other, starting from ERROR, so their order matters: FATAL, NEVER,
  // NEVER twice more, then back to FATAL.
  for (const auto& step : levelSteps) {
    alpha->GetChild(2)->Update(LoggerInput(step.flags), 0);
    EXPECT_EQ(std::u16string(step.line), LoggerLine(alpha->GetChild(2))) << step.flags;
  }
  // Below DEBUG nothing changes.
  TLLG::TLCategory* alphaCategory = Effect(u"Zarn.Alpha");
  // This pointer is used to the end of the test. That works because a step on a node with its own
  // category changes that category in place; only the categories below it are removed.
  alphaCategory->SetLevel(TLLG::kTLLogLevelDebug);
  alpha->GetChild(2)->Update(LoggerInput(DbgMenuInput::kDecrease), 0);
  EXPECT_EQ(TLLG::kTLLogLevelDebug, alphaCategory->GetLevel());
  // A level outside the table leaves the entry without effect.
  alphaCategory->SetLevel(12345);
  alpha->GetChild(2)->Update(LoggerInput(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(12345, alphaCategory->GetLevel());

  // The output: Gamma follows Alpha (TTY4, index 0); a step up makes Gamma's own
  // category with Alpha's level and TTY5; the next replaces it with TTY6.
  TLLG::TLAppender* tty5 = Output(u"TTY5");
  alphaCategory->SetLevel(TLLG::kTLLogLevelInfo);
  DbgMenuItemNode* gamma =
      static_cast<DbgMenuItemNode*>(alpha->GetChild(6)->GetReplacement(LoggerInput(DbgMenuInput::kDecide), 0));
  ASSERT_NE(nullptr, gamma);
  EXPECT_EQ(u"【TTY4】<出力先", LoggerLine(gamma->GetChild(3)));
  // Gamma has no category yet, so the step copies what it inherits, level INFO, and moves the
  // output from TTY4 to TTY5.
  gamma->GetChild(3)->Update(LoggerInput(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(u"Zarn.Alpha.Gamma", EffectName(u"Zarn.Alpha.Gamma"));
  EXPECT_EQ(TLLG::kTLLogLevelInfo, Effect(u"Zarn.Alpha.Gamma")->GetLevel());
  EXPECT_EQ(tty5, *Effect(u"Zarn.Alpha.Gamma")->GetFirstAppender());
  // Now Gamma has its own category, so the output is exchanged there and Alpha keeps TTY4.
  gamma->GetChild(3)->Update(LoggerInput(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(u"【TTY6】<出力先", LoggerLine(gamma->GetChild(3)));
  EXPECT_EQ(tty4, *Effect(u"Zarn.Alpha")->GetFirstAppender());

  // Alpha's output step takes Beta's and Gamma's own categories away.
  repository_->CreateCategory(u"Zarn.Alpha.Beta");
  alpha->GetChild(3)->Update(LoggerInput(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(u"【TTY5】<出力先", LoggerLine(alpha->GetChild(3)));
  EXPECT_EQ(u"Zarn.Alpha", EffectName(u"Zarn.Alpha.Beta"));
  EXPECT_EQ(u"Zarn.Alpha", EffectName(u"Zarn.Alpha.Gamma"));
  EXPECT_EQ(u"【TTY5】<出力先", LoggerLine(gamma->GetChild(3)));

  // An output that is not in the list: the entry has no effect.
  alphaCategory->ClearAppenders();
  // The output is known to the repository but is not one of the entry's names, so there is no
  // position to step from.
  alphaCategory->AddAppender(Output(u"Other"));
  alpha->GetChild(3)->Update(LoggerInput(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(u"【Other】<出力先", LoggerLine(alpha->GetChild(3)));
}

TEST_F(LoggerManTest, WithoutARepositoryTheTextsAreUnknown) {
  ZarnLoggerManImp::RegisterCategory(0, u"x.Alpha");
  ZarnLoggerManImp* manager = ZarnLoggerManImp::Create();
  manager->BuildDebugPage(&root_);
  DbgMenuItemNode* tree = manager->GetTreePage();
  // Switched off after the page was built: the entries must look for the repository at each draw
  // and update, and cope with finding none.
  TLLG::TLLogManager::SetEnabled(false);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(u"?謎?", LoggerLine(tree->GetChild(i))) << i;
  tree->GetChild(2)->Update(LoggerInput(DbgMenuInput::kIncrease), 0);
  TLLG::TLLogManager::SetEnabled(true);
  EXPECT_EQ(u"", EffectName(u"Zarn.Alpha"));
  ZarnLoggerTreeNode* node = manager->GetRoot();
  dbgmenutest::RecordingDraw draw;
  // The page has entries 0 to 3 only, so index 4 is reached by calling the draw method directly.
  ZarnLoggerManImp::DrawCategoryEntry(node, draw, 4);
  EXPECT_EQ(u"unknown", draw.lines.back());
}

// A node that keeps no children.
class LoggerRefusingRoot : public DbgMenuNode {
 public:
  void Update(const DbgMenuInput&, tl_uint32) override {}
  void Draw(DbgMenuDraw&, tl_uint32) override {}
  void GetText(DbgMenuString& text) override { text = u"root"; }
};

TEST_F(LoggerManTest, NoPageWithoutARootOrUnderARefusingOne) {
  ZarnLoggerManImp* manager = ZarnLoggerManImp::Create();
  manager->BuildDebugPage(nullptr);
  EXPECT_EQ(nullptr, manager->GetDebugPage());
  LoggerRefusingRoot refusing;
  // The same manager tries again after the null root. When the new parent does not keep the page,
  // both page pointers must stay null and not refer to a page that hangs nowhere.
  manager->BuildDebugPage(&refusing);
  EXPECT_EQ(nullptr, manager->GetDebugPage());
  EXPECT_EQ(nullptr, manager->GetTreePage());
}

TEST_F(LoggerManTest, ReloadRebuildsTheTreePageAndThePageLeavesWithTheManager) {
  ZarnLoggerManImp* manager = ZarnLoggerManImp::Create();
  manager->BuildDebugPage(&root_);
  DbgMenuItemNode* reload = static_cast<DbgMenuItemNode*>(manager->GetDebugPage()->GetChild(0));
  TLLG::TLCategory* rootCategory = repository_->GetRootCategory();
  rootCategory->SetLevel(TLLG::kTLLogLevelDebug);
  // The decide flag alone must not reload, so the level stays at DEBUG; the next call adds the
  // second flag and gets WARN.
  reload->GetChild(1)->Update(LoggerInput(DbgMenuInput::kDecide), 0);
  EXPECT_EQ(TLLG::kTLLogLevelDebug, rootCategory->GetLevel());
  reload->GetChild(1)->Update(LoggerInput(DbgMenuInput::kDecide | DbgMenuInput::kTimes100), 0);
  EXPECT_EQ(TLLG::kTLLogLevelWarn, rootCategory->GetLevel());
  // Still two children, with the tree page at index 1: the rebuilt page replaces the old one. The
  // reload page, whose entry started the rebuild, stays where it was.
  EXPECT_EQ(2u, manager->GetDebugPage()->GetChildCount());
  EXPECT_EQ(manager->GetDebugPage()->GetChild(1), manager->GetTreePage());
  // Destroyed here and not left to TearDown, so that the root can be seen to lose its child.
  ZarnLoggerManImp::Destroy();
  EXPECT_EQ(0u, root_.GetChildCount());
}

}  // namespace
}  // namespace NS_ZARN
