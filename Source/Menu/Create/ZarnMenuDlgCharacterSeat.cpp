/*
 * Runs the character sheet as a state machine. Update first takes over a finished choice, then
 * advances the name entry, writes the texts and object visibility, reads dialog answers and
 * finally steps the preview models. Input moves the cursor or writes requests into the menu
 * states; choices come back through state 266 and dialog answers through the pending flags. The
 * character lives in the local player's data, and the process-wide item flags decide which values
 * are shown and whether the last row may finish. The face model is made and given back through the
 * installed links, which may be null, so each use tests them.
 */
#include "Source/Menu/Create/ZarnMenuDlgCharacterSeat.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Create/CreateMenuSupport.h"
#include "Source/Menu/Create/FaceEditAccess.h"
#include "Source/Menu/Create/ZarnMenuDlgSelectSeat.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/Model/MenuMdlIns.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/ZarnSoftwareKeyboard.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgCharacterSeat, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgCharacterSeat::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgCharacterSeat>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgCharacterSeat::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

using namespace charcreate;

namespace charcreate {
namespace {
// Borrowed, not owned: the table must stay alive while a sheet may still use it. Until
// SetFaceModelLinks runs this is null, and then UpdateModels makes no face model.
const FaceModelLinks* g_faceModels = nullptr;
}  // namespace
void SetFaceModelLinks(const FaceModelLinks* links) { g_faceModels = links; }
const FaceModelLinks* GetFaceModelLinks() { return g_faceModels; }
}  // namespace charcreate

namespace {

constexpr tl_int32 kSheetPhase = 30;
constexpr tl_int32 kItem = 91;
constexpr tl_int32 kChosen = 266;
// Characters without the terminator. The name buffers hold kNameCapacity = 18, so 17 characters
// and the closing zero just fit.
constexpr tl_int32 kNameMax = 17;

// Indexed by row, and the index doubles as the key of the pointer events, so the order must match
// the row numbers used in DecideRow.
const tl_wchar* const kRowTargets[ZarnMenuDlgCharacterSeat::kRows] = {
    u"cursor0_0",        u"T02_text_frame_1", u"T02_text_frame_2", u"T02_text_frame_3", u"T02_text_frame_4",
    u"T02_text_frame_5", u"T02_text_frame_6", u"T02_text_frame_7", u"cursor8_0",        u"cursor9_0"};
// Also indexed by row. The first two ids are swapped against the row order, so 42100 + row would
// give the wrong guide for rows 0 and 1.
const tl_int32 kSheetGuides[ZarnMenuDlgCharacterSeat::kRows] = {42101, 42100, 42102, 42103, 42104,
                                                             42105, 42106, 42107, 42108, 42109};

tl_int32 Length(const tl_wchar* s) {
  tl_int32 n = 0;
  while (s[n]) ++n;
  return n;
}

// Writes up to max + 1 characters, because the terminator follows a full copy; out must have room
// for it. A longer input is cut.
void CopyName(tl_wchar* out, const tl_wchar* in, tl_int32 max) {
  tl_int32 i = 0;
  for (; i < max && in[i]; ++i) out[i] = in[i];
  out[i] = 0;
}

// The keyboard of the name entry: its caption and the longest text it takes.
constexpr tl_int32 kKeyboardCaption = 132200;
constexpr tl_int32 kKeyboardMaxLength = 14;

// The player's name from the sheet's text: at most 16 characters reach the game data
// (a longer name is stored cut, never dropped).
void StoreName(PlayerGameData& player, const tl_wchar* text) {
  // One element more than the limit and zero-filled, so a cut name still ends in a zero.
  tl_uint16 name[PlayerGameData::kNameLength + 1] = {};
  for (tl_int32 i = 0; i < PlayerGameData::kNameLength && text[i]; ++i) name[i] = static_cast<tl_uint16>(text[i]);
  player.SetName(name);
}

}  // namespace

const tl_wchar* const ZarnMenuDlgCharacterSeat::iconNames[kIconSlots] = {
    u"button1_0", u"button0_0", u"button1_1", u"button0_1", u"button1_2", u"button1_4", u"button1_3",
    u"button1_5", u"button2_0", u"button2_1", u"button2_2", u"button2_3", nullptr,      u"button2_4",
    u"button2_5", u"button0_2", u"button0_3", u"button0_4", u"button0_5", u"button0_6"};

// The result is combined with the item id in UpdateEquipIcons. Slot 12 falls in the protector
// range although its icon name is null, so no icon gets that value.
tl_uint32 ZarnMenuDlgCharacterSeat::IconCategoryOfSlot(tl_int32 slot) {
  if (slot >= 8 && slot <= 12) return 0x10000000u;
  if (slot == 13 || slot == 14) return 0x20000000u;
  if (slot >= 15 && slot < kIconSlots) return 0x40000000u;
  return 0;
}

ZarnMenuDlgCharacterSeat::ZarnMenuDlgCharacterSeat() { BuildDebugPage(); }

namespace {

// An item flag on the debug page: deciding toggles it, the reset button clears it.
void UpdateItemFlag(ZarnMenuDlgCharacterSeat*, const DbgMenuInput& input, tl_int32 item) {
  // The item number indexes the nine shared flags directly, so anything outside 0..8 must stop
  // here.
  if (item < 0 || item > 8) return;
  if (input.flags & DbgMenuInput::kReset) {
    itemDone[item] = false;
  } else if (input.flags & DbgMenuInput::kDecide) {
    itemDone[item] = !itemDone[item];
  }
}
void DrawItemFlag(ZarnMenuDlgCharacterSeat*, DbgMenuDraw& draw, tl_int32 item) {
  if (item < 0 || item > 8) return;
  draw.PrintLineF(u"Apply[%d]=%d", item, itemDone[item] ? 1 : 0);
}

}  // namespace

