/*
 * Shows the player's four resistances as HUD gauges. Sync turns the player data into a list of
 * pooled nodes, one per kind, and marks on them when a bar has to open or close.
 * ResistGaugeBars::Update pairs that list with four bar dialogs by position, pushes fill, length
 * and icon into them as properties and queues the animations, which ServeQueue plays one at a
 * time. Sync keeps a node until its animation is done, so queued requests can point at nodes;
 * ReleaseAll does not wait and raises a generation count instead.
 */
#include "Source/Menu/Hud/HudResistGauge.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Hud/HudLinks.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"

namespace NS_ZARN {

using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
using VaRerez::VaRerezValue;

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgResistGauge, ZarnMenuDialog);
TLRF::TLRuntimeClass* ZarnMenuDlgResistGauge::GetRuntimeClassStatic() {
  return TLRF::TLGetRuntimeClassOf<ZarnMenuDlgResistGauge>();
}
TLRF::TLRuntimeClass* ZarnMenuDlgResistGauge::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

ResistGaugeMenuManImpl* g_resist = nullptr;
// Counts the managers made and their releases: the bars drop requests whose nodes
// belong to an earlier generation.
tl_uint32 g_resistGeneration = 0;

// Pairs of maximum resistance and bar length. Thresholds must ascend, and a threshold of -1 ends
// the table.
ResistGaugeLengthPair g_lengths[5] = {{20.0f, 0.2f}, {100.0f, 0.5f}, {500.0f, 1.0f}, {-1.0f, -1.0f}, {-1.0f, -1.0f}};

void SetFloat(EzMenuDlgObj* object, tl_int32 id, tl_float32 value) { HudSetFloat(object, id, value); }

void SetClass(EzMenuDialog* dialog, const tl_wchar* object, const tl_wchar* className) {
  if (EzMenu::detail::EzMenuSystemImpl* system = dialog->GetMenuSystem()) {
    system->SetDlgObjClass(dialog->GetName(), object, className);
  }
}

}  // namespace

tl_float32 ResistGaugeNode::Fill() const {
  // In effect the bar shows the share of the effect time; otherwise it fills as the resistance
  // falls, so 30 left of 100 gives 0.7. A zero total or maximum gives an empty bar instead of a
  // division by zero.
  if (InEffect()) return effectTotal > 0.0f ? effectTime / effectTotal : 0.0f;
  return max > 0.0f ? 1.0f - value / max : 0.0f;
}

// Hands out the live table, so a write through the reference changes what ResistGaugeLength
// returns from then on.
ResistGaugeLengthPair (&ResistGaugeLengthTable())[5] { return g_lengths; }

// Interpolates linearly between table entries and clamps at both ends. With the initial table a
// max of 60 lies halfway between 20 and 100 and gives 0.2 + 0.5 * 0.3 = 0.35; 10 gives 0.2 and 700
// gives 1.0.
tl_float32 ResistGaugeLength(tl_float32 max) {
  const ResistGaugeLengthPair* t = g_lengths;
  if (t[0].threshold > max) return t[0].length;
  for (tl_int32 i = 1; i < 5; ++i) {
    if (t[i].threshold == -1.0f) return t[i - 1].length;
    // Earlier passes have ruled out a max below the previous threshold, so here the two thresholds
    // differ and the division is sound.
    if (max < t[i].threshold) {
      return t[i - 1].length +
             (max - t[i - 1].threshold) / (t[i].threshold - t[i - 1].threshold) * (t[i].length - t[i - 1].length);
    }
  }
  // Reached only when all five entries are in use and max is not below the last threshold.
  return 0.0f;
}

// ---------------------------------------------------------------------------------------
// The manager

ResistGaugeMenuManImpl* ResistGaugeMenuManImpl::GetInstance() {
  if (!g_resist) g_resist = new (GetMenuManLinks().GetMenuHeap()) ResistGaugeMenuManImpl();
  return g_resist;
}

