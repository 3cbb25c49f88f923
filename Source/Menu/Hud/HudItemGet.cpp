/*
 * Keeps a queue of obtained items and shows it on the HUD. The manager raises and lowers one menu
 * state according to whether the queue holds anything, and offers a prompt that empties it. The
 * dialog reads the same queue each frame and hands the entries, newest first, to its nested plates
 * as two properties; a plate turns them into text and an icon through the parameter rows and the
 * message manager. The dialog only looks the manager up and never makes it, so GetInstance must
 * have run before plates can change.
 */
#include "Source/Menu/Hud/HudItemGet.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Hud/HudLinks.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
using VaRerez::VaRerezValue;

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgItemGet, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgItemGetPlate, ZarnMenuDialog);
TLRF::TLRuntimeClass* ZarnMenuDlgItemGet::GetRuntimeClassStatic() { return TLRF::TLGetRuntimeClassOf<ZarnMenuDlgItemGet>(); }
TLRF::TLRuntimeClass* ZarnMenuDlgItemGet::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
TLRF::TLRuntimeClass* ZarnMenuDlgItemGetPlate::GetRuntimeClassStatic() {
  return TLRF::TLGetRuntimeClassOf<ZarnMenuDlgItemGetPlate>();
}
TLRF::TLRuntimeClass* ZarnMenuDlgItemGetPlate::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

ItemGetMenuManImpl* g_itemGet = nullptr;

constexpr tl_int32 kStateShown = 63;
// The parameter-row fields of the plate's lookups beyond the HUD's.
constexpr tl_uint32 kAccessoryIcon = 34;  // u16

void AddTestItems(ItemGetMenuManImpl* man, tl_int32) {
  man->Add(0x40000000, 290, 1);
  man->Add(0x40000000, 291, 1);
}

void SetState(tl_int32 index, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(index, value);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The queue

ItemGetMenuManImpl* ItemGetMenuManImpl::GetInstance() {
  // While creation fails the pointer stays null, so the next call tries again.
  if (!g_itemGet) g_itemGet = new (GetMenuManLinks().GetMenuHeap()) ItemGetMenuManImpl();
  return g_itemGet;
}

ItemGetMenuManImpl* ItemGetMenuManImpl::Find() { return g_itemGet; }

void ItemGetMenuManImpl::Destroy() {
  // The global is cleared before the delete, so Find already answers null while the destructor
  // runs.
  ItemGetMenuManImpl* man = g_itemGet;
  g_itemGet = nullptr;
  TLDelete(man);
}

ItemGetMenuManImpl::ItemGetMenuManImpl() {
  // One block of eight nodes, all on the free list.
  void* block = TLAllocate(sizeof(Node) * kNodes, alignof(Node), GetMenuManLinks().GetMenuHeap());
  storage_ = static_cast<Node*>(block);
  // Without the block the loop does not run and both lists stay empty; Add then gives up without
  // queuing.
  for (tl_int32 i = 0; storage_ && i < kNodes; ++i) {
    Node* node = new (&storage_[i]) Node();
    node->next = free_;
    free_ = node;
  }
  MenuMan* menu = MenuMan::GetInstance();
  if (DbgMenuStaticLabelNode* parent = menu ? menu->GetDebugNode() : nullptr) {
    debugNode_ = AddDbgMenuStaticLabelNode(parent, u"ItemGetMenuMan");
    if (debugNode_) {
      DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<ItemGetMenuManImpl, tl_int32>(u"Add Item Test(push enter)", this,
                                                                                   &AddTestItems, 0));
    }
  }
}

ItemGetMenuManImpl::~ItemGetMenuManImpl() {
  // Nodes live inside the one block, so both lists must be done with before it is released. Node
  // holds only plain values and a pointer, so no destructor is called per node.
  ReleaseAll();
  HideItemGet();
  if (storage_) {
    TLDeallocate(storage_);
  }
  storage_ = nullptr;
  free_ = nullptr;
  DbgMenuRemoveOwned(debugNode_);
}

