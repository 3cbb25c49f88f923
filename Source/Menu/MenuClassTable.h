// The game's menu classes created by name: one row per class with its registered base,
// its kind, whether it can be created by name and the alignment it is created with.
// A class is registered through ZARN_REGISTER_MENU_CLASS in the source that defines it,
// which checks the class against its row at compile time; rows of classes that are not
// built yet stay unregistered, so looking them up by name finds nothing.
#pragma once

#include <new>
#include <type_traits>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Reflection/TLReflectionServices.h"
#include "ClassLibrary/Core/System/TLRuntime.h"

namespace NS_ZARN {

enum class MenuClassKind : tl_uint8 { kDialog, kDialogObject, kOther };

// Which construction contexts a class's constructor turns away (making nothing): one
// that carries arguments, or one whose keep-memory flag is set (the shop and spell-slot
// screens' classes).
enum class MenuClassRefusal : tl_uint8 { kArguments, kFlaggedContext };

struct MenuClassRow {
  const char* name;
  const char* base;  // null: no base link
  MenuClassKind kind;
  bool creatable;
  tl_uint8 alignment;
  MenuClassRefusal refusal = MenuClassRefusal::kArguments;
};

inline constexpr MenuClassRow kMenuClassTable[] = {
#define ZARN_MENU_DIALOG(name, base) {name, base, MenuClassKind::kDialog, true, 4},
#define ZARN_MENU_DIALOG_ALIGNED(name, base, alignment) {name, base, MenuClassKind::kDialog, true, alignment},
#define ZARN_MENU_OBJECT(name) {name, "EzMenuDlgObj", MenuClassKind::kDialogObject, true, 4},
    ZARN_MENU_DIALOG("ZarnMenuDialog", "EzMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgIcon", "EzMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgYesNoMsgbox", "EzMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgArrowAnim", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgArrowShow", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgBossGauge", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgBriefing", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgButtonGroup", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgCaption", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgCommonBackPlate", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgCursor", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgCursorGroup", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgCustomShopSimple", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgFECondition", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgFEEnemyGauge", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgFEGetSoul", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgFaceEditPreview", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgFaceEditSetDetail", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgFadePlate", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgFeShortcut", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgFloatingPCGauge", "ZarnMenuDialog")
    ZARN_MENU_DIALOG_ALIGNED("ZarnMenuDlgGeneral", "ZarnMenuDialog", 16)
    ZARN_MENU_DIALOG("ZarnMenuDlgGeneralOwner", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgGetItem", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgInfoLineSet", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgInfoMultiLine", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgInfoTextLine", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgInfoTextLineItem", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgInfoTextLineWithIcon", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgItemGet", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgItemGetPlate", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgKeyGuide", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgListbox", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgLogo", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgMapAction", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgMovieDisplay", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgObjFaceEditListItem", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgOneLineHelp", "ZarnMenuDialog")
    ZARN_MENU_DIALOG_ALIGNED("ZarnMenuDlgPlayableSelectProfile", "ZarnMenuDialog", 8)
    ZARN_MENU_DIALOG("ZarnMenuDlgPlayableTitle", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgProfileSelectListItem", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgProgress", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgRecall", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgSaveIcon", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgSelectArchitype", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgSimpleInfo", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgSlider", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgTE_MapName", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgTab", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgTalk", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgTargettingSite", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgTextEffect", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgTitle", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgCharacterSeat", "ZarnMenuDlgListbox")
    ZARN_MENU_DIALOG("ZarnMenuDlgFaceEdit", "ZarnMenuDlgListbox")
    ZARN_MENU_DIALOG("ZarnMenuDlgFaceEditDetailList", "ZarnMenuDlgListbox")
    ZARN_MENU_DIALOG("ZarnMenuDlgFaceEditSetHairDetail", "ZarnMenuDlgListbox")
    ZARN_MENU_DIALOG("ZarnMenuDlgGestureEdit", "ZarnMenuDlgListbox")
    ZARN_MENU_DIALOG("ZarnMenuDlgInfo", "ZarnMenuDlgListbox")
    ZARN_MENU_DIALOG("ZarnMenuDlgProfileSelectList", "ZarnMenuDlgListbox")
    ZARN_MENU_DIALOG("ZarnMenuDlgSelectSeat", "ZarnMenuDlgListbox")
    ZARN_MENU_DIALOG("ZarnMenuDlgShopExtList", "ZarnMenuDlgListbox")
    ZARN_MENU_DIALOG("ZarnMenuDlgSoundOption", "ZarnMenuDlgListbox")
    ZARN_MENU_DIALOG("ZarnMenuDlgTalkMsgbox", "ZarnMenuDlgListbox")
    ZARN_MENU_DIALOG("ZarnMenuDlgTos", "ZarnMenuDlgListbox")
    ZARN_MENU_OBJECT("DmeCtrlScrollText")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjArrow")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjCursorPos")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjFaceEditColorBar")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjFadePlate")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjFeColorPlate")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjGauge")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjGetItemData")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjIcon")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjItemSelect")
    {"ZarnMenuDlgObjProfileList", "EzMenuDlgObj", MenuClassKind::kDialogObject, true, 16},
    ZARN_MENU_OBJECT("ZarnMenuDlgObjScrollBar")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjScrollMsg")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjSetColor")
    // Registered on the gauge it derives from, so that the gauge's class test (its
    // DestroyInstance among them) accepts it.
    {"ZarnMenuDlgObjSmoothGauge", "ZarnMenuDlgObjGauge", MenuClassKind::kDialogObject, true, 4},
    ZARN_MENU_OBJECT("ZarnMenuDlgProfileParam")
    {"ZarnSoftwareKeyboard", nullptr, MenuClassKind::kOther, false, 4},
    // Two further classes registered with the other game menus.
    ZARN_MENU_DIALOG("ZarnMenuDlgFEPlayerState", "ZarnMenuDialog")
    ZARN_MENU_OBJECT("ZarnMenuDlgObjQWCItemAlpha")
    // The gauges, option pages, ranking and help dialogs with their debug entries.
    ZARN_MENU_DIALOG("ZarnMenuDlgPCGauge", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgBloodMsg", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgProfileSelect", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgNowLoading", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgRanking", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgCommonTab", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgResistGauge", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgDispOption", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgEnvOption", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgPcOption", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgKeyOption", "ZarnMenuDialog")
    ZARN_MENU_DIALOG_ALIGNED("ZarnMenuDlgContentsHelp", "ZarnMenuDialog", 16)
    // The base of the equipment comparison panels (with the equipment menus' classes)
    // and the upgrade shop's protector panel on it.
    ZARN_MENU_DIALOG("ZarnMenuDlgEquipListSimple", "ZarnMenuDialog")
    ZARN_MENU_DIALOG("ZarnMenuDlgEquipListSimCustomPro", "ZarnMenuDlgEquipListSimple")
