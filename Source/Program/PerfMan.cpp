/*
 * Puts per-group timer readings on a debug page as percentages of a frame, and keeps the single
 * manager behind them. The constructor gives each group its title and name table; building the
 * page then adds one node per group, whose items carry a pointer to the group and an entry index.
 * Drawing an item leads back to DrawEntry, which reads the sample rings afresh each time, so
 * nothing shown is cached. Since the items point into the manager's own groups, its destructor
 * takes the nodes out of the menu.
 */
#include "Source/Program/PerfMan.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

namespace {

PerfMan* g_perfMan = nullptr;

// In these tables a name's position is its timer index, so inserting one in the middle relabels
// the timers after it. Each table is shorter than 32 and its tail is null: here 0 to 6 are named
// and timer 7 is drawn by number alone.
const tl_wchar* const kHgCpuNames[PerfGroup::kTimers] = {
    u"HgCommandExec",           u"ZarnAreaSceneEntity::CollectDrawEntity", u"ZarnAsmModelDrawEntity::Draw",
    u"ZarnModelDrawEntity::Draw", u"MenuDrawEntity::Draw",                 u"EzDrawEntity::Draw",
    u"FilterDrawEntity::Draw"};
const tl_wchar* const kSysCpuNames[PerfGroup::kTimers] = {
    u"ＺＡＲＮシステム", u"リソース管理", u"パッド管理", u"ゲーム管理",  u"タスク管理",
    u"ハボック管理",     u"デバッグメニュー管理", u"QFX管理", u"ハイグラ管理", u"描画完了待ち"};
const tl_wchar* const kGameCpuNames[PerfGroup::kTimers] = {
    u"フィールド更新", u"キャラ更新", u"MapIns更新", u"HitIns更新", u"ObjIns更新", u"カメラ更新", u"フィルタ設定",
    u"キャラアニメ更新", u"キャラクタプロキシ更新", u"キャラアクションVaRerez更新", u"パス検索(更新処理)",
    u"AI更新", u"ネットワーク", u"弾丸更新", u"イベント", u"ダメージ更新", u"会話更新", u"Sfx更新",
    u"Luaガベージコレクション", u"ロック更新", u"その他", u"パス検索(一括処理)", u"TargetSystem(ターゲット収集)",
    u"TargetSystem(ターゲット更新&音収集)", u"NvmParts検索", u"AI音管理", u"ターゲットバンク管理更新"};
const tl_wchar* const kTaskCpuNames[PerfGroup::kTimers] = {u"MoveMapStep", u"TestNetStep", u"FieldAreaStep"};
const tl_wchar* const kMenuCpuNames[PerfGroup::kTimers] = {
    u"MenuPCGaugeSys", u"MenuStartTab",   u"MenuSys",          u"MenuInventory",  u"MenuRepository",
    u"MenuStatus",     u"MenuQWC",        u"MenuOption",       u"MenuSoul",       u"MenuSkill",
    u"MenuSpell",      u"MenuBloodMsg",   u"MenuSOSMsg",       u"MenuObjAction",  u"MenuTalk",
    u"MenuBasicShop",  u"MenuFixShop",    u"MenuCustomShop",   u"MenuHelp",       u"MenuSubMenu",
    u"MenuSOSDisp",    u"MenuBloodDisp",  u"MenuPlayerAssess", u"MenuGeneral",    u"MenuLayoutChecker",
    u"MenuInfo",       u"MenuSystemMenu", u"MenuGameInfoShop"};
const tl_wchar* const kEventCpuNames[PerfGroup::kTimers] = {
    u"TalkMan", u"EzStataTalkEnv", u"Proxy", u"Observer", u"EventReceiver", u"CompleteEventByOtherPlayer",
    u"Phalanx", u"KingOfShield", u"EventMaker"};
const tl_wchar* const kChrCpuNames[PerfGroup::kTimers] = {
    u"WorldChrMan", u"Network", u"Animation SPU", u"Animation", u"Character Hit Raycast", u"Character Proxy",
    u"ChrIns Update Pre", u"ChrIns Update Post", u"ChrIns Update Skip", u"ChrIns Update Pose", u"Action(VaRerez)",
    u"Ragdoll", u"AnimationToModel", u"Draw Update", u"ChrAttachSys", u"AI", u"Navimesh Cache", u"IK",
    u"SpEffect Update"};

struct GroupSetting {
  const tl_wchar* title;
  const tl_wchar* const* names;
};
// The order fixes the group numbers that GetGroup takes. A null table leaves all timers of the
// group unnamed.
const GroupSetting kGroupSettings[PerfMan::kGroups] = {
    {u"HG GPU", nullptr},           {u"HG CPU", kHgCpuNames},     {u"SYS CPU", kSysCpuNames},
    {u"GAME CPU", kGameCpuNames},   {u"TASK CPU", kTaskCpuNames}, {u"MENU CPU", kMenuCpuNames},
    {u"EVENT CPU", kEventCpuNames}, {u"CHR CPU", kChrCpuNames}};

// Ticks as a share of one 1/30-second frame, in percent.
tl_float64 Percent(tl_int64 ticks) {
  // At 10,000,000 ticks a second a frame is about 333,333 ticks, so 50,000 ticks give 15.0.
  const tl_float64 frame = static_cast<tl_float64>(TLSY::TLGetRuntime()->GetTimer()->GetFrequency()) / 30.0;
  return frame > 0.0 ? 100.0 * static_cast<tl_float64>(ticks) / frame : 0.0;
}

// The largest of a duration over the ring.
tl_int64 Peak(const PerfTimer& timer, tl_int32 duration) {
  // Slots not yet written hold zero and take part too. The ring's order does not matter for a
  // maximum, so newest is not consulted.
  tl_int64 peak = timer.samples[0][duration];
  for (tl_int32 i = 1; i < PerfTimer::kSamples; ++i) {
    if (timer.samples[i][duration] > peak) peak = timer.samples[i][duration];
  }
  return peak;
}

void PerfEntryDraw(PerfGroup* group, DbgMenuDraw& draw, tl_int32 index) { PerfMan::DrawEntry(group, draw, index); }

}  // namespace

