/*
 * Runs a help pop-up: a cursor on one registered item, that item's message, and a box sized and
 * placed to suit both. Item objects hand their screen rectangle and neighbour ids to
 * MenuContentsHelpManImp in Setup and withdraw them on destruction, so the manager links items and
 * pop-up. OnOpen takes the group and first item from ContentsHelpRequest and caches the objects
 * and laid-out rectangles. Update then goes from input and outside requests to the animation, the
 * text, the item's rectangle, the cursor and finally the layout, which measures the text just set.
 */
#include "Source/MenuInGame/World/ZarnMenuDlgContentsHelp.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/Menu/MenuContentsHelp.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgContentsHelp, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgObjContentsHelpItem, EzMenuDlgObj);

::TLRF::TLRuntimeClass* ZarnMenuDlgContentsHelp::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgContentsHelp>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgContentsHelp::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgObjContentsHelpItem::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgObjContentsHelpItem>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgObjContentsHelpItem::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using namespace ingame;

// 127 passes unchanged, while 128 or -5 becomes -1; a plain cast would turn 200 into -56.
tl_int8 NeighbourWord(tl_int32 word) { return word >= 0 && word < 128 ? static_cast<tl_int8>(word) : -1; }

}  // namespace

// ---------------------------------------------------------------------------------------
// The items

ZarnMenuDlgObjContentsHelpItem::~ZarnMenuDlgObjContentsHelpItem() {
  MenuContentsHelpManImp* help = MenuContentsHelpManImp::GetInstance();
  if (registered && help) help->ReleaseItem(static_cast<tl_uint8>(words[0]), static_cast<tl_uint8>(words[1]));
}

bool ZarnMenuDlgObjContentsHelpItem::Setup(const EzMenu::DynamicUI::MenuLayoutView& record,
                                           EzMenu::DynamicUI::CMenuResourceFactory* factory, EzMenu::EzMenuDialog* dialog) {
  // The base's result is returned on every path, so an item that can't be registered doesn't make
  // the set-up fail.
  const bool ok = EzMenuDlgObj::Setup(record, factory, dialog);
  const EzMenu::DynamicUI::MenuLayoutView parameters = GetControlParameters();
  for (tl_int32 i = 0; i < 7; ++i) words[i] = parameters.I32(static_cast<tl_uint32>(4 * i));
  MenuContentsHelpManImp* help = MenuContentsHelpManImp::GetInstance();
  // Group and item are bytes of the manager; a word outside them names no item.
  if (!help || registered || words[0] < 0 || words[0] > 255 || words[1] < 0 || words[1] > 127) return ok;
  EzMenu::EzMenuRect r = GetRect();
  // LayoutPopup compares item rectangles with the middle of the screen, so the local rectangle is
  // converted before the manager gets it.
  LocalToScreen(r);
  const tl_float32 rect[4] = {r.left, r.top, r.right, r.bottom};
  registered = help->AddItem(rect, static_cast<tl_uint8>(words[0]), static_cast<tl_uint8>(words[1]),
                             NeighbourWord(words[2]), NeighbourWord(words[3]), NeighbourWord(words[4]),
                             NeighbourWord(words[5]), words[6]);
  return ok;
}

// ---------------------------------------------------------------------------------------
// The pop-up

void ZarnMenuDlgContentsHelp::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 1016 && (value.IsInt() || value.IsFloat()) && MenuPropertyInt(value) == 0) requestedAnimation = 1;
}

// The rectangles are copied before LayoutPopup first changes the pop-up, so each frame scales from
// the laid-out size and not from the previous frame's result. Objects that aren't found stay null,
// which the later methods check.
void ZarnMenuDlgContentsHelp::OnOpen() {
  const ContentsHelpRequest& request = ContentsHelpRequest::Get();
  group = request.group;
  currentItem = request.layout;
  popupObject = FindDlgObj(u"R05_pop_up");
  EzMenu::EzMenuDialog* nested = popupObject ? popupObject->GetNestedDialog() : nullptr;
  textObject = nested ? nested->FindDlgObj(u"text_message") : nullptr;
  bgObject = nested ? nested->FindDlgObj(u"bg") : nullptr;
  if (textObject) textRect = textObject->GetRect();
  if (bgObject) bgRect = bgObject->GetRect();
  if (popupObject) popupRect = popupObject->GetRect();
}

// Only asks for the closing animation; UpdateAnimation ends the state when it has finished. A
// pending closeRequest is cleared because Update tests it right after HandleInput and would play
// the sound a second time.
void ZarnMenuDlgContentsHelp::Close() {
  requestedAnimation = 2;
  Sound(0);
  if (MenuContentsHelpManImp* help = MenuContentsHelpManImp::GetInstance()) help->closeRequest = 0;
}

