/*
 * Shows saved profiles as a scrolling list with a rendered face per row, and as plates that
 * display one slot's summary. The list maps each visible row to a slot by adding the scroll
 * position, hands that slot to the row dialog and drives the row's preview model. Data flows from
 * the profile summary into texts and per-slot PlayerGameData, and from there into the renderer's
 * model instances. Choices leave through MenuMan's numbered states, which are also how the rest of
 * the menu learns the outcome. Setup must run, triggered by property 1004, before the previews
 * have data to show.
 */
#include "Source/Menu/Profile/ZarnMenuDlgProfileList.h"

#include <cstring>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/Model/MenuMdlIns.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
// Setup requests the fade plate and the row dialog by these names as strings, so renaming either
// class means changing the string there too.
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjFadePlate, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjProfileList, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgProfileSelectListItem, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgProfileSelectList, ZarnMenuDlgListbox);

#define ZARN_PROFILE_RUNTIME_CLASS(Class)                                                                  \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_PROFILE_RUNTIME_CLASS(ZarnMenuDlgObjFadePlate)
ZARN_PROFILE_RUNTIME_CLASS(ZarnMenuDlgObjProfileList)
ZARN_PROFILE_RUNTIME_CLASS(ZarnMenuDlgProfileSelectListItem)
ZARN_PROFILE_RUNTIME_CLASS(ZarnMenuDlgProfileSelectList)
#undef ZARN_PROFILE_RUNTIME_CLASS

namespace {

// Shared by the whole program through the two accessors below. Deciding on a slot, or opening
// scene state 5 from the list, sets it back to 0.
tl_uint8 g_calledFromSheet = 0;

constexpr tl_int32 kStateScene = 29;
constexpr tl_int32 kStateSelected = 89;
constexpr tl_int32 kStateBootMode = 262;
constexpr tl_int32 kStateLeaveReason = 267;

// Without a MenuMan every state reads as 0, and writes through SetProfileState are dropped.
tl_int32 ProfileState(tl_int32 n) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(n) : 0;
}
void SetProfileState(tl_int32 n, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(n, value);
}

// Null covers three cases: no summary, an index outside 0 to 9, and an unused slot. The range is
// checked before the cast, so a negative index cannot turn into a large unsigned one. The entry
// stays the summary's property.
const ProfileSummaryEntry* UsedEntry(tl_int32 n) {
  ProfileSummary* summary = FindProfileSummary();
  if (!summary || n < 0 || n > 9 || !summary->IsSlotUsed(static_cast<tl_uint32>(n))) return nullptr;
  return summary->GetEntry(static_cast<tl_uint32>(n));
}

// A name from a save as literal text of at most 16 units (the summary's terminator).
void NameText(const tl_uint16 (&name)[17], TLString& out) {
  // The array is zeroed and the loop writes at most 16 units, so the seventeenth remains a
  // terminator even if the saved name has none.
  tl_wchar units[17] = {};
  for (tl_int32 i = 0; i < 16 && name[i]; ++i) units[i] = static_cast<tl_wchar>(name[i]);
  AppendLiteralMenuText(out, units);
}

void SetObjectNumber(EzMenuDlgObj* object, tl_int32 value) {
  if (!object) return;
  // Sixteen units are enough for the longest value, -2147483648, and its terminator.
  tl_wchar text[16];
  TLFormatW(text, 16, u"%d", value);
  object->SetText(text);
}

void SetObjectTwoDigits(EzMenuDlgObj* object, tl_int32 value) {
  if (!object) return;
  tl_wchar text[16];
  TLFormatW(text, 16, u"%02d", value);
  object->SetText(text);
}

void ShowObject(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, bool visible) {
  if (EzMenuDlgObj* object = dialog->FindDlgObj(name)) object->SetVisible(visible);
}

// Returns the caller's own buffer, so the name lives only as long as that array. Row 3 gives
// SYSTEX_MENU_PROF03.
const tl_wchar* ProfileTextureName(tl_int32 i, tl_wchar (&out)[32]) {
  TLFormatW(out, 32, u"SYSTEX_MENU_PROF%02d", i);
  return out;
}

}  // namespace

tl_uint8 GetProfileCalledFromSheet() { return g_calledFromSheet; }
void SetProfileCalledFromSheet(tl_uint8 value) { g_calledFromSheet = value; }

