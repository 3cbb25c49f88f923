// The key configuration: 37 of the 38 keyboard bindings of the PC options on six pages
// (chosen with a tab strip), each row an action and its key. Deciding a row captures a
// key combination from the keyboard (only while the game window has the focus): one key
// with any held modifiers, or a modifier alone, taken once every key is up again.
// Clashing bindings are marked and keep the dialog from saving; leaving saves the working
// copy into the game data and the settings file. Menu state 176 (1 opened, 2 active,
// 3 left with the keys saved, 4 the defaults row decided, 5 leaving refused by a clash,
// 0 closed), the opening context KeyOptionCallType (1 in game). Registered by name as
// "ZarnMenuDlgKeyOption".
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/GameData/OptionData.h"
#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

// Where the capture reads the keyboard: the pad manager's input-enabled flag (the game
// window in the foreground, no platform overlay) and the key state of the moment.
class KeyCaptureSource {
 public:
  virtual ~KeyCaptureSource() {}
  virtual bool IsInputEnabled();
  virtual bool IsKeyDown(tl_int32 virtualKey);
};
// The source in use (the program's when none is set); null restores it.
void SetKeyCaptureSource(KeyCaptureSource* source);
KeyCaptureSource& GetKeyCaptureSource();

// Six pages of ten label ids; -1 ends a page.
extern const tl_int32 KeyOptionPageTable[6][10];

class ZarnMenuDlgKeyOption : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kPages = 6;
  static constexpr tl_int32 kExitRow = 10;
  static constexpr tl_int32 kDefaultsRow = 11;
  static constexpr tl_int32 kCapturableKeys = 58;
  // The first binding slot of each page.
  static constexpr tl_int32 kPageFirstSlot[kPages] = {0, 8, 13, 17, 25, 28};
  // The keys a capture takes, in table order.
  static const tl_uint8 kCaptureKeys[kCapturableKeys];

  struct KeyEntry {
    tl_uint8 key = 0;
    tl_uint8 state = 0;  // bit 0 down in this frame, bit 1 down in the previous one
  };

  ZarnMenuDlgKeyOption();
  ~ZarnMenuDlgKeyOption() override;

  void Update(float dt) override;
  // The base's, then 1004 set-up, 1005 tear-down, 1016 open (0) or close (1), 1017 the
  // defaults question (0) or the clash notice (1), 2316 a tab move started, 2515 the tab
  // strip's new page.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  void Setup();
  void TakePage(tl_int32 page);
  void HandleInput();
  void HandleCapture();
  void Decide();
  void Leave();
  void Commit();
  void MoveTab(bool next, bool wrap);
  void UpdateObjects();
  void UpdateTexts();
  void UpdateWaits();
  void UpdatePresentation();
  // One capture frame into the record; answers whether at most two keys are held, and
  // sets complete when a combination was taken.
  bool CaptureKeys(KeyBinding& record, bool& complete);
  // The text of a binding from the platform message texts.
  static void FormatBinding(const KeyBinding& binding, TLString& out);
  // The binding slot of a row of the current page; -1 for a row the page lacks.
  tl_int32 SlotOfRow(tl_int32 row) const;
  bool InGame() const;

  tl_int32 cursor = 0;
  tl_int32 previousCursor = 0;
  const tl_int32* rowTable = nullptr;
  tl_int32 rowCount = 0;
  tl_int32 mode = 0;
  tl_uint8 pageChanged = 0;
  tl_uint8 leftByTab = 0;
  tl_uint8 defaultsWait = 0;
  tl_uint8 noticeWait = 0;
  tl_uint8 openingWait = 0;
  tl_uint8 closingWait = 0;
  PcOptionData working;
  tl_int32 capturePage = 0;
  tl_int32 captureRow = 0;
  KeyEntry keyTable[kCapturableKeys];
  tl_int8 releaseWait = 0;
  tl_uint8 keySeen = 0;
  KeyBinding captureRecord = {0, 0, 0};
  KeyBinding savedBinding = {0, 0, 0};
  tl_int32 stateNow = 0;
  tl_int32 stateBefore = 0;
  tl_uint8 categoryRightClicked = 0;
  tl_uint8 categoryLeftClicked = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  void WriteCaptured(const KeyBinding& record);
};

}  // namespace NS_ZARN
