/*
 * Runs the main screen of the face editor and the small name and gender panel beside it. Input
 * that changes something ends in AdjustRow, DecideRow or Cancel, which work on the current cursor
 * row and write to the local player's face, to a pending field or to menu state 37. A visible
 * update then reads the face back into the rows, applies a pending base face and moves the fade
 * transition on. Open has to run first, because it creates the sliders, takes the values the
 * restore row returns to and registers the pointer targets.
 */
#include "Source/Menu/Create/ZarnMenuDlgFaceEdit.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Create/CreateMenuSupport.h"
#include "Source/Menu/Create/FaceEditAccess.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFaceEdit, ZarnMenuDlgListbox);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFaceEditPreview, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgFaceEdit::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgFaceEdit>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgFaceEdit::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgFaceEditPreview::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgFaceEditPreview>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgFaceEditPreview::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

using namespace charcreate;

namespace {

// Indexed like the placeholders T03_slider00 to T03_slider03 in Open, and RefreshRows sends
// similarity, age, gender and deformation by the same indices, so the three places must keep one
// order.
const tl_wchar* const kSliders[4] = {u"INS_Slider_Similar", u"INS_Slider_Age", u"INS_Slider_Gender",
                                     u"INS_Slider_Deformation"};
// One key guide id for each cursor row, read through KeyGuideOfRow. The ids do not rise with the
// rows, so an entry has to move along with its row.
const tl_int32 kFaceEditGuides[ZarnMenuDlgFaceEdit::kRows] = {43001, 43002, 43007, 43004, 43005,
                                                        43013, 43011, 43012, 43003, 43006};

// One step of a ten-choice row: up past 9 goes to 0, down below 0 to 9 (an index above 9
// taken over at opening steps down by one).
tl_int32 Step10(tl_int32 v, tl_int32 sign) {
  if (sign > 0) return v + 1 > 9 ? 0 : v + 1;
  return v - 1 < 0 ? 9 : v - 1;
}

}  // namespace

namespace {

// The name of the "FaceGenParam" row of an id (false without the row; an unnamed row
// has the empty name).
bool FaceRowName(tl_int32 id, tl_wchar* out, tl_int32 capacity) {
  // Ended before the first return, so a caller that gets false still holds a readable string.
  out[0] = 0;
  const SoloParamMan* solo = SoloParamMan::GetInstance();
  const ParamResCap* table = solo ? solo->GetSlotTable(kSoloFaceGenParam) : nullptr;
  const tl_uint8* data = table ? table->GetData() : nullptr;
  if (!data || id < 0) return false;
  const tl_int32 index = ParamFindRowIndexById(data, static_cast<tl_uint32>(id));
  if (index < 0) return false;
  const char* name = ParamGetRowNameAt(data, index);
  tl_int32 n = 0;
  // Stops one short of capacity to leave room for the terminator: with capacity 2 a single
  // character is kept, enough for callers that just ask whether the row exists. The step through
  // unsigned char keeps bytes above 127 from being sign-extended into other characters.
  for (; name && name[n] && n + 1 < capacity; ++n) out[n] = static_cast<tl_wchar>(static_cast<unsigned char>(name[n]));
  out[n] = 0;
  return true;
}

tl_uint8 ColourByte(tl_float32 v) {
  // The negated test also catches NaN, which would pass a plain v <= 0 check and reach the cast.
  // Inside the range the value is rounded: 0.5 gives 127.5 + 0.5 = 128.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<tl_uint8>(v * 255.0f + 0.5f);
}

// The two actions act when their item is decided: the copy only on the two-button
// decide its label names ("□+○").
void UpdateCopyItem(ZarnMenuDlgFaceEdit* owner, const DbgMenuInput& input, tl_int32) {
  if (input.IsHeldDecide()) owner->CopyFaceToDebugRow();
}
void UpdateSendItem(ZarnMenuDlgFaceEdit* owner, const DbgMenuInput& input, tl_int32) {
  if (input.flags & DbgMenuInput::kDecide) owner->SendDebugRowToFace();
}
void DrawCopyItem(ZarnMenuDlgFaceEdit* owner, DbgMenuDraw& draw, tl_int32) {
  tl_wchar name[64];
  if (FaceRowName(owner->debugParamId, name, 64)) {
    draw.PrintLineF(u"MenuData copy to FaceGenParam[%s]【Push □+○ 】", name);
  } else {
    draw.PrintLine(u"FaceGenParam is Not Found");
  }
}
void DrawSendItem(ZarnMenuDlgFaceEdit* owner, DbgMenuDraw& draw, tl_int32) {
  tl_wchar name[64];
  if (FaceRowName(owner->debugParamId, name, 64)) {
    draw.PrintLineF(u"Send FaceGenParam[%s] to Menu【Push L1+○ 】", name);
  } else {
    draw.PrintLine(u"FaceGenParam is Not Found");
  }
}

}  // namespace