void ItemGetMenuManImpl::Add(tl_int32 category, tl_int32 number, tl_int32 count) {
  Node* node = free_;
  if (node) {
    free_ = node->next;
  } else {
    // The oldest queued item (the last of the list) makes room.
    Node** link = &active_;
    while (*link && (*link)->next) link = &(*link)->next;
    node = *link;
    // Reached only when neither list has a node, which means that the block was never allocated.
    if (!node) return;
    *link = nullptr;
  }
  node->next = active_;
  node->category = category;
  node->number = number;
  node->count = count;
  active_ = node;
  // Sounds for an item that pushed out an older one too, but not after the early return above.
  MenuSound::Play(300, MenuSound::kTypeFrontEnd);
}

void ItemGetMenuManImpl::ReleaseAll() {
  while (Node* node = active_) {
    active_ = node->next;
    node->next = free_;
    free_ = node;
  }
}

tl_int32 ItemGetMenuManImpl::CountActive() const {
  tl_int32 n = 0;
  for (const Node* node = active_; node; node = node->next) ++n;
  return n;
}

void ItemGetMenuManImpl::Update() {
  MenuMan* menu = MenuMan::GetInstance();
  // Read once at the start: ShowItemGet below does not change this copy. An item queued and
  // confirmed in the same update therefore leaves the state up, and the next update takes it down.
  const tl_int32 shown = menu ? menu->GetState(kStateShown) : 0;
  if (shown == 0) {
    if (!active_) return;
    ShowItemGet();
  }
  HudLinks& links = GetHudLinks();
  // The flag is tested first, so while it is set the prompt is not even requested. Otherwise the
  // request is repeated on each update while the display is up.
  if ((links.GetLocalPlayerActionStateFlags() & 0x400000u) == 0 && links.RequestItemGetPrompt()) ReleaseAll();
  if (shown != 0 && !active_) HideItemGet();
}

bool IsItemGetShown() {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu && menu->GetState(kStateShown) != 0;
}
void HideItemGet() { SetState(kStateShown, 0); }
void ShowItemGet() { SetState(kStateShown, 1); }

// ---------------------------------------------------------------------------------------
// The lookups

tl_int32 ItemGetIconId(tl_int32 itemId) {
  // The top four bits choose the parameter table and the low 28 the row: 0x40000122 is goods row
  // 290. The work is done unsigned so that the mask and the compares do not depend on the sign
  // bit.
  const tl_uint32 bits = static_cast<tl_uint32>(itemId);
  const tl_int32 number = static_cast<tl_int32>(bits & 0x0FFFFFFFu);
  switch (bits & 0xF0000000u) {
    case 0x00000000u: {
      const WeaponParamRef w = itemrows::WeaponRow(number);
      return w.row ? w.row.U16(hudrows::kWeaponIcon, 0) : -1;
    }
    case 0x10000000u: {
      const ProtectorParamRef p = itemrows::ProtectorRow(number);
      if (!p.row) return -1;
      const PlayerGameData* player = GetHudLinks().GetLocalPlayerGameData();
      const bool first = player && player->param.Gender != 0;
      return p.row.U16(first ? hudrows::kProtectorIconMale : hudrows::kProtectorIconFemale, 0);
    }
    case 0x20000000u: {
      const EquipParamAccessoryRef a(number);
      return a.row ? a.row.U16(kAccessoryIcon, 0) : -1;
    }
    case 0x40000000u: {
      const GoodsParamRef g(number);
      return g.row ? g.row.U16(hudrows::kGoodsIcon, 0) : -1;
    }
    default:
      return -1;
  }
}

void ItemGetNameText(tl_wchar (&out)[128], tl_int32 itemId) {
  // Emptied first, so a missing message manager, an unknown category and an empty name all end in
  // the placeholder below.
  out[0] = 0;
  const tl_uint32 category = static_cast<tl_uint32>(itemId) & 0xF0000000u;
  const MsgMan* msg = MsgMan::GetInstance();
  const bool known = category == 0x00000000u || category == 0x10000000u || category == 0x20000000u ||
                     category == 0x40000000u;
  if (msg && known) msg->GetItemName(itemId).CopyTo(out, 128);
  if (!out[0]) {
    const tl_wchar unknown[] = u"?謎?";
    // The array size counts the terminating zero, so it is copied as well.
    for (tl_int32 i = 0; i < static_cast<tl_int32>(sizeof unknown / sizeof unknown[0]); ++i) out[i] = unknown[i];
  }
}

// ---------------------------------------------------------------------------------------
// The dialogs

