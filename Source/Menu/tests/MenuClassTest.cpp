// The table of menu classes made by name and the registration that checks a class
// against its row. Linked as the program links the menu layer (object libraries), so a
// class registered anywhere in it is found here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "Source/Menu/MenuClassTable.h"

namespace NS_ZARN {
namespace {

std::u16string Wide(const char* text) {
  std::u16string wide;
  for (; *text; ++text) wide.push_back(static_cast<char16_t>(*text));
  return wide;
}

TEST(MenuClassTable, HoldsEveryClassWithItsBaseAlignmentAndCreatability) {
  // 82 of the menu core, two more of the game menus, the twelve dialogs with debug
  // entries and the two comparison panels.
  EXPECT_EQ(kMenuClassCount, 98);
  tl_int32 byBase[4] = {};
  for (const MenuClassRow& row : kMenuClassTable) {
    EXPECT_EQ(FindMenuClassRow(row.name), &row - kMenuClassTable) << row.name << " twice";
    if (!row.base) continue;
    const std::string base = row.base;
    byBase[base == "EzMenuDialog" ? 0 : base == "ZarnMenuDialog" ? 1 : base == "ZarnMenuDlgListbox" ? 2 : 3]++;
  }
  EXPECT_EQ(byBase[0], 3);
  EXPECT_EQ(byBase[1], 64);  // 50, the player-state dialog, the twelve and the panels' base
  EXPECT_EQ(byBase[2], 12);
  EXPECT_EQ(byBase[3], 18);  // 16, the item-alpha object and the protector panel
  struct Telling {
    const char* name;
    const char* base;
    bool creatable;
    tl_uint8 alignment;
  };
  const Telling telling[] = {
      {"ZarnMenuDlgGeneral", "ZarnMenuDialog", true, 16},
      {"ZarnMenuDlgObjProfileList", "EzMenuDlgObj", true, 16},
      {"ZarnMenuDlgPlayableSelectProfile", "ZarnMenuDialog", true, 8},
      {"ZarnMenuDlgObjSmoothGauge", "ZarnMenuDlgObjGauge", true, 4},
      {"ZarnMenuDlgObjFaceEditListItem", "ZarnMenuDialog", true, 4},
      {"ZarnMenuDlgProfileParam", "EzMenuDlgObj", true, 4},
      {"ZarnMenuDlgYesNoMsgbox", "EzMenuDialog", true, 4},
      {"ZarnMenuDlgTalkMsgbox", "ZarnMenuDlgListbox", true, 4},
      {"ZarnSoftwareKeyboard", nullptr, false, 4},
      {"ZarnMenuDlgContentsHelp", "ZarnMenuDialog", true, 16},
      {"ZarnMenuDlgPCGauge", "ZarnMenuDialog", true, 4},
      {"ZarnMenuDlgEquipListSimCustomPro", "ZarnMenuDlgEquipListSimple", true, 4},
  };
  for (const Telling& t : telling) {
    const tl_int32 i = FindMenuClassRow(t.name);
    ASSERT_GE(i, 0) << t.name;
    const MenuClassRow& row = kMenuClassTable[i];
    EXPECT_TRUE(MenuClassNameEquals(row.base, t.base)) << t.name;
    EXPECT_EQ(row.creatable, t.creatable) << t.name;
    EXPECT_EQ(row.alignment, t.alignment) << t.name;
  }
  EXPECT_EQ(FindMenuClassRow("ZarnMenuDlgUnknown"), -1);
}

// Every row whose class has landed is registered as its row says and made by name on
// the given heap; a row whose class has not landed is not found (nothing stands in).
TEST(MenuClassTable, RegisteredClassesMatchTheirRowsAndTheOthersAreNotFound) {
  TLRF::TLRuntimeClass* dialog = TLRF::TLRuntimeClass::FindByName(u"EzMenuDialog");
  TLRF::TLRuntimeClass* object = TLRF::TLRuntimeClass::FindByName(u"EzMenuDlgObj");
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(object, nullptr);
  TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
  TLRF::TLObjectRef made;
  dialog->CreateInstance(made, &context);
  ASSERT_FALSE(made.IsEmpty());
  dialog->DestroyInstance(made, nullptr);

  for (const MenuClassRow& row : kMenuClassTable) {
    const std::u16string name = Wide(row.name);
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(name.c_str());
    if (!c) continue;  // not landed yet
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(c->GetName(), row.name);
    if (row.base) {
      ASSERT_NE(c->GetBaseClass(), nullptr);
      EXPECT_STREQ(c->GetBaseClass()->GetName(), row.base);
      EXPECT_TRUE(c->IsDerivedFrom(row.kind == MenuClassKind::kDialog ? dialog : object));
    } else {
      EXPECT_EQ(c->GetBaseClass(), nullptr);
    }
    EXPECT_EQ(c->GetConstructor() != nullptr, row.creatable);
    if (!row.creatable) continue;
    TLRF::TLObjectRef ref;
    c->CreateInstance(ref, &context);
    ASSERT_FALSE(ref.IsEmpty());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ref.object) % row.alignment, 0u);
    c->DestroyInstance(ref, nullptr);
  }
  // Classes whose code has not landed are not found by name.
  for (const tl_wchar* name : {u"ZarnMenuDialog", u"ZarnMenuDlgGeneral", u"ZarnMenuDlgObjGauge"}) {
    EXPECT_EQ(TLRF::TLRuntimeClass::FindByName(name), nullptr);
  }
}