// The entries keep pointers to this object and to its fields, which is why the destructor has to
// remove the page. Without a menu manager or debug node no page is made and debugPage stays null.
void ZarnMenuDlgCharacterSeat::BuildDebugPage() {
  MenuMan* menu = MenuMan::GetInstance();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  if (!root) return;
  debugPage = AddDbgMenuStaticLabelNode(root, u"キャラシート|ZarnMenuDlgCharacterSeat");
  for (tl_int32 item = 0; item < 9; ++item) {
    AddDbgMenuCallbackItem<ZarnMenuDlgCharacterSeat>(debugPage, this, &UpdateItemFlag, &DrawItemFlag, item);
  }
  AddDbgMenuTweaker<tl_float32>(debugPage, &turnSpeed, u"Model Turn Speed : %f", 0.0f, 10.0f, 0.01f, 0, 1.0f);
  // In mode 2 each visible Update sets faceZoom again from the cursor row, so a value toggled here
  // lasts only in the other modes.
  DbgMenuAddOwned(debugPage, NewDbgMenuTweaker_Bool<15>(u"カメラ顔ズーム:%s", &faceZoom, 1));
}

// The layout check entries and the debug page both hold this object's address, so both go before
// the memory does. ReleaseModels also detaches the edit instance from the player's data, which
// outlives the sheet.
ZarnMenuDlgCharacterSeat::~ZarnMenuDlgCharacterSeat() {
  if (ZarnMenuSys* system = SystemOf(this)) system->ClearLayoutCheckEntries();
  ReleaseModels();
  ZarnSoftwareKeyboard::Destroy(keyboard);
  keyboard = nullptr;
  DbgMenuRemoveOwned(debugPage);
}

// Does nothing without a face model, so the destructor may call it again after UpdateModels
// already released the preview.
void ZarnMenuDlgCharacterSeat::ReleaseModels() {
  if (!faceModel) return;
  // Both previews hidden and their models given back before the face model goes.
  if (MenuRend* rend = GetMenuRend()) {
    for (MenuAsmMdlIns* instance : {static_cast<MenuAsmMdlIns*>(rend->GetPlayerModel()),
                                    static_cast<MenuAsmMdlIns*>(rend->GetFaceModel())}) {
      if (!instance) continue;
      instance->active = 0;
      instance->ReleaseModel();
      instance->SetFaceModel(nullptr);
    }
  }
  // The edit instance was obtained from the face model. It is detached before the release, since
  // the face parameter functions would otherwise reach an instance whose model has been given up.
  if (PlayerGameData* player = LocalPlayer()) player->faceData.editTarget = nullptr;
  if (g_faceModels && g_faceModels->release) g_faceModels->release(faceModel);
  faceModel = nullptr;
  previewShown = false;
}

// Null in modes other than 1 and 2, or while the dialog does not exist; callers have to test the
// result.
EzMenu::EzMenuDialog* ZarnMenuDlgCharacterSeat::SheetDialog() const {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return nullptr;
  if (mode == 2) return system->FindDialog(kSheetName);
  if (mode == 1) return system->FindDialog(kPlateName);
  return nullptr;
}

void ZarnMenuDlgCharacterSeat::SetNameBuffer(const tl_wchar* text) { CopyName(nameBuffer, text, kNameMax); }

bool ZarnMenuDlgCharacterSeat::AllItemsDone() const {
  for (bool done : itemDone) {
    if (!done) return false;
  }
  return true;
}

void ZarnMenuDlgCharacterSeat::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  // A value that is not a number counts as 0, so for 1016 it means phase 2 and for 1017 message
  // 42002.
  const bool number = value.IsInt() || value.IsFloat();
  const tl_int32 n = number ? value.AsInt() : 0;
  switch (id) {
    case 1004:
      mode = static_cast<tl_uint8>(n);
      SetupMode();
      break;
    case 1007:
      // One step of about a thirtieth of a second, outside the regular Update.
      UpdateModels(0.0333333f);
      break;
    case 1016:
      if (!number || n == 0) {
        SetState(kSheetPhase, 2);
      } else if (n == 1) {
        // Phase 0 is not written here but by Update, once the fade has ended.
        StartFadeOut();
      }
      break;
    // Value 2 starts the name entry. The others put up a message and set a pending flag;
    // ProcessPending later reads the answer and picks the next phase, so each message needs its
    // own flag there.
    case 1017: {
      GenDlgCtrl& dialog = GenDlgCtrl::Get();
      if (number && n == 2) {
        OpenNameEntry();
      } else if (number && n == 1) {
        dialog.SetMessage(42000, 1, 2);
        dialog.RequestDialog(2);
        SetState(137, 1);
        SetState(84, 1);
        pending42000 = true;
      } else if (!number || n == 0) {
        dialog.SetMessage(42002, 1, 2);
        dialog.RequestDialog(1);
        SetState(137, 1);
        pending42002 = true;
      } else if (n == 3) {
        dialog.SetMessage(43001, 1, 2);
        dialog.RequestDialog(2);
        SetState(84, 1);
        pending43001 = true;
      } else if (n == 4) {
        dialog.SetMessage(42003, 1, 2);
        dialog.RequestDialog(2);
        SetState(84, 1);
        pending42003 = true;
      }
      break;
    }
    default:
      break;
  }
}

