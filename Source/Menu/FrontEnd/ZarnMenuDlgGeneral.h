// The general message dialog and its owner. The owner's layout holds one nested general
// dialog per dialog type; each shows itself while menu state 17 equals its type, shows the
// request's body text and buttons (and the number picker of type 3), reads the pad and
// the pointer, and writes the answer into the request (GenDlgCtrl), setting state 17 to
// 21. The owner plays the open and close animations ("R03_open_menu", "R03_close_menu")
// and clears state 17 once the closing one has ended. Registered by name as
// "ZarnMenuDlgGeneral" (16-aligned) and "ZarnMenuDlgGeneralOwner".
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuLabelNode;

// The size of a body text at a font size index and style as the menu font printer lays
// it out (width and height in layout units). By default (and after
// SetGeneralDialogTextMeasurer(nullptr)) the menu font printer's measurement, which finds
// every body fitting its box while no font is loaded.
typedef void (*GeneralDialogTextMeasurer)(tl_int32 sizeIndex, const tl_wchar* text, tl_int32 style, float* width,
                                          float* height);
void SetGeneralDialogTextMeasurer(GeneralDialogTextMeasurer measurer);

class alignas(16) ZarnMenuDlgGeneral : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgGeneral() {}
  // Gives the talk input a short block (the pad's game actions wait 0.5 s).
  ~ZarnMenuDlgGeneral() override;

  void Update(float dt) override;
  // The base properties, then 1001, 1004 (the type and the set-up), 1005, 8010 to 8013,
  // 8015 and 8016.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  // The body as shown this frame.
  const TLString& GetBodyText() const { return body_; }

  enum Object : tl_int32 { kMessage, kBg, kNoteLine, kButton0, kButton1, kCursor0, kCursor1, kObjectCount };

  tl_int32 type = 0;
  EzMenu::EzMenuDlgObj* objects[kObjectCount] = {};
  bool hasCursor = false;
  tl_int32 upSteps = 0;
  tl_int32 downSteps = 0;
  tl_int32 spinMax = 99;
  tl_int32 spinMin = 0;
  bool upArrowHeld = false;
  bool downArrowHeld = false;
  tl_int32 spinValue = 0;
  tl_int32 cursorIndex = 0;
  EzMenu::EzMenuRect baseRects[kObjectCount] = {};
  EzMenu::EzMenuRect baseDialogRect;
  float hScale = 1.0f;
  float vRatio = 1.0f;
  float extraHeight = 0.0f;

 private:
  tl_uint32 Flags() const;
  bool IsActiveType() const;
  void SetUp();
  void ReadKeys();
  void StepNumber(bool up, bool wrap);
  void MoveCursor(bool right, bool wrap);
  void Decide();
  void Cancel();
  void Dismiss();
  void Layout();
  void SendCursorEvent(tl_int32 event);

  TLString body_;
  float appliedShift_ = 0.0f;
  DbgMenuLabelNode* debugNode_ = nullptr;
};

class ZarnMenuDlgGeneralOwner : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgGeneralOwner();
  ~ZarnMenuDlgGeneralOwner() override;

  void Update(float dt) override;
  // 1016 (0 open, 1 close); 8015 and 8016 to every nested dialog. Nothing reaches the
  // base.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override;

  // The owner that is open (null when none).
  static ZarnMenuDlgGeneralOwner* GetOpen();

  tl_int32 currentAnim = 0;
  tl_int32 requestedAnim = 0;
};

}  // namespace NS_ZARN
