// The boss gauges, the gauges over enemies and the gauges over other players.
#include <cmath>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/Hud/HudLinks.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
using EzMenu::EzMenuRect;
using VaRerez::VaRerezValue;

// Feeds three kinds of health gauge from records kept by MenuMan, each dialog finding its record
// by an index received as a property. Property 1004 binds the bars and debug entries; after that
// each Update reads the record, decides whether the gauge shows, and sends texts and fills to the
// child objects. Enemy and player gauges also move their owner object to the record's screen
// position. The records are written too: the boss gauge clears damage counters, while the enemy
// gauge advances timers and frees its record after the closing animation. Tuning values are
// static, hence shared between dialogs of a class.
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgBossGauge, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFEEnemyGauge, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFloatingPCGauge, ZarnMenuDialog);

#define ZARN_HUD_RUNTIME_CLASS(Class)                                                                      \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_HUD_RUNTIME_CLASS(ZarnMenuDlgBossGauge)
ZARN_HUD_RUNTIME_CLASS(ZarnMenuDlgFEEnemyGauge)
ZARN_HUD_RUNTIME_CLASS(ZarnMenuDlgFloatingPCGauge)
#undef ZARN_HUD_RUNTIME_CLASS

float ZarnMenuDlgBossGauge::s_maxDamageTime = 2.3f;
// Limits both timers of an enemy record: the one that closes the gauge and the one that removes
// the damage number.
float ZarnMenuDlgFEEnemyGauge::s_fadeOutTime = 1.5f;
bool ZarnMenuDlgFEEnemyGauge::s_forceVisible = false;
ZarnMenuDlgFloatingPCGauge::Tuning ZarnMenuDlgFloatingPCGauge::s_tuning;

namespace {



// "%d" of a value.
void IntText(tl_wchar (&out)[16], tl_int32 value) {
  if (value < 0) {
    out[0] = u'-';
    tl_wchar rest[16];
    // INT32_MIN has no positive counterpart, and negating it would overflow, so it is shown one
    // off, as -2147483647.
    const tl_int32 length = HudFormatCount(rest, value == INT32_MIN ? INT32_MAX : -value);
    // The digits and their terminating zero (ten digits at most, so they fit).
    for (tl_int32 i = 0; i <= length; ++i) out[i + 1] = rest[i];
    return;
  }
  HudFormatCount(out, value);
}

// The class is assigned before the object is looked up and given its delay, up and down values,
// because those properties are meant for the smooth gauge class.
void SetSmooth(ZarnMenuDialog* dialog, const tl_wchar* object, float delay, float up, float down) {
  if (EzMenu::detail::EzMenuSystemImpl* system = dialog->GetMenuSystem()) {
    system->SetDlgObjClass(dialog->GetName(), object, u"ZarnMenuDlgObjSmoothGauge");
  }
  EzMenuDlgObj* bar = dialog->FindDlgObj(object);
  HudSetFloat(bar, 2004, delay);
  HudSetFloat(bar, 2008, up);
  HudSetFloat(bar, 2002, down);
}

// The upper bound is excluded, so x = 1280 is already off screen while 0 is on it. NaN fails both
// comparisons and infinities fail one, so neither counts as inside.
bool Between(float v, float low, float high) { return v >= low && v < high; }

// A screen point the gauges may stand on: finite and inside the 1280 x 720 screen.
bool OnScreen(float x, float y) { return Between(x, 0.0f, 1280.0f) && Between(y, 0.0f, 720.0f); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Boss gauge

ZarnMenuDlgBossGauge::~ZarnMenuDlgBossGauge() { DbgMenuRemoveOwned(m_debugPage); }

void ZarnMenuDlgBossGauge::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 1004) BindBars();
  if (id == 1009) m_bossIndex = HudIntOf(value);
}

