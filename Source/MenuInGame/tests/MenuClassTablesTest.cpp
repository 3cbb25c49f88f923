// The tables of the in-game and equipment menu classes against the classes that are
// built: each built row is found by its wide name under the table's base with one
// parameterless constructor that makes it on the asked heap, refuses the contexts of
// its row and answers the class alone when the heap has no room. Rows of classes not
// built yet are listed as pending. Linked as the program links the menus (object
// libraries), so a class registered anywhere below is found.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"

namespace NS_ZARN {
namespace {

std::u16string Wide(const char* text) {
  std::u16string wide;
  for (; *text; ++text) wide.push_back(static_cast<char16_t>(*text));
  return wide;
}

// The rows whose classes this tree builds; every other row is pending.
const std::set<std::string> kBuilt = {
    "ZarnMenuDlgStartTab",
    "ZarnMenuDlgSystem",
    "ZarnMenuDlgEquipListSimple",
    "ZarnMenuDlgEquipListSimCustomPro",
    "ZarnMenuDlgObjEquipIcon",
    "ZarnMenuDlgObjEquipListItem",
    "ZarnMenuDlgEquipListCommon",
    "ZarnMenuDlgEquipListTab",
    "ZarnMenuDlgShortcutSelect",
    "ZarnMenuDlgShortcutItem",
    "ZarnMenuDlgShortcutMagic",
    "ZarnMenuDlgArmStyle",
    "ZarnMenuDlgWarp",
    "ZarnMenuDlgWarpPlate",
    "ZarnMenuDlgGesture",
    "ZarnMenuDlgGestureExe",
    "ZarnMenuDlgQWC",
    "ZarnMenuDlgQWCLine",
    "ZarnMenuDlgQWCKeyStone",
    "ZarnMenuDlgQWCStonepillar",
    "ZarnMenuDlgObjQWCItemAlpha",
    "ZarnMenuDlgContentsHelp",
    "ZarnMenuDlgObjContentsHelpItem",
};

typedef testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> EngineHeap;

// A heap of its own that counts its blocks, and one too small for any dialog.
class MenuClassTablesTest : public ::testing::Test {
 protected:
  static constexpr tl_uint32 kHeapBytes = 1u << 20;
  static constexpr tl_uint32 kTinyBytes = 256;
  MenuClassTablesTest()
      : holder(kHeapBytes, TLKR::TLHeapManager::AllocateHeapId()),
        tiny(kTinyBytes, TLKR::TLHeapManager::AllocateHeapId()) {
    TLKR::TLHeapManager::RegisterHeapArea(&holder.allocator, holder.Buffer(), kHeapBytes);
    TLKR::TLHeapManager::RegisterHeapArea(&tiny.allocator, tiny.Buffer(), kTinyBytes);
  }
  ~MenuClassTablesTest() override {
    EXPECT_EQ(heap->CountBlocksInUse(), 0u);
    TLKR::TLHeapManager::UnregisterHeapArea(&tiny.allocator);
    TLKR::TLHeapManager::UnregisterHeapArea(&holder.allocator);
  }

