// The attach framework through the character attach system: finding and requesting
// slots, the update pass (order, ending, returned chains), the sweeps and PreUpdate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrAttachSys.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// Updates and destructors both write here, so one string gives the order of events: "PQ~QR" reads
// as P updated, Q updated, Q destroyed, R updated. Every test starts with it empty; one that
// checks a later phase on its own must clear it first.
std::string g_log;

// A test slot: logs its name on update, ends after `lifetime` updates (when not
// negative), may answer a prepared chain once, and answers the sweeps as told.
class TestSlot : public ChrAttachSysSlot {
 public:
  TestSlot(tl_int32 kind, char name) : ChrAttachSysSlot(kind, kUnsetKey), name(name) {}
  ~TestSlot() override { g_log += '~', g_log += name; }
  bool KeepOnDeath() const override { return keepOnDeath; }
  bool KeepOnSweep() override { return keepOnSweep; }
  AttachSysSlotBaseImpl* Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG&) override {
    g_log += name;
    // A lifetime of n ends the slot in update n + 1. With 0 the first decrement gives -1 and
    // EndSlot runs at once; the default -1 fails the first check and never ends.
    if (lifetime >= 0 && --lifetime < 0) EndSlot();
    AttachSysSlotBaseImpl* c = chain;
    // Cleared before the return so that the next update doesn't hand over slots that are already
    // linked into the list.
    chain = nullptr;
    return c;
  }
  char name;
  tl_int32 lifetime = -1;
  bool keepOnDeath = false, keepOnSweep = false;
  AttachSysSlotBaseImpl* chain = nullptr;
};

// Reads the list from the head without changing it. The cast holds only while every slot in the
// system is a TestSlot.
std::string Order(const ChrAttachSys& sys) {
  std::string s;
  for (AttachSysSlotBaseImpl* p = sys.head; p; p = p->next) s += static_cast<TestSlot*>(p)->name;
  return s;
}

// Builds a slot that belongs to no list yet. Its memory comes from AllocAttachSlot because the
// system that takes over the chain also destroys the slot later.
TestSlot* MakeLoose(tl_int32 kind, char name) {
  void* block = AllocAttachSlot(sizeof(TestSlot), alignof(TestSlot));
  return new (block) TestSlot(kind, name);
}

class ChrAttach : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
    arg = ChrAttachSys::MakeArg(*chr);
  }
  // The fixture's `sys` is a member and so outlives this call: slots still in it are destroyed
  // after the character, and their destructors must not touch it.
  void TearDown() override { TLDelete(chr); }
  ChrAttachSys sys;
  EnemyIns* chr = nullptr;
  CHR_ATTACHSYS_SLOT_UPDATE_ARG arg;
};

TEST_F(ChrAttach, ThePassReversesTheOrderAndEndedSlotsAreFreedInIt) {
  sys.AddSlotAligned<TestSlot>(4, 1, 'R');
  sys.AddSlotAligned<TestSlot>(4, 1, 'Q');
  TestSlot* p = sys.AddSlotAligned<TestSlot>(4, 1, 'P');
  // Each add puts the slot at the head, so adding R, Q, P reads back as PQR.
  EXPECT_EQ(Order(sys), "PQR");
  EXPECT_EQ(arg.chr, chr);
  EXPECT_EQ(arg.player, nullptr);
  sys.UpdateSlots(0.033333335f, arg);
  EXPECT_EQ(g_log, "PQR");
  // A slot goes to the front of the list once it has been updated, which turns PQR into RQP; a
  // second pass restores the order.
  EXPECT_EQ(Order(sys), "RQP");
  g_log.clear();
  sys.UpdateSlots(0.033333335f, arg);
  EXPECT_EQ(Order(sys), "PQR");

  // Q ends in its update: freed in that pass, never updated again; FindSlot no longer
  // sees it and a later Request makes a new slot.
  TestSlot* q = static_cast<TestSlot*>(p->next);
  // The list is PQR again here, so the slot after P is Q. Lifetime 0 ends it in the very next
  // update.
  q->SetKey(5), q->lifetime = 0;
  EXPECT_EQ(sys.FindSlot(1, 5), q);
  g_log.clear();
  sys.UpdateSlots(0.033333335f, arg);
  // "~Q" stands before "R": the ended slot is destroyed before the next one runs, so `q` dangles
  // from here on and may only be compared.
  EXPECT_EQ(g_log, "PQ~QR");
  EXPECT_EQ(Order(sys), "RP");
  EXPECT_EQ(sys.FindSlot(1, 5), nullptr);
  // The first two arguments are the kind and key to look for, the rest go to the constructor. That
  // one sets kUnsetKey, so the key 5 read below was put there by the request.
  TestSlot* fresh = sys.RequestSlot<TestSlot>(1, 5, 1, 'N');
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->IsReused());
  EXPECT_EQ(fresh->GetKey(), 5);
}