// Classes of this test only, registered through the same template under rows of their
// own, show what the template does for a menu class.
struct MenuTestDialog : EzMenu::EzMenuDialog {
  tl_int32 marker = 77;
};
struct alignas(16) MenuTestAlignedDialog : MenuTestDialog {
  tl_int32 more = 5;
};
struct MenuTestGauge : EzMenu::EzMenuDlgObj {};
// Registered on the dialog object although it derives from the test gauge.
struct MenuTestSmoothGauge : MenuTestGauge {};
struct MenuTestKeyboard {
  virtual ~MenuTestKeyboard() {}
};
// Throws from its constructor while told to.
bool gThrowOnConstruction = false;
void* gLastConstructed = nullptr;
struct MenuTestThrowingDialog : EzMenu::EzMenuDialog {
  MenuTestThrowingDialog() {
    gLastConstructed = this;
    if (gThrowOnConstruction) throw 7;
  }
};
// Turns away a flagged context instead of one with arguments.
struct MenuTestFlaggedDialog : EzMenu::EzMenuDialog {
  MenuTestFlaggedDialog() {
    if (gThrowOnConstruction) throw 8;
  }
};

constexpr MenuClassRow kTestRows[] = {
    {"MenuTestAlignedDialog", "MenuTestDialog", MenuClassKind::kDialog, true, 16},
    {"MenuTestDialog", "EzMenuDialog", MenuClassKind::kDialog, true, 4},
    {"MenuTestGauge", "EzMenuDlgObj", MenuClassKind::kDialogObject, true, 4},
    {"MenuTestSmoothGauge", "EzMenuDlgObj", MenuClassKind::kDialogObject, true, 4},
    {"MenuTestKeyboard", nullptr, MenuClassKind::kOther, false, 4},
    {"MenuTestThrowingDialog", "EzMenuDialog", MenuClassKind::kDialog, true, 4},
    {"MenuTestFlaggedDialog", "EzMenuDialog", MenuClassKind::kDialog, true, 4, MenuClassRefusal::kFlaggedContext},
};
using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
// The derived class first: its base link creates the base's record before the base
// registers.
ZARN_REGISTER_MENU_CLASS_FROM(kTestRows, MenuTestAlignedDialog, MenuTestDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kTestRows, MenuTestDialog, EzMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kTestRows, MenuTestGauge, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS_FROM(kTestRows, MenuTestSmoothGauge, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS_FROM(kTestRows, MenuTestKeyboard, void);
ZARN_REGISTER_MENU_CLASS_FROM(kTestRows, MenuTestThrowingDialog, EzMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kTestRows, MenuTestFlaggedDialog, EzMenuDialog);

typedef testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> EngineHeap;

// A heap of its own that counts its blocks, registered so that frees by address find it.
class MenuClassHeapTest : public ::testing::Test {
 protected:
  static constexpr tl_uint32 kHeapBytes = 1u << 20;
  MenuClassHeapTest() : holder(kHeapBytes, TLKR::TLHeapManager::AllocateHeapId()) {
    TLKR::TLHeapManager::RegisterHeapArea(&holder.allocator, holder.Buffer(), kHeapBytes);
  }
  ~MenuClassHeapTest() override {
    EXPECT_EQ(heap->CountBlocksInUse(), 0u);
    TLKR::TLHeapManager::UnregisterHeapArea(&holder.allocator);
  }
  EngineHeap holder;
  TLKR::TLAllocator* heap = &holder.allocator;
};

TEST(MenuClassRegistration, TwoLookupsGiveOneRecord) {
  TLRF::TLRuntimeClass* first = TLRF::TLGetRuntimeClassOf<MenuTestDialog>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, TLRF::TLGetRuntimeClassOf<MenuTestDialog>());
  EXPECT_EQ(first, TLRF::TLRuntimeClass::FindByName(u"MenuTestDialog"));
}

TEST(MenuClassRegistration, ADerivedClassRegisteredFirstReachesItsBase) {
  TLRF::TLRuntimeClass* derived = TLRF::TLRuntimeClass::FindByName(u"MenuTestAlignedDialog");
  TLRF::TLRuntimeClass* base = TLRF::TLRuntimeClass::FindByName(u"MenuTestDialog");
  ASSERT_NE(derived, nullptr);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(derived->GetBaseClass(), base);
  EXPECT_TRUE(derived->IsDerivedFrom(TLRF::TLRuntimeClass::FindByName(u"EzMenuDialog")));
  EXPECT_STREQ(base->GetName(), "MenuTestDialog");
}

TEST_F(MenuClassHeapTest, CreationHonoursTheAlignmentAndRefusesArguments) {
  TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(u"MenuTestAlignedDialog");
  ASSERT_NE(c, nullptr);
  TLRF::TLRuntimeConstructionContext context(heap, false);
  context.SetNumber(0, 1.0);
  const tl_uint32 before = heap->CountBlocksInUse();
  TLRF::TLObjectRef ref;
  c->CreateInstance(ref, &context);
  EXPECT_TRUE(ref.IsEmpty());
  EXPECT_EQ(heap->CountBlocksInUse(), before);
  context.Reset();
  c->CreateInstance(ref, &context);
  ASSERT_FALSE(ref.IsEmpty());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ref.object) % 16, 0u);
  EXPECT_EQ(static_cast<MenuTestAlignedDialog*>(ref.object)->marker, 77);
  EXPECT_EQ(heap->CountBlocksInUse(), before + 1);
  c->DestroyInstance(ref, heap);
  EXPECT_EQ(ref.object, nullptr);
  EXPECT_EQ(heap->CountBlocksInUse(), before);
}

