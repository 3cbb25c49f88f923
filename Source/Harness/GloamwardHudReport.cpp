// The HUD's part of the report: the "hud" object: the root's bars with the player's HP they
// show, the shortcut boxes, the enemy and boss gauges, and the frames in which the weapon
// switch requests (menu states 151 and 152) were raised; the item-get display
// ("item_get"); and the notices followed frame by frame ("hud_notices": the damage ring's
// hits and dots, which the HUD links tell, the resistance bars, the map-action prompt, an
// event's gift, the autosave icon, and the state-icon row with the player's icon records).
#include <array>
#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/EventWorld/InfomationWorldLinks.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrDamageRules.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrUsability.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/UsabilityRules.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Menu/Hud/HudDamageDir.h"
#include "Source/Menu/Hud/HudFeed.h"
#include "Source/Menu/Hud/HudItemGet.h"
#include "Source/Menu/Hud/HudNotices.h"
#include "Source/Menu/Hud/HudLinks.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgObjects.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportChanges.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Task/CommonMenuStep.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Task/PlayerCameraHooks.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {
namespace {

// The damage ring's dots drawn in the current frame (the largest over the run) and its
// hits in the frame, as the HUD links tell them.
tl_int32 g_ringDotsThisFrame = 0;
tl_float32 g_ringLargestDot = 0.0f;
// The listener gives no frame number, so hits wait here until TrackNotices stamps them with the
// frame and empties the list.
std::vector<std::array<tl_float32, 2>> g_ringHitsThisFrame;

// Reached through the pointer handed to SetDamageRingListener. The count belongs to one frame and
// TrackNotices zeroes it, while the largest radius is never reset.
void NoteRingDot(tl_float32 radius) {
  ++g_ringDotsThisFrame;
  if (radius > g_ringLargestDot) g_ringLargestDot = radius;
}

void NoteRingHit(tl_float32 x, tl_float32 z) {
  // Keeps the first eight hits of a frame and drops the rest, so the list stays bounded between
  // two calls of TrackNotices.
  if (g_ringHitsThisFrame.size() < 8) g_ringHitsThisFrame.push_back({x, z});
}

// The running in-game menu step, when there is one.
template <class Step>
const Step* FindRunningStep() {
  const TaskManImp* tasks = TaskManImp::GetInstance();
  // The manager is tested in the loop condition, so without one no line is walked and the result
  // is null.
  for (tl_int32 line = 0; tasks && line < TaskManImp::kLineCount; ++line) {
    const TaskLine* l = tasks->GetLine(line);
    for (const TaskItem* item = l ? l->GetHead() : nullptr; item; item = item->GetNext()) {
      const Task* task = item->GetTask();
      // The runtime class must be exactly the step's own, which is what makes the static_cast
      // below sound. Finished items are passed over even while they are still linked in the line.
      if (task && !item->IsFinished() && task->GetRuntimeClass() == Step::GetRuntimeClassStatic()) {
        return static_cast<const Step*>(task);
      }
    }
  }
  return nullptr;
}

// A dialog registered under the name in any of the menu systems of the running step of
// that class (the in-game menus by default).
template <class Step = InGameMenuStep>
EzMenu::EzMenuDialog* FindHudDialog(const tl_wchar* name) {
  // The step is looked up afresh on each call, so a dialog pointer is used within the frame and
  // not kept across frames. When two systems have the name, the lower index wins.
  const Step* step = FindRunningStep<Step>();
  for (tl_int32 i = 0; step && i < Step::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    if (EzMenu::EzMenuDialog* d = system ? system->FindDialog(name) : nullptr) return d;
  }
  return nullptr;
}

// The in-game menu system that shows the dialog; null without one.
ZarnMenuSys* FindHudMenuSys(const tl_wchar* name) {
  // Searches in the same order as FindHudDialog, so for one name both settle on the same system.
  // It hands back the system itself because WriteHud has to ask it for a menu value.
  const InGameMenuStep* step = FindRunningStep<InGameMenuStep>();
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    ZarnMenuSys* system = step->GetSystem(i);
    if (system && system->FindDialog(name)) return system;
  }
  return nullptr;
}

// Each code unit from 0x80 up becomes one '?', so the length is kept: an 'A' followed by one kana
// gives "A?". Null gives an empty string.
std::string HudAscii(const tl_wchar* text) {
  std::string out;
  for (const tl_wchar* p = text; p && *p; ++p) out += *p < 0x80 ? static_cast<char>(*p) : '?';
  return out;
}