void ZarnMenuDlgCharacterSeat::SetupMode() {
  SetState(263, -1);
  // -1 means that no choice is waiting. A value left over here would make the first Update in mode
  // 2 mark a row as done.
  SetState(kChosen, -1);
  auto hide = [this](const tl_wchar* name) {
    if (EzMenuDlgObj* o = FindDlgObj(name)) o->SetVisible(false);
  };
  if (mode == 2) {
    InitSheet();
    SetupEquipIcons();
    return;
  }
  // The plate has nothing left to choose. UpdateInfoTexts blanks the text of an item that is not
  // done in mode 1 too, so the flags must be set for the values to appear.
  for (bool& done : itemDone) done = true;
  for (const tl_wchar* name : {u"buttopn_apply", u"text_apply", u"plate04", u"icon_5", u"icon_6", u"text_custom",
                               u"T02_text_frame_short", u"T02_text_frame_short1", u"grayout9_0"}) {
    hide(name);
  }
  if (mode != 1) {
    // From now on UpdateModels makes no new face model and gives back an existing one once both
    // previews have settled.
    releasePreview = true;
    hide(u"T02_frame_profil");
  }
  SetupEquipIcons();
}

// The nested list is registered only when it is not found, so repeated set-up does not add a
// second one. Each icon is looked up again after its class is set, so that property 5020 goes to
// the object as it stands after the change.
void ZarnMenuDlgCharacterSeat::SetupEquipIcons() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  if (!system->FindDialog(kEquipListName)) system->RegisterDlgObjNestedDialog(GetName(), u"T02_equip_list", kEquipListName);
  EzMenu::EzMenuDialog* list = system->FindDialog(kEquipListName);
  if (!list) return;
  for (const tl_wchar* name : iconNames) {
    if (!name || !list->FindDlgObj(name)) continue;
    system->SetDlgObjClass(kEquipListName, name, u"ZarnMenuDlgObjEquipIcon");
    if (EzMenuDlgObj* icon = list->FindDlgObj(name)) icon->SetProperty(5020, VaRerez::VaRerezValue(1));
  }
}

void ZarnMenuDlgCharacterSeat::UpdateEquipIcons() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenu::EzMenuDialog* list = system ? system->FindDialog(kEquipListName) : nullptr;
  PlayerGameData* player = LocalPlayer();
  if (!list || !player) return;
  for (tl_int32 slot = 0; slot < kIconSlots; ++slot) {
    EzMenuDlgObj* icon = iconNames[slot] ? list->FindDlgObj(iconNames[slot]) : nullptr;
    if (!icon) continue;
    // The category bits are laid over the item id: id 0x64 in slot 13 becomes 0x20000064. An id of
    // -1 has all bits set already and stays -1.
    const tl_uint32 id = static_cast<tl_uint32>(player->equipGameData.GetSlotItemId(slot)) | IconCategoryOfSlot(slot);
    icon->SetProperty(5000, VaRerez::VaRerezValue(static_cast<tl_int32>(id)));
    icon->SetProperty(1007, VaRerez::VaRerezValue(0));
  }
}

void ZarnMenuDlgCharacterSeat::InitSheet() {
  nameBuffer[0] = 0;
  for (const tl_wchar* name : {u"text_param_time", u"text_time", u"text_param_area", u"text_area", u"grayout0_0",
                               u"grayout0_1"}) {
    if (EzMenuDlgObj* o = FindDlgObj(name)) o->SetVisible(false);
  }
  orientationReset = true;
  PlayerGameData* player = LocalPlayer();
  // Item 8 is what DecideRow writes when the face editor row is decided, so this is the way back
  // from there: the character is kept and the name is read back from the player's data. Any other
  // item starts a new character.
  if (State(kItem) == 8) {
    // Rows 2, 3 and 4 keep the flags they had, because the flags are process-wide and outlast the
    // dialog. Row 0 follows from the name buffer in the next Update.
    for (tl_int32 k : {8, 1, 5, 6, 7}) itemDone[k] = true;
    if (player) {
      tl_wchar name[kNameCapacity] = {};
      for (tl_int32 i = 0; i < kNameMax && player->param.Name[i]; ++i) name[i] = static_cast<tl_wchar>(player->param.Name[i]);
      SetNameBuffer(name);
    }
    m_cursorRow = 8;
  } else {
    for (bool& done : itemDone) done = false;
    m_visibleRows = m_rowCount = 9;
    if (player) {
      player->ResetToDefaults();
      PlayerParam& p = player->param;
      // All choices go back to index 0 before the rows are applied, so the archetype row 3000 + 0
      // and the base face below agree with the stored indices.
      p.ArcheType = p.Appearance = p.Gift = p.FaceType = p.HairType = p.HairEyesColor = 0;
      CharaInitParamRef row;
      row.Set(kArchetypeRowBase);
      if (row.row) ApplyCharaInitParam(player, row, false);
      player->ApplyAppearanceBodyScale();
      charcreate::ApplyBaseFace(*player, p.FaceType, false);
      // Runs after the base face, which with keepHair false may bring its own hairstyle, so that
      // the hair matches index 0. Nothing is sent to an attached face instance.
      SetHairByIndex(*player, 0, false);
      SetHairColour(*player, p.HairEyesColor);
    }
  }
  RegisterTargets();
}

