// The character debug side: the item templates' stepping, the AI object-action
// candidates, the character and player pages, and the manager's CHR DBG page with its
// batch changes, selection, stored switches and the placement export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Chr/ChrDbgMenuTemplates.h"
#include "Source/Chr/ObjActCandidateList.h"
#include "Source/Chr/PlayerDebugPage.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/tests/BlockChrTestSupport.h"

namespace chrtest {
namespace debugpagestest {

using namespace NS_ZARN;
using dbgmenutest::DrawnLine;

// Only the flags are set; the other input fields keep their defaults.
DbgMenuInput In(tl_uint32 flags) {
  DbgMenuInput input;
  input.flags = flags;
  return input;
}

// Asking for the text can change the character: item 210 also updates its remembered request
// words, so a call may be made for that effect alone.
std::u16string Text(ChrIns& c, tl_int32 id) {
  tl_wchar out[512];
  c.GetDebugItemText(id, out, 512);
  return out;
}

// ---- templates

TEST(ChrDbgMenuTemplatesTest, UnsignedShortTweakerStepsWrapsAndResets) {
  DbgMenuStaticLabelNode node(u"t");
  DbgMenuTweakSettings<unsigned short> settings(u"", 0, 0, 0, 0, 1.0f);
  // The loop below replaces the maximum and step for each case; the lower limit of 0 stays.
  InitDbgMenuTweakSettingsUShort(u"v %d", &settings, 0, 2000, 1, 1, 1.0f);
  constexpr tl_uint32 kUp = DbgMenuInput::kIncrease, kDown = DbgMenuInput::kDecrease;
  constexpr tl_uint32 kFast = DbgMenuInput::kAccelerate | DbgMenuInput::kTimes10 | DbgMenuInput::kTimes100;
  struct Case {
    unsigned short maximum, step, from;
    tl_uint32 input;
    unsigned short to;
    const char* what;
  };
  // In the fourth case 1999 + 5 passes 2000, and the wrap bit must not take effect because the
  // value was not yet at the limit. In the sixth, 65530 + 10 would become 4 in 16 bits, so the
  // limit must be tested before the sum is narrowed.
  const Case cases[] = {
      {2000, 1, 2000, kUp | DbgMenuInput::kWrapUp, 0, "wraps up from the limit"},
      {2000, 1, 2000, kUp, 2000, "stays without the wrap bit"},
      {2000, 1, 0, kDown | DbgMenuInput::kWrapDown, 2000, "wraps down from the limit"},
      {2000, 5, 1999, kUp | DbgMenuInput::kWrapUp, 2000, "stops at the limit it was not at"},
      {20000, 3, 10, kUp | kFast, 3010, "accelerated: 1000 x step"},
      {65535, 10, 65530, kUp, 65535, "16-bit overflow ends at max"},
      {2000, 1, 7, kUp | kDown, 7, "both directions: nothing"},
  };
  for (const Case& c : cases) {
    settings.maximum = c.maximum;
    settings.step = c.step;
    // The value must be in place before the item is created, since the item remembers it then as
    // its reset value.
    unsigned short v = c.from;
    DbgMenuTemplateTweaker<unsigned short>* item = AddDbgMenuTemplateTweaker<unsigned short>(&v, &node, &settings);
    ASSERT_NE(item, nullptr);
    item->Update(In(c.input), 0);
    EXPECT_EQ(v, c.to) << c.what;
    // The reset restores the value at creation, not the minimum.
    item->Update(In(DbgMenuInput::kReset), 0);
    EXPECT_EQ(v, c.from) << c.what;
    // The item points at v, which ends with this pass of the loop, so it must leave the node
    // first.
    node.RemoveChild(item);
  }
  // A display scale of 0.01 shows trunc(value x 0.01).
  settings.scale = 0.01f;
  // 1999 x 0.01 is 19.99, which tells truncation to 19 apart from rounding to 20.
  unsigned short v = 1999;
  DbgMenuTemplateTweaker<unsigned short> shown(&settings, &v);
  EXPECT_EQ(DrawnLine(shown), u"v 19");
}

TEST(ChrDbgMenuTemplatesTest, AddFunctionsAnswerNullWithoutANode) {
  unsigned char b = 3;
  // Without a parent node no item is created, so there is nothing to release and b keeps its
  // value.
  EXPECT_EQ(AddDbgMenuTweakerUChar(0, 9, &b, nullptr, u"b %d", 1.0f), nullptr);
  DbgMenuStaticLabelNode node(u"t");
  DbgMenuTweaker<unsigned char>* item = AddDbgMenuTweakerUChar(0, 9, &b, &node, u"b %d", 1.0f);
  ASSERT_NE(item, nullptr);
  // The item edits the caller's variable through its pointer, so b itself goes from 3 to 4.
  item->Update(In(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(b, 4);
  bool twist = false;
  // This item is not attached to a node, so the test has to delete it itself.
  DbgMenuTemplateTweaker_Bool<2>* bool2 = NewDbgMenuTemplateTweakerBool2(&twist);
  EXPECT_EQ(DrawnLine(*bool2), u"Turn Lower Body? NO");
  delete bool2;
}

// ---- object-action candidates

class AreaLinks : public ObjActCandidateLinks {
 public:
  tl_int32 GetAreaCount() override { return 1; }
  const tl_int32* GetAreaObjActList(tl_int32, tl_int32* count) override {
    *count = static_cast<tl_int32>(list.size());
    // The pointer refers to the vector's own storage and holds only until the list is changed.
    return list.data();
  }
  bool GetObjAct(tl_int32, tl_int32 i, tl_int32* owner, tl_float32 p[4]) override {
    *owner = owners[i];
    // Only x differs from zero, so the expected squared distances are simply x squared.
    for (int k = 0; k < 4; ++k) p[k] = k == 0 ? xs[i] : 0.0f;
    return true;
  }
  std::vector<tl_int32> list;
  tl_int32 owners[5] = {-1, -1, -1, -1, -1};
  tl_float32 xs[5] = {};
};

class Think : public ObjActCandidateOwner {
 public:
  ChrIns* GetChr() const override { return nullptr; }
  // Area 0 is the single valid index, as AreaLinks reports a count of one.
  tl_int32 GetStoredArea() const override { return 0; }
};

TEST(ObjActCandidateListTest, OrdersByDistanceKeepsTiesAndOthersEntries) {
  AreaLinks links;
  SetObjActCandidateLinks(&links);
  Think think;
  ObjActCandidateList list(&think);
  // The five values are equal on purpose: the indices expected below are positions in this list,
  // not the values in it.
  links.list = {7, 7, 7, 7, 7};
  const tl_float32 xs[5] = {3, 1, 2, 1, 0.5f};
  for (int i = 0; i < 5; ++i) links.xs[i] = xs[i];
  list.Update();
  EXPECT_EQ(list.hasCandidates, 1);
  // The x values 3, 1, 2, 1, 0.5 give squares 9, 1, 4, 1, 0.25, hence 4 first and 0 last.
  const tl_int32 order[5] = {4, 1, 3, 2, 0};  // 1 before 3: equal distances keep their order
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.GetActionIndex(i), order[i]) << i;
  EXPECT_FLOAT_EQ(list.entries[0].distanceSq, 0.25f);
  // An index past the fifth entry answers -1 instead of reading beyond the entries.
  EXPECT_EQ(list.GetActionIndex(5), -1);

  // Fewer values: the rest are (-1, 0); an action owned by another character keeps last
  // update's values.
  links.list = {7, 7};
  links.owners[1] = 0x10000005;
  // After the first sort slot 1 happens to hold action 1. The update skips that slot because of
  // its owner, and writes action 0 with 3 squared into slot 0; sorting then swaps the two.
  list.Update();
  // Entry 1 kept (1, 1.0) from the previous update, entry 0 became (0, 9.0); sorted.
  EXPECT_EQ(list.entries[0].actionIndex, 1);
  EXPECT_FLOAT_EQ(list.entries[0].distanceSq, 1.0f);
  EXPECT_EQ(list.entries[1].actionIndex, 0);
  EXPECT_FLOAT_EQ(list.entries[1].distanceSq, 9.0f);
  // The unused entries have distance 0, less than the 1.0 in front, yet must stay last, so they
  // cannot take part in a plain sort by distance.
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(list.entries[i].actionIndex, -1);
    EXPECT_EQ(list.entries[i].distanceSq, 0.0f);
  }
  // Another area than there are: cleared flag, nothing else changes.
  links.list.clear();
  // With no links there are no areas. Clearing the pointer also keeps it from outliving the local
  // links object.
  SetObjActCandidateLinks(nullptr);
  list.Update();
  EXPECT_EQ(list.hasCandidates, 0);
  list.SetFlag(false);
  EXPECT_EQ(list.flag, 0);
  list.SetFlag(true);
  EXPECT_EQ(list.flag, 1);
}

// ---- character, player and manager pages

class Kicks : public PlayerDebugLinks {
 public:
  bool IsSessionHost() override { return host; }
  void NotifyKick(tl_int32 no) override { notices.push_back(no); }
  bool IsSessionRunning() override { return true; }
  // The peer is recorded as a bare address and never dereferenced, so a test may use any object as
  // a peer.
  void RemoveMember(const void* peer) override { removed.push_back(peer); }
  bool host = false;
  std::vector<tl_int32> notices;
  std::vector<const void*> removed;
};

class ChrDebugPagesTest : public BlockChrTest {};

TEST_F(ChrDebugPagesTest, CharacterPageRootItemsAndTexts) {
  std::vector<EnemyIns*> chrs = FillBlock(0, 2);
  DbgMenuStaticLabelNode parent(u"p");
  // The type has to be set before the root is built, because it decides whether the root receives
  // items. The root node itself exists either way.
  chrs[0]->chrType = 4;  // not a network player: an empty root
  chrs[0]->BuildDebugMenuRoot(&parent);
  ASSERT_NE(chrs[0]->debugMenuNodes[0], nullptr);
  EXPECT_EQ(chrs[0]->debugMenuNodes[0]->GetChildCount(), 0u);
  chrs[1]->BuildDebugMenuRoot(&parent);
  ASSERT_NE(chrs[1]->debugMenuNodes[0], nullptr);
  EXPECT_GT(chrs[1]->debugMenuNodes[0]->GetChildCount(), 10u);
  // The "Other" node's push item builds the rest once.
  chrs[1]->RunDebugAction(1000);
  // The count is taken after the first run; an equal count after the second shows that the items
  // are not added twice.
  const tl_size other = chrs[1]->debugMenuNodes[2]->GetChildCount();
  chrs[1]->RunDebugAction(1000);
  EXPECT_EQ(chrs[1]->debugMenuNodes[2]->GetChildCount(), other);

  ChrIns& c = *chrs[1];
  struct Case {
    tl_int32 filter;
    const char16_t* text;
  };
  // Zero means all, and other values show their magnitude less one with the sign kept: 5 gives 4,
  // 1 gives 0 and -1 gives -0.
  const Case filters[] = {{0, u"Draw Dummy Polygon : OFF(ALL)"}, {1, u"Draw Dummy Polygon : OFF( 0)"},
                          {-1, u"Draw Dummy Polygon : OFF(-0)"}, {5, u"Draw Dummy Polygon : OFF( 4)"}};
  for (const Case& f : filters) {
    ChrIns::DebugDummyPolyFilter() = f.filter;
    EXPECT_EQ(Text(c, 1013), f.text);
  }
  // The value-edit input steps the filter within -256..256.
  ChrIns::DebugDummyPolyFilter() = 256;
  c.StepDebugItem(1013, In(0x400 | DbgMenuInput::kIncrease));
  // At the upper end a step up is held at 256; it does not wrap to -256.
  EXPECT_EQ(ChrIns::DebugDummyPolyFilter(), 256);
  c.StepDebugItem(1013, In(0x400 | DbgMenuInput::kDecrease));
  EXPECT_EQ(ChrIns::DebugDummyPolyFilter(), 255);
  // The filter is static and shared by all characters, so it is put back for later tests.
  ChrIns::DebugDummyPolyFilter() = 0;
  // Item 210 with all request words -1 keeps the remembered words.
  c.debugRequestWords[0] = 5;
  // The four words before the colon are the current requests, those after it the remembered ones.
  // All current words are -1, so the 5 survives.
  EXPECT_EQ(Text(c, 210), u"発行中のイベント→VaRerezへのコマンドID [-1,-1,-1,-1 : 5,-1,-1,-1]");
  c.actionRequests[0] = 9;
  // The text is discarded; the call is made because producing it copies the current 9 over the
  // remembered 5.
  Text(c, 210);
  EXPECT_EQ(c.debugRequestWords[0], 9);
  EXPECT_EQ(Text(c, 999), u"unknown");
  // A flag item toggles on a step and clears on reset.
  c.StepDebugItem(1004, In(DbgMenuInput::kIncrease));
  EXPECT_EQ(c.debugFlags2 & 2, 2);
  EXPECT_EQ(Text(c, 1004), u"No Move: 1");
  c.StepDebugItem(1004, In(DbgMenuInput::kReset));
  EXPECT_EQ(c.debugFlags2 & 2, 0);
  c.hp = 10, c.maxHp = 20;
  EXPECT_EQ(Text(c, 50), u"HP : [10 / 20]");
  // The root goes with the character.
  c.ReleaseDebugMenuItems();
  // Two roots were added to the parent, so releasing one leaves the other and releasing both
  // leaves none.
  EXPECT_EQ(parent.GetChildCount(), 1u);
  chrs[0]->ReleaseDebugMenuItems();
  EXPECT_EQ(parent.GetChildCount(), 0u);
}

TEST_F(ChrDebugPagesTest, PlayerPageTuningOnceSpecialTypesAndHostOnlyKick) {
  Kicks kicks;
  SetPlayerDebugLinks(&kicks);
  DbgMenuStaticLabelNode parent(u"p");
  // These players have no world entry, so the test owns them and deletes them at the end.
  PlayerIns* a = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  PlayerIns* b = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000002, 0, nullptr, -1, -1);
  a->BuildDebugMenuRoot(&parent);
  b->BuildDebugMenuRoot(&parent);
  a->BuildDebugMenuDetails();
  // The first details page creates the tuning records; the same pointer after the second page
  // shows that both players share one set.
  const PlayerTuningRecords* records = GetPlayerTuningRecords();
  ASSERT_NE(records, nullptr);
  b->BuildDebugMenuDetails();
  EXPECT_EQ(GetPlayerTuningRecords(), records);
  EXPECT_EQ(a->debugMenuNodes[0]->GetChildCount(), b->debugMenuNodes[0]->GetChildCount());
  EXPECT_EQ(std::u16string(GetPlayerTuningLabel(8)), u"大ダメージの閾値: %f");
  EXPECT_EQ(GetPlayerDebugTuning().largeDamageThreshold, 23.0f);