tl_int32 ProfileBlockTextId(tl_int32 mapId) {
  // The area is the top byte of the map id. 0x03000000 is area 3 and gives text 200301; area 0 and
  // areas above 7 share 200800.
  const tl_int32 area = static_cast<tl_int32>((static_cast<tl_uint32>(mapId) >> 24) & 0xFFu);
  return area >= 1 && area <= 7 ? 200001 + area * 100 : 200800;
}

void FormatProfilePlayTime(tl_uint32 seconds, tl_wchar (&out)[16]) {
  // Hours are not capped, and the three digits are a minimum width. 45296 seconds give "012:34";
  // the remaining 56 seconds are dropped. Even the largest 32-bit value fits the 16 units.
  TLFormatW(out, 16, u"%03d:%02d", static_cast<tl_int32>(seconds / 3600u), static_cast<tl_int32>(seconds % 3600u / 60u));
}

// ---------------------------------------------------------------------------------------
// The fade plate

void ZarnMenuDlgObjFadePlate::AdjustColour(tl_uint32& colour) {
  // Replaces the top byte and keeps the other three: 0x80123456 with alpha 64 becomes 0x40123456.
  // Only the low eight bits of alpha count.
  colour = (colour & 0x00FFFFFFu) | (static_cast<tl_uint32>(alpha) & 0xFFu) << 24;
}

void ZarnMenuDlgObjFadePlate::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  EzMenuDlgObj::SetProperty(id, value);
  // The profile list writes this property on each visible update to fade the plate over a preview
  // face.
  if (id == 7150) alpha = MenuPropertyInt(value);
}

// ---------------------------------------------------------------------------------------
// The four-slot plates

void ZarnMenuDlgObjProfileList::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  EzMenuDlgObj::SetProperty(id, value);
  const tl_int32 n = MenuPropertyInt(value);
  if (id == 7130) {
    // Show reads only the stored plate, so Fill has to come first.
    Fill(n);
    Show(n);
  } else if (id == 7131) {
    Clear(n);
  }
}

void ZarnMenuDlgObjProfileList::Clear(tl_int32 n) {
  if (n < 0 || n >= kPlates) return;
  ProfilePlateEntry& plate = plates_[n];
  plate.name[0] = 0;
  plate.placeBuffer[0] = 0;
  // Points into the plate's own buffer, so a plain copy of the entry would still refer to the
  // original's text.
  plate.placeText = plate.placeBuffer;
  plate.soulLv = 0;
  plate.totalGetSoul = 0;
}

void ZarnMenuDlgObjProfileList::Fill(tl_int32 n) {
  // A bad index or a missing summary leaves the plate as it was, while an unused slot empties it.
  if (n < 0 || n >= kPlates) return;
  ProfileSummary* summary = FindProfileSummary();
  if (!summary) return;
  const ProfileSummaryEntry* entry = UsedEntry(n);
  ProfilePlateEntry& plate = plates_[n];
  if (!entry) {
    Clear(n);
    // Clear does not reset the play time, and Show prints it even for an empty plate.
    plate.playSeconds = 0;
    return;
  }
  // The count can reach 17 only when no terminator was found. Such a name is treated as empty
  // instead of being cut, and the limit keeps the copy and its terminator inside the plate.
  tl_int32 length = 0;
  while (length < 17 && entry->name[length]) ++length;
  plate.name[0] = 0;
  if (length <= 16) {
    for (tl_int32 i = 0; i < length; ++i) plate.name[i] = static_cast<tl_wchar>(entry->name[i]);
    plate.name[length] = 0;
  }
  // Emptied first so that the place reads as an empty string when there is no MsgMan.
  plate.placeBuffer[0] = 0;
  if (const MsgMan* msg = MsgMan::GetInstance()) msg->GetTagText(ProfileBlockTextId(entry->mapId)).CopyTo(plate.placeBuffer, 64);
  plate.placeText = plate.placeBuffer;
  plate.soulLv = entry->soulLv;
  plate.totalGetSoul = entry->totalGetSoul;
  plate.faceWord = entry->faceWord;
  std::memcpy(plate.faceArea, entry->faceArea, sizeof plate.faceArea);
  std::memcpy(plate.assembly, entry->assembly, sizeof plate.assembly);
  plate.gender = entry->gender;
  plate.playSeconds = static_cast<tl_uint32>(entry->playSeconds);
}