TEST_F(ChrAttach, RequestsByKey) {
  TestSlot* a = sys.RequestSlot<TestSlot>(2, 7, 2, 'A');
  TestSlot* again = sys.RequestSlot<TestSlot>(2, 7, 2, 'B');
  // The slot found for kind 2 and key 7 is handed back and marked as reused; no slot named B joins
  // the list.
  EXPECT_EQ(again, a);
  EXPECT_TRUE(a->IsReused());
  EXPECT_EQ(sys.CountSlots(), 1);
  TestSlot* other = sys.RequestSlot<TestSlot>(2, 8, 2, 'C');
  EXPECT_NE(other, a);
  EXPECT_FALSE(other->IsReused());
  // A negative key is never searched for: every request adds.
  TestSlot* n1 = sys.RequestSlot<TestSlot>(2, -1, 2, 'D');
  TestSlot* n2 = sys.RequestSlot<TestSlot>(2, -1, 2, 'E');
  EXPECT_NE(n1, n2);
  EXPECT_EQ(n2->GetKey(), -1);
  EXPECT_EQ(sys.CountSlots(), 4);
  // Same key, another kind: a slot of its own.
  EXPECT_NE(sys.RequestSlot<TestSlot>(3, 7, 3, 'F'), static_cast<TestSlot*>(a));
  EXPECT_EQ(a->GetKind(), 2);
}

TEST_F(ChrAttach, AReturnedChainRunsAfterItsSlotInTheSamePass) {
  sys.AddSlotAligned<TestSlot>(4, 1, 'B');
  TestSlot* a = sys.AddSlotAligned<TestSlot>(4, 1, 'A');
  TestSlot* x = MakeLoose(1, 'x');
  TestSlot* y = MakeLoose(1, 'y');
  x->next = y;
  // Only the first slot of the chain is returned; y is reached through x->next.
  a->chain = x;
  sys.UpdateSlots(0.033333335f, arg);
  EXPECT_EQ(g_log, "AxyB");
  // The chain is run ahead of B, and each slot moves to the front in turn: A, xA, yxA, ByxA.
  EXPECT_EQ(Order(sys), "ByxA");
  EXPECT_TRUE(x->IsInUse() && y->IsInUse());
}

TEST_F(ChrAttach, SweepsAndDestruction) {
  TestSlot* keepDeath = sys.AddSlotAligned<TestSlot>(4, 1, 'D');
  keepDeath->keepOnDeath = true;
  TestSlot* keepSweep = sys.AddSlotAligned<TestSlot>(4, 1, 'S');
  keepSweep->keepOnSweep = true;
  sys.AddSlotAligned<TestSlot>(4, 1, 'X');
  sys.SweepSlotsOnDeath();
  // The list is X, S, D. This sweep goes by KeepOnDeath alone, so S goes although its keepOnSweep
  // is set.
  EXPECT_EQ(g_log, "~X~S");
  EXPECT_EQ(Order(sys), "D");
  sys.AddSlotAligned<TestSlot>(4, 1, 'Y');
  g_log.clear();
  sys.SweepSlots();
  // The other sweep goes by KeepOnSweep alone, so D, which survived the death sweep, is destroyed
  // now.
  EXPECT_EQ(g_log, "~Y~D");
  EXPECT_EQ(sys.head, nullptr);
  sys.AddSlotAligned<TestSlot>(4, 1, 'Z');
  g_log.clear();
  sys.DestroyAllSlots();
  EXPECT_EQ(g_log, "~Z");
}