void ZarnMenuDlgContentsHelp::HandleInput() {
  struct Move {
    tl_int32 bit, direction;
    bool tested;
  };
  static constexpr Move kMoves[8] = {{142, 0, false}, {134, 0, true}, {143, 2, false}, {135, 2, true},
                                     {145, 1, false}, {136, 1, true}, {144, 3, false}, {137, 3, true}};
  for (const Move& m : kMoves) {
    if (!TestInputBit(m.bit)) continue;
    const MenuContentsHelpManImp* help = MenuContentsHelpManImp::GetInstance();
    const tl_uint8 next = help ? help->NeighbourStep(group, currentItem, m.direction, m.tested) : currentItem;
    if (next != currentItem) Sound(0);
    currentItem = next;
    // Returns even if the cursor stayed put, so a direction bit hides the two closing bits in the
    // same frame.
    return;
  }
  if (TestInputBit(151)) {
    Close();
  } else if (TestInputBit(154)) {
    // Unlike Close, this ends the state at once, with no closing animation.
    SetState(kState, 0);
    Sound(0);
  }
}

// requestedAnimation is what is wanted (1 open, 2 close), currentAnimation what was last acted on.
// A request that arrives while an animation plays turns that one round instead of starting
// another. For example, 1 starts R05_open_menu; a 2 midway reverses it and is stored; once nothing
// plays, the state becomes 0.
void ZarnMenuDlgContentsHelp::UpdateAnimation() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const bool playing = system && system->QueryDialogAnimationPlaying(GetName(), 0).AsInt() != 0;
  if (requestedAnimation != currentAnimation) {
    if (playing) {
      SetAnimationSpeed(-1.0f, 0);
    } else if (system && (requestedAnimation == 1 || requestedAnimation == 2)) {
      system->PlayDialogAnimation(GetName(), requestedAnimation == 1 ? u"R05_open_menu" : u"R05_close_menu", 1.0f, 0);
    }
    currentAnimation = requestedAnimation;
  } else if (!playing && currentAnimation == 2) {
    SetState(kState, 0);
  }
}

void ZarnMenuDlgContentsHelp::LayoutPopup() {
  if (!popupObject) return;
  EzMenu::EzMenuRect r = popupRect;
  if (messageId != -1 && textObject) {
    tl_wchar text[512] = {};
    textObject->GetText(text, 512);
    float width = 0.0f, height = 0.0f;
    MeasureMenuText(8, text, 0, &width, &height);
    const float textWidth = textRect.right - textRect.left;
    const float textHeight = textRect.bottom - textRect.top;
    // Without a font system nothing is measured: the pop-up keeps its laid-out size.
    if (width > 0.0f && height > 0.0f && textWidth > 0.0f && textHeight > 0.0f) {
      const float h = width / textWidth;
      const float v = height / textHeight;
      // Scaling both edges scales their distance: edges 100 and 500 with a text 300 wide in a box
      // 200 wide give h = 1.5, edges 150 and 750, and a width of 600. Only the size is used below,
      // not the shifted position.
      r.left *= h;
      r.right *= h;
      r.top *= v;
      r.bottom *= v;
    }
  }
  const float w = r.right - r.left;
  const float ht = r.bottom - r.top;
  const float left = itemRect[0], top = itemRect[1], right = itemRect[2], bottom = itemRect[3];
  float x, y;
  if (left < kScreenMiddle && right < kScreenMiddle) {
    x = left;
    y = bottom;
  } else if (left < kScreenMiddle && kScreenMiddle < right) {
    // Centred under an item that spans the middle: 600 to 700 with w = 200 gives x = 650 - 100 =
    // 550.
    x = (left + right) * 0.5f - w * 0.5f;
    y = bottom;
  } else if (left > kScreenMiddle && right > kScreenMiddle) {
    // Right edges line up, so a wide pop-up grows towards the middle: 800 to 900 with w = 300
    // gives x = 600.
    x = right - w;
    y = bottom;
  } else {
    // The comparisons above are strict, so an item with an edge exactly on 640 comes here and gets
    // the pop-up at its right side, level with its top.
    x = right;
    y = top;
  }
  popupObject->SetRect(EzMenu::EzMenuRect{x, y, x + w, y + ht});
}

void ZarnMenuDlgContentsHelp::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  HandleInput();
  MenuContentsHelpManImp* help = MenuContentsHelpManImp::GetInstance();
  if (help && help->closeRequest) {
    requestedAnimation = 2;
    Sound(0);
    help->closeRequest = 0;
  }
  ContentsHelpRequest& request = ContentsHelpRequest::Get();
  if (request.pendingLayout < 128) {
    if (request.pendingLayout != currentItem) Sound(0);
    currentItem = request.pendingLayout;
    request.pendingLayout = ContentsHelpRequest::kNone;
  }
  UpdateAnimation();
  const tl_int32 id = help ? help->GetMessageId(group, currentItem) : -1;
  // An item without a message keeps the last one shown.
  if (id != -1) messageId = id;
  if (textObject) {
    const MsgMan* msg = MsgMan::GetInstance();
    const MsgText text = msg ? msg->GetMenuCommon(messageId) : MsgText(u"?MenuCommon?");
    tl_wchar buffer[512] = {};
    if (text) text.CopyTo(buffer, 512);
    textObject->SetText(buffer);
  }
  if (help) help->GetItemRect(group, currentItem, itemRect);
  if (EzMenu::EzMenuDlgObj* cursor = FindDlgObj(u"cursor")) {
    cursor->SetRect(EzMenu::EzMenuRect{itemRect[0], itemRect[1], itemRect[2], itemRect[3]});
    cursor->SetVisible(currentItem != 255);
  }
  // Comes last because it reads back the text and uses the itemRect set above.
  LayoutPopup();
}

}  // namespace NS_ZARN