void ZarnMenuDlgObjProfileList::Show(tl_int32 n) {
  if (n < 0 || n >= kPlates) return;
  EzMenu::EzMenuDialog* nested = GetNestedDialog();
  if (!nested) return;
  EzMenuDlgObj* player = nested->FindDlgObj(u"text_param_player");
  EzMenuDlgObj* block = nested->FindDlgObj(u"text_param_block");
  EzMenuDlgObj* level = nested->FindDlgObj(u"text_param_level");
  EzMenuDlgObj* soul = nested->FindDlgObj(u"text_param_soul");
  // All four texts are needed; if one is missing, none is written and the nested dialog keeps what
  // it showed.
  if (!player || !block || !level || !soul) return;
  const ProfilePlateEntry& plate = plates_[n];
  if (plate.name[0]) {
    TLString literal;
    AppendLiteralMenuText(literal, plate.name);
    player->SetText(literal.c_str());
  } else {
    // An empty name marks a plate without a profile, which gets menu text 31001 in place of a
    // name.
    tl_wchar text[64] = {};
    if (const MsgMan* msg = MsgMan::GetInstance()) msg->GetMenuOther(31001).CopyTo(text, 64);
    player->SetText(text);
  }
  block->SetText(plate.placeText ? plate.placeText : u"");
  SetObjectNumber(level, plate.soulLv);
  tl_wchar time[16];
  // The object called text_param_soul receives the play time.
  FormatProfilePlayTime(plate.playSeconds, time);
  soul->SetText(time);
}

// ---------------------------------------------------------------------------------------
// A row

void ZarnMenuDlgProfileSelectListItem::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  // The list sets this on each of its visible updates, so a row changes slot simply by scrolling.
  if (id == 1007) profileIndex = MenuPropertyInt(value);
}

void ZarnMenuDlgProfileSelectListItem::OnOpen() {
  // Looked up once and kept for Update. Any of them may be null, which is why each use there is
  // guarded.
  player_ = FindDlgObj(u"text_param_player");
  level_ = FindDlgObj(u"text_param_level");
  block_ = FindDlgObj(u"text_param_block");
  hours_ = FindDlgObj(u"text_param_time");
  minutes_ = FindDlgObj(u"text_param_minute");
  seconds_ = FindDlgObj(u"text_param_second");
}

void ZarnMenuDlgProfileSelectListItem::Update(float dt) {
  // A hidden row does no work at all. The list hides rows whose slot is unused, so the entry read
  // below is normally a used one.
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  ProfileSummary* summary = FindProfileSummary();
  if (!summary || profileIndex < 0 || profileIndex > 9) return;
  const ProfileSummaryEntry& e = *summary->GetEntry(static_cast<tl_uint32>(profileIndex));
  if (player_) {
    TLString name;
    NameText(e.name, name);
    player_->SetText(name.c_str());
  }
  SetObjectNumber(level_, e.soulLv);
  if (block_) {
    tl_wchar place[64] = {};
    if (const MsgMan* msg = MsgMan::GetInstance()) msg->GetPlaceName(e.placeTextId).CopyTo(place, 64);
    block_->SetText(place);
  }
  // A negative time counts as 0 before the unsigned division. 45296 seconds are split into 12, 34
  // and 56.
  const tl_uint32 time = static_cast<tl_uint32>(e.playSeconds < 0 ? 0 : e.playSeconds);
  SetObjectNumber(hours_, static_cast<tl_int32>(time / 3600u));
  SetObjectTwoDigits(minutes_, static_cast<tl_int32>(time % 3600u / 60u));
  SetObjectTwoDigits(seconds_, static_cast<tl_int32>(time % 60u));
}

// ---------------------------------------------------------------------------------------
// The list

ZarnMenuDlgProfileSelectList::ZarnMenuDlgProfileSelectList() { lastSceneState = ProfileState(kStateScene); }

// Order matters: the layout entries refer to this dialog and its objects, so they go first. The
// row instances then let go of the face models before those are released, and the player data goes
// last.
ZarnMenuDlgProfileSelectList::~ZarnMenuDlgProfileSelectList() {
  if (auto* system = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) system->ClearLayoutCheckEntries();
  for (tl_int32 i = 0; i < kRows; ++i) ReleasePreviewModel(i);
  for (Preview& preview : previews_) {
    DropFaceModel(preview);
    if (preview.data) TLDelete(preview.data);
    preview.data = nullptr;
  }
}