void ZarnMenuDlgBossGauge::BindBars() {
  SetSmooth(this, u"HP_bar0", 1.0f, 0.048f, 0.012f);
  SetSmooth(this, u"HP_bar1", 0.0f, 0.038f, 10.0f);
  SetSmooth(this, u"HP_bar2", 1.0f, 0.048f, 0.012f);
  // Starts hidden; Update shows the gauge once its record holds both a name and a character.
  SetVisible(false);
  MenuMan* menu = MenuMan::GetInstance();
  // Built once per dialog. The entries point at this dialog's members, so the page must not
  // outlive it; the destructor removes it.
  if (!m_debugPage && menu && menu->GetDebugNode()) {
    m_debugPage = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"ZarnMenuDlgBossGauge");
    AddDbgMenuTweaker<float>(m_debugPage, &s_maxDamageTime, u"Max Dmg Time : %.1f", 0.0f, 10.0f, 0.1f, 0, 1.0f);
    DbgMenuAddOwned(m_debugPage, new DbgMenuStaticValLabel<float>(u"Cur Dmg Time : %.1f", &m_damageTime));
    DbgMenuAddOwned(m_debugPage, new DbgMenuStaticValLabel<tl_int32>(u"My Damage : %d", &m_shownDamage));
  }
}

void ZarnMenuDlgBossGauge::Update(float dt) {
  MenuMan* menu = MenuMan::GetInstance();
  MenuMan::BossGauge* record = menu ? menu->GetBossGauge(m_bossIndex) : nullptr;
  // While hidden, the gauge does nothing until the record has both ids, so its damage timer stands
  // still. A record whose character does not resolve is shown here and hidden again by
  // UpdateDisplay within the same Update.
  if (!IsVisible()) {
    if (!record || record->nameId == -1 || record->chrHandle == -1) return;
    SetVisible(true);
  }
  UpdateDamageTimer(dt);
  UpdateDisplay();
  ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgBossGauge::UpdateDamageTimer(float dt) {
  MenuMan* menu = MenuMan::GetInstance();
  MenuMan::BossGauge* record = menu ? menu->GetBossGauge(m_bossIndex) : nullptr;
  if (!record) return;
  // Works on the damage that UpdateDisplay stored in the previous Update. At the default 2.3
  // seconds and 30 updates a second, the number stays for about 69 updates.
  if (m_shownDamage > 0) {
    m_damageTime += dt;
    m_damageVisible = true;
    if (m_damageTime >= s_maxDamageTime) {
      m_shownDamage = 0;
      m_damageVisible = false;
      // The record's counters must go with the number: UpdateDisplay runs next and would copy a
      // leftover ownDamage straight back into m_shownDamage.
      record->ownDamage = 0;
      record->netDamage = 0;
    }
  } else {
    m_shownDamage = 0;
    m_damageVisible = false;
    m_damageTime = 0.0f;
  }
  if (record->nameId == -1 || record->chrHandle == -1) SetVisible(false);
}

void ZarnMenuDlgBossGauge::UpdateDisplay() {
  MenuMan* menu = MenuMan::GetInstance();
  MenuMan::BossGauge* record = menu ? menu->GetBossGauge(m_bossIndex) : nullptr;
  if (!record) return;
  if (record->nameId >= 0) {
    tl_wchar name[128] = {};
    if (MsgMan* msg = MsgMan::GetInstance()) msg->GetNpcName(record->nameId).CopyTo(name, 128);
    // Covers both a missing MsgMan and an id without a text. The buffer starts zeroed, so the
    // copied characters end in a zero.
    if (!name[0]) {
      const char16_t fallback[] = u"?NpcName?";
      for (tl_int32 i = 0; fallback[i]; ++i) name[i] = fallback[i];
    }
    if (EzMenuDlgObj* text = FindDlgObj(u"text_boss_name")) text->SetText(name);
  }
  if (EzMenuDlgObj* damage = FindDlgObj(u"text_param_damage")) {
    tl_wchar text[16] = {};
    if (m_shownDamage > 0) IntText(text, m_shownDamage);
    damage->SetText(text);
    damage->SetVisible(m_damageVisible);
  }
  tl_int32 hp = 0, maxHp = 0;
  // A boss that no longer resolves hides its gauge until its record names one again.
  if (!GetHudLinks().GetChrHp(record->chrHandle, hp, maxHp)) {
    SetVisible(false);
    return;
  }
  // A maximum of 0 or less gives an empty bar instead of a division by zero, and negative HP is
  // raised to 0 below.
  float fill = maxHp > 0 ? static_cast<float>(hp) / static_cast<float>(maxHp) : 0.0f;
  if (!std::isfinite(fill) || fill < 0.0f) fill = 0.0f;
  const float least = static_cast<float>(9.0 / 682.0);
  // Keeps a sliver visible while the boss lives: 5 of 1000 HP would be 0.005 and is raised to
  // about 0.0132. Exactly 0 stays empty.
  if (fill > 0.0f && fill < least) fill = least;
  // A nonzero value restarts the display time of the number and is used up here, so one signal
  // restarts it once.
  if (record->fifth != 0) {
    m_damageTime = 0.0f;
    record->fifth = 0;
  }
  // Taken over after the text was written, so a new hit's number appears in the next Update, when
  // UpdateDamageTimer also turns it visible.
  if (record->ownDamage > 0) m_shownDamage = record->ownDamage;
  if (record->netDamage > 0) m_lastDamage = record->netDamage;
  HudSetFloat(FindDlgObj(u"HP_bar0"), m_lastDamage > 0 ? 2000 : 2006, fill);
  HudSetFloat(FindDlgObj(u"HP_bar1"), 2000, fill);
  HudSetFloat(FindDlgObj(u"HP_bar2"), m_shownDamage > 0 ? 2000 : 2006, fill);
}

// ---------------------------------------------------------------------------------------
// Enemy gauge

ZarnMenuDlgFEEnemyGauge::~ZarnMenuDlgFEEnemyGauge() { DbgMenuRemoveOwned(m_debugPage); }

void ZarnMenuDlgFEEnemyGauge::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 1004) BindBars();
  // BindBars reads this index to decide on the debug page, so 1009 has to arrive before 1004 for
  // that choice to use the right one.
  if (id == 1009) m_gaugeIndex = HudIntOf(value);
}

