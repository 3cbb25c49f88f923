// The contents help's pop-up: a help cursor on one item of the requested group, the
// item's explanation in a pop-up placed beside it, and the pad or the pointer moving the
// cursor along the items' neighbour links. It follows menu state 67 (1 while the help is
// requested or open); its menu script sends 1016 0 to open it. The explainable items are
// dialog objects that register themselves with the contents help manager while their
// layout holds them. Registered by name as "ZarnMenuDlgContentsHelp" and
// "ZarnMenuDlgObjContentsHelpItem".
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuDrawContext.h"
#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class ZarnMenuDlgObjContentsHelpItem : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjContentsHelpItem() {}
  // Its item is released.
  ~ZarnMenuDlgObjContentsHelpItem() override;
  // The base's set-up, then the item of its control record (group, item, up, right,
  // down, left, message) registered with its screen rectangle.
  bool Setup(const EzMenu::DynamicUI::MenuLayoutView& record, EzMenu::DynamicUI::CMenuResourceFactory* factory,
             EzMenu::EzMenuDialog* dialog) override;

  // The record's words; registered once set up.
  tl_int32 words[7] = {0, 0, -1, -1, -1, -1, -1};
  bool registered = false;
};

class alignas(16) ZarnMenuDlgContentsHelp : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 67;
  static constexpr tl_float32 kScreenMiddle = 640.0f;

  ZarnMenuDlgContentsHelp() {}
  ~ZarnMenuDlgContentsHelp() override {}

  void OnOpen() override;
  void Update(float dt) override;
  // The base's, then 1016 0: the open presentation asked for.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  void HandleInput();
  void Close();
  void UpdateAnimation();
  void LayoutPopup();

  tl_int32 currentAnimation = 0;
  tl_int32 requestedAnimation = 0;
  tl_float32 itemRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_int32 messageId = -1;
  tl_uint8 group = 0;
  tl_uint8 currentItem = 255;
  EzMenu::EzMenuDlgObj* textObject = nullptr;
  EzMenu::EzMenuDlgObj* bgObject = nullptr;
  EzMenu::EzMenuDlgObj* popupObject = nullptr;
  EzMenu::EzMenuRect popupRect, bgRect, textRect;
};

}  // namespace NS_ZARN