void ZarnMenuDlgProfileSelectList::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  // The base class handles the property first, then the list builds its rows from it.
  if (id == 1004) Setup();
}

bool ZarnMenuDlgProfileSelectList::IsProfileInUse(tl_int32 n) const { return UsedEntry(n) != nullptr; }

void ZarnMenuDlgProfileSelectList::Setup() {
  // One column with kRows visible rows over kProfiles items; the base class derives scrolling from
  // these.
  ZarnMenuDlgListbox::SetProperty(kVisibleRowsProperty, VaRerez::VaRerezValue(kRows));
  ZarnMenuDlgListbox::SetProperty(kColumnsProperty, VaRerez::VaRerezValue(1));
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(kProfiles));
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system) {
    for (tl_int32 i = 0; i < kRows; ++i) {
      tl_wchar shape[16], instance[20];
      TLFormatW(shape, 16, u"button%d_0", i);
      TLFormatW(instance, 20, u"Ins_button%d_0", i);
      // Each row is created in the place of a button shape under the name "Ins_button0_0" and so
      // on. Update finds the rows again by exactly that name.
      system->CreateNestedDialog(GetName(), shape, u"T01_profile", instance, u"ZarnMenuDlgProfileSelectListItem");
    }
  }
  ProfileSummary* summary = FindProfileSummary();
  for (tl_int32 n = 0; n < kProfiles; ++n) {
    Preview& preview = previews_[n];
    // Allocated only when absent, so running Setup again reloads the existing objects from the
    // summary. The destructor frees them.
    if (!preview.data) preview.data = new (16, TLGetDefaultHeap()) PlayerGameData(false);
    if (preview.data && summary) LoadFromSummaryEntry(*preview.data, *summary->GetEntry(static_cast<tl_uint32>(n)));
    preview.inUse = summary && summary->IsSlotUsed(static_cast<tl_uint32>(n));
  }
  for (tl_int32 i = 0; i < kRows; ++i) {
    // Row and slot are the same number here, which holds for the list at its top; Update adds the
    // scroll position.
    tl_wchar name[32];
    ShowObject(this, ProfileTextureName(i, name), previews_[i].inUse);
  }
  if (system) {
    for (tl_int32 i = 0; i < kRows; ++i) {
      tl_wchar plate[24];
      TLFormatW(plate, 24, u"black_pleat_face%d", i);
      // The plate needs this class because a plain object would not turn property 7150 into its
      // alpha.
      if (FindDlgObj(plate)) system->SetDlgObjClass(GetName(), plate, u"ZarnMenuDlgObjFadePlate");
    }
  }
  if (auto* menuSystem = dynamic_cast<ZarnMenuSys*>(system)) {
    for (tl_int32 i = 0; i < kRows; ++i) {
      tl_wchar button[16];
      TLFormatW(button, 16, u"button%d_0", i);
      // The keys 100 and up are the row numbers that the pointer handler subtracts again; 0 is the
      // scroll bar and 1 the dialog itself.
      if (EzMenuDlgObj* object = FindDlgObj(button)) menuSystem->AddLayoutCheckEntry(object, this, 100 + i, 0.0f, 0.0f);
    }
    // The scroll bar: margins 10 and 20, bands 0.1 and 0.9, repeating every 0.1 s once
    // held for 0.3 s.
    if (EzMenuDlgObj* bar = FindDlgObj(u"scrollbar")) {
      const LayoutCheckSettings settings = InitLayoutCheckSettings('J');
      menuSystem->AddLayoutCheckEntryFrom(this, 0, &settings, bar);
    }
    AddMenuDialogEntry(this, 1);
  }
}