ZarnMenuDlgFaceEdit::ZarnMenuDlgFaceEdit() {
  // Both phase fields start from the live state, so the first update does not compare it with the
  // default 0, which stands for a closed screen.
  phase = State(kPhaseState);
  previousPhase = phase;
  MenuMan* menu = MenuMan::GetInstance();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  // Without a menu manager or its debug node, debugPage stays null and the screen runs without the
  // page.
  if (!root) return;
  debugPage = AddDbgMenuStaticLabelNode(root, u"FACE EDIT MENU");
  // The page is given the addresses of this object's fields, and its two callback items are given
  // the object itself, so it must not outlive the dialog; the destructor removes it.
  AddDbgMenuTweaker<tl_int32>(debugPage, &hairColourIndex, u"m_val_hairCol : %d", 0, 99, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugPage, &debugParamId, u"Select FaceGenParam ID : [%d]", 0, 99999999, 1, 0, 1.0f);
  AddDbgMenuCallbackItem<ZarnMenuDlgFaceEdit>(debugPage, this, &UpdateCopyItem, &DrawCopyItem, 0);
  AddDbgMenuCallbackItem<ZarnMenuDlgFaceEdit>(debugPage, this, &UpdateSendItem, &DrawSendItem, 0);
}

ZarnMenuDlgFaceEdit::~ZarnMenuDlgFaceEdit() {
  if (ZarnMenuSys* system = SystemOf(this)) system->ClearLayoutCheckEntries();
  DbgMenuRemoveOwned(debugPage);
}

bool ZarnMenuDlgFaceEdit::CopyFaceToDebugRow() const {
  const PlayerGameData* player = LocalPlayer();
  tl_wchar name[2];
  if (!player || !FaceRowName(debugParamId, name, 2)) return false;
  const FaceData& face = player->faceData;
  for (tl_int32 i = 0; i < 50; ++i) {
    SetFaceGenParamA(debugParamId, i, face.Shape()[i]);
    SetFaceGenParamB(debugParamId, i, face.Texture()[i]);
  }
  // Slot 0 takes the hairstyle and the six after it the colours: c = 2 writes the last hair
  // channel to slot 3 and the last eye channel to slot 6.
  SetFaceGenParamExtra(debugParamId, 0, player->param.HairType);
  for (tl_int32 c = 0; c < 3; ++c) {
    SetFaceGenParamExtra(debugParamId, 1 + c, ColourByte(face.GetHair(c)));
    SetFaceGenParamExtra(debugParamId, 4 + c, ColourByte(face.GetEye(c)));
  }
  return true;
}

bool ZarnMenuDlgFaceEdit::SendDebugRowToFace() {
  PlayerGameData* player = LocalPlayer();
  tl_wchar name[2];
  if (!player || !FaceRowName(debugParamId, name, 2)) return false;
  FaceGenParamRef row;
  row.Set(debugParamId);
  ApplyFaceParamRow(*player, debugParamId, true);
  // Comes after the row has been put into the player's face, so that the edit target picks up the
  // new values and not the old ones.
  if (FaceEditTarget* target = LocalFaceTarget()) target->LoadFaceData();
  hairIndex = row.row.U8(100, 0);
  // The byte comes from data and may lie past the hairstyle list, so it falls back to 0 before it
  // is applied and shown in the hairstyle row.
  if (hairIndex >= kHairStyles) hairIndex = 0;
  SetHairByIndex(*player, hairIndex);
  return true;
}

tl_int32 ZarnMenuDlgFaceEdit::KeyGuideOfRow(tl_int32 row) { return row >= 0 && row < kRows ? kFaceEditGuides[row] : -1; }

void ZarnMenuDlgFaceEdit::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  if (id == 1004) {
    Open();
  } else if (id == 1016) {
    // A value that is no number counts as 0 and requests transition 1, the number 1 requests
    // transition 2, and another number such as 2 leaves the request alone. This just notes the
    // request; UpdateTransition acts on it in a visible update.
    const bool number = value.IsInt() || value.IsFloat();
    const tl_int32 n = number ? value.AsInt() : 0;
    if (!number || n == 0) {
      requestedTransition = 1;
    } else if (n == 1) {
      requestedTransition = 2;
    }
  }
}