  // A player of a special type shows only the character's items, unless AI-driven.
  PlayerIns* special = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000003, 0, nullptr, -1, -1);
  special->chrType = 10;
  // The type alone would leave the page empty, as it does for hidden below; this player number
  // lifts that restriction.
  special->playerNo = PlayerIns::kNpcPlayerFirst;  // AI-driven: still shown
  special->BuildDebugMenuRoot(&parent);
  special->BuildDebugMenuDetails();
  EXPECT_EQ(special->debugMenuNodes[0]->GetChildCount(), a->debugMenuNodes[0]->GetChildCount());
  PlayerIns* hidden = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000004, 0, nullptr, -1, -1);
  hidden->chrType = 10;
  hidden->BuildDebugMenuRoot(&parent);
  hidden->BuildDebugMenuDetails();
  EXPECT_EQ(hidden->debugMenuNodes[0]->GetChildCount(), 0u);
  // The equipment editor comes with the page, once.
  ASSERT_NE(a->debugChrAsm, nullptr);
  const DbgMenuChrAsm* editor = a->debugChrAsm;
  a->BuildDebugMenuDetails();
  // Comparing the pointer shows that building the details again keeps the existing editor and does
  // not replace it.
  EXPECT_EQ(a->debugChrAsm, editor);
  EXPECT_EQ(hidden->debugChrAsm, nullptr);

  a->playerNo = 2;
  // Any non-null address serves as the peer here, since the fake only stores it.
  a->peerHandle = &kicks;
  a->KickOutForDebug();
  // While not host, the request must neither send a notice nor remove the member; the same call
  // below does both once host is set.
  EXPECT_TRUE(kicks.notices.empty());
  EXPECT_TRUE(kicks.removed.empty());
  kicks.host = true;
  a->KickOutForDebug();
  EXPECT_EQ(kicks.notices, std::vector<tl_int32>{2});
  EXPECT_EQ(kicks.removed.size(), 1u);
  // The players are deleted while the parent node is still alive, and before the links to the
  // local Kicks object are cleared.
  for (PlayerIns* p : {a, b, special, hidden}) TLDelete(p);
  SetPlayerDebugLinks(nullptr);
}