#undef ZARN_MENU_DIALOG
#undef ZARN_MENU_DIALOG_ALIGNED
#undef ZARN_MENU_OBJECT
};

inline constexpr tl_int32 kMenuClassCount = static_cast<tl_int32>(sizeof(kMenuClassTable) / sizeof(kMenuClassTable[0]));

constexpr bool MenuClassNameEquals(const char* a, const char* b) {
  if (!a || !b) return a == b;
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The row of a class name in a table, or -1.
template <tl_size N>
constexpr tl_int32 FindMenuClassRowIn(const MenuClassRow (&table)[N], const char* name) {
  for (tl_size i = 0; i < N; ++i) {
    if (MenuClassNameEquals(table[i].name, name)) return static_cast<tl_int32>(i);
  }
  return -1;
}
constexpr tl_int32 FindMenuClassRow(const char* name) { return FindMenuClassRowIn(kMenuClassTable, name); }

// Told by every menu class constructor that the runtime's exit handlers released (the
// class's row name), in the order of release; for tests. Null: nobody is told.
void SetMenuClassReleaseObserver(void (*observer)(const char* name));
void NotifyMenuClassReleased(const char* name);
// The exit-handler list the constructors are released on.
inline constexpr tl_int32 kMenuClassExitList = 1;

// The constructor of a class made by name: the zero-argument constructor until the
// runtime's exit handlers release it (it listens on the exit list itself); then it makes
// nothing. It turns away the contexts its row's refusal names; otherwise it allocates on
// the context's heap (the default heap without a context) and answers the class with
// the new instance, or the class without one when the heap has no room. A constructor
// that throws gives its block back to the heap it came from, unless the context keeps
// the memory. It lives in static storage that is never destroyed, so that exit handlers
// running after the static destructors still find it.
template <class X>
class MenuClassConstructor final
    : public TLRF::detail::TLInvokerDescriptions<TLRF::TLMethodInvoker<TLRF::TLRuntimeConstructionContext>, void>,
      public TLSY::TLExitEventListener {
 public:
  static constexpr tl_size kAlignment = alignof(X) > 4 ? alignof(X) : 4;

  MenuClassConstructor(const char* name, MenuClassRefusal refusal) : name_(name), refusal_(refusal) {}

  TLRF::TLTypeKey GetResultTypeKey() const override { return TLRF::TLGetTypeKey<X, TLRF::TLTypeForm::kValue>(); }
  TLRF::TLObjectRef Invoke(TLRF::TLRuntimeConstructionContext* context) override {
    if (released_ || Refuses(context)) return TLRF::TLObjectRef();
    TLKR::TLAllocator* heap = context ? context->GetHeap() : nullptr;
    TLRF::TLObjectRef ref;
    ref.runtimeClass = TLRF::TLGetRuntimeClassOf<X>();
    void* memory = TLRF::detail::AllocateInstance(sizeof(X), kAlignment, heap);
    if (!memory) return ref;
    try {
      new (memory) X();
    } catch (...) {
      if (!context || !context->KeepsMemoryOnThrow()) TLRF::detail::ReleaseInstanceMemory(memory, heap);
      throw;
    }
    ref.object = memory;
    return ref;
  }
  void Notify() override {
    if (released_) return;
    released_ = true;
    NotifyMenuClassReleased(name_);
  }
  bool IsReleased() const { return released_; }
  MenuClassRefusal GetRefusal() const { return refusal_; }

  // The class's one constructor, made on first call.
  static MenuClassConstructor* Make(const char* name, MenuClassRefusal refusal) {
    alignas(MenuClassConstructor) static unsigned char storage[sizeof(MenuClassConstructor)];
    static MenuClassConstructor* made = ::new (static_cast<void*>(storage)) MenuClassConstructor(name, refusal);
    return made;
  }

 private:
  bool Refuses(const TLRF::TLRuntimeConstructionContext* context) const {
    if (!context) return false;
    return refusal_ == MenuClassRefusal::kArguments ? context->GetCount() != 0 : context->KeepsMemoryOnThrow();
  }

  const char* name_;
  MenuClassRefusal refusal_;
  bool released_ = false;
};

// The three start-up steps of one class, in order: names and registration, the base
// link, the zero-argument constructor (creatable rows only), whose release joins the
// runtime's exit handlers (run last registered first). The record comes into being on
// first request, so a class may link to a base that registers later. The constructor
// creates on the context's heap with the row's alignment (at least the class's own) and
// turns away the contexts the row's refusal names.
template <class X, class Base>
struct MenuClassRegistration {
  static constexpr tl_size kAlignment = MenuClassConstructor<X>::kAlignment;

  MenuClassRegistration(const MenuClassRow& row, const tl_wchar* wideName) {
    TLRF::TLRuntimeClassImpl<X, 0>* record = TLRF::TLRuntimeClassImpl<X, 0>::GetInstance();
    record->SetNames(row.name, wideName);
    TLRF::TLRuntimeClass::Register(record);
    if constexpr (!std::is_void_v<Base>) {
      TLRF::TLGetRuntimeClassOf<X>()->SetBaseClass(TLRF::TLGetRuntimeClassOf<Base>());
    }
    if (row.creatable) {
      MenuClassConstructor<X>* constructor = MenuClassConstructor<X>::Make(row.name, row.refusal);
      record->SetConstructor(constructor, row.name, wideName);
      TLSY::TLGetRuntime()->RegisterExitListener(constructor, kMenuClassExitList);
    }
  }
};

}  // namespace NS_ZARN