  template <tl_size N>
  void CheckTable(const MenuClassRow (&table)[N], const char* tableName) {
    TLRF::TLRuntimeClass* dialog = TLRF::TLRuntimeClass::FindByName(u"EzMenuDialog");
    TLRF::TLRuntimeClass* object = TLRF::TLRuntimeClass::FindByName(u"EzMenuDlgObj");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(object, nullptr);
    std::string pending;
    for (const MenuClassRow& row : table) {
      SCOPED_TRACE(std::string(tableName) + ": " + row.name);
      const std::u16string name = Wide(row.name);
      TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(name.c_str());
      if (!c) {
        EXPECT_EQ(kBuilt.count(row.name), 0u) << "a built class is not registered";
        pending += std::string(" ") + row.name;
        continue;
      }
      // The names of both slots give the class's own text.
      EXPECT_STREQ(c->GetName(), row.name);
      EXPECT_EQ(std::u16string(c->GetWideName()), name);
      // A class named only: no base link, no constructor.
      if (!row.creatable) {
        EXPECT_EQ(c->GetBaseClass(), nullptr);
        EXPECT_EQ(c->GetConstructor(), nullptr);
        continue;
      }
      ASSERT_NE(c->GetBaseClass(), nullptr);
      EXPECT_STREQ(c->GetBaseClass()->GetName(), row.base);
      TLRF::TLRuntimeClass* root = row.kind == MenuClassKind::kDialog ? dialog : object;
      TLRF::TLRuntimeClass* other = row.kind == MenuClassKind::kDialog ? object : dialog;
      EXPECT_TRUE(c->IsDerivedFrom(root));
      // One constructor without parameters, named like the class.
      TLRF::TLConstructorRecord* constructor = c->GetConstructor();
      ASSERT_NE(constructor, nullptr);
      EXPECT_STREQ(constructor->GetName(), row.name);
      ASSERT_EQ(constructor->GetInvokerCount(), 1u);
      auto* invoker =
          static_cast<TLRF::TLMethodInvoker<TLRF::TLRuntimeConstructionContext>*>(constructor->GetInvoker(0));
      EXPECT_EQ(invoker->GetArgumentCount(), 0u);
      // Four distinct type keys; the constructor's result is the first.
      const std::set<TLRF::TLTypeKey> keys = {c->GetTypeKey(), c->GetConstTypeKey(), c->GetPointerTypeKey(),
                                              c->GetConstPointerTypeKey()};
      EXPECT_EQ(keys.size(), 4u);
      EXPECT_EQ(invoker->GetResultTypeKey(), c->GetTypeKey());
      EXPECT_FALSE(c->IsPrimitive());

      // The context its row turns away: nothing, and nothing allocated.
      const tl_uint32 before = heap->CountBlocksInUse();
      {
        const bool flagged = row.refusal == MenuClassRefusal::kFlaggedContext;
        TLRF::TLRuntimeConstructionContext refused(heap, flagged);
        if (!flagged) refused.SetNumber(0, 1.0);
        const TLRF::TLObjectRef ref = invoker->Invoke(&refused);
        EXPECT_EQ(ref.runtimeClass, nullptr);
        EXPECT_EQ(ref.object, nullptr);
        EXPECT_EQ(heap->CountBlocksInUse(), before);
      }
      // No room on the heap: the class without an instance.
      {
        // Filled up to a few bytes.
        const tl_uint32 largest = tiny.allocator.GetLargestFreeBlock();
        void* filler = TLAllocate(largest > 8 ? largest - 8 : 1, 4, &tiny.allocator);
        ASSERT_NE(filler, nullptr);
        ASSERT_LT(tiny.allocator.GetLargestFreeBlock(), c->GetInstanceSize());
        TLRF::TLRuntimeConstructionContext full(&tiny.allocator, false);
        const TLRF::TLObjectRef ref = invoker->Invoke(&full);
        EXPECT_EQ(ref.runtimeClass, c);
        EXPECT_EQ(ref.object, nullptr);
        TLDeallocateToHeap(filler, &tiny.allocator);
      }
      // Without a context: on the default heap.
      {
        TLRF::TLObjectRef ref = invoker->Invoke(nullptr);
        ASSERT_NE(ref.object, nullptr);
        EXPECT_EQ(ref.runtimeClass, c);
        EXPECT_EQ(TLFindHeapOfBuffer(ref.object), TLGetDefaultHeap());
        c->DestroyInstance(ref, nullptr);
        EXPECT_EQ(ref.object, nullptr);
      }
      // On the context's heap; an unrelated class's destruction leaves it and empties
      // the handle, its own gives the block back.
      {
        TLRF::TLRuntimeConstructionContext context(heap, false);
        TLRF::TLObjectRef ref;
        c->CreateInstance(ref, &context);
        ASSERT_NE(ref.object, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ref.object) % row.alignment, 0u);
        EXPECT_EQ(heap->CountBlocksInUse(), before + 1);
        void* made = ref.object;
        other->DestroyInstance(ref, nullptr);
        EXPECT_EQ(ref.object, nullptr);
        EXPECT_EQ(heap->CountBlocksInUse(), before + 1);
        ref.object = made;
        c->DestroyInstance(ref, nullptr);
        EXPECT_EQ(ref.object, nullptr);
        EXPECT_EQ(heap->CountBlocksInUse(), before);
      }
    }
    if (!pending.empty()) RecordProperty(std::string("pending_") + tableName, pending);
  }

  EngineHeap holder;
  EngineHeap tiny;
  TLKR::TLAllocator* heap = &holder.allocator;
};

TEST_F(MenuClassTablesTest, EveryBuiltRowOfTheThreeTablesIsMadeByNameAsItsRowSays) {
  CheckTable(kEquipFamilyClassTable, "equipment_family");
  CheckTable(kEquipMenusClassTable, "equipment_menus");
  CheckTable(kInGameMenuClassTable, "ingame_menus");
}

// The menu class table of the menu core, the HUD and the front end, with every menu
// module linked: each row is found by name with its base, its alignment and whether it
// is made by name.
TEST_F(MenuClassTablesTest, EveryRowOfTheMenuClassTableHasItsClass) {
  CheckTable(kMenuClassTable, "menu_classes");
  std::string missing;
  for (const MenuClassRow& row : kMenuClassTable) {
    if (!TLRF::TLRuntimeClass::FindByName(Wide(row.name).c_str())) {
      missing += std::string(" ") + row.name;
    }
  }
  EXPECT_EQ(missing, "") << "rows without their class";
  TLRF::TLRuntimeClass* keyboard = TLRF::TLRuntimeClass::FindByName(u"ZarnSoftwareKeyboard");
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->GetConstructor(), nullptr);
}

// A class that registers before its base still links to it, and the base is found by
// its own name.
TEST(MenuClassTables, ADerivedClassRegisteredBeforeItsBaseLinksToIt) {
  struct Pair {
    const tl_wchar* derived;
    const char* base;
  };
  for (const Pair& p : {Pair{u"ZarnMenuDlgEquipListSimCustomPro", "ZarnMenuDlgEquipListSimple"},
                        Pair{u"ZarnMenuDlgEquipListSimple", "ZarnMenuDialog"}}) {
    TLRF::TLRuntimeClass* derived = TLRF::TLRuntimeClass::FindByName(p.derived);
    ASSERT_NE(derived, nullptr);
    ASSERT_NE(derived->GetBaseClass(), nullptr);
    EXPECT_STREQ(derived->GetBaseClass()->GetName(), p.base);
    EXPECT_EQ(derived->GetBaseClass(), TLRF::TLRuntimeClass::FindByName(Wide(p.base).c_str()));
  }
  // The shops and the spell-slot screen turn away a flagged context; the rest of the
  // equipment menus a context with arguments.
  for (const MenuClassRow& row : kEquipMenusClassTable) {
    const bool shopOrSpells = std::string(row.name).find("Shop") != std::string::npos ||
                              std::string(row.name).find("MagicEquip") != std::string::npos ||
                              std::string(row.name) == "ZarnMenuDlgCustomParam";
    EXPECT_EQ(row.refusal == MenuClassRefusal::kFlaggedContext, shopOrSpells) << row.name;
  }
}

}  // namespace
}  // namespace NS_ZARN
