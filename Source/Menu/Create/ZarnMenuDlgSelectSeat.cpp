/*
 * Lets the player pick one preset by moving a cursor, with menu state 91 choosing which property
 * the rows stand for. Property 1004 leads to Open, which takes the player's current value as the
 * starting row; after that, a visible Update carries a changed row into the player's data and
 * refills the rows and text tags. Buttons and pointer events move the cursor or lead to Decide and
 * Cancel, which both set phase and state 30 to 2. AnimateOpenClose compares phase with shownPhase
 * to play the opening or closing and to hide the dialog afterwards.
 */
#include "Source/Menu/Create/ZarnMenuDlgSelectSeat.h"

#include <cmath>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Create/CreateMenuSupport.h"
#include "Source/Menu/Create/FaceEditAccess.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgSelectSeat, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgSelectSeat::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSelectSeat>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSelectSeat::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

using namespace charcreate;

namespace charcreate {

namespace {
// Held by pointer and not owned, so an installed reader must stay alive until it is replaced.
// Either of its function pointers may be null.
const TurnPadReader* g_turnReader = nullptr;
}  // namespace

void SetTurnPadReader(const TurnPadReader* reader) { g_turnReader = reader; }

void WriteTurnRequest() {
  tl_int32 user = GetMenuManLinks().GetUserPadIndex();
  // A negative pad index falls back to pad 0 and others wrap into 0 to 3, so 5 reads pad 1.
  user = user < 0 ? 0 : user % 4;
  const bool held = g_turnReader && g_turnReader->isResetHeld && g_turnReader->isResetHeld(user);
  if (held) {
    SetState(264, 1000);
    return;
  }
  const float axis = g_turnReader && g_turnReader->turnAxis ? g_turnReader->turnAxis(user) : 0.0f;
  const float radians = static_cast<float>(axis * 0.02617993950843811);
  // The cast drops the fraction: an axis of 1.0 gives 2.618 and is stored as 2, while 0.3 gives
  // 0.785 and is stored as 0.
  SetState(264, static_cast<tl_int32>(radians * 100.0f));
}

}  // namespace charcreate

namespace {

constexpr tl_int32 kSeatKind = 91;
constexpr tl_int32 kSeatResult = 266;
constexpr tl_int32 kSeatPhase = 30;

struct KindTexts {
  tl_int32 title, descMale, descFemale, nameMale, nameFemale;
};
// Indexed by kind, so row 0 only fills the unused place. The ids are bases to which a row is
// added: for kind 5, a male character and row 3, the description is 132403 and the name 133303.
// Kind 6 has no name bases because its names come from the hair models.
const KindTexts kKinds[8] = {{0, 0, 0, 0, 0},
                             {132000, 132310, 132310, 132010, 132010},
                             {132005, 132320, 132320, 132020, 132020},
                             {132006, 132350, 132350, 132050, 132050},
                             {133100, 132380, 132380, 133200, 133250},
                             {133101, 132400, 132410, 133300, 133350},
                             {133102, 132420, 132430, 0, 0},
                             {133103, 132440, 132450, 135070, 135070}};

bool ValidKind(tl_int32 kind) { return kind >= 1 && kind <= 7; }

}  // namespace

ZarnMenuDlgSelectSeat::~ZarnMenuDlgSelectSeat() {
  if (ZarnMenuSys* system = SystemOf(this)) system->ClearLayoutCheckEntries();
}

tl_int32 ZarnMenuDlgSelectSeat::CountOfKind(tl_int32 kind) {
  switch (kind) {
    case 1: return 2;
    case 3: return GetInitialClassCount();  // the gift rows that qualify, and none
    case 4: return 9;
    case 2: case 5: case 6: case 7: return 10;
    default: return 0;
  }
}

tl_int32 ZarnMenuDlgSelectSeat::CurrentOfKind(tl_int32 kind) {
  const PlayerGameData* player = LocalPlayer();
  if (!player) return 0;
  const PlayerParam& p = player->param;
  switch (kind) {
    // Row 0 is Gender 1 and row 1 is Gender 0. ApplyChoice holds the reverse mapping, so the two
    // must change together.
    case 1: return 1 - p.Gender;
    case 2: return p.ArcheType;
    case 3: return p.Gift;
    case 4: return p.Appearance;
    case 5: return p.FaceType;
    case 6: return p.HairType;
    case 7: return p.HairEyesColor;
    default: return 0;
  }
}

void ZarnMenuDlgSelectSeat::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  if (id == 1004) Open();
}