// Each entry's key is its row number, which comes back as the key of the pointer OnInput. The
// entry without an object has the key 99999999, with which event 6 leaves the sheet. The entries
// stay until the destructor clears them.
void ZarnMenuDlgCharacterSeat::RegisterTargets() {
  EzMenu::EzMenuDialog* sheet = SheetDialog();
  ZarnMenuSys* system = SystemOf(this);
  if (!system) return;
  for (tl_int32 k = 0; k < kRows && sheet; ++k) {
    if (EzMenuDlgObj* o = sheet->FindDlgObj(kRowTargets[k])) system->AddLayoutCheckEntry(o, this, k, 0.0f, 0.0f);
  }
  system->AddLayoutCheckEntry(nullptr, this, 99999999, 0.0f, 0.0f);
}

void ZarnMenuDlgCharacterSeat::Update(float dt) {
  // Taken before anything in this frame can change the phase, and also while hidden. The pointer
  // handler compares it with the current phase and so ignores events in the frame of a change.
  cachedPhase = State(kSheetPhase);
  if (!IsVisible()) return;
  ZarnMenuDlgListbox::Update(dt);
  if (mode == 2) ApplySelectionResult();
  UpdateNameEntry();
  // Derived again in each visible Update, so clearing the name also takes back the done state, and
  // setting the flag by hand does not last.
  itemDone[0] = nameBuffer[0] != 0;
  UpdateInfoTexts();
  UpdateVisibility();
  if (pending42000 || pending42002 || pending42003 || pending43001 || nameEntryOpen) ProcessPending();
  // The phase is written once: clearing fadingOut keeps later frames from writing it again and
  // lets the keys through.
  if (fadingOut && FadeDone()) {
    SetState(kSheetPhase, 0);
    fadingOut = false;
  }
  // Rows 5, 6 and 7 are face, hairstyle and hair colour, which are judged on the close view.
  if (mode == 2) faceZoom = m_cursorRow == 5 || m_cursorRow == 6 || m_cursorRow == 7;
  UpdateModels(dt);
  UpdateBlackPlate();
  if (mode == 1 && plateCloseRequest) {
    SetState(29, 8);
    Sound(100);
    plateCloseRequest = false;
  }
}

// State 266 other than -1 means that the selection list has delivered a choice for the cursor's
// row. selectionApplied then holds back key input until the next Update, so a key press still
// present does not act on the row the cursor has just moved to.
void ZarnMenuDlgCharacterSeat::ApplySelectionResult() {
  selectionApplied = false;
  if (State(kChosen) == -1) return;
  PlayerGameData* player = LocalPlayer();
  // The hairstyle's model id depends on the gender: index 3 is 1300 for a male and 3300 for a
  // female, so the same index is applied anew. This must precede SetItemDone, which moves the
  // cursor off row 1.
  if (m_cursorRow == 1 && player) SetHairByIndex(*player, player->param.HairType);
  SetItemDone(m_cursorRow);
  selectionApplied = true;
  SetState(kChosen, -1);
}

// Marks a row as done and moves the cursor on. The face editor row stands for gender, face,
// hairstyle and hair colour, and the last three together stand for it. Rows 0 to 6 step to the
// next row, 7 jumps over 8 to 9, and 8 leaves the cursor in place.
void ZarnMenuDlgCharacterSeat::SetItemDone(tl_int32 k) {
  if (k >= 0 && k <= 8) itemDone[k] = true;
  if (itemDone[8]) {
    itemDone[5] = itemDone[6] = itemDone[7] = itemDone[1] = true;
  } else if (itemDone[5] && itemDone[6] && itemDone[7]) {
    itemDone[8] = true;
  }
  if (k >= 0 && k <= 6) {
    ++m_cursorRow;
  } else if (k == 7) {
    m_cursorRow = 9;
  }
}

void ZarnMenuDlgCharacterSeat::OnInput() {
  if (mode == 2) {
    HandleSheetInput();
  } else if (mode == 1) {
    HandlePlateInput();
  }
}

void ZarnMenuDlgCharacterSeat::HandleSheetInput() {
  // While the name is typed the keys are the entry's: Backspace takes a letter back and
  // Return ends the name, neither leaves the sheet nor decides a row.
  if (nameEntryOpen || fadingOut || State(kChosen) != -1 || selectionApplied) return;
  const tl_int32 before = m_cursorRow;
  // A reference, so the assignments below move the cursor itself; before keeps the old row for the
  // sound test at the end.
  tl_int32& r = m_cursorRow;
  // The rows form two columns, 0 to 4 and 5, 6, 7, 9, with row 8 beside the last line. The
  // exceptions spell out that shape: upwards 5 wraps to 9 and 9 goes to 7, so row 8 is passed
  // over.
  if (TestInputBit(142)) {
    if (r == 0) r = 4; else if (r == 5) r = 9; else if (r == 9) r = 7; else MoveCursor(true, true);
  } else if (TestInputBit(143)) {
    if (r == 4) r = 0; else if (r == 7) r = 9; else if (r == 8 || r == 9) r = 5; else MoveCursor(false, true);
  } else if (TestInputBit(134)) {
    // The same upward path as bit 142 but without wrapping: rows 0 and 5 are the ends and stay
    // put.
    if (r == 9) r = 7; else if (r != 0 && r != 5) MoveCursor(true, false);
  } else if (TestInputBit(135)) {
    if (r == 7) r = 9; else if (r == 8) r = 5; else if (r != 4 && r != 9) MoveCursor(false, false);
  } else if (TestInputBit(145)) {
    // Sideways moves swap the columns by five, for example 1 to 6 and 6 to 1. The last line is a
    // ring of three instead: 4 to 9, 9 to 8, 8 to 4. Row 3 joins it at 9, since 3 + 5 would land
    // on row 8.
    if (r == 3 || r == 4) r = 9; else if (r == 8) r = 4; else if (r == 9) r = 8; else r = (r + 5) % 10;
  } else if (TestInputBit(144)) {
    // The ring runs the other way here: 4 to 8, 8 to 9, 9 to 4.
    if (r == 3 || r == 4) r = 8; else if (r == 8) r = 9; else if (r == 9) r = 4; else r = r - 5 < 0 ? r + 5 : r - 5;
  } else if (TestInputBit(151)) {
    if (FadeDone()) {
      SetState(kSheetPhase, 6);
      Sound(200);
    }
  } else if (TestInputBit(150)) {
    if (FadeDone()) DecideRow();
  }
  if (r != before) Sound(0);
  WriteTurnRequest();
}

