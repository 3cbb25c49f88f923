/*
 * Drives animated cursors from events. SetProperty only marks a request, and the next visible
 * Update hands the marks to RunCursorAnimations, which starts the animations and retires their
 * states. AttachCursorDialog builds a cursor under a free instance name and then sends the set-up
 * event, which reads the cursor number back out of that name, so the name format and
 * ReadNameNumber must change together. The group and position classes only collect layout tags as
 * cursor ids.
 */
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuManLinks.h"

namespace NS_ZARN {

using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgCursor, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgCursorGroup, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjCursorPos, EzMenuDlgObj);

::TLRF::TLRuntimeClass* ZarnMenuDlgCursor::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgCursor>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgCursor::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgCursorGroup::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgCursorGroup>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgCursorGroup::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgObjCursorPos::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgObjCursorPos>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgObjCursorPos::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// The length is measured first, so a short name is not read past its terminator. The position fits
// "Ins_" plus a six-letter stem: "Ins_Cursor7_0" gives 7, as the underscore ends the digits.
tl_int32 ReadNameNumber(const tl_wchar* name) {
  if (!name) return 0;
  tl_int32 length = 0;
  while (length < 12 && name[length] != 0) ++length;
  tl_int32 value = 0;
  for (tl_int32 i = 10; i < 12 && i < length; ++i) {
    const tl_wchar c = name[i];
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// ---------------------------------------------------------------------------------------
// Cursor

ZarnMenuDlgCursor::~ZarnMenuDlgCursor() { DbgMenuRemoveOwned(m_debugNode); }

namespace {

// Number 1 with prefix "Cursor" and kind "move" plays "Cursor01_move". The two-digit padding must
// match the animation names in the layout.
void PlayNumbered(EzMenuDialog* dialog, const char16_t* prefix, tl_int32 number, const char16_t* kind) {
  EzMenu::detail::EzMenuSystemImpl* system = dialog->GetMenuSystem();
  if (!system) return;
  tl_wchar name[64];
  const tl_int32 written = TLFormatW(name, 64, u"%s%02d_%s", prefix, number, kind);
  if (written <= 0 || written >= 64) return;
  system->PlayDialogAnimation(dialog->GetName(), name, 1.0f, 0);
}

}  // namespace

// The states belong to the caller and are changed through the pointers, so they must persist from
// one frame to the next.
void RunCursorAnimations(EzMenuDialog* dialog, const CursorAnimationState& s) {
  struct Request {
    tl_int32* state;
    const char16_t* kind;
  };
  const Request requests[] = {{s.moveRequest, u"move"}, {s.okRequest, u"ok"}, {s.ngRequest, u"ng"}};
  for (const Request& r : requests) {
    // This loop runs before the test for a playing animation, so a new request starts even while
    // another animation runs. With move and ok both requested, move starts in this frame and ok in
    // the next.
    if (*r.state != 1) continue;
    *r.state = 2;
    PlayNumbered(dialog, s.prefix, s.number, r.kind);
    break;
  }
  EzMenu::detail::EzMenuSystemImpl* system = dialog->GetMenuSystem();
  // While something plays, no state retires and no wait animation starts.
  if (system && system->QueryDialogAnimationPlaying(dialog->GetName(), -1).AsInt() != 0) return;
  if (*s.waitState == 0) {
    *s.waitState = 2;
    PlayNumbered(dialog, s.waitPrefix, s.number, u"wait");
  }
  // One state retires per idle frame. If no request has finished, the wait state set just above
  // returns to 0 at once, so the wait animation starts again when the slot is next idle. After a
  // finished move, move retires first and the wait state stays 2 until a later idle frame.
  for (tl_int32* state : {s.moveRequest, s.okRequest, s.ngRequest, s.waitState}) {
    if (*state != 2) continue;
    *state = 0;
    break;
  }
}

void ZarnMenuDlgCursor::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  RunCursorAnimations(this, {&m_moveRequest, &m_okRequest, &m_ngRequest, &m_waitState, m_number, u"Cursor", u"Cursor"});
}

void ZarnMenuDlgCursor::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case kSetupEvent:
      // Until this event the number is 0 and the animations are looked for as "Cursor00_...".
      m_number = ReadNameNumber(GetName());
      break;
    case kMoveEvent:
      // Also overwrites a 2, so an event during its own animation starts it again.
      m_moveRequest = 1;
      break;
    case kOkEvent:
      m_okRequest = 1;
      break;
    case kNgEvent:
      m_ngRequest = 1;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Cursor group and cursor positions

ZarnMenuDlgCursorGroup::ZarnMenuDlgCursorGroup() : m_cursorIds(GetMenuManLinks().GetMenuHeap()) {}

// In a destructor this call runs the version of this class, even if a derived class overrides it.
ZarnMenuDlgCursorGroup::~ZarnMenuDlgCursorGroup() { RemoveDebugPage(); }

void ZarnMenuDlgCursorGroup::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgCursorGroup::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  // The ids are collected by this event because the objects get them in their own Setup, which
  // must have run before. Sending it twice lists every id twice.
  if (id == ZarnMenuDlgCursor::kSetupEvent) CollectCursorIds();
}