TEST_F(MenuClassHeapTest, TheGaugeRefusesASmoothGaugeRegisteredOnTheDialogObject) {
  TLRF::TLRuntimeClass* gauge = TLRF::TLRuntimeClass::FindByName(u"MenuTestGauge");
  TLRF::TLRuntimeClass* smooth = TLRF::TLRuntimeClass::FindByName(u"MenuTestSmoothGauge");
  ASSERT_NE(gauge, nullptr);
  ASSERT_NE(smooth, nullptr);
  EXPECT_FALSE(smooth->IsDerivedFrom(gauge));
  TLRF::TLRuntimeConstructionContext context(heap, false);
  TLRF::TLObjectRef ref;
  smooth->CreateInstance(ref, &context);
  ASSERT_FALSE(ref.IsEmpty());
  void* object = ref.object;
  const tl_uint32 before = heap->CountBlocksInUse();
  gauge->DestroyInstance(ref, nullptr);  // leaves it alive, clears the handle
  EXPECT_EQ(ref.object, nullptr);
  EXPECT_EQ(heap->CountBlocksInUse(), before);
  ref.object = object;
  smooth->DestroyInstance(ref, nullptr);
  EXPECT_EQ(heap->CountBlocksInUse(), before - 1);
}

// A constructor that throws gives its block back to the heap it came from, unless the
// context keeps the memory; the exception goes on to the caller.
TEST_F(MenuClassHeapTest, AThrowingConstructorGivesItsBlockBackToItsHeap) {
  TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(u"MenuTestThrowingDialog");
  ASSERT_NE(c, nullptr);
  const tl_uint32 before = heap->CountBlocksInUse();
  gThrowOnConstruction = true;
  TLRF::TLRuntimeConstructionContext context(heap, false);
  TLRF::TLObjectRef ref;
  EXPECT_THROW(c->CreateInstance(ref, &context), int);
  EXPECT_EQ(heap->CountBlocksInUse(), before);
  // A context that keeps the memory: the block stays for its owner to take back.
  TLRF::TLRuntimeConstructionContext keeping(heap, true);
  EXPECT_THROW(c->CreateInstance(ref, &keeping), int);
  gThrowOnConstruction = false;
  EXPECT_EQ(heap->CountBlocksInUse(), before + 1);
  TLDeallocateToHeap(gLastConstructed, heap);
}