// Unlike GetInstance this does not create the manager, so callers have to expect null.
ResistGaugeMenuManImpl* ResistGaugeMenuManImpl::Find() { return g_resist; }

void ResistGaugeMenuManImpl::Destroy() {
  ResistGaugeMenuManImpl* man = g_resist;
  g_resist = nullptr;
  TLDelete(man);
}

ResistGaugeMenuManImpl::ResistGaugeMenuManImpl() {
  ++g_resistGeneration;
  void* block = TLAllocate(sizeof(ResistGaugeNode) * kNodes, alignof(ResistGaugeNode), GetMenuManLinks().GetMenuHeap());
  storage_ = static_cast<ResistGaugeNode*>(block);
  // Threads the pool backwards so that the free list starts at storage_[0]. If the allocation
  // failed the list stays empty and SetNode drops new kinds.
  for (tl_int32 i = kNodes - 1; storage_ && i >= 0; --i) {
    ResistGaugeNode* node = new (&storage_[i]) ResistGaugeNode();
    node->next = free_;
    free_ = node;
  }
  MenuMan* menu = MenuMan::GetInstance();
  DbgMenuStaticLabelNode* parent = menu ? menu->GetDebugNode() : nullptr;
  if (parent) debugNode_ = AddDbgMenuStaticLabelNode(parent, u"ResistGaugeMenuMan");
  if (debugNode_) {
    AddDbgMenuStaticLabel(debugNode_, u"▼情報");
    dialogDebugNode_ = AddDbgMenuStaticLabelNode(debugNode_, u"ダイアログ");
    AddDbgMenuStaticLabel(debugNode_, u"▼設定項目");
    if (DbgMenuStaticLabelNode* table = AddDbgMenuStaticLabelNode(debugNode_, u"ゲージ閾値")) {
      AddDbgMenuStaticLabel(table, u"▼テスト");
      // The tweaker is given the address of a member, so the debug page has to go together with
      // this object; the destructor removes it.
      AddDbgMenuTweaker<float>(table, &testInput_, u"入力値:【%.2f】", 0.0f, 10000.0f, 0.1f, 0, 1.0f);
      AddDbgMenuStaticLabel(table, u"-----------------------");
      AddDbgMenuStaticLabel(table, u"▼設定項目");
      const tl_wchar* const labels[5][2] = {{u"01:耐性ゲージ【%.2f】", u"01:ゲージ長さ【%.2f】"},
                                            {u"02:耐性ゲージ【%.2f】", u"02:ゲージ長さ【%.2f】"},
                                            {u"03:耐性ゲージ【%.2f】", u"03:ゲージ長さ【%.2f】"},
                                            {u"04:耐性ゲージ【%.2f】", u"04:ゲージ長さ【%.2f】"},
                                            {u"05:耐性ゲージ【%.2f】", u"05:ゲージ長さ【%.2f】"}};
      for (tl_int32 i = 0; i < 5; ++i) {
        // The range starts at -1 so that the end mark can be entered too. The table is static, so
        // edits outlast the manager.
        AddDbgMenuTweaker<float>(table, &g_lengths[i].threshold, labels[i][0], -1.0f, 10000.0f, 0.1f, 0, 1.0f);
        AddDbgMenuTweaker<float>(table, &g_lengths[i].length, labels[i][1], -1.0f, 10000.0f, 0.01f, 0, 1.0f);
      }
    }
  }
}

ResistGaugeMenuManImpl::~ResistGaugeMenuManImpl() {
  ReleaseAll();
  ++g_resistGeneration;
  TLDeallocate(storage_);
  storage_ = nullptr;
  free_ = nullptr;
  dialogDebugNode_ = nullptr;
  DbgMenuRemoveOwned(debugNode_);
}

ResistGaugeNode* ResistGaugeMenuManImpl::FindActive(tl_int32 kind) const {
  for (ResistGaugeNode* n = active_; n; n = n->next) {
    if (n->kind == kind) return n;
  }
  return nullptr;
}