// The zeroed buffer makes a null object read as empty text, so callers can pass the result of
// FindDlgObj straight in.
std::string HudObjectText(const EzMenu::EzMenuDlgObj* object) {
  tl_wchar text[128] = {};
  if (object) object->GetText(text, 128);
  return HudAscii(text);
}

// An object's text as it is drawn: its tags' marks replaced by their texts.
std::string HudShownText(const EzMenu::EzMenuDlgObj* object) {
  tl_wchar text[128] = {};
  if (object) object->GetText(text, 128);
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  // Without the tag manager the raw text is reported, marks included, instead of nothing.
  if (!tags) return HudAscii(text);
  TLString expanded;
  // HudAscii copies the characters into a std::string before the local buffer goes out of scope,
  // so the result does not depend on it.
  return HudAscii(tags->ExpandTags(text, expanded));
}

// The frames in which the lock-on manager's mode changed, with the new mode.
std::vector<std::pair<long, bool>> g_lockChanges;
// The mode seen on the previous frame. It starts as off, so a run that begins unlocked records no
// change until the first lock.
bool g_lockShown = false;

// The frames after which a switch request was up.
std::vector<long> g_rightSwitchFrames;
std::vector<long> g_leftSwitchFrames;

// Records each frame on which a state reads 1, not just the rising edge: a request that stays up
// for three frames adds three entries. Each list stops at 64.
void TrackSwitches(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  if (menu->GetState(152) == 1 && g_rightSwitchFrames.size() < 64) g_rightSwitchFrames.push_back(frame);
  if (menu->GetState(151) == 1 && g_leftSwitchFrames.size() < 64) g_leftSwitchFrames.push_back(frame);
}

// Writes null under the key when the dialog is missing, the object is missing or the object is not
// a gauge, so the key is present in each case.
void WriteGauge(ReportWriter& out, const char* key, EzMenu::EzMenuDialog* d, const tl_wchar* name) {
  auto* gauge = d ? dynamic_cast<ZarnMenuDlgObjGauge*>(d->FindDlgObj(name)) : nullptr;
  if (!gauge) {
    out.Null(key);
    return;
  }
  out.BeginObject(key);
  out.Number("fill", gauge->m_fillX);
  // The length is given as a share of the base width: a target of 150 on a base of 300 gives 0.5.
  // A base of zero or less gives 0 and avoids the division.
  out.Number("length", gauge->m_baseWidth > 0.0f ? gauge->m_targetLength / gauge->m_baseWidth : 0.0);
  out.Boolean("visible", gauge->IsVisible());
  out.EndObject();
}