ZarnMenuDlgItemGet::~ZarnMenuDlgItemGet() { DbgMenuRemoveOwned(m_debugNode); }

void ZarnMenuDlgItemGet::SetProperty(tl_int32 id, VaRerezValue value) {
  // Property 1006 is consumed here and does not reach the base class; other ids go straight to it.
  if (id != 1006) {
    ZarnMenuDialog::SetProperty(id, value);
    return;
  }
  if (MenuMan* menu = MenuMan::GetInstance()) menu->RequestSaveFromMenu(false, false, 0);
}

void ZarnMenuDlgItemGet::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  const ItemGetMenuManImpl* man = ItemGetMenuManImpl::Find();
  if (!man) return;
  const ItemGetMenuManImpl::Node* node = man->GetActive();
  tl_wchar name[] = u"F25_item0";
  for (tl_int32 slot = 0; slot < ItemGetMenuManImpl::kNodes; ++slot) {
    // Only the character at index 8 changes, which works while there are at most ten slots.
    name[8] = static_cast<tl_wchar>(u'0' + slot);
    EzMenuDlgObj* object = FindDlgObj(name);
    EzMenuDialog* plate = object ? object->GetNestedDialog() : nullptr;
    // A slot without its plate uses up no entry: the node is not advanced, and the next plate
    // found shows that item.
    if (!plate) continue;
    if (node) {
      // The two parts share no bits as long as the number stays within 28 bits, so the OR gives
      // the id that ItemGetIconId takes apart again.
      plate->SetProperty(2452, VaRerezValue(node->category | node->number));
      plate->SetProperty(2450, VaRerezValue(node->count));
    }
    // Plates past the end of the queue are hidden and keep their old values.
    plate->SetVisible(node != nullptr);
    if (node) node = node->next;
  }
}

ZarnMenuDlgItemGetPlate::~ZarnMenuDlgItemGetPlate() { DbgMenuRemoveOwned(m_debugNode); }

void ZarnMenuDlgItemGetPlate::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 2450 && value.IsInt()) {
    m_count = value.GetInt();
    Refresh();
  } else if (id == 2452 && value.IsInt()) {
    m_itemId = value.GetInt();
    Refresh();
  }
}

// Descends from the plate through "line00" to its third line, where the name, count and icon sit.
// A missing level ends the refresh quietly, and each of the three objects is optional.
void ZarnMenuDlgItemGetPlate::Refresh() {
  EzMenuDlgObj* line = FindDlgObj(u"line00");
  EzMenuDialog* lines = line ? line->GetNestedDialog() : nullptr;
  if (!lines) return;
  for (const tl_wchar* hidden : {u"F25_text_line_00", u"F25_text_line_01"}) {
    if (EzMenuDlgObj* o = lines->FindDlgObj(hidden)) o->SetVisible(false);
  }
  EzMenuDlgObj* third = lines->FindDlgObj(u"F25_text_line_02");
  EzMenuDialog* item = third ? third->GetNestedDialog() : nullptr;
  if (!item) return;
  if (EzMenuDlgObj* name = item->FindDlgObj(u"text_name")) {
    tl_wchar text[128];
    ItemGetNameText(text, m_itemId);
    TLString literal;
    AppendLiteralMenuText(literal, text);
    name->SetText(literal.c_str());
  }
  if (EzMenuDlgObj* num = item->FindDlgObj(u"text_num")) {
    tl_wchar count[16];
    HudFormatCount(count, m_count);
    if (m_count < 0) {
      // "%d" keeps the sign.
      tl_wchar digits[16];
      // INT32_MIN has no positive counterpart, so INT32_MAX stands in for its size. For -5 the
      // digits are "5" with length 1, and the loop copies "5" and the zero behind the sign.
      const tl_int32 length = HudFormatCount(digits, m_count == INT32_MIN ? INT32_MAX : -m_count);
      count[0] = u'-';
      // The digits and their terminating zero (ten digits at most, so they fit).
      for (tl_int32 i = 0; i <= length; ++i) count[i + 1] = digits[i];
    }
    num->SetText(count);
  }
  if (EzMenuDlgObj* icon = item->FindDlgObj(u"icon")) icon->SetProperty(5000, VaRerezValue(ItemGetIconId(m_itemId)));
}

}  // namespace NS_ZARN
