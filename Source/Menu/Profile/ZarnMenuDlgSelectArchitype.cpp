/*
 * Lets the player pick one of four archetypes and shows its attribute values. State 39 is the
 * handshake: on 1 the dialog fades in and answers 2, then it reports 3 for a cancel, or 0 with the
 * choice in state 89. Each change of archetype goes through Refresh, which writes the name and
 * sends property 8110 to the graph object. The attribute panel class answers that property by
 * loading a parameter row and writing the numbers into its nested dialog.
 */
#include "Source/Menu/Profile/ZarnMenuDlgSelectArchitype.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgSelectArchitype, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgProfileParam, EzMenuDlgObj);

::TLRF::TLRuntimeClass* ZarnMenuDlgSelectArchitype::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSelectArchitype>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSelectArchitype::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgProfileParam::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgProfileParam>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgProfileParam::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

constexpr tl_int32 kStateArchetype = 39;
constexpr tl_int32 kStateSelectedProfile = 89;

tl_int32 ArchetypeState(tl_int32 n) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(n) : 0;
}
void SetArchetypeState(tl_int32 n, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(n, value);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The selection

tl_int32 ZarnMenuDlgSelectArchitype::ArchetypeNameText(tl_int32 index) {
  // The ids do not follow the index: 3 has 32121, which lies between those of 0 and 1.
  switch (index) {
    case 0: return 32120;
    case 1: return 32122;
    case 2: return 32123;
    case 3: return 32121;
    default: return 0;
  }
}

void ZarnMenuDlgSelectArchitype::Update(float dt) {
  if (!IsVisible()) {
    // Hiding breaks off a fade-in. State 39 is then still 1, so the next visible update refreshes
    // and fades in anew.
    opening = false;
    return;
  }
  ZarnMenuDialog::Update(dt);
  UpdateOpening();
  ApplyDialogAnswer();
  if (!opening) HandleInput();
}

void ZarnMenuDlgSelectArchitype::UpdateOpening() {
  const FadeMan* fades = FadeMan::GetInstance();
  // Without a fade manager the opening ends at the next update. Writing 2 also keeps the test
  // below from finding 1 and starting over in the same call.
  if (opening && (!fades || fades->GetRemaining(0) <= 0.0f)) {
    opening = false;
    SetArchetypeState(kStateArchetype, 2);
  }
  if (!opening && ArchetypeState(kStateArchetype) == 1) {
    Refresh();
    opening = true;
    if (FadeMan* fade = FadeMan::GetInstance()) fade->RequestFade(0, 0x00000000u, 1.0f);
  }
}

void ZarnMenuDlgSelectArchitype::ApplyDialogAnswer() {
  const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
  // 1 gives up the choice, with -1 in state 89; 0 and 2 return to the selection, and other values
  // change nothing.
  if (answer == 1) {
    SetArchetypeState(kStateArchetype, 0);
    SetArchetypeState(kStateSelectedProfile, -1);
  } else if (answer == 0 || answer == 2) {
    SetArchetypeState(kStateArchetype, 2);
  }
}

void ZarnMenuDlgSelectArchitype::HandleInput() {
  // Row 1 holds the archetype, row 2 the decision. 142 and 143 flip between them, while 134 only
  // leads to row 1 and 135 only to row 2.
  if (TestInputBit(142)) {
    cursorRow = cursorRow == 1 ? 2 : 1;
    PlaceCursor();
  } else if (TestInputBit(134)) {
    if (cursorRow == 2) cursorRow = 1;
    PlaceCursor();
  } else if (TestInputBit(143)) {
    cursorRow = cursorRow == 1 ? 2 : 1;
    PlaceCursor();
  } else if (TestInputBit(135)) {
    if (cursorRow == 1) cursorRow = 2;
    PlaceCursor();
  } else if (TestInputBit(137)) {
    PrevArchetype();
  } else if (TestInputBit(136)) {
    NextArchetype();
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    SetCancelled();
  }
}

void ZarnMenuDlgSelectArchitype::PrevArchetype() {
  if (cursorRow != 1) return;
  // Wraps within 0..3: from 0 the previous one is 3, and NextArchetype goes from 3 to 0.
  archetype = archetype - 1 < 0 ? 3 : archetype - 1;
  Refresh();
}

void ZarnMenuDlgSelectArchitype::NextArchetype() {
  if (cursorRow != 1) return;
  archetype = archetype + 1 > 3 ? 0 : archetype + 1;
  Refresh();
}

void ZarnMenuDlgSelectArchitype::Refresh() {
  if (EzMenuDlgObj* name = FindDlgObj(u"text_param_architype")) {
    tl_wchar text[128] = {};
    // Without a message manager the buffer stays empty and the name is shown blank.
    if (const MsgMan* msg = MsgMan::GetInstance()) msg->GetMenuOther(ArchetypeNameText(archetype)).CopyTo(text, 128);
    name->SetText(text);
  }
  // The index itself serves as the row id: archetype 2 asks for row 2.
  if (EzMenuDlgObj* graph = FindDlgObj(u"T06_graph")) graph->SetProperty(8110, VaRerez::VaRerezValue(archetype));
}

void ZarnMenuDlgSelectArchitype::PlaceCursor() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  tl_wchar target[16];
  TLFormatW(target, 16, u"cursor%d_0", cursorRow);
  // With either object missing the cursor keeps its old place.
  if (!FindDlgObj(u"cursor") || !FindDlgObj(target)) return;
  system->CopyDlgObjRect(GetName(), u"cursor", target);
}