void ZarnMenuDlgSelectSeat::Open() {
  // Stays at -1 until Decide stores a row, so a cancelled list leaves -1 here.
  SetState(kSeatResult, -1);
  m_cursorRow = 0;
  const tl_int32 kind = State(kSeatKind);
  if (kind != -1) {
    if (LocalPlayer()) {
      initialValue = appliedValue = m_cursorRow = CurrentOfKind(kind);
    }
    m_visibleRows = m_rowCount = CountOfKind(kind);
  }
  phase = 1;
  // The cursor starts on the value already noted as applied, so without this flag the first
  // visible Update would see no change and apply nothing.
  forceApply = true;
  SetVisible(false);
  // The list may be opened again, but its pointer targets are added once per dialog. Their keys
  // 1000 to 1009 are turned back into rows by the pointer handler.
  if (targetsRegistered) return;
  for (tl_int32 i = 0; i < 10; ++i) {
    tl_wchar object[32];
    TLFormatW(object, 32, u"T02_text_frame_short%d", i);
    AddTarget(this, object, 1000 + i);
  }
  AddMenuDialogEntry(this, kTargetKey);
  targetsRegistered = true;
}

void ZarnMenuDlgSelectSeat::Update(float dt) {
  if (IsVisible()) {
    if (pointerCancel) {
      Cancel();
      pointerCancel = false;
    }
    ZarnMenuDlgListbox::Update(dt);
    ApplyIfChanged();
    RefreshRows();
    RefreshTexts();
  }
  // Kept outside the visibility test because Open hides the dialog and this call is what shows it
  // again.
  if (State(kSeatPhase) != 0) AnimateOpenClose();
}

void ZarnMenuDlgSelectSeat::OnInput() {
  if (State(37) != 0) return;
  if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
  } else if (TestInputBit(151)) {
    Cancel();
  } else if (TestInputBit(150)) {
    Decide();
  }
  WriteTurnRequest();
}

void ZarnMenuDlgSelectSeat::OnCursorMoved(bool, bool feedback) {
  if (feedback) Sound(0);
}

void ZarnMenuDlgSelectSeat::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  if (State(kSeatPhase) != 3) return;
  // Ten targets exist, but only keys below the row count are accepted: with the nine rows of kind
  // 4, key 1009 is ignored.
  const bool rowKey = key >= 1000 && key < 1000 + m_rowCount;
  if (event == 8 && rowKey) {
    m_cursorRow = key - 1000;
    OnCursorMoved(true, true);
  } else if (event == 2 && rowKey) {
    m_cursorRow = key - 1000;
    Decide();
  } else if (event == 6 && key == kTargetKey && !pointerCancel) {
    // Only noted here; the next visible Update carries out the cancel and clears the flag, so
    // repeated events before then cancel once.
    pointerCancel = true;
  }
}

void ZarnMenuDlgSelectSeat::Decide() {
  phase = 2;
  if (FaceEditTarget* target = LocalFaceTarget()) target->LoadFaceData();
  SetState(kSeatPhase, 2);
  SetState(kSeatResult, m_cursorRow);
  Sound(100);
}

void ZarnMenuDlgSelectSeat::Cancel() {
  // The second argument matters for kind 5 alone: with a face target present, the preset face row
  // is not applied again and the target just loads its face data.
  if (LocalPlayer()) ApplyChoice(initialValue, LocalFaceTarget() != nullptr);
  phase = 2;
  SetState(kSeatPhase, 2);
  Sound(200);
}

void ZarnMenuDlgSelectSeat::ApplyIfChanged() {
  // Comparing with the last applied row keeps the parameter and equipment work from running on
  // each frame while the cursor rests.
  if (m_cursorRow != appliedValue || forceApply) {
    ApplyChoice(m_cursorRow, false);
    forceApply = false;
  }
  appliedValue = m_cursorRow;
}