TEST_F(ChrDebugPagesTest, BatchChangeSelectionAndRespawn) {
  std::vector<EnemyIns*> chrs = FillBlock(0, 3);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  ASSERT_NE(local, nullptr);
  WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  // With -1 no character is singled out, so the change reaches each one in the block.
  dbg.batchTarget = -1;
  dbg.RunBatchChange(*man, 5);  // No Move
  for (EnemyIns* c : chrs) {
    EXPECT_EQ(c->debugFlags2, 2);
    EXPECT_EQ(c->debugFlags, 0);
  }
  EXPECT_EQ(local->debugFlags2 & 2, 0);
  dbg.batchTarget = 1;
  // Repeating the change is not a toggle: characters 0 and 2 keep the flag, while the target,
  // character 1, loses it and gets the mark in debugFlags.
  dbg.RunBatchChange(*man, 5);
  EXPECT_EQ(chrs[0]->debugFlags2, 2);
  EXPECT_EQ(chrs[1]->debugFlags2, 0);
  EXPECT_EQ(chrs[1]->debugFlags & 1, 1);  // the target is marked
  EXPECT_EQ(chrs[2]->debugFlags2, 2);
  dbg.batchTarget = 500;
  dbg.TouchBatchTarget(*man);
  // 500 lies past the three characters, so touching the target must bring it down; the test does
  // not fix the exact value.
  EXPECT_LT(dbg.batchTarget, 500);

  // Selecting a character hands it the debug pad and holds the local player; selecting
  // the local player clears it all.
  man->SelectDebugChr(chrs[0]);
  EXPECT_EQ(dbg.selectedChr, chrs[0]);
  // Both low bits must be set; the second is the one that the No Move item changes.
  EXPECT_EQ(local->debugFlags2 & 3, 3);
  man->SelectDebugChr(local);
  EXPECT_EQ(dbg.selectedChr, nullptr);
  EXPECT_EQ(local->debugFlags2 & 3, 0);

  // A non-zero state means a reset is already under way, so the request must not restart it; only
  // from 0 does it move to 1.
  man->resetState = 3;
  dbg.RequestRespawnAll(*man);
  EXPECT_EQ(man->resetState, 3);
  man->resetState = 0;
  dbg.RequestRespawnAll(*man);
  EXPECT_EQ(man->resetState, 1);
  man->resetState = 0;
  // The debug object is global, so its target goes back to -1 for the tests that follow.
  dbg.batchTarget = -1;
}