// Updates the active node of this kind or takes a new one from the pool. An update clears
// kOpenRequested and kAnimationDone, so an open request stands only until the next call for the
// same kind, and a node that is still being updated is not released.
void ResistGaugeMenuManImpl::SetNode(tl_int32 kind, tl_int32 iconId, tl_float32 value, tl_float32 max,
                                     tl_float32 effectTime, tl_float32 effectTotal, bool forceFull) {
  if (ResistGaugeNode* n = FindActive(kind)) {
    n->value = value;
    n->max = max;
    n->effectTime = effectTime;
    n->iconId = iconId;
    n->effectTotal = effectTotal;
    n->flags |= ResistGaugeNode::kUpdated;
    // kFull moves into kWasFull before it is cleared below; the other order would lose the
    // previous state.
    n->flags = static_cast<tl_uint8>((n->flags & ~ResistGaugeNode::kWasFull) |
                                     ((n->flags & ResistGaugeNode::kFull) ? ResistGaugeNode::kWasFull : 0));
    n->flags &= static_cast<tl_uint8>(~(ResistGaugeNode::kNew | ResistGaugeNode::kFull |
                                        ResistGaugeNode::kOpenRequested | ResistGaugeNode::kAnimationDone));
    if (value >= max || forceFull) n->flags |= ResistGaugeNode::kFull;
    return;
  }
  ResistGaugeNode* n = free_;
  // With the pool used up the new kind is not shown.
  if (!n) return;
  free_ = n->next;
  *n = ResistGaugeNode();
  n->kind = kind;
  n->iconId = iconId;
  n->value = value;
  n->max = max;
  n->effectTime = effectTime;
  n->effectTotal = effectTotal;
  n->flags = ResistGaugeNode::kUpdated | ResistGaugeNode::kNew | ResistGaugeNode::kOpenRequested;
  // New nodes go to the tail because the bars are matched by list position: nodes already on
  // screen keep their bar.
  ResistGaugeNode** tail = &active_;
  while (*tail) tail = &(*tail)->next;
  *tail = n;
}

void ResistGaugeMenuManImpl::RequestClose(tl_int32 kind) {
  ResistGaugeNode* n = FindActive(kind);
  if (!n) return;
  // Clears the mark that ServeQueue sets once it has reversed a closing animation, so this new
  // close can be reversed again.
  n->flags2 &= static_cast<tl_uint8>(~1u);
  n->flags &= static_cast<tl_uint8>(~(ResistGaugeNode::kCloseRequested | ResistGaugeNode::kClosing));
  n->flags |= ResistGaugeNode::kCloseRequested;
}

// Returns the nodes at once, without a closing animation. Requests may still point at them, hence
// the new generation, on which the bars empty their queue.
void ResistGaugeMenuManImpl::ReleaseAll() {
  while (ResistGaugeNode* n = active_) {
    active_ = n->next;
    n->next = free_;
    free_ = n;
  }
  ++g_resistGeneration;
}