void ZarnMenuDlgFaceEdit::Open() {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    for (tl_int32 i = 0; i < 4; ++i) {
      tl_wchar object[24];
      TLFormatW(object, 24, u"T03_slider%02d", i);
      // The instance gets its name from kSliders, and SendSlider later finds it by that name. A
      // layout without the placeholder gets no slider, and its value is then dropped quietly.
      if (FindDlgObj(object)) system->CreateNestedDialog(GetName(), object, u"T03_slider", kSliders[i], u"ZarnMenuDlgSlider");
    }
  }
  // The qualified calls go straight to the listbox, past this class's own handling of 1004 and
  // 1016.
  ZarnMenuDlgListbox::SetProperty(kVisibleRowsProperty, VaRerez::VaRerezValue(kRows));
  ZarnMenuDlgListbox::SetProperty(kColumnsProperty, VaRerez::VaRerezValue(1));
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(kRows));
  PlayerGameData* player = LocalPlayer();
  // The saved copies are what the restore row goes back to, so they are taken here, before input
  // can change the selected ones. Without a player they are 0.
  savedBaseFace = selectedBaseFace = player ? player->param.FaceType : 0;
  // Starts from the face committed last, not from the player's. If that was 0 and the player has
  // face 3, the two differ and the next visible update applies base face 3.
  appliedBaseFace = lastCommittedBaseFace;
  // A one-time request: it is handed over to forceBaseFace and cleared, so the next opening does
  // not reload the face again on its account.
  if (forceBaseFaceOnOpen) {
    forceBaseFace = true;
    forceBaseFaceOnOpen = false;
  }
  hairIndex = savedHairIndex = player ? HairIndexOfModel(player->equipGameData.GetSlotItemId(kHairSlot)) : 0;
  hairColourIndex = savedHairColourIndex = player ? player->param.HairEyesColor : 0;
  if (FaceEditTarget* target = LocalFaceTarget()) target->LoadFaceData();
  SetState(264, 1000);
  RegisterTargets();
}

void ZarnMenuDlgFaceEdit::RegisterTargets() {
  for (tl_int32 i = 0; i <= 10; ++i) {
    tl_wchar object[16];
    TLFormatW(object, 16, u"cursor%d_0", i);
    AddTarget(this, object, 100 + i);
  }
  // The target without an object carries the key on which event 6 cancels the screen.
  AddTarget(this, nullptr, 99999999);
  for (tl_int32 i = 0; i <= 6; ++i) {
    tl_wchar object[16];
    TLFormatW(object, 16, u"arrow0_%d", i);
    // Arrows 0, 5 and 6 belong to rows 0, 6 and 7, the ten-choice rows, and get larger values than
    // the four slider arrows, which have to cover a much longer range.
    const bool slow = i == 0 || i == 5 || i == 6;
    AddArrowTarget(this, object, 200 + i, slow ? 1.0f : 0.3f, slow ? 0.5f : 0.01f);
  }
}

void ZarnMenuDlgFaceEdit::Update(float dt) {
  // Sampled before the visibility check, so the pair keeps following state 37 while the screen is
  // hidden.
  previousPhase = phase;
  phase = State(kPhaseState);
  if (!IsVisible()) return;
  ZarnMenuDlgListbox::Update(dt);
  // Runs before ApplyBaseFace, so the name of a newly chosen base face appears one update after
  // the face itself has been applied.
  RefreshRows();
  UpdateKeyGuide();
  ApplyBaseFace();
  UpdateTransition();
}

void ZarnMenuDlgFaceEdit::OnInput() {
  if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
  } else if (TestInputBit(140)) {
    // The size of 5 matters to the slider rows; the other rows look at the sign alone.
    AdjustRow(5);
  } else if (TestInputBit(141)) {
    AdjustRow(-5);
  } else if (TestInputBit(150)) {
    DecideRow();
  } else if (TestInputBit(151)) {
    Cancel();
  }
}

void ZarnMenuDlgFaceEdit::OnCursorMoved(bool, bool moved) {
  if (moved) Sound(0);
}

