// The in-play heads-up display: the root dialog with the player's HP and stamina bars,
// the item and spell names, the state-icon row and the target sight's ammunition
// (ZarnMenuDlgPCGauge), which creates the other HUD dialogs inside its layout; the boss
// gauges (ZarnMenuDlgBossGauge), the gauges over enemies (ZarnMenuDlgFEEnemyGauge) and
// over other players (ZarnMenuDlgFloatingPCGauge), and the six equipment shortcut boxes
// (ZarnMenuDlgFeShortcut). Each reads its record in the menu manager, the local player's
// game data and the menu states in its update. Registered by name. Main thread only.
#pragma once

#include "Source/Menu/Hud/HudResistGauge.h"
#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class EquipGameData;
class PlayerGameData;

// Rewritten by the player gauge every frame: which equipment is low (durability at most
// 30 % of its maximum) or broken, by protector body part and by weapon slot.
struct DurabilityWarningFlags {
  bool anyDamaged = false;
  bool protectorLow[4] = {};
  bool protectorBroken[4] = {};
  bool weaponLow[8] = {};
  bool weaponBroken[8] = {};
};
DurabilityWarningFlags& GetDurabilityWarningFlags();

// The parameter-row fields the HUD reads beyond those of the item rules.
namespace hudrows {
constexpr tl_uint32 kGoodsIcon = 48;          // u16
constexpr tl_uint32 kGoodsShowCount = 68;     // bit 7
constexpr tl_uint32 kWeaponIcon = 208;        // u16
constexpr tl_uint32 kWeaponKind = 226;        // u8: 10 bow, 11 crossbow
constexpr tl_uint32 kWeaponNeedStrength = 237;
constexpr tl_uint32 kWeaponNeedDexterity = 238;
constexpr tl_uint32 kWeaponNeedMagic = 239;
constexpr tl_uint32 kWeaponNeedFaith = 240;
constexpr tl_uint32 kProtectorIconMale = 164;    // u16
constexpr tl_uint32 kProtectorIconFemale = 166;  // u16
constexpr tl_uint32 kProtectorBodyPart = 210;    // u8 0..3
constexpr tl_uint32 kMagicIcon = 8;              // s16
constexpr tl_uint32 kMagicUses = 24;             // s16, -1 unlimited
constexpr tl_uint32 kMagicType = 34;             // u8
}  // namespace hudrows

// A float property on an object (nothing without one).
inline void HudSetFloat(EzMenu::EzMenuDlgObj* object, tl_int32 id, float value) {
  if (object) object->SetProperty(id, VaRerez::VaRerezValue(value));
}
// An integer property: integers as they are, floats truncated, anything else 0.
inline tl_int32 HudIntOf(const VaRerez::VaRerezValue& value) {
  if (value.IsInt()) return value.GetInt();
  if (value.IsFloat()) return value.AsInt();
  return 0;
}

// The maximum durability of an item: the weapon or protector row's, -1 for any other
// category or without a row.
tl_int32 HudMaxDurability(tl_int32 category, tl_int32 itemId);
// "%d" of the quantity, a negative one (an empty slot) shown as 0; answers the number of
// digits written (at most 10), before the terminating zero.
tl_int32 HudFormatCount(tl_wchar (&out)[16], tl_int32 quantity);

// ---------------------------------------------------------------------------------------

class ZarnMenuDlgPCGauge : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_int32 {
    kHp0, kHp1, kHp2, kPlateHp, kPlateHp1, kHpEnd, kSp0, kSp1, kSp2, kPlateSp, kSpEnd,
    kEnemyHp0, kItemName = kEnemyHp0 + 8, kMagicName, kObjects
  };
  static constexpr tl_int32 kStateIcons = 19;

  ZarnMenuDlgPCGauge();
  ~ZarnMenuDlgPCGauge() override;

  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override { SetUpHud(); }

  bool SetUpHud();
  void CheckEquipmentDurability(PlayerGameData* player);
  void ShowStateIcons();
  void UpdateTargetSight(PlayerGameData* player);
  void AddDebugPage(DbgMenuStaticLabelNode* parent);

  EzMenu::EzMenuDlgObj* m_objects[kObjects] = {};
  EzMenu::EzMenuDlgObj* m_stateIcons[kStateIcons] = {};
  EzMenu::EzMenuDlgObj* m_brokeIcons[kStateIcons] = {};
  tl_int32 m_magicNameId = -1;
  tl_int32 m_goodsNameId = -1;
  EzMenu::EzMenuDialog* m_targetSight = nullptr;
  float m_hpMaxLength = 1900.0f;
  float m_spMaxLength = 400.0f;
  float m_hpEndOffsetX = 0.0f;
  float m_spEndOffsetX = 0.0f;
  bool m_hpFrozen = false;
  tl_int32 m_frozenHp = 0;
  // The four resistance-gauge bars.
  ResistGaugeBars m_resistBars;
  DbgMenuStaticLabelNode* m_debugPage = nullptr;

 private:
  // One bar's objects worked from cur, max and len.
  void UpdateBar(tl_int32 first, tl_int32 plate, tl_int32 end, float cur, float max, float len, bool frozen,
                 float frozenFill, float endOffset);
  void SetClass(const tl_wchar* object, const tl_wchar* className);
};