void ResistGaugeMenuManImpl::Sync() {
  const PlayerGameData* player = GetHudLinks().GetLocalPlayerGameData();
  // Without a player the list stays as it is.
  if (!player) return;
  const PlayerGameData::ResistanceDisplay& r = player->resistances;
  // This bit makes the four resistances count as full, whatever their values.
  const bool allFull = (r.flags & 0x10) != 0;
  for (tl_int32 k = 0; k < 4; ++k) {
    const tl_float32 value = static_cast<tl_float32>(r.current[k]);
    const tl_float32 max = static_cast<tl_float32>(r.maximum[k]);
    // The order of the cases matters: the flag of the kind shows the gauge even at full value and
    // without effect time, a running effect comes next, and a merely lowered value last.
    if (r.flags & (1u << k)) {
      SetNode(k, kIcons[k], value, max, 0.0f, 0.0f, false);
    } else if (r.effectTime[k] > 0.0f) {
      SetNode(k, kIcons[k], value, max, r.effectTime[k], r.effectTotal[k], false);
    } else if (value < max && !allFull) {
      SetNode(k, kIcons[k], value, max, 0.0f, 0.0f, false);
    } else if (const ResistGaugeNode* n = FindActive(k)) {
      // Requests the close once. The first pass sets kFull through SetNode, so the next Sync finds
      // it and leaves the node alone, which keeps kUpdated off and lets the sweep below release it
      // when the animation is done.
      if ((n->flags & (ResistGaugeNode::kFull | ResistGaugeNode::kWasFull)) == 0) {
        // Passing allFull sets kFull even when value is below max; without it the close would be
        // requested again on each Sync.
        SetNode(k, kIcons[k], value, max, 0.0f, 0.0f, allFull);
        RequestClose(k);
      }
    }
  }
  // Nodes neither updated now nor waiting for their animation go back.
  ResistGaugeNode** link = &active_;
  while (ResistGaugeNode* n = *link) {
    if ((n->flags & ResistGaugeNode::kUpdated) || !(n->flags & ResistGaugeNode::kAnimationDone)) {
      // The mark counts for one Sync only; the node has to be set again to keep it.
      n->flags &= static_cast<tl_uint8>(~ResistGaugeNode::kUpdated);
      link = &n->next;
      continue;
    }
    *link = n->next;
    n->next = free_;
    free_ = n;
  }
}

// ---------------------------------------------------------------------------------------
// The bars of the player gauge root

namespace {
// The generation under which the queued requests were made, kept once for the file and not per
// ResistGaugeBars.
tl_uint32 g_barsGeneration = 0;
}  // namespace

void ResistGaugeBars::Init(EzMenuDialog* ownerDialog) {
  owner = ownerDialog;
  for (Request& r : requests) r = Request();
  queue = nullptr;
  for (tl_int32 i = 0; i < 4; ++i) {
    bars[i] = nullptr;
    timers[i] = 0.0f;
  }
}

// Goes on after a miss, so the bars that exist still work; the result is true only if all four
// were found. Index 23 is the last character of the name, the digit.
bool ResistGaugeBars::FindBars() {
  bool all = true;
  tl_wchar name[] = u"F20_state_abnormal_bar_0";
  for (tl_int32 i = 0; i < 4; ++i) {
    name[23] = static_cast<tl_wchar>(u'0' + i);
    bars[i] = owner ? owner->FindDlgObj(name) : nullptr;
    all = all && bars[i];
  }
  return all;
}

void ResistGaugeBars::QueueRequest(bool open, tl_int32 slot, ResistGaugeNode* node, tl_int32 slotArg) {
  Request* r = nullptr;
  for (Request& candidate : requests) {
    // A slotArg of -1 marks a free entry. If none is free the request is dropped.
    if (candidate.slotArg == -1) {
      r = &candidate;
      break;
    }
  }
  if (!r) return;
  r->next = nullptr;
  r->slot = slot;
  r->slotArg = slotArg;
  r->node = node;
  // Bit 1 means open and bit 2 close; ServeQueue adds bit 4 once the animation has started.
  r->flags = open ? 1 : 2;
  Request** tail = &queue;
  while (*tail) tail = &(*tail)->next;
  *tail = r;
}

