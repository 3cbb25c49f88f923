/*
 * Fades the loading screen by a phase that is shared with the menu manager, and rotates item tips
 * beside it. Update reads the phase once, moves 1 to 2 and 3 to 4 itself when the fade timer
 * reaches its end, and leaves the other changes to its surroundings. The tip timer runs
 * independently of the phase and puts the texts into message tags. The index of the last tip
 * outlives the dialog in a file-level variable, written by the destructor and read by OnOpen.
 */
#include "Source/Menu/FrontEnd/ZarnMenuDlgNowLoading.h"

#include <initializer_list>

#include "ApplicationLibrary/EzMenu/CMenuShape.h"
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/MenuUserTexture.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgNowLoading, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgNowLoading::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgNowLoading>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgNowLoading::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

tl_int32 g_lastTipIndex = -1;

// An item id is a category bit combined with a number. The largest number in the table, 1453000,
// lies far below the lowest bit, 0x10000000, so the two parts never overlap. Ids without a bit
// form a category of their own.
constexpr tl_int32 kAccessory = 0x20000000;
constexpr tl_int32 kGoods = 0x40000000;
constexpr tl_int32 kProtector = 0x10000000;
// Sized by kTipCount: an entry too many does not compile, but a missing one would silently become
// id 0, so change both together.
const tl_int32 kTips[ZarnMenuDlgNowLoading::kTipCount] = {
    kAccessory | 101, kAccessory | 105, kAccessory | 115, kAccessory | 121, kAccessory | 125, kAccessory | 142,
    kAccessory | 143, kAccessory | 144, kAccessory | 146, kAccessory | 149,
    kGoods | 100, kGoods | 103, kGoods | 106, kGoods | 108, kGoods | 111, kGoods | 117, kGoods | 200, kGoods | 260,
    kGoods | 272, kGoods | 280, kGoods | 296, kGoods | 311, kGoods | 370, kGoods | 373, kGoods | 384, kGoods | 393,
    kGoods | 500, kGoods | 800, kGoods | 806, kGoods | 808, kGoods | 1000, kGoods | 1120, kGoods | 2002,
    kGoods | 2600, kGoods | 2602, kGoods | 2607, kGoods | 2608, kGoods | 3060, kGoods | 3100, kGoods | 3500,
    kGoods | 4010, kGoods | 4110, kGoods | 4300, kGoods | 5020, kGoods | 5040, kGoods | 5210, kGoods | 5400,
    209000, 301000, 450000, 500000, 603000, 750000, 1001000, 1202000, 1396000, 1453000,
    kProtector | 10000, kProtector | 171000, kProtector | 201000, kProtector | 320000, kProtector | 380000};

MenuMan* LoadingMenu() { return MenuMan::GetInstance(); }

// Every picture in use (status 1) to be released (2).
void ReleasePicturesInUse() {
  MenuUserTextureStates& states = MenuUserTexture::GetStates();
  for (tl_int32& s : states.state) {
    if (s == 1) s = 2;
  }
}

// The tip's tags have no buffer of their own and keep the text they are given: the bank's
// text itself (it lives as long as the bank) or the fallback literal, never a copy that
// goes out of scope here.
void SetTagFromText(tl_int32 tag, const MsgText& text, const tl_wchar* fallback) {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  if (text) {
    tags->SetTagText(tag, text);
  } else {
    tags->SetTagText(tag, fallback);
  }
}

}  // namespace

tl_int32 ZarnMenuDlgNowLoading::TipItemId(tl_int32 index) { return index >= 0 && index < kTipCount ? kTips[index] : 0; }
tl_int32 ZarnMenuDlgNowLoading::GetLastTipIndex() { return g_lastTipIndex; }
void ZarnMenuDlgNowLoading::SetLastTipIndex(tl_int32 index) { g_lastTipIndex = index; }

ZarnMenuDlgNowLoading::ZarnMenuDlgNowLoading() {
  MenuMan* menu = LoadingMenu();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  if (!root) return;
  debugNode_ = AddDbgMenuStaticLabelNode(root, u"NOW LOADING SCREEN");
  AddDbgMenuTweaker<tl_float32>(debugNode_, &tipSwitchTime, u"切り替え時間:%.1f ", 0.1f, 10.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode_, &animIconNum1, u"ANIM ICON NUM - 1 :%d ", -1, 5000, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode_, &animIconNum2, u"ANIM ICON NUM - 2 :%d ", -1, 5000, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugNode_, &fadeTimer, u"FADE TIMER :%f ", -1.0f, 5000.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugNode_, &fadeAlpha, u"FADE ALPHA :%f ", -1.0f, 5000.0f, 0.1f, 0, 1.0f);
}

ZarnMenuDlgNowLoading::~ZarnMenuDlgNowLoading() {
  // The pictures are marked before the release pass, so that it already finds them as requested.
  // If the menu system is not a ZarnMenuSys, the cast gives null and they merely stay marked.
  ReleasePicturesInUse();
  if (auto* system = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) {
    MenuUserTexture::ReleaseRequested(MenuUserTexture::GetStates(), system);
  }
  if (MenuMan* menu = LoadingMenu()) menu->SetNowLoadingState(0);
  g_lastTipIndex = tipIndex;
  DbgMenuRemoveOwned(debugNode_);
}