void ZarnMenuDlgCharacterSeat::HandlePlateInput() {
  if (TestInputBit(155) || TestInputBit(151)) {
    SetState(29, 8);
    Sound(100);
    // Dropping the request keeps Update from writing state 29 and playing the sound a second time.
    plateCloseRequest = false;
  } else if (TestInputBit(133)) {
    // This request is taken only while state 17 is 0 and no general dialog is up; otherwise the
    // key has no effect.
    if (State(17) == 0 && !IsGeneralDialogOwnerPresent()) {
      SetState(29, 5);
      Sound(100);
    }
  } else if (TestInputBit(150)) {
    SetState(29, 6);
    SetState(267, 1);
    Sound(100);
  }
}

void ZarnMenuDlgCharacterSeat::DecideRow() {
  const tl_int32 r = m_cursorRow;
  if (r == 0) {
    SetState(kItem, 0);
    SetState(kSheetPhase, 5);
    Sound(100);
  } else if (r == 1) {
    // A gender that was already chosen does not open the list at once. Phase 8 is written instead,
    // and the list opens from ProcessPending when message 43001 is answered with 1.
    if (itemDone[1]) {
      SetState(kSheetPhase, 8);
      Sound(100);
    } else {
      OpenSelection(1);
    }
  } else if (r >= 2 && r <= 7) {
    OpenSelection(r);
  } else if (r == 8) {
    // The fade is requested before item 8 is written, and StartFadeOut reads the item for the
    // duration. It therefore takes 0.5 here unless the item was 8 before.
    StartFadeOut();
    SetState(kItem, 8);
    Sound(100);
  } else if (r == 9) {
    // All nine flags must be set, the name included; otherwise only the sound changes and the
    // phase stays.
    if (AllItemsDone()) {
      Sound(100);
      SetState(kItem, 9);
      SetState(kSheetPhase, 9);
    } else {
      Sound(200);
    }
  }
}

void ZarnMenuDlgCharacterSeat::OpenSelection(tl_int32 k) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenu::EzMenuDialog* selection = system ? system->FindDialog(kSelectionName) : nullptr;
  // Leaves before any state is written, so without the selection dialog the sheet stays in its
  // present phase.
  if (!selection) return;
  SetState(kItem, k);
  SetState(kSheetPhase, 3);
  // Item and phase already hold their new values when the selection dialog receives its set-up
  // property.
  selection->SetProperty(1004, VaRerez::VaRerezValue(0));
  Sound(100);
}

void ZarnMenuDlgCharacterSeat::StartFadeOut() {
  FadeMan* fades = FadeMan::GetInstance();
  // A fade that still runs is not replaced, and fadingOut stays as it was.
  if (!FadeDone() || !fades) return;
  fades->RequestFade(0, 0xFF000000u, State(kItem) == 8 ? 0.25f : 0.5f);
  fadingOut = true;
}

void ZarnMenuDlgCharacterSeat::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  // Both the phase at the start of the frame and the present one must be 2, the phase in which the
  // sheet itself takes input.
  if (cachedPhase != 2 || State(kSheetPhase) != 2) return;
  const bool rowKey = key >= 0 && key < kRows;
  if (event == 2 && rowKey && FadeDone()) {
    // DecideRow works on the cursor row, so the cursor has to move to the pointed row first.
    m_cursorRow = key;
    DecideRow();
  } else if (event == 6 && key == 99999999 && FadeDone()) {
    SetState(kSheetPhase, 6);
    Sound(200);
  } else if (event == 8 && rowKey) {
    if (m_cursorRow != key) Sound(0);
    // Event 8 only moves the cursor. The sound is tied to a change of row, so repeated events on
    // the same row are silent.
    m_cursorRow = key;
  }
}

void ZarnMenuDlgCharacterSeat::PlaceCursor() {
  if (m_cursorRow < 0 || m_cursorColumn < 0 || m_noCursor) return;
  EzMenu::EzMenuDialog* sheet = SheetDialog();
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  tl_wchar cell[16];
  // Row 3 in column 0 gives "cursor3_0", the object whose rectangle the cursor takes over. If the
  // sheet has no such object the cursor keeps its last place.
  TLFormatW(cell, 16, u"cursor%d_%d", m_cursorRow, m_cursorColumn);
  if (sheet && system) {
    if (EzMenuDlgObj* cursor = sheet->FindDlgObj(u"cursor")) {
      if (sheet->FindDlgObj(cell)) system->CopyDlgObjRect(sheet->GetName(), u"cursor", cell);
      cursor->SetVisible(m_cursorVisible);
    }
  }
  m_cursorMoved = false;
}

