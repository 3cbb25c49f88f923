// Animated menu cursors. A cursor is a layout of its own shown in a nested-dialog object
// of its owner (usually the object "cursor" that a list box moves from cell to cell):
// event 8060 plays its "move" animation, 8061 "ok", 8062 "ng", and otherwise its "wait"
// animation loops ("Cursor%02d_move" ... with the cursor number read from the instance
// name). The cursor group collects the ids of its cursor-position objects. Registered by
// name as "ZarnMenuDlgCursor", "ZarnMenuDlgCursorGroup" and "ZarnMenuDlgObjCursorPos".
#pragma once

#include "ClassLibrary/Core/Util/TLVector.h"
#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;

class ZarnMenuDlgCursor : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kSetupEvent = 1004;
  static constexpr tl_int32 kMoveEvent = 8060;
  static constexpr tl_int32 kOkEvent = 8061;
  static constexpr tl_int32 kNgEvent = 8062;

  ZarnMenuDlgCursor() {}
  ~ZarnMenuDlgCursor() override;

  // While visible: the base update, then at most one requested animation starts (move
  // before ok before ng); once the first scene slot is idle the wait animation starts
  // and one finished request retires.
  void Update(float dt) override;
  // The base properties; then 1004 reads the cursor number from the instance name, 8060,
  // 8061 and 8062 request their animations (the value is ignored).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  // 0 none, 1 requested, 2 started.
  tl_int32 m_moveRequest = 0;
  tl_int32 m_okRequest = 0;
  tl_int32 m_ngRequest = 0;
  // 0 or 2 (the wait animation was started and not yet retired).
  tl_int32 m_waitState = 0;
  tl_int32 m_number = 0;

 private:
  DbgMenuStaticLabelNode* m_debugNode = nullptr;
};

class ZarnMenuDlgCursorGroup : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgCursorGroup();
  ~ZarnMenuDlgCursorGroup() override;

  // The base update while visible, nothing else.
  void Update(float dt) override;
  // The base properties; 1004 collects the cursor ids.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  // Appends the id of every object that is a cursor-position object (the list is not
  // cleared first).
  virtual void CollectCursorIds();
  // A node of that name under the parent with a tweaker of m_currentCursorId.
  virtual void AddDebugPage(DbgMenuNode* parent, const tl_wchar* name);
  virtual void RemoveDebugPage();

  const TLUT::TLVector<tl_int32>& GetCursorIds() const { return m_cursorIds; }
  DbgMenuStaticLabelNode* GetDebugNode() const { return m_debugNode; }

  tl_int32 m_currentCursorId = -1;

 private:
  TLUT::TLVector<tl_int32> m_cursorIds;
  DbgMenuStaticLabelNode* m_debugNode = nullptr;
};

class ZarnMenuDlgObjCursorPos : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjCursorPos() {}
  ~ZarnMenuDlgObjCursorPos() override {}

  // The base object update while visible.
  void Update(float dt) override;
  // The base set-up; then m_id is the layout tag of the object's record.
  bool Setup(const EzMenu::DynamicUI::MenuLayoutView& record, EzMenu::DynamicUI::CMenuResourceFactory* factory,
             EzMenu::EzMenuDialog* dialog) override;

  tl_int32 m_id = 0;
};

// The animation requests of a cursor-like dialog: at most one requested animation starts
// a frame (move before ok before ng, "<prefix><number>_move" and so on on scene slot 0);
// once the first slot is idle the wait animation ("<wait prefix><number>_wait") starts
// when none is under way, and one finished state retires (move, ok, ng, wait).
struct CursorAnimationState {
  tl_int32* moveRequest;
  tl_int32* okRequest;
  tl_int32* ngRequest;
  tl_int32* waitState;
  tl_int32 number;
  const char16_t* prefix;
  const char16_t* waitPrefix;
};
void RunCursorAnimations(EzMenu::EzMenuDialog* dialog, const CursorAnimationState& state);

// The first name "Ins_<data name>_<n>" (n = 0, 1, ...) that names no dialog of the system,
// formatted into the buffer; false when the data name is missing or the name does not
// fit.
bool FindFreeInstanceName(EzMenu::detail::EzMenuSystemImpl* system, const EzMenu::EzMenuDialog* nested,
                          tl_wchar* data, tl_wchar* instance, tl_uint32 capacity);
inline constexpr tl_uint32 kInstanceNameCapacity = 96;

// The decimal number of characters 10 and 11 of a name (leading digits only; 0 without
// any; characters past the end count as absent): "Ins_Cursor01_0" gives 1.
tl_int32 ReadNameNumber(const tl_wchar* name);

// Creates a cursor dialog in the named object of the owner: an instance of
// "ZarnMenuDlgCursor" from the layout data its nested dialog was built from, registered
// under the first free name "Ins_<data name>_<n>", and sends it event 1004. False when
// the object or its nested dialog is missing; true otherwise, also when the creation
// failed.
bool AttachCursorDialog(const tl_wchar* objectName, EzMenu::detail::EzMenuSystemImpl* system,
                        EzMenu::EzMenuDialog* owner);

// Sends the event (with the integer 0) to the open dialog registered under the name of
// the object's nested dialog; nothing without object, system or nested dialog.
void SendEventToNestedDialog(EzMenu::EzMenuDlgObj* object, EzMenu::detail::EzMenuSystemImpl* system,
                             tl_int32 event);

}  // namespace NS_ZARN
