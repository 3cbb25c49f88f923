// The face editor of character creation: ten rows (base face, random face, the
// similarity, age, gender and deformation sliders, hairstyle, hair colour, restore and
// the step on to the detailed editor) whose every change goes at once into the local
// player's face block; and the small companion that shows the name and gender beside
// the face. The phase is menu state 37 (2 main screen, 3 part list, 4 detail editor,
// 5 cancelled, 0 closed). Registered by name.
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ZarnMenuDlgFaceEdit : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kRows = 10;
  static constexpr tl_int32 kPhaseState = 37;

  // Builds the debug page "FACE EDIT MENU" under the menu's node.
  ZarnMenuDlgFaceEdit();
  ~ZarnMenuDlgFaceEdit() override;

  void Update(float dt) override;
  // 1004 opens the screen; 1016 requests a transition (0 or not a number: return, 1:
  // finish).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // Pointer events, only while the phase is 2.
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  // The pad, the first of 142, 143, 134, 135, 140, 141, 150, 151 that is set.
  void OnInput() override;
  void OnCursorMoved(bool up, bool moved) override;
  void PlaceCursor() override;

  void Open();
  // The row's change by d (+5 or -5).
  void AdjustRow(tl_int32 d);
  void DecideRow();
  void Cancel();
  void RefreshRows();
  void UpdateKeyGuide();
  void ApplyBaseFace();
  void UpdateTransition();
  static tl_int32 KeyGuideOfRow(tl_int32 row);
  // The debug page's two actions on the "FaceGenParam" row debugParamId, in memory: the
  // player's face (the two 50-byte arrays, the hairstyle index, the hair and eye colours)
  // written into the row; the row loaded into the player's face (then the face rebuilt,
  // the hairstyle and the colours applied). False when there is no such row or player.
  bool CopyFaceToDebugRow() const;
  bool SendDebugRowToFace();

  tl_int32 appliedBaseFace = 0;
  tl_int32 selectedBaseFace = 0;
  bool forceBaseFace = false;
  tl_int32 similarity = 0;
  tl_int32 age = 0;
  tl_int32 gender = 0;
  tl_int32 deformation = 0;
  tl_int32 hairIndex = 0;
  tl_int32 hairColourIndex = 0;
  tl_int32 savedBaseFace = 0;
  tl_int32 savedHairIndex = 0;
  tl_int32 savedHairColourIndex = 0;
  tl_int32 currentTransition = 0;
  tl_int32 requestedTransition = 0;
  tl_int32 phase = 0;
  tl_int32 previousPhase = 0;
  tl_int32 debugParamId = 0;
  DbgMenuStaticLabelNode* debugPage = nullptr;

 private:
  // A slider row's value moved by d: kept to 0..254, sounded only when it moved inside.
  static void StepSlider(tl_int32& value, tl_int32 d);
  void SendSlider(const tl_wchar* name, tl_int32 value);
  void RegisterTargets();
};

class ZarnMenuDlgFaceEditPreview : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Builds the debug page "FACE EDIT VIEWER" (the four view-layout values).
  ZarnMenuDlgFaceEditPreview();
  ~ZarnMenuDlgFaceEditPreview() override;

  void Update(float dt) override;
  // Every property is ignored.
  void SetProperty(tl_int32, VaRerez::VaRerezValue) override {}
  void OnOpen() override;

  tl_int32 row = 0;
  tl_int32 subColumn = 0;
  // The view layout of "edge_view" (left and top of the dialog, right and bottom of the
  // object), shared by every preview.
  static float viewLayout[4];
  DbgMenuStaticLabelNode* debugPage = nullptr;
};

}  // namespace NS_ZARN
