// The character sheet of character creation (mode 2): ten rows (name, gender, archetype,
// gift, body, face, hairstyle, hair colour, the face editor and done) beside a turning
// preview of the body or the face; on the profile screens (mode 1) the information
// plate of a character. The sheet writes its requests into menu states 30 (phase) and 91
// (the item), and keeps the character in the local player's data. Registered by name.
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class FgModel;
class FaceEditTarget;
class PlayerGameData;
class ZarnSoftwareKeyboard;

namespace charcreate {
// The face-generated model of the character being created: made in edit mode for the
// player's data, its edit instance, whether any of its parts still loads, and one
// reference given up (the last sends it to the deferred deletes). The program installs
// the face generation's; without links the sheet shows no face model.
struct FaceModelLinks {
  FgModel* (*create)(PlayerGameData* player);
  FaceEditTarget* (*editTarget)(FgModel* model);
  bool (*isLoading)(FgModel* model);
  void (*release)(FgModel* model);
};
void SetFaceModelLinks(const FaceModelLinks* links);
const FaceModelLinks* GetFaceModelLinks();
}  // namespace charcreate

class ZarnMenuDlgCharacterSeat : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kRows = 10;
  static constexpr tl_int32 kNameCapacity = 18;
  static constexpr const tl_wchar* kSheetName = u"DIALOG_項目一覧シート";
  static constexpr const tl_wchar* kPlateName = u"DIALOG_キャラ情報プレート";
  static constexpr const tl_wchar* kSelectionName = u"DIALOG_選択項目シート";
  // The equipment list nested in the sheet and its twenty icon objects in slot order
  // (slot 12, the hair, has none).
  static constexpr const tl_wchar* kEquipListName = u"InsT02_equip_list";
  static constexpr tl_int32 kIconSlots = 20;
  static const tl_wchar* const iconNames[kIconSlots];
  // The item category bits of a slot's icon: none for the weapons (0..7), protectors
  // (8..12), accessories (13, 14), goods (15..19).
  static tl_uint32 IconCategoryOfSlot(tl_int32 slot);

  // The text entry of the name: 0 starting, 1 editing, 2 confirmed, 3 cancelled or idle.
  struct NameEntry {
    tl_wchar text[kNameCapacity] = {};
    tl_wchar display[kNameCapacity + 12] = {};
    tl_int32 caret = 0;
    tl_int32 state = 3;
    tl_int32 maxLength = 13;
    tl_int32 blink = 0;
  };

  // Builds the debug page "キャラシート|ZarnMenuDlgCharacterSeat" under the menu's node.
  ZarnMenuDlgCharacterSeat();
  ~ZarnMenuDlgCharacterSeat() override;

  void Update(float dt) override;
  // 1004 set-up in a mode, 1007 one more preview step, 1016 phase or fade-out, 1017 the
  // dialog requests.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnInput() override;
  void PlaceCursor() override;

  void SetupMode();
  void InitSheet();
  void HandleSheetInput();
  void HandlePlateInput();
  void DecideRow();
  void OpenSelection(tl_int32 item);
  void StartFadeOut();
  void ApplySelectionResult();
  void SetItemDone(tl_int32 item);
  void OpenNameEntry();
  void UpdateNameEntry();
  void ProcessPending();
  void UpdateInfoTexts();
  void UpdateVisibility();
  void UpdateModels(float dt);
  void UpdateBlackPlate();
  // The equipment list nested under "T02_equip_list" with its icon objects made
  // equipment icons; each frame they show the player's equipped item of their slot.
  void SetupEquipIcons();
  void UpdateEquipIcons();
  bool AllItemsDone() const;
  // The name buffer as typed (at most 17 characters).
  const tl_wchar* GetNameBuffer() const { return nameBuffer; }
  void SetNameBuffer(const tl_wchar* text);

  tl_uint8 mode = 0;
  // The keyboard of the name entry (caption the other-menu text 132200, at most 14
  // characters), made when the entry first opens; it shows the typed text in its
  // escaped form while editing.
  ZarnSoftwareKeyboard* keyboard = nullptr;
  tl_wchar nameBuffer[kNameCapacity] = {};
  FgModel* faceModel = nullptr;
  bool bodyReady = false;
  bool faceReady = false;
  bool releasePreview = false;
  tl_int8 bodySettle = 2;
  tl_int8 faceSettle = 2;
  float turnSpeed = 2.0f;
  bool faceZoom = false;
  bool previewShown = false;
  tl_int32 plateState = 0;
  tl_int32 plateRequest = 0;
  bool fadingOut = false;
  bool nameEntryOpen = false;
  bool pending42002 = false;
  bool pending42000 = false;
  bool pending43001 = false;
  bool pending42003 = false;
  bool selectionApplied = false;
  bool plateCloseRequest = false;
  bool orientationReset = false;
  NameEntry nameEntry;
  tl_wchar savedName[kNameCapacity] = {};
  tl_int32 cachedPhase = 0;
  // The turn of the last preview step (reset: the orientations were reset instead).
  float lastYaw = 0.0f;
  bool lastTurnReset = false;
  DbgMenuStaticLabelNode* debugPage = nullptr;

 private:
  EzMenu::EzMenuDialog* SheetDialog() const;
  void RegisterTargets();
  void ReleaseModels();
  void BuildDebugPage();
};

}  // namespace NS_ZARN