void ZarnMenuDlgFaceEdit::PlaceCursor() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  tl_wchar target[16];
  TLFormatW(target, 16, u"cursor%d_0", m_cursorRow);
  if (system && FindDlgObj(u"cursor") && FindDlgObj(target)) system->CopyDlgObjRect(GetName(), u"cursor", target);
}

void ZarnMenuDlgFaceEdit::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  // Tests the live state, while phase and previousPhase hold what the last two updates saw. The
  // cancel test below relies on that difference.
  if (State(kPhaseState) != 2) return;
  const bool rowKey = key >= 100 && key <= 110;
  const bool arrowKey = key >= 200 && key <= 206;
  if (event == 2 && rowKey) {
    m_cursorRow = key - 100;
    DecideRow();
  } else if (event == 3 && arrowKey) {
    // Presses up to the first bound step down, those from the second bound step up, and those
    // between do nothing. The step goes to the current cursor row, not to a row worked out from
    // the key; event 8 is what moves the cursor to an arrow's row.
    if (info.relative[0] <= info.values[0]) {
      AdjustRow(-5);
    } else if (info.relative[0] >= info.values[1]) {
      AdjustRow(5);
    }
  } else if (event == 6 && key == 99999999) {
    // The phase must have been 2 for two updates running. When the part list closes and sets the
    // state back to 2, both samples are still older, so the same event cannot cancel this screen
    // as well.
    if (phase == 2 && previousPhase == 2) Cancel();
  } else if (event == 8 && (rowKey || arrowKey)) {
    // The arrows skip row 1, which has nothing to adjust: key 201 stands for row 2 and key 206 for
    // row 7.
    static const tl_int32 kArrowRows[7] = {0, 2, 3, 4, 5, 6, 7};
    const tl_int32 row = rowKey ? key - 100 : kArrowRows[key - 200];
    if (row != m_cursorRow) {
      m_cursorRow = row;
      OnCursorMoved(false, true);
    }
  }
}

// The limits are silent even when the value moves: 249 + 5 = 254 sounds, 250 + 5 = 255 is set to
// 254 without a sound, and 3 - 5 ends at 0 in the same way.
void ZarnMenuDlgFaceEdit::StepSlider(tl_int32& value, tl_int32 d) {
  value += d;
  if (value < 0) {
    value = 0;
  } else if (value >= 255) {
    value = 254;
  } else {
    Sound(400);
  }
}

void ZarnMenuDlgFaceEdit::AdjustRow(tl_int32 d) {
  const tl_int32 sign = d > 0 ? 1 : -1;
  PlayerGameData* player = LocalPlayer();
  switch (m_cursorRow) {
    case 0:
      // Notes the choice and nothing more; ApplyBaseFace sees that it differs from the applied
      // face and loads it.
      selectedBaseFace = Step10(selectedBaseFace, sign);
      Sound(400);
      break;
    case 2:
      // Similarity is not written to the face here. It lives in this field until the row is
      // decided, unlike the three sliders below.
      StepSlider(similarity, d);
      break;
    case 3:
      StepSlider(age, d);
      // Has to reach the face at once, because RefreshRows reads the age back from there and would
      // otherwise undo the step. Gender and deformation follow the same rule.
      SetFaceParam(101, age);
      break;
    case 4:
      StepSlider(gender, d);
      SetFaceParam(102, gender);
      break;
    case 5:
      StepSlider(deformation, d);
      SetFaceParam(104, deformation);
      break;
    case 6:
      hairIndex = Step10(hairIndex, sign);
      Sound(400);
      if (player) SetHairByIndex(*player, hairIndex);
      break;
    case 7:
      hairColourIndex = Step10(hairColourIndex, sign);
      Sound(400);
      if (player) SetHairColour(*player, hairColourIndex);
      break;
    case 8:
      // Rows 8 and 9 have no value, so a step in either direction moves the cursor from one to the
      // other.
      m_cursorRow = 9;
      Sound(0);
      break;
    case 9:
      m_cursorRow = 8;
      Sound(0);
      break;
    default:
      break;
  }
}