class ZarnMenuDlgBossGauge : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgBossGauge() {}
  ~ZarnMenuDlgBossGauge() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void BindBars();
  void UpdateDamageTimer(float dt);
  void UpdateDisplay();

  // Shared by both gauges ("Max Dmg Time").
  static float s_maxDamageTime;

  tl_int32 m_bossIndex = -1;
  tl_int32 m_shownDamage = 0;
  tl_int32 m_lastDamage = 0;
  float m_damageTime = 0.0f;
  bool m_damageVisible = false;
  DbgMenuStaticLabelNode* m_debugPage = nullptr;
};

class ZarnMenuDlgFEEnemyGauge : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgFEEnemyGauge() {}
  ~ZarnMenuDlgFEEnemyGauge() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void BindBars();
  void UpdateState(float dt);
  void UpdatePosition();

  // Shared by all gauges.
  static float s_fadeOutTime;
  static bool s_forceVisible;

  DbgMenuStaticLabelNode* m_debugPage = nullptr;
  tl_int32 m_gaugeIndex = -1;
  float m_width = 0.0f;
  float m_height = 0.0f;
  bool m_firstShow = true;
  tl_int32 m_animState = 0;
  bool m_forceCentre = false;
};

class ZarnMenuDlgFloatingPCGauge : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  struct Tuning {
    float maxScale = 1.0f;
    float minScale = 0.55f;
    float maxDistance = 60.0f;
    float minDistance = 0.1f;
    float nearBase = 10.0f;
    float farBase = 15.0f;
    float relativeX = 0.0f;
    float relativeY = 0.0f;
  };
  static Tuning s_tuning;

  ZarnMenuDlgFloatingPCGauge() {}
  ~ZarnMenuDlgFloatingPCGauge() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Bind();
  void UpdateContent();
  void UpdatePlacement();

  tl_int32 m_playerIndex = -1;
  float m_baseWidth = 0.0f;
  float m_baseHeight = 0.0f;
  float m_scale = 1.0f;
  bool m_far = false;
  EzMenu::EzMenuDlgObj* m_name = nullptr;
  EzMenu::EzMenuDlgObj* m_farName = nullptr;
  EzMenu::EzMenuDlgObj* m_bars[2] = {};
  DbgMenuStaticLabelNode* m_debugPage = nullptr;
};

class ZarnMenuDlgFeShortcut : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_int32 { kMagic, kItem, kRightWeapon, kLeftWeapon, kRightAmmo, kLeftAmmo, kBothHandsAmmo };

  ZarnMenuDlgFeShortcut() {}
  ~ZarnMenuDlgFeShortcut() override {}
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override;

  void HandleSwitchInput(PlayerGameData* player);
  void RefreshDisplay(PlayerGameData* player);
  void UpdateAnimationsAndUsability(PlayerGameData* player);
  void UpdateVisibility(PlayerGameData* player);
  // Whether the side has ammunition to show, with its icon and quantity.
  bool GetAmmoForSide(const EquipGameData& equip, bool right, tl_int32& icon, tl_int32& quantity) const;
  void ShowAmmoNumber(const EquipGameData& equip, bool right);

  tl_int32 m_kind = 0;
  bool m_switched = false;
  tl_int32 m_shownAmmo = -1;
  tl_int32 m_shownBothHandsAmmo = -1;
  tl_int32 m_previousHoldStyle = 4;
  tl_int32 m_shownAmmoIcon = -1;
  tl_int32 m_shownAmmoQuantity = -1;
  bool m_requirementWarning = false;
  EzMenu::EzMenuDlgObj* m_icon = nullptr;
  EzMenu::EzMenuDlgObj* m_iconPlate = nullptr;
  EzMenu::EzMenuDlgObj* m_text = nullptr;

 private:
  void ShowSpell(PlayerGameData* player);
  void ShowQuickItem(PlayerGameData* player);
  void ShowWeapon(PlayerGameData* player, bool right);
  void ShowAmmo(PlayerGameData* player, bool right, tl_int32& cache);
  void SetIcon(tl_int32 iconId);
  void SetText(const tl_wchar* text);
  void Play(const tl_wchar* animation, float speed);
};

}  // namespace NS_ZARN