PerfMan::PerfMan() {
  for (tl_int32 n = 0; n < kGroups; ++n) {
    groups_[n].title = kGroupSettings[n].title;
    groups_[n].names = kGroupSettings[n].names;
  }
}

PerfMan::~PerfMan() {
  // The group nodes hang under the page, so they go before it, last built first.
  for (tl_int32 n = kGroups; n-- > 0;) DbgMenuRemoveOwned(groups_[n].node);
  DbgMenuRemoveOwned(page_);
}

void PerfMan::BuildDebugPage(DbgMenuNode* root) {
  if (!root) return;
  page_ = AddDbgMenuStaticLabelNode(root, u"PERF MAN");
  if (!page_) return;
  for (PerfGroup& group : groups_) BuildGroupNode(group);
}

void PerfMan::BuildGroupNode(PerfGroup& group) {
  // Taking the old node out first lets a group be built again without showing twice. The page must
  // already exist, as it is the parent.
  DbgMenuRemoveOwned(group.node);
  group.node = AddDbgMenuStaticLabelNode(page_, group.title);
  if (!group.node) return;
  // The whole group, the sum, then the timers.
  AddDbgMenuCallbackItem<PerfGroup>(group.node, &group, nullptr, &PerfEntryDraw, -1);
  AddDbgMenuCallbackItem<PerfGroup>(group.node, &group, nullptr, &PerfEntryDraw, -2);
  for (tl_int32 index = 0; index < PerfGroup::kTimers; ++index) {
    AddDbgMenuCallbackItem<PerfGroup>(group.node, &group, nullptr, &PerfEntryDraw, index);
  }
}

void PerfMan::RemoveDebugPage() {
  for (tl_int32 n = kGroups; n-- > 0;) DbgMenuRemoveOwned(groups_[n].node);
  DbgMenuRemoveOwned(page_);
}

// Group 0 is refused here although it has a node on the page; GroupAt reaches it, but without a
// range check.
PerfGroup* PerfMan::GetGroup(tl_int32 n) { return (n >= 1 && n < kGroups) ? &groups_[n] : nullptr; }

bool PerfMan::Exists() { return g_perfMan != nullptr; }

void PerfMan::DrawEntry(PerfGroup* group, DbgMenuDraw& draw, tl_int32 index) {
  if (index == -1) {
    // Record 0 is a measurement of its own, not the total of the timers; entry -2 adds those up.
    const PerfTimer& whole = group->records[0];
    draw.PrintLineF(u"%03.1f％ (%03.1f％)《%03.1f％》[%d]", Percent(whole.Newest()[0]), Percent(whole.Newest()[1]),
                    Percent(Peak(whole, 0)), 0);
    return;
  }
  if (index == -2) {
    tl_int64 first = 0;
    tl_int64 second = 0;
    for (tl_int32 i = 0; i < PerfGroup::kTimers; ++i) {
      first += group->Timer(i).Newest()[0];
      second += group->Timer(i).Newest()[1];
    }
    tl_int64 largest = 0;
    // The peak is the largest total at one age, not the sum of the timers' peaks: with 5 then 1 in
    // one timer and 1 then 5 in another it is 6, not 10. Ages count back from each timer's own
    // newest sample, so a total describes one moment only while the timers advance together.
    for (tl_int32 age = 0; age < PerfTimer::kSamples; ++age) {
      tl_int64 total = 0;
      for (tl_int32 i = 0; i < PerfGroup::kTimers; ++i) total += group->Timer(i).Back(age)[0];
      // Age 0 seeds the maximum.
      if (age == 0 || total > largest) largest = total;
    }
    draw.PrintLineF(u"SUM：%03.1f％ (%03.1f％)《%03.1f％》", Percent(first), Percent(second), Percent(largest));
    return;
  }
  // Keeps Timer(index) inside the records; other indices draw no line.
  if (index < 0 || index >= PerfGroup::kTimers) return;
  const PerfTimer& timer = group->Timer(index);
  const tl_float64 first = Percent(timer.Newest()[0]);
  const tl_float64 second = Percent(timer.Newest()[1]);
  // The second duration's peak is printed in <>, ahead of the first's in 《》.
  const tl_float64 peakSecond = Percent(Peak(timer, 1));
  const tl_float64 peakFirst = Percent(Peak(timer, 0));
  if (const tl_wchar* name = group->TimerName(index)) {
    draw.PrintLineF(u"%02d>%s：%03.1f％ (%03.1f％)<%03.1f％>《%03.1f％》[%d]", index, name, first, second, peakSecond,
                    peakFirst, 0);
  } else {
    draw.PrintLineF(u"%02d>：%03.1f％ (%03.1f％)<%03.1f％>《%03.1f％》[%d]", index, first, second, peakSecond,
                    peakFirst, 0);
  }
}

PerfMan* CreatePerfMan() {
  // A repeated call returns the existing manager, with its samples and page kept.
  if (!g_perfMan) g_perfMan = new (8, TLGetDefaultHeap()) PerfMan();
  return g_perfMan;
}

PerfMan* GetPerfMan() { return g_perfMan; }

void DestroyPerfMan() {
  TLDelete(g_perfMan);
  // Clearing the pointer makes Exists report false and lets CreatePerfMan build a new manager.
  g_perfMan = nullptr;
}

}  // namespace NS_ZARN