void ZarnMenuDlgFaceEdit::DecideRow() {
  PlayerGameData* player = LocalPlayer();
  switch (m_cursorRow) {
    case 1:
      Sound(100);
      SendFaceInstanceParam(99, 0);
      break;
    case 2:
      // Similarity is sent together with the deformation, which RefreshRows has kept equal to the
      // face's own value.
      SendFaceInstanceParam(103, similarity);
      SendFaceInstanceParam(104, deformation);
      Sound(100);
      break;
    case 8:
      Sound(100);
      selectedBaseFace = savedBaseFace;
      // The selected face may equal the applied one although sliders have been moved since.
      // Without the flag ApplyBaseFace would return early and those changes would stay.
      forceBaseFace = true;
      hairIndex = savedHairIndex;
      if (player) SetHairByIndex(*player, hairIndex);
      hairColourIndex = savedHairColourIndex;
      if (player) SetHairColour(*player, hairColourIndex);
      break;
    case 9:
      Sound(100);
      // Phase 3 passes pointer input to the part list; this screen takes none until the phase is 2
      // again.
      SetState(kPhaseState, 3);
      break;
    default:
      break;
  }
}

void ZarnMenuDlgFaceEdit::Cancel() {
  Sound(200);
  SetState(kPhaseState, 5);
}

void ZarnMenuDlgFaceEdit::SendSlider(const tl_wchar* name, tl_int32 value) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenu::EzMenuDialog* slider = system ? system->FindDialog(name) : nullptr;
  if (!slider) return;
  slider->SetProperty(8073, VaRerez::VaRerezValue(256));
  slider->SetProperty(8072, VaRerez::VaRerezValue(value));
}

void ZarnMenuDlgFaceEdit::RefreshRows() {
  SetObjText(this, u"text_base0", MenuOther(133300 + appliedBaseFace));
  SendSlider(kSliders[0], similarity);
  // Read back on each visible update, so changes made by the random face, the debug page or the
  // detail editor show up here and the next step starts from them.
  age = GetFaceParam(101);
  SendSlider(kSliders[1], age);
  gender = GetFaceParam(102);
  SendSlider(kSliders[2], gender);
  deformation = GetFaceParam(104);
  SendSlider(kSliders[3], deformation);
  const PlayerGameData* player = LocalPlayer();
  // The model depends on the gender as well as on the index, so the name is looked up anew each
  // time; without a player gender 0 is used.
  SetObjText(this, u"text_base1", ProtectorName(HairModelId(hairIndex, player ? player->param.Gender : 0)));
  SetObjText(this, u"text_base2", MenuOther(135070 + hairColourIndex));
  PlaceCursor();
}

void ZarnMenuDlgFaceEdit::UpdateKeyGuide() {
  const tl_int32 id = KeyGuideOfRow(m_cursorRow);
  if (id < 0) return;
  SetKeyGuideMsgTags(id);
  if (State(17) != 0 || IsGeneralDialogOwnerPresent()) {
    // Has to follow SetKeyGuideMsgTags, so that the text set here is the one that remains while a
    // dialog is up.
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagText(398, u"");
  }
  SetState(78, id);
  SetState(79, id);
}

void ZarnMenuDlgFaceEdit::ApplyBaseFace() {
  if (selectedBaseFace == appliedBaseFace && !forceBaseFace) return;
  // The request is used up before the player check, so one made without a player is dropped and
  // not tried again at every update.
  appliedBaseFace = selectedBaseFace;
  forceBaseFace = false;
  PlayerGameData* player = LocalPlayer();
  if (!player) return;
  player->param.FaceType = static_cast<tl_uint8>(selectedBaseFace);
  // The qualifier is needed, as the member function of the same name hides the free one. The
  // player's face is filled first and the edit target reloads from it afterwards.
  charcreate::ApplyBaseFace(*player, selectedBaseFace, true);
  if (FaceEditTarget* target = player->faceData.editTarget) target->LoadFaceData();
}

void ZarnMenuDlgFaceEdit::UpdateTransition() {
  FadeMan* fades = FadeMan::GetInstance();
  // A new request starts its fade here and is finished by later updates. For example, 1016 with 1
  // sets the request to 2; this update starts the fade to black, and the first later one that
  // finds it done sets phase 0 and commits the face.
  if (requestedTransition != currentTransition) {
    if (!FadeDone()) {
      if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
        // A fade is still running, so no second one is started; the layout dialog's animation
        // speed is set to -1 and the running fade is waited for instead.
        if (EzMenu::EzMenuDialog* layout = system->FindDialog(u"DIALOG_配置ダイアログ")) layout->SetAnimationSpeed(-1.0f, 0);
      }
    } else if (fades) {
      if (requestedTransition == 1) {
        // The layer is set to the opposite end before each fade: opaque before clearing the
        // screen, transparent before covering it.
        fades->SetLayerColour(0, FadeColour{0.0f, 0.0f, 0.0f, 1.0f});
        fades->RequestFade(0, 0x00000000u, 0.5f);
      } else if (requestedTransition == 2) {
        fades->SetLayerColour(0, FadeColour{0.0f, 0.0f, 0.0f, 0.0f});
        fades->RequestFade(0, 0xFF000000u, 0.25f);
      }
    }
    currentTransition = requestedTransition;
    return;
  }
  if (currentTransition == 0 || !FadeDone()) return;
  if (currentTransition == 1) {
    SetState(kPhaseState, 2);
  } else if (currentTransition == 2) {
    SetState(kPhaseState, 0);
    // Kept for the next Open, which compares the player's base face with it to see whether the
    // face has to be applied again.
    lastCommittedBaseFace = appliedBaseFace;
    if (FaceEditTarget* target = LocalFaceTarget()) target->CommitFace();
  }
  // Clearing both lets the same transition be requested again; with the old value left in place it
  // would not count as a change.
  currentTransition = requestedTransition = 0;
}