void ZarnMenuDlgCursorGroup::CollectCursorIds() {
  TLRF::TLRuntimeClass* positions = ZarnMenuDlgObjCursorPos::GetRuntimeClassStatic();
  const tl_uint32 count = GetDlgObjCount();
  for (tl_uint32 i = 0; i < count; ++i) {
    EzMenuDlgObj* object = GetDlgObjAt(i);
    // The class test is what makes the cast below valid; other objects in the layout are skipped.
    if (!object || !object->GetRuntimeClass()->IsDerivedFrom(positions)) continue;
    m_cursorIds.push_back(static_cast<ZarnMenuDlgObjCursorPos*>(object)->m_id);
  }
}

void ZarnMenuDlgCursorGroup::AddDebugPage(DbgMenuNode* parent, const tl_wchar* name) {
  // A second call replaces the page instead of adding another.
  RemoveDebugPage();
  m_debugNode = AddDbgMenuStaticLabelNode(parent, name ? name : u"");
  // The tweaker receives the address of the member, so the node must not outlive the group.
  AddDbgMenuTweaker<tl_int32>(m_debugNode, &m_currentCursorId, u"m_curCorsorId : %d", -1, 10000, 1, 0, 1.0f);
}

void ZarnMenuDlgCursorGroup::RemoveDebugPage() { DbgMenuRemoveOwned(m_debugNode); }

void ZarnMenuDlgObjCursorPos::Update(float dt) {
  if (IsVisible()) EzMenuDlgObj::Update(dt);
}

bool ZarnMenuDlgObjCursorPos::Setup(const EzMenu::DynamicUI::MenuLayoutView& record,
                                    EzMenu::DynamicUI::CMenuResourceFactory* factory, EzMenuDialog* dialog) {
  if (!EzMenuDlgObj::Setup(record, factory, dialog)) return false;
  // Read only after the base set-up succeeded; on failure m_id keeps its earlier value.
  m_id = GetLayoutTag();
  return true;
}

// ---------------------------------------------------------------------------------------
// Owners

bool FindFreeInstanceName(EzMenu::detail::EzMenuSystemImpl* system, const EzMenuDialog* nested, tl_wchar* data,
                          tl_wchar* instance, tl_uint32 capacity) {
  if (!system || !nested || capacity < 32) return false;
  // The data name and the instance names in bounded buffers: a name that does not fit
  // finds nothing.
  const EzMenu::DynamicUI::MenuLayoutString dataName = nested->GetDataName();
  // The 16 characters cover "Ins_", the underscore, up to five digits and the terminator, 11 in
  // all. With a capacity of 96 the data name may have up to 80 characters.
  if (dataName.IsNone() || dataName.GetLength() + 16 > capacity) return false;
  dataName.CopyTo(data, capacity);
  for (tl_int32 n = 0; n < 0x10000; ++n) {
    const tl_int32 written =
        TLFormatW(instance, static_cast<tl_int32>(capacity), u"Ins_%s_%d", static_cast<const tl_wchar*>(data), n);
    if (written <= 0 || written >= static_cast<tl_int32>(capacity)) return false;
    // The name is only found, not reserved: the caller has to create the dialog before the next
    // search, or that search returns the same name.
    if (!system->FindDialog(instance)) return true;
  }
  return false;
}

bool AttachCursorDialog(const tl_wchar* objectName, EzMenu::detail::EzMenuSystemImpl* system, EzMenuDialog* owner) {
  EzMenuDlgObj* object = owner && objectName ? owner->FindDlgObj(objectName) : nullptr;
  EzMenuDialog* nested = object ? object->GetNestedDialog() : nullptr;
  if (!nested) return false;
  tl_wchar data[kInstanceNameCapacity];
  tl_wchar instance[kInstanceNameCapacity];
  if (!FindFreeInstanceName(system, nested, data, instance, kInstanceNameCapacity)) return true;
  system->CreateNestedDialog(owner->GetName(), objectName, data, instance, u"ZarnMenuDlgCursor");
  // Finding the dialog by name shows whether the creation worked. The event comes after it because
  // the cursor takes its number from its own name: data "Cursor01" becomes "Ins_Cursor01_0" and
  // gives 1.
  if (EzMenuDialog* cursor = system->FindDialog(instance)) {
    cursor->SetProperty(ZarnMenuDlgCursor::kSetupEvent, VaRerez::VaRerezValue(0));
  }
  return true;
}

void SendEventToNestedDialog(EzMenuDlgObj* object, EzMenu::detail::EzMenuSystemImpl* system, tl_int32 event) {
  if (!object || !system) return;
  EzMenuDialog* nested = object->GetNestedDialog();
  if (!nested) return;
  // The event goes to the dialog the system finds under that name, not straight to the nested
  // pointer; if none is registered, nothing is sent.
  if (EzMenuDialog* target = system->FindDialog(nested->GetName())) target->SetProperty(event, VaRerez::VaRerezValue(0));
}

}  // namespace NS_ZARN