void ResistGaugeBars::Update(tl_float32 dt) {
  ResistGaugeMenuManImpl* man = ResistGaugeMenuManImpl::Find();
  if (!man) return;
  if (g_barsGeneration != g_resistGeneration) {
    // The nodes the requests point at were released: the requests go with them.
    for (Request& r : requests) r = Request();
    queue = nullptr;
    g_barsGeneration = g_resistGeneration;
  }
  for (EzMenuDlgObj* bar : bars) {
    if (EzMenuDialog* d = bar ? bar->GetNestedDialog() : nullptr) d->SetVisible(false);
  }
  ResistGaugeNode* node = man->GetActive();
  // Bar i shows the i-th active node, not kind i, so when a node is released the later ones move
  // up a bar.
  for (tl_int32 i = 0; i < 4; ++i) {
    EzMenuDialog* d = bars[i] ? bars[i]->GetNestedDialog() : nullptr;
    if (node && d) {
      d->SetProperty(8120, VaRerezValue(node->Fill()));
      d->SetProperty(8121, VaRerezValue(ResistGaugeLength(node->max)));
      d->SetProperty(8123, VaRerezValue(node->InEffect() ? 1 : 0));
      d->SetProperty(8122, VaRerezValue(node->iconId));
      // Has to come last: the bar only stores the values above and applies them to its widgets on
      // 1007.
      d->SetProperty(1007, VaRerezValue(0));
    }
    if (node) {
      if (node->flags & ResistGaugeNode::kOpenRequested) {
        node->flags &= static_cast<tl_uint8>(~ResistGaugeNode::kOpenRequested);
        QueueRequest(true, i, node, i);
      } else if (node->flags & ResistGaugeNode::kCloseRequested) {
        node->flags &= static_cast<tl_uint8>(~ResistGaugeNode::kCloseRequested);
        node->flags |= ResistGaugeNode::kClosing;
        QueueRequest(false, i, node, i);
      }
      // Keeps the bar visible for one more frame after its node has gone. With a steady dt of
      // 0.016 the timer goes 0.032, 0.016, 0, and the bar hides at 0.
      timers[i] = 2.0f * dt;
    } else {
      timers[i] -= dt;
    }
    if (d) d->SetVisible(timers[i] > 0.0f);
    if (node) node = node->next;
  }
  ServeQueue();
}

// Works on the head of the queue over several calls: the first starts the animation, later ones
// wait for it to end, and the last marks the node and frees the entry. The requests share
// animation slot 0 of the owner, so they cannot overlap.
void ResistGaugeBars::ServeQueue() {
  Request* r = queue;
  if (!r || !owner) return;
  EzMenu::detail::EzMenuSystemImpl* system = owner->GetMenuSystem();
  const bool open = (r->flags & 3) == 1;
  auto play = [&](float speed) {
    tl_wchar name[40];
    const tl_wchar* prefix = open ? u"F20_open_abnormal_bar_" : u"F20_move_abnormal_bar_1";
    tl_int32 n = 0;
    for (; prefix[n]; ++n) name[n] = prefix[n];
    tl_wchar digits[16];
    const tl_int32 length = HudFormatCount(digits, r->slotArg);
    // The limit of 39 leaves room in the buffer for the terminator.
    for (tl_int32 i = 0; i < length && n < 39; ++i) name[n++] = digits[i];
    name[n] = 0;
    if (system) system->PlayDialogAnimation(owner->GetName(), name, speed, 0);
  };
  if (!(r->flags & 4)) {
    r->flags |= 4;
    play(1.0f);
    return;
  }
  ResistGaugeNode* node = r->node;
  if (owner->IsAnimationPlaying(0)) {
    // The gauge has begun to fill again while its bar is closing: the animation is turned round
    // from where it stands, once per close.
    if (node && (node->flags & ResistGaugeNode::kClosing) && !(node->flags2 & 1) && node->Fill() > 0.0f) {
      owner->SetAnimationSpeed(-1.0f, 0);
      node->flags2 |= 1;
    }
    return;
  }
  // After a finished close the same animation is run quickly backwards; one that was reversed has
  // already returned to its start.
  if (!open && !(node && (node->flags2 & 1))) play(-10.0f);
  // From here on Sync may release the node, unless SetNode clears the flag first.
  if (node) node->flags |= ResistGaugeNode::kAnimationDone;
  queue = r->next;
  *r = Request();
}

// ---------------------------------------------------------------------------------------
// One bar

ZarnMenuDlgResistGauge::~ZarnMenuDlgResistGauge() { DbgMenuRemoveOwned(m_debugNode); }