void ZarnMenuDlgProfileSelectList::Update(float dt) {
  // Recorded even while hidden, so the right click check always compares with the state at the
  // latest update.
  lastSceneState = ProfileState(kStateScene);
  if (!IsVisible()) return;
  ZarnMenuDlgListbox::Update(dt);
  // Decide and the key handler judge the slot by this state, not by the cursor.
  SetProfileState(kStateSelected, GetSelectedRow());
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  for (tl_int32 i = 0; i < kRows; ++i) {
    // With a scroll position of 3, row 2 shows slot 5.
    const tl_int32 n = m_scrollTop + i;
    tl_wchar instance[20];
    TLFormatW(instance, 20, u"Ins_button%d_0", i);
    EzMenu::EzMenuDialog* row = system ? system->FindDialog(instance) : nullptr;
    if (!row) continue;
    if (IsProfileInUse(n)) {
      row->SetVisible(true);
      row->SetProperty(1007, VaRerez::VaRerezValue(n));
    } else {
      row->SetVisible(false);
    }
  }
  PlaceCursor();
  // Runs before the plates are written below, so they use this frame's alpha and use flags.
  UpdatePreviews(dt);
  for (tl_int32 i = 0; i < kRows; ++i) {
    const tl_int32 n = m_scrollTop + i;
    // An index out of range borrows slot 0 only to keep the array access valid; the texture is
    // hidden in that case.
    const Preview& preview = previews_[n >= 0 && n < kProfiles ? n : 0];
    tl_wchar plate[24], texture[32];
    TLFormatW(plate, 24, u"black_pleat_face%d", i);
    if (EzMenuDlgObj* object = FindDlgObj(plate)) {
      // Converts 0.0 to 1.0 into 0 to 255, cutting fractions: 0.5 becomes 127.
      object->SetProperty(7150, VaRerez::VaRerezValue(static_cast<tl_int32>(preview.alpha * 255.0f)));
    }
    ShowObject(this, ProfileTextureName(i, texture), n >= 0 && n < kProfiles && preview.inUse);
  }
}

// The instance belongs to the menu renderer, so it is switched off and detached, not deleted.
// Clearing its face model keeps it from pointing at one released afterwards.
void ZarnMenuDlgProfileSelectList::ReleasePreviewModel(tl_int32 row) {
  MenuRend* rend = GetMenuRend();
  MenuProfMdlIns* instance = rend ? rend->GetProfileModel(row) : nullptr;
  if (!instance) return;
  instance->active = 0;
  instance->ReleaseModel();
  instance->SetFaceModel(nullptr);
}

void ZarnMenuDlgProfileSelectList::DropFaceModel(Preview& preview) {
  if (!preview.faceModel) return;
  if (MenuModelParts* parts = MenuModelParts::Get()) parts->ReleaseFaceModel(preview.faceModel);
  // Set to null so that a second call does nothing; both the destructor and UpdatePreviews may
  // call this for the same slot.
  preview.faceModel = nullptr;
}

void ZarnMenuDlgProfileSelectList::UpdatePreviews(float dt) {
  MenuModelParts* parts = MenuModelParts::Get();
  MenuRend* rend = GetMenuRend();
  for (tl_int32 i = 0; i < kRows; ++i) {
    // Two lifetimes meet here: data, face model and alpha belong to the slot n, the model instance
    // to the row i. Scrolling therefore gives an instance another slot's face, while slots out of
    // view keep theirs.
    const tl_int32 n = m_scrollTop + i;
    if (n < 0 || n >= kProfiles) continue;
    Preview& preview = previews_[n];
    MenuProfMdlIns* instance = rend ? rend->GetProfileModel(i) : nullptr;
    preview.inUse = IsProfileInUse(n);
    if (preview.inUse && preview.data) {
      // Made on the first frame that needs it and then kept with the slot.
      if (!preview.faceModel && parts) preview.faceModel = parts->CreateFaceModel(*preview.data);
      if (!instance) continue;
      // A copy, so removing equipment for the portrait does not alter the profile's own data.
      ChrAsm assembly = preview.data->equipGameData.GetAssembly();
      for (tl_int32 slot = 0; slot < 8; ++slot) assembly.SetEquipId(slot, -1);
      assembly.SetEquipId(ChrAsm::kSlotGauntlet, -1);
      assembly.SetEquipId(ChrAsm::kSlotLeggings, -1);
      instance->assembly = assembly;
      instance->SetSex(preview.data->param.Gender);
      // Updated before the instance receives it and before the instance's own Update, so the frame
      // works with the current face.
      if (preview.faceModel && parts) parts->UpdateFaceModel(preview.faceModel);
      instance->SetFaceModel(preview.faceModel);
      const tl_uint8* face = preview.data->faceData.bytes;
      // Sixteen bytes are split into four groups of four, so c = 2 reads bytes 8 to 11. Copying
      // avoids any alignment demand on the byte array.
      for (tl_int32 c = 0; c < 4; ++c) std::memcpy(&instance->colourA[c], face + 4 * c, 4);
      const bool ready = instance->Update(dt);
      if (!ready) {
        // The plate stays opaque over the portrait until the instance reports ready.
        preview.alpha = 1.0f;
      } else {
        // A fixed step per call, independent of dt, so the cover takes about ten updates to clear.
        preview.alpha -= 0.1f;
        if (preview.alpha < 0.0f) preview.alpha = 0.0f;
      }
      // Building comes after Update, so a fresh model is first used by the next frame's Update
      // while the plate still covers the row.
      if (!instance->GetModel()) {
        instance->BuildModel();
        instance->active = 1;
      }
    } else {
      preview.alpha = 1.0f;
      if (instance) {
        instance->active = 0;
        instance->ReleaseModel();
        instance->SetFaceModel(nullptr);
      }
      // Released only after the instance has dropped its pointer to it.
      DropFaceModel(preview);
    }
  }
}