// The flagged refusal: a context whose keep-memory flag is set makes nothing; a plain
// one makes the class, and its constructor takes no notice of arguments (the class's
// constructor record, which matches arguments to invokers, does not pass them on).
TEST_F(MenuClassHeapTest, AFlaggedRefusalTurnsAwayAFlaggedContextOnly) {
  TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(u"MenuTestFlaggedDialog");
  ASSERT_NE(c, nullptr);
  const tl_uint32 before = heap->CountBlocksInUse();
  TLRF::TLRuntimeConstructionContext flagged(heap, true);
  TLRF::TLObjectRef ref;
  c->CreateInstance(ref, &flagged);
  EXPECT_TRUE(ref.IsEmpty());
  EXPECT_EQ(ref.runtimeClass, nullptr);
  EXPECT_EQ(heap->CountBlocksInUse(), before);
  TLRF::TLRuntimeConstructionContext plain(heap, false);
  plain.SetNumber(0, 2.0);
  ASSERT_EQ(c->GetConstructor()->GetInvokerCount(), 1u);
  ref = static_cast<TLRF::TLMethodInvoker<TLRF::TLRuntimeConstructionContext>*>(c->GetConstructor()->GetInvoker(0))
            ->Invoke(&plain);
  ASSERT_FALSE(ref.IsEmpty());
  EXPECT_EQ(ref.runtimeClass, c);
  EXPECT_EQ(heap->CountBlocksInUse(), before + 1);
  c->DestroyInstance(ref, heap);
  EXPECT_EQ(heap->CountBlocksInUse(), before);
}

TEST(MenuClassRegistration, AClassWithoutConstructorIsFoundButNotMade) {
  TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(u"MenuTestKeyboard");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetBaseClass(), nullptr);
  EXPECT_EQ(c->GetConstructor(), nullptr);
  TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
  TLRF::TLObjectRef ref;
  c->CreateInstance(ref, &context);
  EXPECT_TRUE(ref.IsEmpty());
}

}  // namespace
}  // namespace NS_ZARN