void ZarnMenuDlgFEEnemyGauge::BindBars() {
  // The size is measured once here, and UpdatePosition builds every later rectangle from it.
  if (EzMenuDlgObj* owner = GetOwnerDlgObj()) {
    const EzMenuRect r = owner->GetRect();
    m_width = r.right - r.left;
    m_height = r.bottom - r.top;
  }
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SetDlgObjClass(GetName(), u"HP_bar1", u"ZarnMenuDlgObjSmoothGauge");
    system->SetDlgObjClass(GetName(), u"HP_bar0", u"ZarnMenuDlgObjGauge");
  }
  EzMenuDlgObj* smooth = FindDlgObj(u"HP_bar1");
  HudSetFloat(smooth, 2004, 0.7f);
  HudSetFloat(smooth, 2000, 1.0f);
  MenuMan* menu = MenuMan::GetInstance();
  // Only gauge 0 adds a page, so the other enemy gauges do not repeat the shared settings.
  if (!m_debugPage && menu && menu->GetDebugNode() && m_gaugeIndex == 0) {
    m_debugPage = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"ZarnMenuDlgFEEnemyGauge");
    DbgMenuAddOwned(m_debugPage, new DbgMenuStaticValLabel<tl_int32>(u"Dialog No : %d", &m_gaugeIndex));
    DbgMenuAddOwned(m_debugPage, NewDbgMenuTweaker_Bool<0>(u"Force Visible : %s", &s_forceVisible, 1));
    AddDbgMenuTweaker<float>(m_debugPage, &s_fadeOutTime, u"Fade Out Time : %.2f", 0.0f, 10.0f, 0.01f, 0, 1.0f);
    DbgMenuAddOwned(m_debugPage,
                    NewDbgMenuTweaker_Bool<0>(u"強制画面中心|Is Force Center Layout:%s", &m_forceCentre, 1));
  }
}