void ZarnMenuDlgSelectSeat::ApplyChoice(tl_int32 v, bool refreshOnly) {
  PlayerGameData* player = LocalPlayer();
  if (!player) return;
  PlayerParam& p = player->param;
  FaceEditTarget* target = player->faceData.editTarget;
  switch (State(kSeatKind)) {
    case 1: {
      const tl_int32 kind = State(kSeatKind);
      p.Gender = v == 0 ? 1 : 0;
      player->sex = p.Gender;
      // The face rows differ by gender, so the current face type is applied again for the new one.
      // The nested call picks its case from state 91, which is therefore set to 5 and put back
      // afterwards.
      SetState(kSeatKind, 5);
      ApplyChoice(p.FaceType, false);
      SetState(kSeatKind, kind);
      break;
    }
    case 2: {
      p.ArcheType = static_cast<tl_uint8>(v);
      CharaInitParamRef row;
      row.Set(kArchetypeRowBase + v);
      // The preview is built from archetype and gift together, so this case passes the stored gift
      // and the next one the stored archetype.
      ApplyCharaInitParamPreview(player, row, p.Gift);
      break;
    }
    case 3: {
      p.Gift = static_cast<tl_uint8>(v);
      CharaInitParamRef row;
      row.Set(kArchetypeRowBase + p.ArcheType);
      ApplyCharaInitParamPreview(player, row, v);
      break;
    }
    case 4: {
      CharaInitParamRef row;
      row.Set(kBodyRowBase + v);
      p.Appearance = static_cast<tl_uint8>(v);
      // The choice is stored even if its row does not exist; the body scale is then left as it
      // was.
      if (row.row) player->ApplyAppearanceBodyScale();
      break;
    }
    case 5:
      p.FaceType = static_cast<tl_uint8>(v);
      if (!refreshOnly) {
        CharaInitParamRef row;
        row.Set((p.Gender ? kMaleFaceRowBase : kFemaleFaceRowBase) + v);
        if (row.row) ApplyCharaInitFace(*player, row);
      }
      if (target) target->LoadFaceData();
      break;
    case 6: {
      p.HairType = static_cast<tl_uint8>(v);
      const tl_int32 model = HairModelId(v, p.Gender);
      // The slot is written only when the model differs, so applying the same hair again does not
      // equip it anew.
      if (player->equipGameData.GetSlotItemId(kHairSlot) != model) player->equipGameData.SetSlot(kHairSlot, model, -1, true);
      break;
    }
    case 7:
      SetHairColour(*player, v);
      break;
    default:
      break;
  }
}

void ZarnMenuDlgSelectSeat::RefreshRows() {
  for (tl_int32 i = 0; i < 10; ++i) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"text_param-name%d", i);
    if (EzMenuDlgObj* o = FindDlgObj(name)) o->SetVisible(i < m_visibleRows);
    TLFormatW(name, 32, u"plate%02d", i);
    if (EzMenuDlgObj* o = FindDlgObj(name)) o->SetVisible(i < m_visibleRows);
  }
  PlaceCursor();
}

void ZarnMenuDlgSelectSeat::RefreshTexts() {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  const PlayerGameData* player = LocalPlayer();
  if (player) {
    SetAttributeTags(*tags, player->param);
  }
  const tl_int32 kind = State(kSeatKind);
  if (!ValidKind(kind)) return;
  const KindTexts& k = kKinds[kind];
  const bool male = player && player->param.Gender;
  // A missing text puts a visible placeholder in the tag instead of leaving the previous kind's
  // text there.
  auto put = [tags](tl_int32 slot, MsgText text, const tl_wchar* missing) {
    if (text) {
      tags->SetTagText(slot, text);
    } else {
      tags->SetTagText(slot, missing);
    }
  };
  put(366, MenuOther(k.title), u"?MenuOther?");
  put(367, MenuOther((male ? k.descMale : k.descFemale) + m_cursorRow), u"?MenuOther?");
  // Fills tags 368 to 387 whatever the row count; RefreshRows hides the rows beyond it.
  for (tl_int32 i = 0; i < 20; ++i) {
    if (kind == 6) {
      put(368 + i, ProtectorName(HairModelId(i, male ? 1 : 0)), u"?ProtectorName?");
    } else {
      put(368 + i, MenuOther((male ? k.nameMale : k.nameFemale) + i), u"?MenuOther?");
    }
  }
}

void ZarnMenuDlgSelectSeat::AnimateOpenClose() {
  EzMenuDlgObj* host = GetOwnerDlgObj();
  EzMenu::EzMenuDialog* parent = host ? host->GetParentDialog() : nullptr;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!host || !parent || !system) return;
  const bool playing = parent->GetSlotScene(1) != nullptr && parent->GetAnimationSpeed(1) != 0.0f;
  if (phase == shownPhase) {
    if (!playing && (phase == 2 || phase == 0)) SetVisible(false);
    return;
  }
  // If the phase changes while slot 1 is still playing, that animation is set to speed -1 rather
  // than starting the other one from its beginning. With nothing playing, the animation of the new
  // phase is started by name.
  if (playing && (phase == 1 || phase == 2)) {
    parent->SetAnimationSpeed(-1.0f, 1);
    shownPhase = phase;
  } else if (!playing) {
    if (phase == 1) system->PlayDialogAnimation(parent->GetName(), u"T02_01_open", 1.0f, 1);
    if (phase == 2) system->PlayDialogAnimation(parent->GetName(), u"T02_01_close", 1.0f, 1);
    shownPhase = phase;
  }
  SetVisible(true);
}

}  // namespace NS_ZARN