// ---- the name

void ZarnMenuDlgCharacterSeat::OpenNameEntry() {
  // Made on first use and kept for later entries until the destructor. The entry also works
  // without it, since the typed characters come from the menu manager.
  if (!keyboard) keyboard = ZarnSoftwareKeyboard::Create();
  if (keyboard) {
    tl_wchar caption[128] = {};
    MenuOther(kKeyboardCaption).CopyTo(caption, 128);
    keyboard->SetCaption(caption);
    keyboard->SetMaxLength(kKeyboardMaxLength);
    keyboard->SetResultText(u"");
    keyboard->Escape();
  }
  nameEntry.text[0] = 0;
  nameEntry.caret = 0;
  nameEntry.state = 0;
  // Kept for a cancelled entry: the buffer follows the typing from now on, and ProcessPending puts
  // this copy back.
  CopyName(savedName, nameBuffer, kNameMax);
  nameEntryOpen = true;
}

void ZarnMenuDlgCharacterSeat::UpdateNameEntry() {
  NameEntry& e = nameEntry;
  MenuMan* menu = MenuMan::GetInstance();
  // State 0 spends one call on discarding the last character, so the key that opened the entry is
  // not taken as the first letter.
  if (e.state == 0) {
    if (menu) menu->SetLastChar(0);
    e.state = 1;
  } else if (e.state == 1) {
    const tl_uint16 code = menu ? menu->GetLastChar() : 0;
    tl_int32 length = Length(e.text);
    if (code == 8) {
      // Backspace on an empty text changes nothing but the caret, which stays at 0.
      if (length > 0) e.text[--length] = 0;
      e.caret = length;
    } else if (code == 13) {
      e.state = 2;
    } else if (code == 27) {
      e.state = 3;
    } else if (code >= 0x20 && code != 0x7F && length < e.maxLength && length < kNameMax) {
      // Any other control character (Tab among them) is no letter of a name.
      e.text[length++] = static_cast<tl_wchar>(code);
      e.text[length] = 0;
      e.caret = length;
    }
    // Consumed after one look, so a single key press does not add its letter again in the next
    // frame.
    if (menu) menu->SetLastChar(0);
  }
  // While editing the keyboard shows the text in its escaped form, so that no character
  // of the name starts a tag of the text rendering; the caret's own tag follows.
  if (keyboard) {
    keyboard->SetResultText(e.text);
    keyboard->Escape();
    CopyName(e.display, keyboard->GetEditText().c_str(), kNameMax);
  } else {
    CopyName(e.display, e.text, kNameMax);
  }
  // The caret disappears when the text is full, as a sign that no further letter will be taken.
  if (e.state == 1 && Length(e.text) < e.maxLength) {
    // Counts from 14 down to -15 and starts again, a cycle of 30 calls: 15 with the plain
    // underscore and 15 with the tagged one.
    e.blink = e.blink - 1 < -15 ? 14 : e.blink - 1;
    const tl_wchar* caret = e.blink < 0 ? u"_" : u"#a[00]_#a";
    tl_int32 n = Length(e.display);
    // Stops one element before the end of display, so the terminator below has a place.
    for (tl_int32 i = 0; caret[i] && n + 1 < static_cast<tl_int32>(sizeof e.display / sizeof e.display[0]); ++i) {
      e.display[n++] = caret[i];
    }
    e.display[n] = 0;
  }
}

// Runs after UpdateInfoTexts within the frame, so a name set here reaches the player's data in the
// next one, except where it is stored directly. Messages are looked at only after the name entry
// has been handled.
void ZarnMenuDlgCharacterSeat::ProcessPending() {
  if (nameEntryOpen) {
    PlayerGameData* player = LocalPlayer();
    if (nameEntry.state == 2) {
      SetNameBuffer(nameEntry.text);
      // An empty name ends the entry too, but the row is not marked and the cursor stays on it.
      if (nameBuffer[0]) SetItemDone(0);
      SetState(kSheetPhase, 2);
      nameEntryOpen = false;
    } else if (nameEntry.state == 3) {
      SetNameBuffer(savedName);
      // The half-typed name was already stored by UpdateInfoTexts in earlier frames, so the old
      // name is written back at once.
      if (player) StoreName(*player, nameBuffer);
      SetState(kSheetPhase, 2);
      nameEntryOpen = false;
    } else {
      SetNameBuffer(nameEntry.text);
    }
  }
  if (!(pending42000 || pending42002 || pending42003 || pending43001)) return;
  const MenuMan* menu = MenuMan::GetInstance();
  // The button id is read only when state 17 is back to 0 and no general dialog remains; until
  // then the flags stay set and the test repeats each frame.
  if (State(17) != 0 || IsGeneralDialogOwnerPresent() || !menu || !menu->IsBusy()) return;
  const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
  // This message has a single outcome, so the answer is not looked at.
  if (pending42002) {
    SetState(kSheetPhase, 7);
    pending42002 = false;
  }
  if (pending43001) {
    if (answer == 1) {
      // Set before the list opens, so that the face editor later starts from the base face of the
      // gender chosen again.
      forceBaseFaceOnOpen = true;
      OpenSelection(1);
    } else {
      SetState(kSheetPhase, 2);
    }
    pending43001 = false;
  }
  if (pending42003) {
    SetState(kSheetPhase, answer == 1 ? 4 : 2);
    pending42003 = false;
  }
  if (pending42000) {
    if (answer == 1) {
      SetState(kSheetPhase, 4);
      // Besides leaving, item -1 removes a remaining 8, which InitSheet would take for a return
      // from the face editor and so keep the old character.
      SetState(kItem, -1);
    } else {
      SetState(kSheetPhase, 2);
    }
    pending42000 = false;
  }
}