void ZarnMenuDlgSelectArchitype::Decide() {
  if (cursorRow != 2) return;
  SetArchetypeState(kStateArchetype, 0);
  // Stored one higher, so 0..3 become 1..4.
  SetArchetypeState(kStateSelectedProfile, archetype + 1);
}

void ZarnMenuDlgSelectArchitype::SetCancelled() { SetArchetypeState(kStateArchetype, 3); }

// ---------------------------------------------------------------------------------------
// The attribute panel

void ZarnMenuDlgProfileParam::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  EzMenuDlgObj::SetProperty(id, value);
  if (id == 8110) {
    Load(MenuPropertyInt(value));
    Show();
  }
}

void ZarnMenuDlgProfileParam::Load(tl_int32 id) {
  CharaInitParamRef row;
  row.Set(id);
  // An id without a row keeps the old values, and Show then writes them again.
  if (!row.row) return;
  // A row cut short keeps the values it does not reach.
  for (tl_int32 i = 0; i < 8; ++i) {
    values[i] = row.row.U8(kFirstAttributeByte + static_cast<tl_uint32>(i), static_cast<tl_uint8>(values[i]));
  }
  GameDataMan* data = GameDataMan::GetInstance();
  const PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  // The ninth value does not come from the row: it is the local player's soul level, or 0 without
  // a player.
  values[8] = player ? player->param.SoulLv : 0;
}

void ZarnMenuDlgProfileParam::Show() {
  // The number texts belong to the nested dialog, not to this object; without that dialog the
  // loaded values are kept but not shown.
  EzMenu::EzMenuDialog* nested = GetNestedDialog();
  if (!nested) return;
  for (tl_int32 i = 0; i < kValues; ++i) {
    tl_wchar name[16];
    TLFormatW(name, 16, u"text_param%d", i);
    EzMenuDlgObj* text = nested->FindDlgObj(name);
    if (!text) continue;
    tl_wchar shown[16];
    TLFormatW(shown, 16, u"%d", values[i]);
    text->SetText(shown);
  }
  if (EzMenuDlgObj* cursor = nested->FindDlgObj(u"cursor")) cursor->SetVisible(false);
}

}  // namespace NS_ZARN
