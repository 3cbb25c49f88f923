// The detailed face editor: the list of the nine face parts, the editor of one part's
// pages (a page row and up to seven parameter rows over the 96 face parameters with
// their bounds), its row dialog with a slider, and the colour bar. The phase is menu
// state 37 (3 part list, 4 editor, 2 back to the face editor). Registered by name.
#pragma once

#include <vector>

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

struct FaceParamRecord {
  tl_int32 id = 0;
  tl_int32 page = 0;
  tl_int32 nameId = 0;
  tl_int32 minLabelId = -1;
  tl_int32 maxLabelId = -1;
  tl_uint8 lo = 0;
  tl_uint8 hi = 255;
};

class ZarnMenuDlgFaceEditDetailList : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kParts = 9;

  ZarnMenuDlgFaceEditDetailList() {}
  ~ZarnMenuDlgFaceEditDetailList() override {}

  void Update(float dt) override;
  void OnOpen() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnInput() override;
  void OnCursorMoved(bool up, bool moved) override;
  void PlaceCursor() override;
  // The phase 4 and the editor told the part (property 4200).
  void OpenPart();
  // Back to the face editor (phase 2).
  void LeavePartList();
};

class ZarnMenuDlgFaceEditSetDetail : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kParams = 96;
  static constexpr tl_int32 kRowDialogs = 7;

  ZarnMenuDlgFaceEditSetDetail();
  ~ZarnMenuDlgFaceEditSetDetail() override {}

  void Update(float dt) override;
  // 4200 opens a part (0..8; others ignored).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  void OpenPart(tl_int32 part);
  void RebuildPageRows();
  void HandlePad();
  void Increase();
  void Decrease();
  void Refresh();
  void PlaceCursor();
  // The first page and page count of a part, the help id of a page (-1 for none).
  static bool PartPages(tl_int32 part, tl_int32* firstPage, tl_int32* pageCount);
  static tl_int32 HelpOfPage(tl_int32 page);
  static const FaceParamRecord* Table();

  tl_int32 row = 0;
  tl_int32 captionId = 135200;
  tl_int32 page = 0;
  tl_int32 pageCount = 0;
  tl_int32 firstPage = 0;
  tl_int32 rowCount = 0;
  tl_uint8 values[kParams] = {};
  std::vector<FaceParamRecord> pageRows;
  bool cancelRequested = false;

 private:
  void StepPage(tl_int32 d);
};

class ZarnMenuDlgObjFaceEditListItem : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjFaceEditListItem() {}
  ~ZarnMenuDlgObjFaceEditListItem() override {}

  // 4201 caption, 4202 position (then the refresh), 4203 range, 4204 high-end label,
  // 4205 low-end label.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override;
  void Refresh();

  tl_int32 captionId = 0;
  tl_int32 minLabelId = 0;
  tl_int32 maxLabelId = 0;
  tl_int32 position = 0;
  tl_int32 range = 99;
};

class ZarnMenuDlgObjFaceEditColorBar : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjFaceEditColorBar() {}
  ~ZarnMenuDlgObjFaceEditColorBar() override {}

  // 8070 max, 8071 min, 8072 value (then the bar is laid out), 8073 width.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Layout();

  float value = -1.0f;
  float width = -1.0f;
  tl_int32 max = 255;
  tl_int32 min = 0;
};

// A list box under a name of its own.
class ZarnMenuDlgFaceEditSetHairDetail : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgFaceEditSetHairDetail() {}
  ~ZarnMenuDlgFaceEditSetHairDetail() override {}
};

}  // namespace NS_ZARN