void ZarnMenuDlgFEEnemyGauge::Update(float dt) {
  // Runs even while the gauge is hidden, because it alone can show it again and it also keeps the
  // record's timers going.
  UpdateState(dt);
  if (!IsVisible()) return;
  UpdatePosition();
  ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgFEEnemyGauge::UpdateState(float dt) {
  MenuMan* menu = MenuMan::GetInstance();
  EnemyGaugeRecord* record = menu ? menu->GetEnemyGaugeRecord(m_gaugeIndex) : nullptr;
  if (!record) return;
  bool visible = true;
  bool damageShown = true;
  // A depth that is NaN is not above 0, and a place that is NaN is on no screen.
  if (record->onScreen == 0 || !(record->depth > 0.0f) || !OnScreen(record->x, record->y)) visible = false;
  // The timers advance only for a record in use. When seenTime runs out the whole gauge closes;
  // when damageTime runs out just the number goes.
  if (record->chrHandle != -1) {
    record->seenTime += dt;
    record->damageTime += dt;
    if (record->seenTime >= s_fadeOutTime) {
      // Only the idle state may start closing; otherwise the expired timer would restart the close
      // in every Update while states 3 and 4 are still running.
      if (m_animState == 0) m_animState = 3;
      damageShown = false;
      record->damage = 0;
    }
    if (record->damageTime >= s_fadeOutTime) {
      damageShown = false;
      record->damage = 0;
    }
  }
  if (s_forceVisible) visible = true;
  // A character that no longer resolves (it left the world) hides its gauge; its record
  // runs out as usual.
  tl_int32 hp = 0, max = 0;
  const bool resolved = record->chrHandle != -1 && GetHudLinks().GetChrHp(record->chrHandle, hp, max);
  if (record->chrHandle != -1 && !resolved) visible = false;
  if (visible && m_firstShow) m_animState = 1;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // State 1 plays the opening and returns to idle (0). State 3 waits for a running animation
  // before it starts the closing one, and state 4 waits for that to end before freeing the record.
  // This stands before the visibility test, so a record that is off screen still runs out and is
  // freed. Without a menu system the waits are skipped.
  switch (m_animState) {
    case 1:
      if (system) system->PlayDialogAnimation(GetName(), u"F20_open_eneny_HP", 1.0f, 0);
      m_animState = 0;
      break;
    case 3:
      if (!system || system->QueryDialogAnimationPlaying(GetName(), 0).AsInt() == 0) {
        if (system) system->PlayDialogAnimation(GetName(), u"F20_close_eneny_HP", 1.0f, 0);
        m_animState = 4;
      }
      break;
    case 4:
      if (!system || system->QueryDialogAnimationPlaying(GetName(), 0).AsInt() == 0) {
        record->Free();
        m_firstShow = true;
        m_animState = 0;
      }
      break;
    default:
      break;
  }
  SetVisible(visible);
  if (!visible) return;
  if (EzMenuDlgObj* damage = FindDlgObj(u"text_param_damage")) {
    tl_wchar text[16];
    IntText(text, record->damage);
    damage->SetText(text);
    damage->SetVisible(damageShown && record->damage > 0);
  }
  // Past this point max is above 0, so the divisions below are defined.
  if (!resolved || max <= 0) return;
  // Added in 64 bits so that a large damage value cannot overflow, then capped at the maximum.
  // With 300 HP left of 400 and 200 damage, the sum 500 becomes 400: the fill before the hit is
  // 1.0 and the fill now is 0.75.
  const tl_int64 sum = static_cast<tl_int64>(hp) + (record->damage > 0 ? record->damage : 0);
  const tl_int32 before = static_cast<tl_int32>(sum < max ? sum : max);
  const float now = static_cast<float>(hp) / static_cast<float>(max);
  const float beforeFill = static_cast<float>(before) / static_cast<float>(max);
  EzMenuDlgObj* smooth = FindDlgObj(u"HP_bar1");
  // On the first show the smooth bar gets the fill from before the hit, then the current one, in
  // that order, so the loss that opened the gauge can be seen.
  if (m_firstShow) {
    HudSetFloat(smooth, 2006, beforeFill);
    m_firstShow = false;
  }
  HudSetFloat(smooth, 2000, now);
  HudSetFloat(FindDlgObj(u"HP_bar0"), 2000, now);
}

void ZarnMenuDlgFEEnemyGauge::UpdatePosition() {
  MenuMan* menu = MenuMan::GetInstance();
  EnemyGaugeRecord* record = menu ? menu->GetEnemyGaugeRecord(m_gaugeIndex) : nullptr;
  EzMenuDlgObj* owner = GetOwnerDlgObj();
  if (!record || !owner) return;
  EzMenuRect r;
  if (m_forceCentre) {
    r.left = 640.0f;
    r.top = 360.0f;
  } else {
    // Centres the gauge one unit right of and below the record's point: x = 100 with a width of 80
    // gives left 61 and right 141.
    r.left = (record->x + 1.0f) - m_width / 2.0f;
    r.top = (record->y + 1.0f) - m_height / 2.0f;
  }
  r.right = r.left + m_width;
  r.bottom = r.top + m_height;
  owner->SetRect(r);
}

// ---------------------------------------------------------------------------------------
// Floating player gauge

ZarnMenuDlgFloatingPCGauge::~ZarnMenuDlgFloatingPCGauge() { DbgMenuRemoveOwned(m_debugPage); }

void ZarnMenuDlgFloatingPCGauge::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id != 1004) return;
  // Here 1004 carries the player index itself, unlike in the other two gauges, where the index
  // comes with 1009.
  m_playerIndex = HudIntOf(value);
  Bind();
}

