/*
 * Tests the menu tree and the entries that call back into an owner object. The tree tests build
 * small pages, change them through AddChild, RemoveChild and CopyViewState, and then check
 * parents, ownership and the per-view cursor, open and position state. WatchedItem reports its
 * destruction through a flag, so lifetimes can be checked without touching a deleted entry. The
 * callback tests pass free functions taking an Owner, which note each call in its fields, and also
 * cover entries given no callback at all. View masks use one bit per view, so 0x4 means view 2.
 */
#include <gtest/gtest.h>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace NS_ZARN {
namespace {

using dbgmenutest::DrawnLine;
using dbgmenutest::Input;
using dbgmenutest::RefusingNode;
using dbgmenutest::Title;
using dbgmenutest::WatchedItem;

TEST(DbgMenuTree, AnEntryJoinsOneNodeOnly) {
  DbgMenuStaticLabelNode first(u"first");
  DbgMenuStaticLabelNode second(u"second");
  DbgMenuItem* label = AddDbgMenuStaticLabel(&first, u"x");
  ASSERT_NE(nullptr, label);
  EXPECT_TRUE(label->IsOwned());
  // The label already has a parent, so a second node must refuse it. Were it in both lists, the
  // first node could delete it while the second still pointed to it.
  EXPECT_FALSE(second.AddChild(label, false));
  EXPECT_FALSE(second.AddChild(nullptr, true));
  EXPECT_EQ(&first, label->GetParent());
  EXPECT_EQ(1u, first.GetChildCount());
  EXPECT_EQ(0u, second.GetChildCount());
}

// Removing the entry under view 2's cursor: (children, index removed, child expected to
// carry the cursor afterwards or -1).
TEST(DbgMenuTree, RemovalMovesTheCursorToTheEntryInItsPlace) {
  struct Case {
    int count;
    int removed;
    int cursorAfter;
  };
  // The entry that moves into the freed index takes the cursor: removing 1 of 3 leaves it at 1.
  // Removing the last, index 2, has no successor, so it goes back to 1. An only child leaves
  // nothing to carry it.
  const Case cases[] = {{3, 0, 0}, {3, 1, 1}, {3, 2, 1}, {1, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " children, removing " << c.removed);
    DbgMenuStaticLabelNode page(u"page");
    std::vector<DbgMenuItem*> items;
    for (int i = 0; i < c.count; ++i) items.push_back(AddDbgMenuStaticLabel(&page, u"entry"));
    // Views 2 and 0 both have their cursor on the removed entry, so each of the two bits has to
    // move.
    items[c.removed]->SetCursorViews(0x4 | 0x1);
    // Another view's cursor elsewhere stays where it is.
    if (c.count > 1) items[(c.removed + 1) % c.count]->SetCursorViews(0x8);
    ASSERT_TRUE(page.RemoveChild(items[c.removed]));
    ASSERT_EQ(static_cast<size_t>(c.count - 1), page.GetChildCount());
    for (size_t i = 0; i < page.GetChildCount(); ++i) {
      const bool carries = static_cast<int>(i) == c.cursorAfter;
      EXPECT_EQ(carries, (page.GetChild(i)->GetCursorViews() & 0x4) != 0) << "child " << i;
      EXPECT_EQ(carries, (page.GetChild(i)->GetCursorViews() & 0x1) != 0) << "child " << i;
    }
  }
}

// The second argument of AddChild decides who deletes the entry. With true the node does so on
// removal or at its own end; with false the node just detaches it, and the test must delete it
// itself.
TEST(DbgMenuTree, OwnedChildrenDieOnRemovalOthersSurviveDetached) {
  bool ownedGone = false;
  bool keptGone = false;
  WatchedItem* kept = new WatchedItem(&keptGone);
  {
    DbgMenuStaticLabelNode page(u"page");
    WatchedItem* owned = new WatchedItem(&ownedGone);
    ASSERT_TRUE(page.AddChild(owned, true));
    ASSERT_TRUE(page.AddChild(kept, false));
    EXPECT_FALSE(kept->IsOwned());
    EXPECT_TRUE(page.RemoveChild(owned));
    // The owned pointer is dangling from here on, so only the flag is read.
    EXPECT_TRUE(ownedGone);
    EXPECT_TRUE(page.RemoveChild(kept));
    EXPECT_FALSE(keptGone);
    EXPECT_EQ(nullptr, kept->GetParent());
    // Not a child any more: refused, nothing changes.
    EXPECT_FALSE(page.RemoveChild(kept));
    // Rejoined unowned, it survives the node's end as well.
    ASSERT_TRUE(page.AddChild(kept, false));
  }
  // The page went out of scope at the brace above, and its destructor must have cleared the parent
  // pointer of the entry it did not own.
  EXPECT_FALSE(keptGone);
  EXPECT_EQ(nullptr, kept->GetParent());
  delete kept;
  EXPECT_TRUE(keptGone);
}

TEST(DbgMenuTree, RemovingAPageDeletesEverythingBelowIt) {
  bool deepGone = false;
  DbgMenuStaticLabelNode root(u"root");
  DbgMenuStaticLabelNode* page = AddDbgMenuStaticLabelNode(&root, u"page");
  DbgMenuLabelNode* sub = AddDbgMenuLabelNode(page, u"sub");
  ASSERT_NE(nullptr, sub);
  // The watched entry sits two levels below the removed page's parent, so its flag is set only if
  // deletion passes through the page and its sub-page.
  ASSERT_TRUE(sub->AddChild(new WatchedItem(&deepGone), true));
  EXPECT_TRUE(root.RemoveChild(page));
  EXPECT_TRUE(deepGone);
  EXPECT_EQ(0u, root.GetChildCount());
}

// The arguments are target view, then source view: CopyViewState(1, 0) turns each state of bit 0x1
// into bit 0x2.
TEST(DbgMenuTree, CopyViewStateReachesEveryEntryBelowAndLeavesOtherViews) {
  DbgMenuStaticLabelNode page(u"page");
  DbgMenuStaticLabelNode* sub = AddDbgMenuStaticLabelNode(&page, u"sub");
  DbgMenuItem* leaf = AddDbgMenuStaticLabel(sub, u"leaf");
  DbgMenuItem* other = AddDbgMenuStaticLabel(&page, u"other");
  // View 0: cursor on the leaf, the page and the sub-page open, positions 3 and 7.
  page.OpenInViews(0x1);
  sub->OpenInViews(0x1 | 0x4);
  leaf->SetCursorViews(0x1 | 0x8);
  page.SetPosition(0, 3);
  sub->SetPosition(0, 7);
  // View 1 had its own state, which is overwritten; the other entry had view 1's cursor.
  other->SetCursorViews(0x2);
  sub->SetPosition(1, 9);
  sub->SetPosition(2, 5);

  page.CopyViewState(1, 0);

  EXPECT_TRUE(page.IsOpenInViews(0x2));
  EXPECT_TRUE(sub->IsOpenInViews(0x2));
  EXPECT_EQ(0x2u, leaf->GetCursorViews() & 0x2);
  // The copy overwrites instead of merging: view 0 has no cursor on this entry, so view 1's old
  // bit must be cleared.
  EXPECT_EQ(0u, other->GetCursorViews() & 0x2);
  // The page has two children, yet position 3 is stored and copied unchanged. Fitting a position
  // to the children is left to whoever reads it.
  EXPECT_EQ(3, page.GetPosition(1));
  EXPECT_EQ(7, sub->GetPosition(1));
  // Views 2 and 3 are untouched.
  EXPECT_EQ(0x1u | 0x4u | 0x2u, sub->GetOpenViews());
  EXPECT_EQ(0x8u, leaf->GetCursorViews() & 0xC);
  EXPECT_EQ(5, sub->GetPosition(2));
}

TEST(DbgMenuTree, OpenViewsOfNodesAndLeaves) {
  DbgMenuStaticLabelNode page(u"page");
  DbgMenuItem* leaf = AddDbgMenuStaticLabel(&page, u"leaf");
  page.OpenInViews(0x2);
  // The mask asks whether any of its views is open: 0x3 matches although only view 1 is.
  EXPECT_TRUE(page.IsOpenInViews(0x3));
  EXPECT_FALSE(page.IsOpenInViews(0x1));
  EXPECT_EQ(0x2u, page.GetOpenViews());
  leaf->OpenInViews(0xF);
  // A leaf ignores OpenInViews, so it does not report itself as open in any view.
  EXPECT_FALSE(leaf->IsOpenInViews(0x3));
  EXPECT_EQ(0u, leaf->GetOpenViews());
  page.CloseInViews(0x2);
  EXPECT_FALSE(page.IsOpenInViews(0xF));
}

TEST(DbgMenuTree, Titles) {
  DbgMenuStaticLabelNode root(u"root");
  EXPECT_EQ(u"abc", Title(*AddDbgMenuLabelNode(&root, u"abc")));
  EXPECT_EQ(u"12:abc", Title(*AddDbgMenuStaticNoLabelNode(&root, 12, u"abc")));
  // The title is built from the format and its arguments, and the node keeps the result.
  EXPECT_EQ(u"7 pages", Title(*AddDbgMenuLabelNodeF(&root, u"%d %s", 7, u"pages")));
  DbgMenuStaticSjisLabelNode sjis("\x83\x8D\x83\x4F");  // "ログ" in Shift-JIS
  EXPECT_EQ(u"ログ", Title(sjis));
  // A copied title does not follow the text it came from.
  tl_wchar text[] = u"before";
  DbgMenuLabelNode* copy = AddDbgMenuLabelNode(&root, text);
  text[0] = u'X';
  EXPECT_EQ(u"before", Title(*copy));
}

TEST(DbgMenuTree, AddFunctionsWithoutANodeOrWithARefusingOne) {
  EXPECT_EQ(nullptr, AddDbgMenuStaticLabelNode(nullptr, u"page"));
  EXPECT_EQ(nullptr, AddDbgMenuLabelNode(nullptr, u"page"));
  EXPECT_EQ(nullptr, AddDbgMenuLabelNodeF(nullptr, u"%d", 1));
  // The add functions return null when the node refuses the new entry, so the caller gets no
  // pointer to something outside the tree. Removing all children still reports success, as there
  // are none.
  RefusingNode refusing;
  EXPECT_EQ(nullptr, AddDbgMenuStaticLabelNode(&refusing, u"page"));
  EXPECT_EQ(nullptr, AddDbgMenuStaticLabel(&refusing, u"label"));
  EXPECT_FALSE(refusing.RemoveChild(nullptr));
  EXPECT_TRUE(refusing.RemoveAllChildren());
}

TEST(DbgMenuTree, LabelsPrintTheirText) {
  DbgMenuStaticLabel fixed(u"fixed");
  EXPECT_EQ(u"fixed", DrawnLine(fixed));
  DbgMenuLabel* label = NewDbgMenuLabel(u"copied");
  ASSERT_NE(nullptr, label);
  EXPECT_EQ(u"copied", DrawnLine(*label));
  // This label was made without a parent, so no node will delete it.
  delete label;
}

// ---- callback entries

struct Owner {
  int updates = 0;
  int actions = 0;
  int lastParam = -1;
  tl_uint32 lastFlags = 0;
  DbgMenuItem* page = nullptr;
};

void OwnerUpdate(Owner* owner, const DbgMenuInput& input, tl_int32 param) {
  ++owner->updates;
  owner->lastParam = param;
  owner->lastFlags = input.flags;
}

void OwnerDraw(Owner*, DbgMenuDraw& draw, tl_int32 param) { draw.PrintLineF(u"line %d", param); }

void OwnerDraw2(Owner*, DbgMenuDraw& draw, tl_int32 p1, tl_int32 p2) { draw.PrintLineF(u"%d/%d", p1, p2); }

void OwnerAction(Owner* owner, tl_int32 param) {
  ++owner->actions;
  owner->lastParam = param;
}

DbgMenuItem* OwnerPage(Owner* owner, const DbgMenuInput& input, tl_int32) {
  // A decide stores the owner's own address as the page, and later calls return it whatever the
  // input. The tests only compare this pointer; it must not be dereferenced, since no menu item
  // lives there.
  if (input.flags & DbgMenuInput::kDecide) owner->page = reinterpret_cast<DbgMenuItem*>(owner);
  return owner->page;
}

// Kind 2 extends the title and returns early, leaving lastParam alone. Kind 0 answers 10 plus the
// argument, and other kinds answer 20, so a test can tell from the result which hook called.
tl_int32 OwnerTitle(Owner* owner, DbgMenuCbRecord& record, tl_int32 param) {
  if (record.kind == 2) {
    record.text->append(u"+");
    return 0;
  }
  owner->lastParam = param;
  return record.kind == 0 ? 10 + static_cast<tl_int32>(record.arg) : 20;
}

TEST(DbgMenuCallbacks, EntriesCallTheirOwner) {
  Owner owner;
  DbgMenuStaticLabelNode page(u"page");
  DbgMenuEzCbItem<Owner, tl_int32>* item = AddDbgMenuCallbackItem(&page, &owner, &OwnerUpdate, &OwnerDraw, 5);
  ASSERT_NE(nullptr, item);
  item->Update(Input(0x4), 0);
  EXPECT_EQ(1, owner.updates);
  // The callback gets the 5 given at creation, not the 0 passed to Update.
  EXPECT_EQ(5, owner.lastParam);
  EXPECT_EQ(0x4u, owner.lastFlags);
  EXPECT_EQ(u"line 5", DrawnLine(*item));
  EXPECT_EQ(nullptr, item->GetReplacement(Input(0x1000), 0));

  // Without callbacks an update does nothing, and drawing prints a fixed text so that the entry
  // still takes up a line.
  DbgMenuEzCbItem<Owner, tl_int32> silent(&owner, nullptr, nullptr, 0);
  silent.Update(Input(0x4), 0);
  EXPECT_EQ(1, owner.updates);
  EXPECT_EQ(u"(none)", DrawnLine(silent));

  DbgMenuEzCbItem2<Owner, tl_int32, tl_int32> two(&owner, nullptr, &OwnerDraw2, 3, 4);
  EXPECT_EQ(u"3/4", DrawnLine(two));
  DbgMenuEzCbItem2<Owner, tl_int32, tl_int32> twoSilent(&owner, nullptr, nullptr, 3, 4);
  EXPECT_EQ(u"(none)", DrawnLine(twoSilent));
}

TEST(DbgMenuCallbacks, CbLabelActsOnlyWhenDeciding) {
  Owner owner;
  DbgMenuCbLabel<Owner, tl_int32> label(u"do it", &owner, &OwnerAction, 8);
  // None of these flag sets contains the decide bit 0x1000, so the action must not run.
  for (tl_uint32 flags : {0x0u, 0x4u, 0x8u, 0x100u, 0x800u | 0x400u}) label.Update(Input(flags), 0);
  EXPECT_EQ(0, owner.actions);
  label.Update(Input(0x1000), 0);
  EXPECT_EQ(1, owner.actions);
  EXPECT_EQ(8, owner.lastParam);
  EXPECT_EQ(u"do it", DrawnLine(label));
}

TEST(DbgMenuCallbacks, ReplaceEntryReturnsItsOwnersPage) {
  Owner owner;
  DbgMenuEzReplaceCbItem<Owner, tl_int32> entry(&owner, &OwnerPage, nullptr, 0);
  EXPECT_EQ(nullptr, entry.GetReplacement(Input(0x4), 0));
  DbgMenuItem* page = entry.GetReplacement(Input(0x1000), 0);
  EXPECT_EQ(reinterpret_cast<DbgMenuItem*>(&owner), page);
  // The page stays available without a decide. DbgMenuViewDriver::FindPage depends on this, as it
  // asks with a blank input to find the way back to an entered page.
  EXPECT_EQ(page, entry.GetReplacement(Input(0), 0));
  DbgMenuEzReplaceCbItem<Owner, tl_int32> empty(&owner, nullptr, nullptr, 0);
  EXPECT_EQ(nullptr, empty.GetReplacement(Input(0x1000), 0));
  EXPECT_EQ(u"(none)", DrawnLine(empty));
}

TEST(DbgMenuCallbacks, CallbackNodesExtendTheirTitleAndAnswerHooks) {
  Owner owner;
  DbgMenuEzCbExStaticLabelNode<Owner, tl_int32> node(u"title", &owner, &OwnerTitle, 6);
  EXPECT_EQ(u"title+", Title(node));
  // Hook0 passes its mask on as the record's argument: 10 + 3 is 13.
  EXPECT_EQ(13, node.Hook0(3, nullptr));
  EXPECT_EQ(20, node.Hook1(3, nullptr));
  EXPECT_EQ(6, owner.lastParam);
  DbgMenuEzCbExLabelNode<Owner, tl_int32> plain(u"plain", &owner, nullptr, 0);
  EXPECT_EQ(u"plain", Title(plain));
  // Without a callback the title stays plain and the hooks answer 0.
  EXPECT_EQ(0, plain.Hook0(1, nullptr));
  DbgMenuEzCbExStaticSjisLabelNode<Owner, tl_int32> sjis("abc", &owner, &OwnerTitle, 0);
  EXPECT_EQ(u"abc+", Title(sjis));
}

}  // namespace
}  // namespace NS_ZARN