// ---- texts and objects

void ZarnMenuDlgCharacterSeat::UpdateInfoTexts() {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  PlayerGameData* player = LocalPlayer();
  if (!player) return;
  // In mode 2 the buffer is the source and the stored name follows it each frame. This stands
  // before the test for the tag manager, so the name is stored without one as well.
  if (mode == 2) StoreName(*player, nameBuffer);
  if (!tags) return;
  const PlayerParam& p = player->param;
  if (mode == 1 || mode == 2) SetAttributeTags(*tags, p);
  // The name as literal text: what the player typed never expands as a tag.
  tl_wchar typed[kNameCapacity] = {};
  for (tl_int32 i = 0; i < kNameMax && p.Name[i]; ++i) typed[i] = static_cast<tl_wchar>(p.Name[i]);
  TLString name;
  AppendLiteralMenuText(name, typed);
  if (mode == 2) {
    // While editing, the text with the caret is shown instead of the stored name.
    if (nameEntry.state == 1) {
      tags->SetTagText(5, nameEntry.display);
    } else {
      tags->SetTagText(5, itemDone[0] ? name.c_str() : u"");
    }
  } else {
    tags->SetTagText(5, name.c_str());
  }
  const bool female = p.Gender == 0;
  const bool sheet = mode == 1 || mode == 2;
  // On the sheet and the plate a value stays blank until its item is done, so the defaults set by
  // InitSheet do not look like choices. In other modes the text is always written.
  auto put = [&](tl_int32 slot, tl_int32 item, MsgText text) {
    if (sheet && !itemDone[item]) {
      tags->SetTagText(slot, u"");
    } else {
      tags->SetTagText(slot, text);
    }
  };
  put(6, 1, MenuOther(132010 + (female ? 1 : 0)));
  put(21, 2, MenuOther(132020 + p.ArcheType));
  put(19, 3, MenuOther(132050 + p.Gift));
  // Female texts lie 50 above the male ones: body 3 reads 133203 for a male and 133253 for a
  // female. The faces below follow the same pattern.
  put(20, 4, MenuOther(133200 + p.Appearance + (female ? 50 : 0)));
  put(22, 5, MenuOther(133300 + p.FaceType + (female ? 50 : 0)));
  // Hairstyles are named as protectors, so the index first becomes a model id; index 4 of a male
  // looks up 1400.
  put(23, 6, ProtectorName(HairModelId(p.HairType, p.Gender)));
  put(24, 7, MenuOther(135070 + p.HairEyesColor));
  if (const GameDataMan* data = GameDataMan::GetInstance()) {
    // Split into hours, minutes and seconds: 7384 seconds give 2, 3 and 4.
    const tl_uint32 seconds = data->GetPlayTimeSeconds();
    tags->SetTagZeroPadded(362, static_cast<tl_int32>(seconds / 3600), 3);
    tags->SetTagZeroPadded(363, static_cast<tl_int32>(seconds / 60 % 60), 2);
    tags->SetTagZeroPadded(364, static_cast<tl_int32>(seconds % 60), 2);
  }
  if (const MenuMan* menu = MenuMan::GetInstance()) {
    const MsgMan* msg = MsgMan::GetInstance();
    tags->SetTagText(275, msg ? msg->GetPlaceName(menu->GetSaveMapNameId()) : MsgText());
  }
  // The cursor row indexes the guide table, so it is checked against both ends first.
  if (mode == 2 && m_cursorRow >= 0 && m_cursorRow < kRows) {
    SetKeyGuideMsgTags(kSheetGuides[m_cursorRow]);
    SetState(78, -2);
    SetState(79, -2);
  }
  if (sheet) UpdatePlayerStatusTags(*player);
}

void ZarnMenuDlgCharacterSeat::UpdateVisibility() {
  EzMenu::EzMenuDialog* sheet = SheetDialog();
  if (mode == 2 && sheet) {
    // The cover on the last row lifts under the same test that DecideRow uses, so the look and the
    // behaviour agree.
    if (EzMenuDlgObj* o = sheet->FindDlgObj(u"grayout9_0")) o->SetVisible(!AllItemsDone());
    PlaceCursor();
  } else if (mode == 1 && sheet) {
    for (const tl_wchar* name : {u"metalplate_0", u"metalplate_1", u"text_custom", u"text_apply", u"grayout9_0"}) {
      if (EzMenuDlgObj* o = sheet->FindDlgObj(name)) o->SetVisible(false);
    }
  }
  EzMenuDlgObj* body = FindDlgObj(u"T02_cover_body");
  EzMenuDlgObj* face = FindDlgObj(u"T02_cover_face");
  if (body && face) {
    // One cover hides while the other shows, matching the texture that UpdateBlackPlate makes
    // visible.
    body->SetVisible(!faceZoom);
    face->SetVisible(faceZoom);
  }
  UpdateEquipIcons();
}

// ---- the preview