void ZarnMenuDlgFloatingPCGauge::Bind() {
  // The classes are set before the bar pointers are stored below, so the stored pointers are
  // looked up after the change.
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SetDlgObjClass(GetName(), u"bar_1_hp", u"ZarnMenuDlgObjGauge");
    system->SetDlgObjClass(GetName(), u"bar_0_hp", u"ZarnMenuDlgObjSmoothGauge");
  }
  if (EzMenuDlgObj* owner = GetOwnerDlgObj()) {
    // The unscaled size is kept because UpdatePlacement overwrites the owner's rectangle. Scaling
    // the current rectangle instead would compound: at 0.5 the gauge would halve with every
    // Update.
    const EzMenuRect r = owner->GetRect();
    m_baseWidth = r.right - r.left;
    m_baseHeight = r.bottom - r.top;
  }
  m_name = FindDlgObj(u"text_param_name");
  m_farName = FindDlgObj(u"text_param_name2");
  m_bars[0] = FindDlgObj(u"bar_0_hp");
  m_bars[1] = FindDlgObj(u"bar_1_hp");
  MenuMan* menu = MenuMan::GetInstance();
  if (!m_debugPage && menu && menu->GetDebugNode()) {
    m_debugPage = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"ZarnMenuDlgFloatingPCGauge");
    DbgMenuAddOwned(m_debugPage,
                    new DbgMenuStaticValLabel<tl_int32>(u"参照先ネットプレイヤIdx|Network Player Idx:%d", &m_playerIndex));
    Tuning& t = s_tuning;
    AddDbgMenuTweaker<float>(m_debugPage, &t.maxScale, u"Max Scale:%.2f", 0.0f, 1.0f, 0.01f, 0, 1.0f);
    AddDbgMenuTweaker<float>(m_debugPage, &t.minScale, u"Min Scale:%.2f", 0.0f, 1.0f, 0.01f, 0, 1.0f);
    AddDbgMenuTweaker<float>(m_debugPage, &t.maxDistance, u"Max Distance : %.1f", 0.0f, 10000.0f, 0.1f, 0, 1.0f);
    AddDbgMenuTweaker<float>(m_debugPage, &t.minDistance, u"Min Distance : %.1f", 0.0f, 10000.0f, 0.1f, 0, 1.0f);
    AddDbgMenuTweaker<float>(m_debugPage, &t.nearBase, u"Near Base Distance : %.1f", 0.0f, 10000.0f, 0.1f, 0, 1.0f);
    AddDbgMenuTweaker<float>(m_debugPage, &t.farBase, u"Far Base Distance : %.1f", 0.0f, 10000.0f, 0.1f, 0, 1.0f);
    AddDbgMenuTweaker<float>(m_debugPage, &t.relativeX, u"Relative Gauge Pos X: %.1f", -100.0f, 100.0f, 0.1f, 0, 1.0f);
    AddDbgMenuTweaker<float>(m_debugPage, &t.relativeY, u"Relative Gauge Pos Y: %.1f", -100.0f, 100.0f, 0.1f, 0, 1.0f);
  }
}