TEST_F(ChrAttach, PreUpdateResetsTheFadeAndWithoutACharacterNothingRuns) {
  TestSlot* s = sys.AddSlotAligned<TestSlot>(4, 1, 'A');
  s->lifetime = 0;
  chr->alphaScale = 0.25f;
  chr->stateFlags4 = 0xFF;
  CHR_ATTACHSYS_SLOT_UPDATE_ARG none;
  // An argument without a character stops the pass before PreUpdate as well: the slot isn't
  // updated and alphaScale keeps its 0.25.
  sys.UpdateSlots(0.033333335f, none);
  EXPECT_EQ(g_log, "");
  EXPECT_EQ(Order(sys), "A");
  EXPECT_EQ(chr->alphaScale, 0.25f);
  sys.UpdateSlots(0.033333335f, arg);
  EXPECT_EQ(g_log, "A~A");
  EXPECT_EQ(chr->alphaScale, 1.0f);
  // PreUpdate clears just the top bit, 0x80, of the flags: 0xFF becomes 0x7F.
  EXPECT_EQ(chr->stateFlags4, 0x7F);
}

TEST_F(ChrAttach, LeavingTheWorldSweepsTheCharactersSlots) {
  TestSlot* kept = chr->attachSys.AddSlotAligned<TestSlot>(4, 1, 'K');
  kept->keepOnSweep = true;
  chr->attachSys.AddSlotAligned<TestSlot>(4, 1, 'G');
  chr->ReleaseWorldLinks();
  // Leaving the world follows KeepOnSweep: K stays in the character's own system and is destroyed
  // with the character in TearDown.
  EXPECT_EQ(g_log, "~G");
  EXPECT_EQ(chr->attachSys.head, kept);
}

TEST_F(ChrAttach, TheCharactersOwnSystemDiesWithIt) {
  chr->attachSys.AddSlotAligned<TestSlot>(4, 1, 'K');
  TLDelete(chr);
  // TearDown deletes `chr`, so it needs a live character again. `arg` was made for the deleted one
  // and must not be used after this.
  chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
  EXPECT_EQ(g_log, "~K");
}

TEST_F(ChrAttach, KindSlotsGetTheirDebugPagesAndLoseThemWithTheSlot) {
  DbgMenuStaticLabelNode* parent = NewDbgMenuStaticLabelNode(u"slots");
  sys.debugParent = parent;
  TestSlot* a = sys.RequestKindSlot<TestSlot>(2, 5, 2, 'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetKey(), 5);
  EXPECT_FALSE(a->IsReused());
  ASSERT_EQ(parent->GetChildCount(), 1u);
  DbgMenuStaticLabelNode* page = static_cast<DbgMenuStaticLabelNode*>(parent->GetChild(0));
  EXPECT_EQ(static_cast<DbgMenuItem*>(page), static_cast<DbgMenuItem*>(a->debugNode));
  EXPECT_EQ(dbgmenutest::Title(*page), u"シングルSFX用スロット");
  ASSERT_EQ(page->GetChildCount(), 2u);
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(0)), u"≪0x00000005≫ < スロット番号");
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(1)), u"≪2≫ < スロットタイプ");
  // Found again by kind and key: no second page.
  EXPECT_EQ(sys.RequestKindSlot<TestSlot>(2, 5, 2, 'B'), a);
  EXPECT_TRUE(a->IsReused());
  EXPECT_EQ(parent->GetChildCount(), 1u);
  // A negative key always adds; the statue slot's page is its title alone; a kind no
  // slot uses gets none.
  TestSlot* n1 = sys.RequestKindSlot<TestSlot>(2, -1, 2, 'C');
  TestSlot* n2 = sys.RequestKindSlot<TestSlot>(2, -1, 2, 'D');
  EXPECT_NE(n1, n2);
  TestSlot* statue = sys.AddKindSlot<TestSlot>(4, 29, 'S');
  ASSERT_NE(statue->debugNode, nullptr);
  EXPECT_EQ(statue->debugNode->GetChildCount(), 0u);
  TestSlot* unused = sys.AddKindSlot<TestSlot>(4, 5, 'U');
  EXPECT_EQ(unused->debugNode, nullptr);
  // The pages of A, C, D and the statue slot; U has none.
  EXPECT_EQ(parent->GetChildCount(), 4u);
  // Destroying the slots takes their pages out of the parent, so this has to come before the
  // parent is deleted.
  sys.DestroyAllSlots();
  EXPECT_EQ(parent->GetChildCount(), 0u);
  delete parent;
}