TEST_F(ChrDebugPagesTest, StoredSwitchesAreReadOnceWhenTheBootMenuAsks) {
  TLSystemProperties properties(TLGetDefaultHeap());
  properties.Set(u"GameData.AllNoDamage", u"true");
  ChrDebugSwitches& sw = GetChrDebugSwitches();
  sw.allNoDamage = 0;
  // The request is remembered outside the fixture, so it is cleared here to keep the result
  // independent of test order.
  WorldChrManDbgImp::ResetStoredSwitchRequestForTesting();
  WorldChrManDbgImp::LoadStoredSwitches(&properties);  // not asked: stays off
  EXPECT_EQ(sw.allNoDamage, 0);
  WorldChrManDbgImp::RequestStoredSwitches();
  WorldChrManDbgImp::LoadStoredSwitches(&properties);
  EXPECT_EQ(sw.allNoDamage, 1);
  // The switch is cleared by hand so that a second load would show as a change back to 1.
  sw.allNoDamage = 0;
  WorldChrManDbgImp::RequestStoredSwitches();
  WorldChrManDbgImp::LoadStoredSwitches(&properties);  // only once
  EXPECT_EQ(sw.allNoDamage, 0);
}

// A fixed clock makes the export name predictable: hour 9, minute 5 and second 3 appear
// zero-padded as 090503.
TLDateTime ExportClock() {
  TLDateTime t;
  t.Set(2014, 7, 2, 0, 9, 5, 3, 0, false, false);
  return t;
}