void ZarnMenuDlgNowLoading::OnOpen() {
  MenuManLinks& links = GetMenuManLinks();
  // Covers both the initial -1 and any out-of-range index handed to SetLastTipIndex.
  if (g_lastTipIndex < 0 || g_lastTipIndex >= kTipCount) {
    g_lastTipIndex = static_cast<tl_int32>(links.NextMtRandom() % static_cast<tl_uint32>(kTipCount));
  }
  // The sum wraps inside the table: a remembered 60 with an offset of 5 gives 65 % 62 = 3. A new
  // dialog's tip timer starts at 0, so its first visible update already steps on, here to tip 4.
  tipIndex = static_cast<tl_int32>((static_cast<tl_uint32>(g_lastTipIndex) + links.NextMtRandom() % kTipCount) % kTipCount);
}

// Animates an icon by borrowing the picture of the object "soul_<frame>": texture index, rectangle
// and source are copied from shape to shape. If the frame's object or a shape is missing, the icon
// keeps its previous picture but is still shown.
void ZarnMenuDlgNowLoading::CopySoulFrame(const tl_wchar* icon, tl_int32 frame) {
  tl_wchar name[16];
  TLFormatW(name, 16, u"soul_%d", frame);
  EzMenu::EzMenuDlgObj* source = FindDlgObj(name);
  EzMenu::EzMenuDlgObj* target = FindDlgObj(icon);
  if (!target) return;
  EzMenu::DynamicUI::CMenuShape* from = source ? source->GetShape() : nullptr;
  EzMenu::DynamicUI::CMenuShape* to = target->GetShape();
  if (from && to) {
    to->SetTextureIndex(from->GetTextureIndex());
    tl_uint32 leftTop = 0, rightBottom = 0;
    from->GetTextureRect(leftTop, rightBottom);
    to->SetTextureRect(leftTop, rightBottom);
    to->SetTextureSource(from->GetTextureSource());
  }
  target->SetVisible(true);
}

void ZarnMenuDlgNowLoading::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  MenuMan* menu = LoadingMenu();
  if (IsVisible() && menu) {
    const tl_int32 phase = menu->GetNowLoadingState();
    if (phase != 0) {
      // The counters advance per update, not by dt, so the animation speed follows the frame rate.
      // Starting at 0 and 50 and stepping together modulo 100, the two icons stay half a cycle
      // apart; phase 0 restores that spacing.
      animIconNum1 = (animIconNum1 + 1) % 100;
      animIconNum2 = (animIconNum2 + 1) % 100;
    } else {
      animIconNum1 = 0;
      animIconNum2 = 50;
    }
    MenuUserTextureStates& states = MenuUserTexture::GetStates();
    switch (phase) {
      case 1:
        screenId = menu->GetNowLoadingScreenId();
        // The fade waits until the chosen picture is in use (status 1). An invalid index means
        // there is no picture to wait for, so the timer runs at once. The id is read again on each
        // update in this phase, so a late choice is still picked up.
        if (!MenuUserTexture::IsValidIndex(screenId) || states.state[screenId] == 1) fadeTimer += dt;
        if (fadeTimer > 0.5f) {
          fadeTimer = 0.5f;
          menu->SetNowLoadingState(2);
        }
        break;
      case 2:
        fadeTimer = 0.25f;
        break;
      case 3:
        fadeTimer -= dt;
        if (fadeTimer < 0.0f) {
          fadeTimer = 0.0f;
          menu->SetNowLoadingState(4);
          // Only once the timer has run out are the pictures given up; marking them earlier would
          // ask for their release while the screen is still fading.
          ReleasePicturesInUse();
        }
        break;
      case 4:
        // Repeated while phase 4 lasts, so a picture that only now reaches status 1 is also
        // marked.
        ReleasePicturesInUse();
        break;
      default:
        break;
    }
    tipTimeLeft -= dt;
    // The timer is set anew rather than topped up, so one long update advances a single tip and
    // the excess time is dropped. Index 61 is followed by 0.
    if (tipTimeLeft <= 0.0f) {
      tipTimeLeft = tipSwitchTime;
      tipIndex = (tipIndex + 1) % kTipCount;
    }
    tipItemId = TipItemId(tipIndex);
    tipTableItemId = tipItemId;
    if (phase != 0) {
      CopySoulFrame(u"icon_soul1", animIconNum1);
      CopySoulFrame(u"icon_soul2", animIconNum2);
    } else {
      for (const tl_wchar* icon : {u"icon_soul1", u"icon_soul2"}) {
        if (EzMenu::EzMenuDlgObj* o = FindDlgObj(icon)) o->SetVisible(false);
      }
    }
    // Without a message manager an empty text is passed, which selects the fallback literal.
    const MsgMan* messages = MsgMan::GetInstance();
    SetTagFromText(400, messages ? messages->GetItemName(tipItemId) : MsgText(), u"?ItemName?");
    SetTagFromText(401, messages ? messages->GetItemCaption(tipItemId) : MsgText(), u"?ItemCaption?");
    // The item's icon comes from the icon dialog and the item's parameter row; neither
    // is offered to the loading screen here, so the icon stays hidden.
    if (EzMenu::EzMenuDlgObj* icon = FindDlgObj(u"icon")) icon->SetVisible(false);
  }
  // Runs even while hidden. A timer of 0.5 gives 255 and 0.125 gives 63.75, cut to 63. The limits
  // of 0 and 0.5 applied in the fading phases keep the result within a byte; above that the mask
  // would wrap it round to a low alpha.
  fadeAlpha = fadeTimer * 255.0f * 2.0f;
  SetAlpha(static_cast<tl_uint8>(static_cast<tl_int32>(fadeAlpha) & 0xFF));
}

}  // namespace NS_ZARN