void WriteHud(ReportWriter& out) {
  auto* root = dynamic_cast<ZarnMenuDlgPCGauge*>(FindHudDialog(u"PCGauge"));
  if (!root) {
    // Without the root the whole object is null, and the lock changes and switch frames gathered
    // over the run are left out with it.
    out.Null("hud");
    return;
  }
  out.BeginObject("hud");
  out.Boolean("visible", root->IsVisible());
  // The player's HP ratio as the HUD's machines read it: menu value 1003 of its system.
  if (ZarnMenuSys* system = FindHudMenuSys(u"PCGauge")) {
    VaRerez::VaRerezEnvironmentQueryImpl query(1);
    query.SetFunctionId(VaRerez::VaRerezValue(1003));
    out.Number("hp_ratio", system->GetValue(query, nullptr).GetFloat());
  } else {
    out.Null("hp_ratio");
  }
  const PlayerGameData* player = GetHudLinks().GetLocalPlayerGameData();
  // Without player data these keys are left out altogether, unlike "hp_ratio", which is written as
  // null.
  if (player) {
    out.Integer("hp", player->param.Hp);
    out.Integer("max_hp", player->param.MaxHp);
    out.Integer("sp", player->param.Sp);
    out.Integer("max_sp", player->param.MaxSp);
    // The resistances the gauges read, by kind.
    out.BeginArray("resistances");
    // Each entry is a pair, the current value and then the maximum, and its place in the array is
    // the kind.
    for (tl_int32 k = 0; k < 4; ++k) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, player->resistances.current[k]);
      out.Integer(nullptr, player->resistances.maximum[k]);
      out.EndArray();
    }
    out.EndArray();
  }
  // The network players the floating gauges look through, and the records they filled.
  out.Integer("network_players", GetHudLinks().GetNetworkPlayerCount());
  tl_int32 validFloating = 0;
  for (tl_int32 i = 0; MenuMan::GetInstance() && i < 7; ++i) {
    validFloating += MenuMan::GetInstance()->GetFloatingGauge(i)->valid ? 1 : 0;
  }
  out.Integer("floating_valid", validFloating);
  WriteGauge(out, "hp_bar", root, u"bar_1_hp");
  WriteGauge(out, "hp_trail", root, u"bar_0_hp");
  WriteGauge(out, "sp_bar", root, u"bar_1_sp");
  out.Text("item_name", HudObjectText(root->FindDlgObj(u"text_item_name")));
  out.BeginArray("shortcuts");
  for (const tl_wchar* name : {u"Ins_F20-00_magic", u"Ins_F20-00_item", u"Ins_F20-00_arms_r", u"Ins_F20-00_arms_l",
                               u"Ins_F20-00_arrow_r", u"Ins_F20-00_arrow_l"}) {
    auto* cut = dynamic_cast<ZarnMenuDlgFeShortcut*>(FindHudDialog(name));
    // A box without its dialog is skipped, so the array can be shorter than the name list. Readers
    // must go by "name" and not by position.
    if (!cut) continue;
    out.BeginObject(nullptr);
    out.Text("name", HudAscii(name));
    out.Integer("kind", cut->m_kind);
    out.Boolean("visible", cut->IsVisible());
    out.Boolean("active", cut->IsActive());
    const EzMenu::EzMenuDlgObj* plate = cut->FindDlgObj(u"icon_plate_0");
    out.Boolean("icon_shown", plate && plate->IsVisible());
    out.Text("text", HudObjectText(cut->FindDlgObj(u"text")));
    out.Text("category", HudObjectText(cut->FindDlgObj(u"text_wepCate")));
    const EzMenu::EzMenuDlgObj* shade = cut->FindDlgObj(u"plate_black");
    // The box counts as unusable when its dark plate is drawn over it. This reads what the screen
    // shows, not the rule behind it.
    out.Boolean("unusable", shade && shade->IsVisible());
    // The icon the box's item-select object was given and whether it shows, and where
    // the box stands on the screen (its object's rectangle in the root's full-screen
    // layout).
    const auto* icon = dynamic_cast<const ZarnMenuDlgObjItemSelect*>(cut->FindDlgObj(u"icon"));
    // -1 stands for a missing icon object. An object that exists but is hidden still reports its
    // id, with "icon_visible" false.
    out.Integer("icon", icon ? icon->m_iconId : -1);
    out.Boolean("icon_visible", icon && icon->IsVisible());
    out.BeginArray("rect");
    // The four numbers are left, top, right and bottom. A box with no owner object leaves the
    // array empty.
    if (const EzMenu::EzMenuDlgObj* holder = cut->GetOwnerDlgObj()) {
      const EzMenu::EzMenuRect r = holder->GetRect();
      for (float v : {r.left, r.top, r.right, r.bottom}) out.Number(nullptr, v);
    }
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("enemy_gauges");
  MenuMan* menu = MenuMan::GetInstance();
  for (tl_int32 i = 0; menu && i < EnemyGaugeSlots::kSlots; ++i) {
    const EnemyGaugeRecord* r = menu->GetEnemyGaugeRecord(i);
    // Spells the slot's dialog name, "Ins_enemy_HP0" for slot 0 and "Ins_enemy_HP3" for slot 3.
    // One character holds the number, so this works for slots 0 to 9 only.
    const tl_wchar name[] = {u'I', u'n', u's', u'_', u'e', u'n', u'e', u'm', u'y', u'_', u'H', u'P',
                             static_cast<tl_wchar>(u'0' + i), 0};
    // The record and the dialog are looked up separately, so the report can show a filled record
    // whose dialog does not exist, or the reverse.
    const EzMenu::EzMenuDialog* d = FindHudDialog(name);
    out.BeginObject(nullptr);
    out.Integer("handle", r->chrHandle);
    out.Integer("damage", r->damage);
    out.Boolean("on_screen", r->onScreen != 0);
    out.Number("x", r->x);
    out.Number("y", r->y);
    out.Boolean("dialog", d != nullptr);
    out.Boolean("visible", d && d->IsVisible());
    out.EndObject();
  }
  out.EndArray();
  out.Integer("boss_gauges", (FindHudDialog(u"Ins_F20_boss_HP0") ? 1 : 0) + (FindHudDialog(u"Ins_F20_boss_HP1") ? 1 : 0));
  tl_int32 floating = 0;
  for (tl_int32 i = 0; i < 7; ++i) {
    // Gives "Ins_f21-00_0" to "Ins_f21-00_6". The cast below counts a dialog only if it has the
    // floating gauge's class.
    const tl_wchar name[] = {u'I', u'n', u's', u'_', u'f', u'2', u'1', u'-', u'0', u'0', u'_',
                             static_cast<tl_wchar>(u'0' + i), 0};
    floating += dynamic_cast<ZarnMenuDlgFloatingPCGauge*>(FindHudDialog(name)) ? 1 : 0;
  }
  out.Integer("floating_gauges", floating);
  // The lock-on manager's mode and its gathered targets, and the menu manager's hide-HUD
  // byte.
  const LockTgtManImp* lock = LockTgtManImp::GetInstance();
  out.Boolean("lock_on", lock && lock->IsLockMode);
  out.Integer("lock_targets", lock ? lock->CountNodes() : 0);
  // Each entry is the frame and the new mode, as TrackLockOn gathered them. The two values above
  // are read at the time of writing.
  out.BeginArray("lock_changes");
  for (const auto& [frame, on] : g_lockChanges) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, frame);
    out.Boolean(nullptr, on);
    out.EndArray();
  }
  out.EndArray();
  out.Boolean("hud_hidden", menu && menu->IsHudHidden());
  if (menu) {
    const MenuMan::TargetSite& site = menu->GetTargetSite();
    out.BeginObject("lock_sight");
    out.Boolean("visible", site.visible);
    out.Number("x", site.x);
    out.Number("y", site.y);
    const auto* sight = dynamic_cast<const ZarnMenuDlgTargettingSite*>(FindHudDialog(u"Ins_ F20_LockCursor"));
    out.Boolean("dialog", sight != nullptr);
    out.Boolean("shown", sight && sight->IsVisible());
    out.EndObject();
  }
  // The two arrays run in parallel: entry i of the keys reports the dialog named by entry i here.
  // The value is the dialog's runtime class name, or an empty text when it is not found.
  const tl_wchar* const noticeDialogs[] = {u"Ins_F20_state_abnormal", u"Ins_F20-02", u"Ins_soul_param"};
  const char* const noticeKeys[] = {"condition_dialog", "player_state_dialog", "soul_dialog"};
  for (int i = 0; i < 3; ++i) {
    const EzMenu::EzMenuDialog* d = FindHudDialog(noticeDialogs[i]);
    out.Text(noticeKeys[i], d ? d->GetRuntimeClass()->GetName() : "");
  }
  const DamageDirIndicatorImp* ring = DamageDirIndicatorImp::GetInstance();
  out.Boolean("damage_ring", ring != nullptr);
  out.BeginArray("condition_notices");
  // Six message ids in slot order, or an empty array without a menu manager.
  for (tl_int32 i = 0; menu && i < 6; ++i) out.Integer(nullptr, menu->GetConditionMsgId(i));
  out.EndArray();
  out.BeginArray("right_switch_frames");
  for (long f : g_rightSwitchFrames) out.Integer(nullptr, f);
  out.EndArray();
  out.BeginArray("left_switch_frames");
  for (long f : g_leftSwitchFrames) out.Integer(nullptr, f);
  out.EndArray();
  out.EndObject();
}