void ZarnMenuDlgResistGauge::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case 8120:
      m_fill = value.IsFloat() ? value.GetFloat() : static_cast<tl_float32>(value.GetInt());
      break;
    case 8121:
      m_length = value.IsFloat() ? value.GetFloat() : static_cast<tl_float32>(value.GetInt());
      break;
    case 8122: {
      const tl_int32 icon = HudIntOf(value);
      // Only a real change is noted, and it stays noted until the next 1007.
      if (icon != m_iconId) {
        m_iconId = icon;
        m_iconChanged = true;
      }
      break;
    }
    case 8123:
      m_inEffect = HudIntOf(value) != 0;
      break;
    case 1004:
      SetupWidgets();
      break;
    case 1007:
      Refresh(m_iconChanged);
      m_iconChanged = false;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgResistGauge::SetupWidgets() {
  SetClass(this, u"icon", u"ZarnMenuDlgObjItemSelect");
  if (EzMenuDlgObj* icon = FindDlgObj(u"icon")) icon->SetProperty(5000, VaRerezValue(-2));
  for (const tl_wchar* name : {u"bar_1_ab", u"bar_0_ab"}) {
    SetClass(this, name, u"ZarnMenuDlgObjSmoothGauge");
    EzMenuDlgObj* bar = FindDlgObj(name);
    SetFloat(bar, 2004, 0.01f);
    SetFloat(bar, 2000, 0.0f);
    SetFloat(bar, 2008, 0.01f);
    SetFloat(bar, 2002, 0.01f);
    SetFloat(bar, 2005, 1.0f);
    SetFloat(bar, 2006, 0.0f);
  }
  // Hidden until the first Refresh shows it.
  if (EzMenuDlgObj* bar0 = FindDlgObj(u"bar_0_ab")) bar0->SetVisible(false);
  for (const tl_wchar* name : {u"bar_memori", u"plate_ab"}) {
    SetClass(this, name, u"ZarnMenuDlgObjGauge");
    SetFloat(FindDlgObj(name), 2000, 1.0f);
  }
  // Looked up after the SetClass calls, so none of the kept pointers predates a class change.
  m_icon = FindDlgObj(u"icon");
  m_bar0 = FindDlgObj(u"bar_0_ab");
  m_bar1 = FindDlgObj(u"bar_1_ab");
  m_scale = FindDlgObj(u"bar_memori");
  m_plate = FindDlgObj(u"plate_ab");
  m_endCap = FindDlgObj(u"ab_endbar");
}

// A changed icon is how the bar learns that another node has moved into it; the gauges are then
// written through a different pair of property ids.
void ZarnMenuDlgResistGauge::Refresh(bool changed) {
  const tl_int32 a = changed ? 2009 : 2005;
  const tl_int32 b = changed ? 2006 : 2000;
  if (m_icon) m_icon->SetProperty(5000, VaRerezValue(m_iconId));
  if (m_bar1) {
    SetFloat(m_bar1, a, m_length);
    SetFloat(m_bar1, b, m_fill);
    // Comes after the fill so that it overrides it: during an effect bar 1 is emptied and hidden,
    // and only bar 0 shows the fill.
    if (m_inEffect) SetFloat(m_bar1, 2006, 0.0f);
    m_bar1->SetVisible(!m_inEffect);
  }
  if (m_bar0) {
    m_bar0->SetVisible(true);
    SetFloat(m_bar0, a, m_length);
    SetFloat(m_bar0, b, m_fill);
  }
  SetFloat(m_scale, b, m_length);
  SetFloat(m_plate, a, m_length);
  if (m_plate && m_endCap) {
    EzMenu::EzMenuRect cap = m_endCap->GetRect();
    const float width = cap.right - cap.left;
    // Moves the cap to the plate's right edge and keeps its width: a cap at 300 to 312 with the
    // plate ending at 180 goes to 180 to 192. The plate's length is written first because its
    // rectangle is read here.
    cap.left = m_plate->GetRect().right;
    cap.right = cap.left + width;
    m_endCap->SetRect(cap);
  }
}

}  // namespace NS_ZARN