// ---------------------------------------------------------------------------------------
// The preview companion

float ZarnMenuDlgFaceEditPreview::viewLayout[4] = {};

ZarnMenuDlgFaceEditPreview::ZarnMenuDlgFaceEditPreview() {
  MenuMan* menu = MenuMan::GetInstance();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  if (!root) return;
  debugPage = AddDbgMenuStaticLabelNode(root, u"FACE EDIT VIEWER");
  static const tl_wchar* const kLabels[4] = {u"view Layout X: %.2f", u"view Layout Y: %.2f", u"view Layout Z: %.2f",
                                             u"view Layout W: %.2f"};
  // The values edited are the static ones, so the page of one preview changes the layout for all
  // of them.
  for (tl_int32 i = 0; i < 4; ++i) AddDbgMenuTweaker<tl_float32>(debugPage, &viewLayout[i], kLabels[i], 0.0f, 10000.0f, 1.0f, 0, 1.0f);
}

ZarnMenuDlgFaceEditPreview::~ZarnMenuDlgFaceEditPreview() { DbgMenuRemoveOwned(debugPage); }

void ZarnMenuDlgFaceEditPreview::OnOpen() {
  const EzMenuDlgObj* edge = FindDlgObj(u"edge_view");
  // Without the edge object the four values stay as the last opening or the debug page left them.
  if (!edge) return;
  viewLayout[0] = GetRect().left;
  viewLayout[1] = GetRect().top;
  viewLayout[2] = edge->GetRect().right;
  viewLayout[3] = edge->GetRect().bottom;
}

void ZarnMenuDlgFaceEditPreview::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
  EzMenuDlgObj* name = FindDlgObj(u"text_player_name");
  EzMenuDlgObj* sex = FindDlgObj(u"text_player_sex");
  if (name && sex) {
    const PlayerGameData* player = LocalPlayer();
    // Zero-filled and longer than the 17 characters that may be copied, so the text is ended even
    // when the name fills all of them.
    tl_wchar text[32] = {};
    if (player) {
      for (tl_int32 i = 0; i < 17 && player->param.Name[i]; ++i) text[i] = static_cast<tl_wchar>(player->param.Name[i]);
    }
    name->SetText(text);
    if (player) {
      SetObjText(this, u"text_player_sex", MenuOther(player->param.Gender ? 32110 : 32111));
    } else {
      sex->SetText(u"");
    }
  }
  bool moved = true;
  if (TestInputBit(134)) {
    // Rows 0 to 5 form a ring: up from 0 gives 5 and down from 5 gives 0.
    row = row == 0 ? 5 : row - 1;
  } else if (TestInputBit(135)) {
    row = row == 5 ? 0 : row + 1;
  } else if (TestInputBit(136) && row == 1) {
    // Row 1 alone has two columns. The column is remembered when the cursor leaves the row, so
    // coming back lands on the same one.
    subColumn = 1;
  } else if (TestInputBit(137) && row == 1) {
    subColumn = 0;
  } else {
    moved = false;
  }
  if (!moved) return;
  tl_wchar target[16];
  // Row 1 in its second column gives cursor1_1; another row, such as 3, gives cursor3_0 whatever
  // column is remembered.
  TLFormatW(target, 16, u"cursor%d_%d", row, row == 1 ? subColumn : 0);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system && FindDlgObj(u"cursor") && FindDlgObj(target)) system->CopyDlgObjRect(GetName(), u"cursor", target);
}

}  // namespace NS_ZARN