// The frames in which menu state 63 (the item-get display up) changed, with the value.
constexpr tl_int32 kItemGetState = 63;
// One state is watched, so WriteItemGet finds its track at index 0.
ReportMenuStateTracks g_itemGetChanges(&kItemGetState, 1, 64);

// The item-get display: its state, the queue (newest first) and the plates' lines.
void WriteItemGet(ReportWriter& out) {
  // The object is written even with nothing running: the state then reads 0, and the queue and
  // plates are empty arrays.
  const MenuMan* menu = MenuMan::GetInstance();
  out.BeginObject("item_get");
  out.Integer("shown", menu ? menu->GetState(kItemGetState) : 0);
  g_itemGetChanges.Changes(0).Write(out, "state_changes");
  const ItemGetMenuManImpl* man = ItemGetMenuManImpl::Find();
  out.Boolean("manager", man != nullptr);
  out.BeginArray("queue");
  for (const ItemGetMenuManImpl::Node* n = man ? man->GetActive() : nullptr; n; n = n->next) {
    out.BeginObject(nullptr);
    out.Integer("category", n->category);
    out.Integer("item_id", n->number);
    out.Integer("count", n->count);
    out.EndObject();
  }
  out.EndArray();
  // The cast makes a dialog of another class count as missing, and then no plates are written
  // either.
  EzMenu::EzMenuDialog* dialog = dynamic_cast<ZarnMenuDlgItemGet*>(FindHudDialog(u"ItemGet"));
  out.Boolean("dialog", dialog != nullptr);
  out.BeginArray("plates");
  tl_wchar name[] = u"F25_item0";
  for (tl_int32 slot = 0; dialog && slot < ItemGetMenuManImpl::kNodes; ++slot) {
    // Index 8 is the final digit of the name, so slot 2 looks for "F25_item2".
    name[8] = static_cast<tl_wchar>(u'0' + slot);
    // The texts lie three nested dialogs down: the plate, the dialog under its "line00", and the
    // dialog under "F25_text_line_02". Each step passes null on to the next, so a gap anywhere
    // ends in empty texts. An entry is still written for the slot, which keeps the array index
    // equal to the slot number.
    EzMenu::EzMenuDlgObj* object = dialog->FindDlgObj(name);
    EzMenu::EzMenuDialog* plate = object ? object->GetNestedDialog() : nullptr;
    EzMenu::EzMenuDlgObj* line = plate ? plate->FindDlgObj(u"line00") : nullptr;
    EzMenu::EzMenuDialog* lines = line ? line->GetNestedDialog() : nullptr;
    EzMenu::EzMenuDlgObj* third = lines ? lines->FindDlgObj(u"F25_text_line_02") : nullptr;
    EzMenu::EzMenuDialog* item = third ? third->GetNestedDialog() : nullptr;
    out.BeginObject(nullptr);
    out.Boolean("plate_class", dynamic_cast<ZarnMenuDlgItemGetPlate*>(plate) != nullptr);
    out.Boolean("visible", plate && plate->IsVisible());
    out.Text("name", HudObjectText(item ? item->FindDlgObj(u"text_name") : nullptr));
    out.Text("count", HudObjectText(item ? item->FindDlgObj(u"text_num") : nullptr));
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

// A missing manager counts as unlocked. With the lock held from frame 100 to 120, the list gets
// frame 100 as on and frame 121 as off.
void TrackLockOn(long frame) {
  const LockTgtManImp* lock = LockTgtManImp::GetInstance();
  const bool on = lock && lock->IsLockMode;
  if (on != g_lockShown && g_lockChanges.size() < 64) g_lockChanges.push_back({frame, on});
  // Updated even when the list is full, since the comparison above must be with the previous
  // frame.
  g_lockShown = on;
}

// ---- the notices the report follows frame by frame: the damage ring's hits and dots,
// the resistance bars, the map-action prompt, an event's gift and the autosave icon

// A course of frames: the first, the last and how many.
struct FrameSpan {
  // -1 means no frame has been added yet, which is how Add knows the first one. Frame numbers must
  // therefore not be negative.
  long first = -1;
  long last = -1;
  long count = 0;
  // Gaps show as a count smaller than the span: frames 10, 11 and 15 give first 10, last 15 and
  // count 3.
  void Add(long frame) {
    if (first < 0) first = frame;
    last = frame;
    ++count;
  }
  // A span that never got a frame is written as -1, -1 and 0, not as null.
  void Write(ReportWriter& out, const char* key) const {
    out.BeginObject(key);
    out.Integer("first", first);
    out.Integer("last", last);
    out.Integer("count", count);
    out.EndObject();
  }
};

// A hit with its frame attached. TrackNotices keeps the first 16 of the run.
struct RingHit {
  long frame;
  tl_float32 x, z;
};
std::vector<RingHit> g_ringHits;
FrameSpan g_ringDotFrames;
tl_int32 g_ringMostDots = 0;

FrameSpan g_resistBarFrames[4];
// Starts at a full bar, so a bar that was never visible reports 1.0. Read it together with the
// frame count in g_resistBarFrames.
tl_float32 g_resistBarLowestFill[4] = {1.0f, 1.0f, 1.0f, 1.0f};

FrameSpan g_mapActionFrames;
// The event id behind the prompt on the first frame it was up. Later prompts do not replace it.
tl_int32 g_mapActionEvent = -1;
std::string g_mapActionMessage;
std::string g_mapActionKeyGuide;
// The prompt's texts in the order they showed (each change of the shown text).
std::vector<std::string> g_mapActionTexts;

FrameSpan g_giftFrames;
std::string g_giftName;
std::string g_giftWeight;

FrameSpan g_savingFrames;
FrameSpan g_saveIconFrames;
// Unbroken stretches of visible frames, each as its first and last frame, both included.
std::vector<std::array<long, 2>> g_saveIconRuns;

const tl_wchar kGiftDialogName[] = u"DIALOG_\u30A2\u30A4\u30C6\u30E0\u5165\u624B";

// The state-icon row: the icons its first five objects show (-1 where one shows none), and
// the local player's nine icon records (their effect ids), each change with its frame.
constexpr tl_int32 kReportedStateIcons = 5;
// The starting row has one -1 for each column, so a change of kReportedStateIcons needs a change
// of this list too.
ReportChanges<long long, kReportedStateIcons> g_stateIconRow(256, {-1, -1, -1, -1, -1});
ReportChanges<long long, PlayerGameData::kSavedEffects> g_iconRecords(256, {-1, -1, -1, -1, -1, -1, -1, -1, -1});

// The object names carry two digits, at indexes 10 and 11: 3 gives "icon_state03" and 12 would
// give "icon_state12". Null comes back without the root, without the object or when it is not an
// item-select object.
const ZarnMenuDlgObjItemSelect* StateIconObject(tl_int32 i) {
  EzMenu::EzMenuDialog* root = FindHudDialog(u"PCGauge");
  tl_wchar name[] = u"icon_state00";
  name[10] = static_cast<tl_wchar>(u'0' + i / 10);
  name[11] = static_cast<tl_wchar>(u'0' + i % 10);
  return root ? dynamic_cast<const ZarnMenuDlgObjItemSelect*>(root->FindDlgObj(name)) : nullptr;
}

void TrackStateIcons(long frame) {
  std::array<long long, kReportedStateIcons> row;
  for (tl_int32 i = 0; i < kReportedStateIcons; ++i) {
    const ZarnMenuDlgObjItemSelect* icon = StateIconObject(i);
    // A hidden icon counts as none, so an icon that vanishes is noted as a change to -1 even if
    // the object keeps its id.
    row[static_cast<size_t>(i)] = icon && icon->IsVisible() ? icon->m_iconId : -1;
  }
  g_stateIconRow.Note(frame, row);
  // Without player data nothing is noted, so a gap such as a load does not appear as all records
  // being cleared.
  if (const PlayerGameData* player = FindLocalPlayerGameData()) {
    std::array<long long, PlayerGameData::kSavedEffects> ids;
    for (tl_int32 i = 0; i < PlayerGameData::kSavedEffects; ++i) ids[static_cast<size_t>(i)] = player->savedSpEffects[i].id;
    g_iconRecords.Note(frame, ids);
  }
}

void WriteStateIcons(ReportWriter& out) {
  out.BeginObject("state_icons");
  g_stateIconRow.Write(out, "shown");
  g_iconRecords.Write(out, "records");
  // Where the row's objects stand on the 1280 x 720 screen.
  out.BeginArray("rects");
  for (tl_int32 i = 0; i < kReportedStateIcons; ++i) {
    const ZarnMenuDlgObjItemSelect* icon = StateIconObject(i);
    out.BeginArray(nullptr);
    // A missing object leaves an empty array in its place, so the index still names the icon.
    if (icon) {
      const EzMenu::EzMenuRect r = icon->GetRect();
      for (float v : {r.left, r.top, r.right, r.bottom}) out.Number(nullptr, v);
    }
    out.EndArray();
  }
  out.EndArray();
  out.EndObject();
}

ZarnMenuDlgResistGauge* ResistBar(tl_int32 i) {
  tl_wchar name[] = u"Ins_F20_abnormal_bar_0";
  // Index 21 is the final digit: bar 2 looks for "Ins_F20_abnormal_bar_2".
  name[21] = static_cast<tl_wchar>(u'0' + i);
  return dynamic_cast<ZarnMenuDlgResistGauge*>(FindHudDialog(name));
}

// Runs once a frame. It first drains what the ring listener gathered since the last call, then
// samples the dialogs and menu states as they stand.
void TrackNotices(long frame) {
  for (const auto& hit : g_ringHitsThisFrame) {
    if (g_ringHits.size() < 16) g_ringHits.push_back({frame, hit[0], hit[1]});
  }
  // Cleared even when the run's list is full. Hits left behind would be stamped again with the
  // next frame's number.
  g_ringHitsThisFrame.clear();
  if (g_ringDotsThisFrame > 0) g_ringDotFrames.Add(frame);
  if (g_ringDotsThisFrame > g_ringMostDots) g_ringMostDots = g_ringDotsThisFrame;
  // Must come after both tests above, which read the count of the frame just ended.
  g_ringDotsThisFrame = 0;
  for (tl_int32 i = 0; i < 4; ++i) {
    const ZarnMenuDlgResistGauge* bar = ResistBar(i);
    // Hidden bars are left out, so the lowest fill covers just the frames in which the bar could
    // be seen.
    if (!bar || !bar->IsVisible()) continue;
    g_resistBarFrames[i].Add(frame);
    if (bar->m_fill < g_resistBarLowestFill[i]) g_resistBarLowestFill[i] = bar->m_fill;
  }
  const MenuMan* menu = MenuMan::GetInstance();
  const auto* prompt = dynamic_cast<ZarnMenuDlgMapAction*>(FindHudDialog(u"Ins_F03_action"));
  if (prompt && menu && menu->GetState(15) == 1) {
    g_mapActionFrames.Add(frame);
    // The count is 1 only right after the first Add, so the event id is taken once. This line has
    // to stay below that Add.
    if (g_mapActionFrames.count == 1) g_mapActionEvent = GetHudLinks().GetPromptState().eventId;
    // Keeps the first text that is not empty. The prompt can be up before its text is filled in,
    // and then the next frames try again.
    if (g_mapActionMessage.empty()) g_mapActionMessage = HudShownText(prompt->m_message);
    // Taken with HudObjectText, so tag marks in the key guide stay as they are, while the message
    // has them replaced.
    if (g_mapActionKeyGuide.empty()) g_mapActionKeyGuide = HudObjectText(prompt->m_keyGuide);
    const std::string text = HudShownText(prompt->m_message);
    // Only repeats in a row are dropped. Texts A, A, B, A over four frames are listed as A, B, A.
    // Empty texts are not listed, and the list stops at 32.
    if (!text.empty() && (g_mapActionTexts.empty() || g_mapActionTexts.back() != text) && g_mapActionTexts.size() < 32) {
      g_mapActionTexts.push_back(text);
    }
  }
  auto* gift = dynamic_cast<ZarnMenuDlgGetItem*>(FindHudDialog(kGiftDialogName));
  // The dialog existing is not enough: it must have a name set and the gift record must hold an
  // item, with -1 meaning none.
  if (gift && gift->m_lastName[0] && GetHudLinks().GetGiftRecord().itemId != -1) {
    g_giftFrames.Add(frame);
    if (g_giftName.empty()) g_giftName = HudObjectText(gift->FindDlgObj(u"text_name"));
    if (g_giftWeight.empty()) g_giftWeight = HudObjectText(gift->FindDlgObj(u"text_weight"));
  }
  // This icon is looked up in the menu systems of CommonMenuStep, so the template argument is
  // needed. The default would search the in-game menus.
  EzMenu::EzMenuDialog* saveIcon = FindHudDialog<CommonMenuStep>(u"SaveIcon");
  const EzMenu::EzMenuDlgObj* icon = saveIcon ? saveIcon->FindDlgObj(u"F20_autosave_icon") : nullptr;
  const bool shown = icon && icon->IsVisible();
  if (shown) {
    g_saveIconFrames.Add(frame);
    // A frame right after the last run's end extends that run, and a gap starts a new one. Frames
    // 5, 6, 7 and 10 give the runs 5 to 7 and 10 to 10.
    if (!g_saveIconRuns.empty() && g_saveIconRuns.back()[1] == frame - 1) {
      g_saveIconRuns.back()[1] = frame;
    } else if (g_saveIconRuns.size() < 32) {
      g_saveIconRuns.push_back({frame, frame});
    }
  }
  // Tracked apart from the icon, so the report can set the frames of this state beside those in
  // which the icon was drawn.
  if (menu && menu->GetState(139) == 1) g_savingFrames.Add(frame);
  TrackStateIcons(frame);
}

void WriteHudNotices(ReportWriter& out) {
  out.BeginObject("hud_notices");
  out.BeginObject("damage_ring");
  out.BeginArray("hits");
  for (const RingHit& hit : g_ringHits) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, hit.frame);
    out.Number(nullptr, hit.x);
    out.Number(nullptr, hit.z);
    out.EndArray();
  }
  out.EndArray();
  g_ringDotFrames.Write(out, "dot_frames");
  out.Integer("most_dots", g_ringMostDots);
  out.Number("largest_dot", g_ringLargestDot);
  out.EndObject();
  out.BeginArray("resist_bars");
  for (tl_int32 i = 0; i < 4; ++i) {
    const ZarnMenuDlgResistGauge* bar = ResistBar(i);
    out.BeginObject(nullptr);
    out.Boolean("dialog", bar != nullptr);
    // Visibility, icon, length and fill are read now, at the time of writing. The lowest fill and
    // the shown frames cover the run.
    out.Boolean("visible", bar && bar->IsVisible());
    out.Integer("icon", bar ? bar->m_iconId : -1);
    out.Number("length", bar ? bar->m_length : 0.0f);
    out.Number("fill", bar ? bar->m_fill : 0.0f);
    out.Number("lowest_fill", g_resistBarLowestFill[i]);
    g_resistBarFrames[i].Write(out, "shown_frames");
    out.EndObject();
  }
  out.EndArray();
  out.BeginObject("map_action");
  // Tells whether the dialog exists at the time of writing. It can be false while the spans and
  // texts below still hold what was seen earlier.
  out.Boolean("dialog", dynamic_cast<ZarnMenuDlgMapAction*>(FindHudDialog(u"Ins_F03_action")) != nullptr);
  g_mapActionFrames.Write(out, "shown_frames");
  out.Integer("first_event", g_mapActionEvent);
  out.Text("message", g_mapActionMessage);
  out.Text("key_guide", g_mapActionKeyGuide);
  out.BeginArray("texts");
  for (const std::string& text : g_mapActionTexts) out.Text(nullptr, text);
  out.EndArray();
  // The offers standing now: how many are shown, and the current one's text id (-1 none).
  const ZarnEventActManImp* offers = ZarnEventActManImp::GetInstance();
  out.Integer("offers", offers ? offers->CountShownCandidates() : 0);
  out.Integer("current_message", offers && offers->GetCurrent() ? offers->GetCurrent()->messageId : -1);
  out.BeginArray("offer_messages");
  for (const ActionCandidate* c = offers ? offers->GetActiveHead() : nullptr; c; c = c->next) {
    // Suppressed offers are passed over here, so this list can be shorter than the active one.
    if (!(c->bits & ActionCandidate::kSuppressed)) out.Integer(nullptr, c->messageId);
  }
  out.EndArray();
  out.EndObject();
  out.BeginObject("gift");
  out.Boolean("dialog", dynamic_cast<ZarnMenuDlgGetItem*>(FindHudDialog(kGiftDialogName)) != nullptr);
  g_giftFrames.Write(out, "shown_frames");
  out.Text("name", g_giftName);
  out.Text("weight", g_giftWeight);
  out.EndObject();
  out.BeginObject("save_icon");
  out.Boolean("dialog", dynamic_cast<ZarnMenuDlgSaveIcon*>(FindHudDialog<CommonMenuStep>(u"SaveIcon")) != nullptr);
  g_savingFrames.Write(out, "saving_frames");
  g_saveIconFrames.Write(out, "shown_frames");
  out.BeginArray("shown_runs");
  for (const auto& run : g_saveIconRuns) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, run[0]);
    out.Integer(nullptr, run[1]);
    out.EndArray();
  }
  out.EndArray();
  out.EndObject();
  // The state icons are written inside "hud_notices", before its object is closed.
  WriteStateIcons(out);
  out.EndObject();
}

// The single frame observer for the three report parts. The frame number passed in is the one
// stored in every list and span.
void TrackHudFrame(long frame) {
  TrackLockOn(frame);
  TrackSwitches(frame);
  g_itemGetChanges.Observe(frame, MenuMan::GetInstance());
  TrackNotices(frame);
}

// After the other parts of their orders.
const bool g_hudReportRegistered = [] {
  // Initializing this constant runs the lambda, and that is what connects the listener, the three
  // writers and the observer. Without these calls the functions above would have no caller.
  SetDamageRingListener(&NoteRingDot, &NoteRingHit);
  AddReportContributor(82, 1, &WriteHud);
  AddReportContributor(83, 1, &WriteItemGet);
  AddReportContributor(84, 1, &WriteHudNotices);
  AddReportFrameObserver(&TrackHudFrame);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