void ZarnMenuDlgFloatingPCGauge::Update(float dt) {
  // Visibility is settled first, so a hidden gauge is not moved. The near or far choice made in
  // UpdatePlacement therefore reaches the two name texts one Update later.
  UpdateContent();
  if (IsVisible()) UpdatePlacement();
  ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgFloatingPCGauge::UpdateContent() {
  MenuMan* menu = MenuMan::GetInstance();
  MenuMan::FloatingGauge* record = menu ? menu->GetFloatingGauge(m_playerIndex) : nullptr;
  if (!record) {
    SetVisible(false);
    return;
  }
  bool show = true;
  bool teamMatch = false;
  HudLinks& links = GetHudLinks();
  HudPlayerChr local;
  if (record->hidden) {
    show = false;
  } else if (links.GetLocalPlayerChr(local)) {
    if (local.chrType == 2 || local.chrType == 12) show = false;
    // In this mode the gauge shows only for matching teams (17 with 17, or 1 with 2 either way
    // round), and never while the local player has special state 132.
    if (local.chrType == 13 || record->teamCheck) {
      show = false;
      if (!links.HasLocalSpecialState(132)) {
        const tl_int32 t = local.teamType;
        const tl_int32 r = record->teamType;
        if ((t == 17 && r == 17) || (t == 1 && r == 2) || (t == 2 && r == 1)) {
          show = true;
          teamMatch = true;
        }
      }
    }
  }
  const Tuning& tuning = s_tuning;
  if (record->valid == 0) {
    show = false;
  } else if (show) {
    const float depth = record->depth;
    // A team match lifts two conditions, the nameShown flag and the maximum distance. The minimum
    // distance and the screen test still apply.
    if (!record->nameShown && !teamMatch) show = false;
    // NaN depths fail every test below and hide the gauge.
    if (!(depth > 0.0f)) show = false;
    if (depth >= tuning.maxDistance && !teamMatch) show = false;
    if (!(depth > tuning.minDistance)) show = false;
    if (!OnScreen(record->x, record->y)) show = false;
  }
  // Comes last so that it overrides all the tests above, including hidden and valid. The position
  // may then be unusable, which UpdatePlacement checks for itself.
  if (record->forceShow) show = true;
  SetVisible(show);
  if (!show) return;
  // The name is a player's own text: shown as written, never read as tags.
  TLString literal;
  AppendLiteralMenuText(literal, record->name ? record->name : u"");
  const tl_wchar* name = literal.c_str();
  if (m_name) {
    m_name->SetText(name);
    m_name->SetVisible(!m_far);
  }
  if (m_farName) {
    m_farName->SetText(name);
    m_farName->SetVisible(m_far);
  }
  // With no maximum the bars keep their last fill, and nothing is divided by zero.
  if (record->maxHp > 0) {
    float fill = static_cast<float>(record->hp) / static_cast<float>(record->maxHp);
    if (fill < 0.0f) fill = 0.0f;
    HudSetFloat(m_bars[0], 2000, fill);
    HudSetFloat(m_bars[1], 2000, fill);
  }
}

void ZarnMenuDlgFloatingPCGauge::UpdatePlacement() {
  MenuMan* menu = MenuMan::GetInstance();
  MenuMan::FloatingGauge* record = menu ? menu->GetFloatingGauge(m_playerIndex) : nullptr;
  EzMenuDlgObj* owner = GetOwnerDlgObj();
  if (!record || !owner) return;
  const Tuning& t = s_tuning;
  // Between nearBase and farBase neither branch runs and the last choice stays, so a player
  // hovering around one distance does not make the gauge flicker. With bases of, say, 10 and 20, a
  // gauge that turned far at 20 stays far at 15 and turns near at 10.
  if (record->depth >= t.farBase) {
    m_far = true;
    m_scale = t.minScale;
  } else if (record->depth <= t.nearBase) {
    m_far = false;
    m_scale = t.maxScale;
  }
  // The offset shrinks with the gauge, so its place relative to the player keeps its proportions
  // at both scales.
  const float cx = t.relativeX * m_scale + record->x;
  const float cy = t.relativeY * m_scale + record->y;
  // A forced gauge skips the screen test, so infinite or NaN positions are caught here and the
  // owner keeps its last rectangle.
  if (!std::isfinite(cx) || !std::isfinite(cy)) return;
  const float w = m_baseWidth * m_scale;
  const float h = m_baseHeight * m_scale;
  EzMenuRect r = owner->GetRect();
  // The scaled gauge is centred on the point: cx = 400, a base width of 200 and a scale of 0.5
  // give left 350 and right 450.
  r.left = cx - w / 2.0f;
  r.right = r.left + w;
  r.top = cy - h / 2.0f;
  r.bottom = r.top + h;
  owner->SetRect(r);
}

}  // namespace NS_ZARN
