// The shortcut wheels and the arm style. The wheel is a ring of seven icon positions that
// turns one step per input, one animated step at a time, and writes the chosen position
// into the menu state it watches; the item wheel ("F02-00") and the spell wheel ("F02-01")
// give it its element count, icons, caption and notifications. The arm style picks one
// of three grips and commits it into menu state 150 once the input has been idle for its
// time. Registered by name as "ZarnMenuDlgShortcutSelect", "ZarnMenuDlgShortcutItem",
// "ZarnMenuDlgShortcutMagic" and "ZarnMenuDlgArmStyle".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ZarnMenuDlgShortcutSelect : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kIcons = 7;

  ZarnMenuDlgShortcutSelect() {}
  ~ZarnMenuDlgShortcutSelect() override {}

  // After the base update: the element count; nothing more while hidden; the first
  // visible frame starts afresh; then input, the step animation, its speed and, until a
  // decision, the icons and the caption.
  void Update(float dt) override;
  void OnOpen() override { ExtraReset(); }

  // ---- what the forms give
  virtual void ExtraReset() {}
  virtual tl_int32 GetCancelInputId() const { return 0; }
  virtual tl_int32 GetRevertInputId() const { return 0; }
  // The step animation (forward or back); null: none.
  virtual const tl_wchar* GetStepAnimationName(bool /*forward*/) const { return nullptr; }
  // The format of the icon dialogs' names ("%d" the icon); null: none.
  virtual const tl_wchar* GetIconDialogFormat() const { return nullptr; }
  // Writes the position into the watched state (when it is 0..499) and notifies 3.
  virtual void Decide();
  virtual void Revert() {}
  virtual void RefreshCaption() {}
  virtual tl_int32 GetElementId(tl_int32 /*position*/) const { return -1; }
  virtual void Notify(tl_int32 /*code*/) {}
  virtual tl_int32 GetElementCount() const { return 0; }

  // One step back (-1) or on (+1), wrapping round the elements.
  void StepCursor(tl_int32 direction);
  void RefreshIcons();
  // The debug page of a form: "<class>" / "Param" with one item per field.
  void BuildDebugPage(const tl_wchar* className);
  void ReleaseDebugPage();

  bool m_isVisibleUpdate = false;
  tl_int32 m_prevSlotPos = 0;
  tl_int32 m_curSlotPos = 0;
  tl_int32 m_numElem = 0;
  bool m_isNext = false;
  bool m_isAnim = false;
  tl_int32 m_moveAnimPos = 0;
  tl_int32 m_moveAnimDir = 0;
  tl_float32 m_animBaseSpeed = 3.0f;
  tl_float32 m_animMoveSpeed = 3.0f;
  tl_float32 m_maxAnimMoveSpeed = 3.0f;
  tl_float32 m_infAnimSpeed = 0.0f;
  tl_int32 m_maxAnimDir = 7;
  bool m_isLoop = false;

 protected:
  DbgMenuStaticLabelNode* debugNode_ = nullptr;

 private:
  void ReadInput();
  void Animate();
  void UpdateSpeed();
};

class ZarnMenuDlgShortcutItem : public ZarnMenuDlgShortcutSelect {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The inventory entry whose name the caption shows, whatever is selected.
  static constexpr tl_int32 kCaptionEntry = 552;

  ZarnMenuDlgShortcutItem();
  ~ZarnMenuDlgShortcutItem() override;
  // The icons once more after each update.
  void Update(float dt) override;
  tl_int32 GetCancelInputId() const override { return 2; }
  tl_int32 GetRevertInputId() const override { return 179; }
  const tl_wchar* GetStepAnimationName(bool forward) const override {
    return forward ? u"F02-00_rotation_up" : u"F02-00_rotation_down";
  }
  const tl_wchar* GetIconDialogFormat() const override { return u"Ins_Item_icon%d_item"; }
  void Revert() override;
  void RefreshCaption() override;
  tl_int32 GetElementCount() const override { return kCaptionEntry; }
};

class ZarnMenuDlgShortcutMagic : public ZarnMenuDlgShortcutSelect {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgShortcutMagic();
  ~ZarnMenuDlgShortcutMagic() override;
  tl_int32 GetCancelInputId() const override { return 3; }
  tl_int32 GetRevertInputId() const override { return 178; }
  const tl_wchar* GetStepAnimationName(bool forward) const override {
    return forward ? u"F02-01_rotation_up" : u"F02-01_rotation_down";
  }
  const tl_wchar* GetIconDialogFormat() const override { return u"Ins_Magic_icon%d_item"; }
  void Revert() override;
  // The name of spell -1 (its fallback text).
  void RefreshCaption() override;
  // The icon of spell -1's row (-1 without it).
  tl_int32 GetElementId(tl_int32 position) const override;
  // Into menu state 7.
  void Notify(tl_int32 code) override;
  tl_int32 GetElementCount() const override { return 0; }
};

class ZarnMenuDlgArmStyle : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kGripState = 150;

  ZarnMenuDlgArmStyle() {}
  ~ZarnMenuDlgArmStyle() override {}

  // 3006 a value kept, 3015 the idle time, 3016 starts the wait.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // While active: the cursor moves (restarting the wait); once the wait is over the grip
  // goes into state 150 (cursor 0, 1, 2 as 2, 1, 3) and state 5 becomes 2.
  void Update(float dt) override;
  // The cursor placed; state 150 starts at 1.
  void OnOpen() override;

  tl_int32 value3006 = -1;
  tl_int32 cursor = 1;
  tl_float32 idleTime = 0.0f;
  tl_float32 remaining = 0.0f;
  bool active = false;

 private:
  void PlaceCursor();
};

}  // namespace NS_ZARN