// In the source that defines the class: registers it under its row of the menu class
// table (checked at compile time: the row exists, the base is the row's, the class
// derives from it and is made with at least the row's alignment). Base is the
// registered base (void for none); the class is named without namespace.
#define ZARN_REGISTER_MENU_CLASS(Class, Base) ZARN_REGISTER_MENU_CLASS_FROM(::NS_ZARN::kMenuClassTable, Class, Base)

#define ZARN_REGISTER_MENU_CLASS_FROM(table, Class, Base)                                                       \
  static_assert(::NS_ZARN::FindMenuClassRowIn(table, #Class) >= 0, "no menu class row for " #Class);           \
  static_assert(::NS_ZARN::MenuClassNameEquals(table[::NS_ZARN::FindMenuClassRowIn(table, #Class)].base,       \
                                               std::is_void_v<Base> ? nullptr : #Base),                        \
                "the registered base of " #Class " is not the row's");                                         \
  static_assert(std::is_void_v<Base> ||                                                                         \
                    std::is_base_of_v<std::conditional_t<std::is_void_v<Base>, Class, Base>, Class>,            \
                #Class " does not derive from its registered base");                                           \
  static_assert(::NS_ZARN::MenuClassRegistration<Class, Base>::kAlignment >=                                    \
                    table[::NS_ZARN::FindMenuClassRowIn(table, #Class)].alignment,                              \
                #Class " must be declared with the row's alignment");                                          \
  static ::NS_ZARN::MenuClassRegistration<Class, Base> TL_RF_UNIQUE(zarnMenuClass_)(                           \
      table[::NS_ZARN::FindMenuClassRowIn(table, #Class)], TL_RF_WIDE(#Class))