void ZarnMenuDlgCharacterSeat::UpdateModels(float dt) {
  PlayerGameData* player = LocalPlayer();
  MenuRend* rend = GetMenuRend();
  MenuPlayerMdlIns* body = rend ? rend->GetPlayerModel() : nullptr;
  MenuFaceMdlIns* face = rend ? rend->GetFaceModel() : nullptr;
  // Waits until both previews have been idle for enough steps, so that the models are not taken
  // away while a preview is still working.
  if (releasePreview && bodySettle == 0 && faceSettle == 0 && previewShown) {
    ReleaseModels();
    return;
  }
  // Once the face model's parts are in, each preview without a model builds one and is
  // drawn into its texture.
  if (faceModel && !(g_faceModels && g_faceModels->isLoading && g_faceModels->isLoading(faceModel))) {
    previewShown = true;
    for (MenuAsmMdlIns* instance : {static_cast<MenuAsmMdlIns*>(body), static_cast<MenuAsmMdlIns*>(face)}) {
      if (!instance || instance->GetModel()) continue;
      instance->BuildModel();
      instance->active = 1;
    }
  }
  if (!faceModel && player && g_faceModels && g_faceModels->create && !releasePreview) {
    faceModel = g_faceModels->create(player);
  }
  // Tried in each step until an instance is attached; from then on face parameters written to the
  // player's data reach this model.
  if (faceModel && player && !player->faceData.editTarget && g_faceModels && g_faceModels->editTarget) {
    player->faceData.editTarget = g_faceModels->editTarget(faceModel);
  }
  // The turn request is consumed by writing 0, so one request turns the preview once. 1000 asks
  // for the starting view; other values are hundredths scaled by turnSpeed, so 50 at speed 2 gives
  // a yaw of 1.
  const tl_int32 turn = State(264);
  SetState(264, 0);
  const bool reset = turn == 1000 || releasePreview || orientationReset;
  orientationReset = false;
  const float yaw = reset ? 0.0f : (static_cast<float>(turn) / 100.0f) * turnSpeed;
  lastTurnReset = reset;
  lastYaw = yaw;
  if (body) {
    if (reset) body->ResetView();
    body->Rotate(yaw, 0.0f);
    // Equipment, sex, body scale and colours are copied in each step, so a change in the player's
    // data shows without any notice to the preview.
    if (player) {
      body->SetEquipment(player->equipGameData.GetAssembly());
      body->SetSex(player->param.Gender);
      ChrBodyScale::CopyFactors(player->equipGameData.GetBodyScale(), body->bodyScale);
      if (faceModel) {
        // Done in the body's branch only: both previews share the one face model, so a single
        // update per step serves both.
        if (MenuModelParts* parts = MenuModelParts::Get()) parts->UpdateFaceModel(faceModel);
      }
      body->SetFaceModel(faceModel);
      for (tl_int32 c = 0; c < 4; ++c) {
        body->colourA[c] = player->faceData.GetHair(c);
        body->colourB[c] = player->faceData.GetEye(c);
      }
    }
    const bool idle = body->Update(dt);
    // Any busy step sets the counter back to 2, so two idle steps in a row are needed to reach 0.
    // The release above depends on this.
    bodySettle = idle ? static_cast<tl_int8>(bodySettle > 0 ? bodySettle - 1 : 0) : 2;
    bodyReady = idle;
  }
  if (face) {
    // While the preview is being given up the face view is no longer turned, but it still updates
    // so that its counter can run down.
    if (!releasePreview) {
      if (reset) face->ResetView();
      face->Rotate(yaw, 0.0f);
    }
    if (player) {
      face->SetEquipment(player->equipGameData.GetAssembly());
      face->SetSex(player->param.Gender);
      ChrBodyScale::CopyFactors(player->equipGameData.GetBodyScale(), face->bodyScale);
      face->SetFaceModel(faceModel);
      for (tl_int32 c = 0; c < 4; ++c) {
        face->colourA[c] = player->faceData.GetHair(c);
        face->colourB[c] = player->faceData.GetEye(c);
      }
    }
    const bool idle = face->Update(dt);
    faceSettle = idle ? static_cast<tl_int8>(faceSettle > 0 ? faceSettle - 1 : 0) : 2;
    faceReady = idle;
  }
}

void ZarnMenuDlgCharacterSeat::UpdateBlackPlate() {
  EzMenuDlgObj* plate = FindDlgObj(u"black_plate_model");
  // Asks for the closing animation once both previews are ready and no request is under way, as
  // long as the preview has not been marked as shown.
  if (bodyReady && faceReady && plateRequest == 0 && plateState == 0 && !previewShown) plateRequest = 2;
  if (plate) {
    EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
    const bool playing = GetSlotScene(1) != nullptr && GetAnimationSpeed(1) != 0.0f;
    // A request passes through three stages: with 2 asked and state 0 the animation starts and the
    // state becomes 2; while it plays nothing changes; when it has ended both return to 0 and a
    // new request is possible.
    if (plateState == plateRequest && !playing) {
      plateState = plateRequest = 0;
    } else if (plateState != plateRequest && !playing) {
      if (plateRequest == 2 && system) system->PlayDialogAnimation(GetName(), u"T02_close_blackplate", 1.0f, 1);
      plateState = plateRequest;
    }
    plate->SetVisible(true);
  }
  // The body texture waits for both previews, the face texture for its own only. Until then the
  // object stays hidden, so an unfinished picture is not shown.
  if (EzMenuDlgObj* mdl = FindDlgObj(u"SYSTEX_MENU_MDL")) mdl->SetVisible(!faceZoom && bodyReady && faceReady);
  if (EzMenuDlgObj* tex = FindDlgObj(u"SYSTEX_MENU_FACE")) tex->SetVisible(faceZoom && faceReady);
}

}  // namespace NS_ZARN