TEST(ChrDrawClass, FlagAndTypeByChrType) {
  // The last four fields are the expected results without and with the bit. For example, type 2
  // with q180 = 10 gives 20, or 21 with the bit, while q180 = 0 gives 3 or 8.
  struct Case {
    tl_int32 chrType, attribute, q185, q180;
    tl_int32 flag, flagWithBit, type, typeWithBit;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 1, 0, 6},   {8, 0, 0, 0, 0, 1, 0, 6},    {1, 0, 3, 0, 1, 1, 16, 17},
      {1, 0, 0, 0, 1, 1, 2, 7},   {2, 0, 0, 5, 1, 1, 2, 7},    {2, 0, 0, 10, 1, 1, 20, 21},
      {2, 0, 0, 9, 1, 1, 18, 19}, {2, 0, 0, 0, 1, 1, 3, 8},    {12, 0, 0, 0, 1, 1, 20, 21},
      {4, 0, 0, 0, 1, 1, 4, 4},   {10, 0, 0, 0, 1, 1, 5, 5},   {11, 0, 0, 0, 1, 1, 1, 1},
      {6, 1, 0, 0, 1, 1, 9, 9},   {6, 2, 0, 0, 1, 1, 10, 10},  {6, 3, 0, 0, 1, 1, 3, 3},
      {6, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(ChrDrawClassFlag(k.chrType, k.attribute, false), k.flag) << k.chrType;
    EXPECT_EQ(ChrDrawClassFlag(k.chrType, k.attribute, true), k.flagWithBit) << k.chrType;
    EXPECT_EQ(ComputeChrDrawType(false, k.chrType, k.attribute, k.q185, k.q180), k.type) << k.chrType << "/" << k.q180;
    // The bit is the first argument here but the last one of ChrDrawClassFlag.
    EXPECT_EQ(ComputeChrDrawType(true, k.chrType, k.attribute, k.q185, k.q180), k.typeWithBit) << k.chrType;
  }
}

TEST_F(ChrAttach, PreUpdateRefreshesTheModelsDrawClassOnChange) {
  class OneModel : public ChrWorldLinks {
   public:
    ChrModelState* GetModel(const ChrIns&) override { return &model; }
    ChrModelState model;
  } world;
  SetChrWorldLinks(&world);
  int token = 0;
  // The pointer only has to be non-null, since the model state itself comes from GetModel.
  chr->model = &token;
  chr->chrType = 2;
  chr->stateFlags4 = 0x20;
  arg = ChrAttachSys::MakeArg(*chr);
  sys.UpdateSlots(0.033333335f, arg);
  EXPECT_EQ(world.model.drawClass, 1);
  // Type 2 with q180 = 0 gives 8 only with the bit, which 0x20 in stateFlags4 supplies. The system
  // holds no slots, so PreUpdate runs even for an empty list.
  EXPECT_EQ(world.model.drawType, 8);
  EXPECT_EQ(world.model.dirty, ChrModelState::kDirtyDrawClass | ChrModelState::kDirtyDrawType);
  world.model.dirty = 0;
  sys.UpdateSlots(0.033333335f, arg);
  // The values were computed again but came out equal, so no dirty bit is raised.
  EXPECT_EQ(world.model.dirty, 0u);
  chr->chrType = 0;
  chr->stateFlags4 = 0;
  sys.UpdateSlots(0.033333335f, arg);
  EXPECT_EQ(world.model.drawClass, 0);
  EXPECT_EQ(world.model.drawType, 0);
  chr->model = nullptr;
  // `world` and `token` are locals, so both pointers to them are dropped before the scope ends and
  // TearDown deletes the character.
  SetChrWorldLinks(nullptr);
}

}  // namespace
}  // namespace chrtest