TEST_F(ChrDebugPagesTest, EmptyBlockTargetAndPlacementExport) {
  WorldBlockChr& empty = man->blocks[1];
  tl_wchar text[128];
  WorldChrManDbgImp::GetBlockTargetText(empty, text, 128);
  // A block without a target still yields a full line, with -001 as the number, and has nothing to
  // export.
  EXPECT_EQ(std::u16string(text), u"【-001:-なし-】<ターゲット");
  ChrDbgExport file;
  EXPECT_FALSE(WorldChrManDbgImp::BuildBlockExport(empty, &file));

  reswrite::MsbDesc desc = Enemies(2);
  // The path part of the name must not reach the export: both the file name and PARTS_NAME below
  // carry only x.
  desc.parts[1].name = "../x";
  MakeBlock(0, Load(desc));
  WorldBlockChr& block = man->blocks[0];
  ChrIns* c = block.GetChrAt(1);
  ASSERT_NE(c, nullptr);
  // The export reads the placement through the fake physics state kept per character, so writing
  // here is enough to place it.
  ChrPhysicsState& phys = links.physics[c];
  phys.position[0] = 1.5f, phys.position[1] = 2.0f, phys.position[2] = -3.25f;
  // Angles are held in radians and exported in degrees: half of pi comes out as 90.000.
  phys.angles[1] = 1.5707964f;
  // The target is the character's index in the block, matching GetChrAt(1) above.
  block.dbgTarget = 1;
  SetWorldChrDbgClock(&ExportClock);
  ASSERT_TRUE(WorldChrManDbgImp::BuildBlockExport(block, &file));
  SetWorldChrDbgClock(nullptr);
  EXPECT_EQ(std::string(block.dbgExportName), "m10_00_00_00_x_140702_090503");
  EXPECT_EQ(std::string(file.path), "cap_mapstudio:/m10_00_00_00_x_140702_090503.txt");
  EXPECT_EQ(std::string(file.text),
            "PARTS_NAME, \"x\"\n"
            "parts_position, \"1.500,2.000,-3.250\"\n"
            "parts_angle, \"0.000,90.000,0.000\"\n");

  // The block page's export line ("□+○:出力") exports only on the two-button decide.
  block.dbgExportName[0] = 0;
  // The manager's node must exist before the block builds its own nodes beneath it.
  man->dbgNode = NewDbgMenuStaticLabelNode(u"WORLD CHR MAN");
  block.CreateDebugNodes(*man);
  auto* exportPage = static_cast<DbgMenuItemNode*>(block.dbgItem);
  ASSERT_NE(exportPage, nullptr);
  DbgMenuInput decide, both;
  decide.flags = DbgMenuInput::kDecide;
  both.flags = DbgMenuInput::kHeldDecide;
  SetWorldChrDbgClock(&ExportClock);
  exportPage->GetChild(0)->Update(decide, 0);
  // The name was cleared beforehand, so its staying empty shows that a plain decide starts no
  // export.
  EXPECT_EQ(std::string(block.dbgExportName), "");
  exportPage->GetChild(0)->Update(both, 0);
  SetWorldChrDbgClock(nullptr);
  EXPECT_EQ(std::string(block.dbgExportName), "m10_00_00_00_x_140702_090503");
  // The block's nodes are released before the manager's node that holds them is removed.
  block.ReleaseDebugNodes();
  DbgMenuRemoveOwned(man->dbgNode);
}

}  // namespace debugpagestest
}  // namespace chrtest