void ZarnMenuDlgProfileSelectList::OnInput() {
  // The chain handles one action per call, the earlier test winning when several bits are set.
  // Moves differ in their second argument, which the pointer path fills from repeatAtPress.
  if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    Cancel();
  } else if (TestInputBit(133)) {
    // These two branches change the scene only for a used slot; otherwise the key passes without a
    // sound.
    if (IsProfileInUse(ProfileState(kStateSelected))) {
      SetProfileState(kStateScene, 5);
      g_calledFromSheet = 0;
      MenuSound::Play(100, 2);
    }
  } else if (TestInputBit(155)) {
    if (IsProfileInUse(ProfileState(kStateSelected))) {
      SetProfileState(kStateScene, 10);
      MenuSound::Play(100, 2);
    }
  }
}

void ZarnMenuDlgProfileSelectList::Decide() {
  // An unused slot is refused when the scene state is 0 or the boot mode state is nonzero. In
  // other cases it may be chosen as well.
  if (ProfileState(kStateScene) == 0 || ProfileState(kStateBootMode) != 0) {
    if (!IsProfileInUse(ProfileState(kStateSelected))) {
      MenuSound::Play(200, 2);
      return;
    }
  }
  SetProfileState(kStateScene, 6);
  // Decide and Cancel both move to scene state 6, and this value tells them apart: 1 for a choice,
  // -1 for a cancel.
  SetProfileState(kStateLeaveReason, 1);
  g_calledFromSheet = 0;
  MenuSound::Play(100, 2);
}

void ZarnMenuDlgProfileSelectList::Cancel() {
  SetProfileState(kStateScene, 6);
  SetProfileState(kStateLeaveReason, -1);
  MenuSound::Play(200, 2);
}

void ZarnMenuDlgProfileSelectList::OnScrolled(bool /*up*/) { MenuSound::Play(0, 2); }

void ZarnMenuDlgProfileSelectList::OnCursorMoved(bool /*up*/, bool feedback) {
  // Silent moves pass feedback as false.
  if (feedback) MenuSound::Play(0, 2);
}

void ZarnMenuDlgProfileSelectList::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  const bool row = key >= 100 && key < 100 + kRows;
  if (event == kLeftClick && row) {
    const tl_int32 r = key - 100;
    // Ignores rows past the end of the list.
    if (m_scrollTop + r < m_rowCount) {
      m_cursorRow = r;
      Decide();
    }
  } else if (event == kLeftRepeat && key == 0) {
    // The bar reacts only at its ends: a relative height of 0.05 moves one way, 0.95 the other,
    // and 0.5 does nothing.
    const float y = info.relative[1];
    if (y <= 0.1f) MoveCursor(true, info.repeatAtPress != 0);
    else if (y >= 0.9f) MoveCursor(false, info.repeatAtPress != 0);
  } else if (event == kRightClick && key == 1) {
    // The state must have been 4 at the last Update as well, so a click arriving just after the
    // change to 4 does not cancel at once.
    if (ProfileState(kStateScene) == 4 && lastSceneState == 4) Cancel();
  } else if (event == kEntered && row) {
    const tl_int32 r = key - 100;
    if (m_scrollTop + r < m_rowCount) {
      m_cursorRow = r;
      // The cursor was set directly, without MoveCursor, so the sound has to be requested here.
      OnCursorMoved(false, true);
    }
  } else if (event == kWheel && row) {
    MoveCursor(info.wheel > 0.0f, false);
  }
}

}  // namespace NS_ZARN
