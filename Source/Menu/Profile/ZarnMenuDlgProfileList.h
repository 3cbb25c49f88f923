// The profile list of the profile selection: ten character slots from the profile
// summary in four visible rows, each row with the character's name, soul level, place and
// play time beside its face preview (one of the menu renderer's four profile instances),
// which fades in under a black plate once its model is ready. Also the profile plates of
// the four-slot selection and the fade plate object. Registered by name as
// "ZarnMenuDlgProfileSelectList", "ZarnMenuDlgProfileSelectListItem",
// "ZarnMenuDlgObjProfileList" and "ZarnMenuDlgObjFadePlate".
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class FgModel;
class PlayerGameData;
class ProfileSummary;
struct ProfileSummaryEntry;

// The one called-from-sheet byte: set by the character sheet when it asks for a deletion
// or a decision, cleared by the list's decide and delete inputs and the scene's reset.
tl_uint8 GetProfileCalledFromSheet();
void SetProfileCalledFromSheet(tl_uint8 value);

// The place text of a map id's area byte (its high byte): 1..7 give 200101..200701,
// anything else 200800.
tl_int32 ProfileBlockTextId(tl_int32 mapId);
// Play time as "%03d:%02d" (hours, minutes) into out.
void FormatProfilePlayTime(tl_uint32 seconds, tl_wchar (&out)[16]);

// The black plate over a face preview: its drawn alpha replaced by the plate's.
class ZarnMenuDlgObjFadePlate : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjFadePlate() {}
  ~ZarnMenuDlgObjFadePlate() override {}
  void AdjustColour(tl_uint32& colour) override;
  // 7150 the alpha 0..255 (integers as they are, floats truncated, anything else 0).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  tl_int32 alpha = 0;
};

// One plate of the four-slot selection.
struct ProfilePlateEntry {
  tl_wchar name[17] = {};
  const tl_wchar* placeText = nullptr;
  tl_wchar placeBuffer[64] = {};
  tl_int32 soulLv = 0;
  tl_int32 totalGetSoul = 0;
  // The summary's face and assembly images, kept with the plate (nothing shows them).
  tl_int32 faceWord = -1;
  tl_uint8 faceArea[144] = {};
  tl_int32 assembly[29] = {};
  tl_uint8 gender = 1;
  tl_uint32 playSeconds = 0;
};

class alignas(16) ZarnMenuDlgObjProfileList : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kPlates = 4;
  ZarnMenuDlgObjProfileList() {}
  ~ZarnMenuDlgObjProfileList() override {}
  // 7130 fills plate n from the summary and shows it; 7131 clears plate n.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Fill(tl_int32 n);
  void Show(tl_int32 n);
  void Clear(tl_int32 n);
  const ProfilePlateEntry* GetPlate(tl_int32 n) const { return n >= 0 && n < kPlates ? &plates_[n] : nullptr; }

 private:
  ProfilePlateEntry plates_[kPlates];
};

// One row: the texts of the profile bound by property 1007.
class ZarnMenuDlgProfileSelectListItem : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgProfileSelectListItem() {}
  ~ZarnMenuDlgProfileSelectListItem() override {}
  // While visible: the base update and the bound profile's texts.
  void Update(float dt) override;
  // The base properties; 1007 the profile index.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // Looks up the six text objects.
  void OnOpen() override;

  tl_int32 profileIndex = -1;

 private:
  EzMenu::EzMenuDlgObj* player_ = nullptr;
  EzMenu::EzMenuDlgObj* level_ = nullptr;
  EzMenu::EzMenuDlgObj* block_ = nullptr;
  EzMenu::EzMenuDlgObj* hours_ = nullptr;
  EzMenu::EzMenuDlgObj* minutes_ = nullptr;
  EzMenu::EzMenuDlgObj* seconds_ = nullptr;
};

class ZarnMenuDlgProfileSelectList : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kProfiles = 10;
  static constexpr tl_int32 kRows = 4;

  // One per profile: an owned preview player record, the face model, the plate alpha
  // (1.0 opaque black) and whether the slot is in use.
  struct Preview {
    PlayerGameData* data = nullptr;
    FgModel* faceModel = nullptr;
    tl_float32 alpha = 1.0f;
    bool inUse = false;
  };

  ZarnMenuDlgProfileSelectList();
  // Clears the pointer targets, switches off and releases the previews' models, drops the
  // preview records.
  ~ZarnMenuDlgProfileSelectList() override;

  void Update(float dt) override;
  // The list box's properties; 1004 the set-up.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;

  // Rows, preview records, plates and pointer targets.
  void Setup();
  void Decide();
  void Cancel();

  const Preview& GetPreview(tl_int32 n) const { return previews_[n < 0 || n >= kProfiles ? 0 : n]; }
  tl_int32 lastSceneState = 0;

 private:
  bool IsProfileInUse(tl_int32 n) const;
  void UpdatePreviews(float dt);
  void ReleasePreviewModel(tl_int32 row);
  // The preview's face model given back to the model side.
  static void DropFaceModel(Preview& preview);

  Preview previews_[kProfiles];
};

}  // namespace NS_ZARN
