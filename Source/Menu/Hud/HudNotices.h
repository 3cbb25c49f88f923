// The HUD's small notices the root creates inside its layout or the layout names: the
// player state (humanity digits, fire icons, the cursed stone), the condition notice that
// shows the menu manager's condition ring one notice at a time, the soul counter that
// counts gains up digit by digit; the item-get line of an event's gift, the map-action
// prompt, the lock-on sight and the autosave icon. Main thread only.
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

// The name of the HUD root's dialog, on which the condition and sight animations play.
extern const tl_wchar* const kHudRootDialogName;

// A digit image whose colour override property 7120 turns on (value above 0, an integer
// or a float's integer part) or off.
class ZarnMenuDlgObjFeColorPlate : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kOverrideColour = 0xFFE05040u;
  ZarnMenuDlgObjFeColorPlate() {}
  ~ZarnMenuDlgObjFeColorPlate() override {}
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void AdjustColour(tl_uint32& colour) override;

  bool m_override = false;
};

class ZarnMenuDlgFEPlayerState : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgFEPlayerState() {}
  ~ZarnMenuDlgFEPlayerState() override;
  void Update(float dt) override;
  void OnOpen() override;
  void UpdateRingAlpha();
  void UpdateFireIcons();
  void UpdateHumanityDigits();

  EzMenu::EzMenuDlgObj* m_ring = nullptr;
  EzMenu::EzMenuDlgObj* m_stone = nullptr;
  EzMenu::EzMenuDlgObj* m_fire[10] = {};
  tl_int32 m_animatingFrom = -1;
  tl_int32 m_pendingFrom = -1;
  tl_int32 m_level = 0;
  tl_int32 m_shownOld = 0;
  tl_int32 m_shownNew = 0;
  DbgMenuStaticLabelNode* m_debugPage = nullptr;
  tl_int32 m_debugFire = -1;
  tl_int32 m_debugRingAlpha = -1;
};

class ZarnMenuDlgFECondition : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgFECondition() {}
  ~ZarnMenuDlgFECondition() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override { ZarnMenuDialog::SetProperty(id, value); }
  void StepAnimation();
  void UpdateText();

  DbgMenuStaticLabelNode* m_debugPage = nullptr;
  tl_int32 m_animState = 0;
  tl_int32 m_noticeId = -1;
};

class ZarnMenuDlgFEGetSoul : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgFEGetSoul() {}
  ~ZarnMenuDlgFEGetSoul() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The step of the count towards the target: a sum of powers of ten by the distance.
  static tl_int32 CountStep(tl_int32 distance);

  EzMenu::EzMenuDlgObj* m_total = nullptr;
  EzMenu::EzMenuDlgObj* m_gain = nullptr;
  DbgMenuStaticLabelNode* m_debugPage = nullptr;
  tl_int32 m_base = 0;
  tl_int32 m_shownTotal = -1;
  tl_int32 m_counted = 0;
  tl_int32 m_target = 0;
  tl_int32 m_gainShown = 0;
  float m_fadeTimer = 0.0f;
  bool m_gainVisible = false;
  float m_fadeOutTime = 1.5f;
  bool m_ready = true;
};

class ZarnMenuDlgObjGetItemData : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjGetItemData() {}
  ~ZarnMenuDlgObjGetItemData() override {}
  // 7000: the icon id (an integer as it is, a float truncated, anything else 0).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void RefreshImage();

  tl_int32 m_iconId = -1;
};

class ZarnMenuDlgGetItem : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgGetItem() {}
  ~ZarnMenuDlgGetItem() override {}
  void Update(float dt) override;
  // Only 1004: the "icon" object becomes the item-get icon.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void ShowItemOfCategory(tl_int32 itemId, tl_int32 category);
  void ShowItem(tl_int32 iconId, const tl_wchar* name, float weight);
  void HandleDismiss();
  // Empties the line (texts and icon) once no gift stands.
  void ClearItem();

  tl_int32 m_lastItemId = -1;
  tl_int32 m_lastIconId = -1;
  tl_wchar m_lastName[128] = {};
  float m_lastWeight = -1.0f;
};

class ZarnMenuDlgMapAction : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgMapAction() {}
  ~ZarnMenuDlgMapAction() override {}
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void ShowPrompt(tl_int32 eventId);

  bool m_keyGuideSuppressed = false;
  EzMenu::EzMenuDlgObj* m_grayout = nullptr;
  EzMenu::EzMenuDlgObj* m_message = nullptr;
  EzMenu::EzMenuDlgObj* m_keyGuide = nullptr;
};

class ZarnMenuDlgTargettingSite : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgTargettingSite() {}
  ~ZarnMenuDlgTargettingSite() override {}
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override { ZarnMenuDialog::SetProperty(id, value); }
  void StepAnimation();
  void Place();

  bool m_shown = false;
  tl_int32 m_animState = 0;  // 0 idle, 1 open requested, 2 opening, 3 close requested, 4 closing
  float m_x = 0.0f;
  float m_y = 0.0f;
  float m_depth = 0.0f;
};

class ZarnMenuDlgSaveIcon : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgSaveIcon() {}
  ~ZarnMenuDlgSaveIcon() override {}
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override { ZarnMenuDialog::SetProperty(id, value); }
};

}  // namespace NS_ZARN
