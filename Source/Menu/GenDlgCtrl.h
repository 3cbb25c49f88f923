// The general message dialog's request record: what game code asks of the general
// dialog (body text, buttons, type) and the answer it gives back. One record exists for
// the whole run; the menu manager keeps its address. A caller fills it, writes the type
// into menu state 17 and polls; the dialog answers into the record and sets state 17 to
// 21; the dialog's owner clears state 17 to 0 once its closing animation has ended.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuNode;
class DbgMenuStaticLabelNode;
struct DbgMenuInput;

struct GenDlgCtrl {
  // Flag bits of the dialog types.
  enum : tl_uint32 {
    kFlagBody = 0x01,
    kFlagButton0 = 0x02,
    kFlagButton1 = 0x04,
    kFlagNumber = 0x08,
    kFlagCursor = 0x10,
    kFlagActive = 0x20,
    kFlagGrowUp = 0x40,
    kFlagLoading = 0x80,
  };
  static constexpr tl_int32 kClosingType = 21;

  tl_int32 UI_MainID = 0;
  tl_int32 UI_Button0ID = 0;
  tl_int32 UI_Button1ID = 0;
  tl_int32 UI_DlgType = 0;
  tl_uint8 UI_IsUseEventMsgCate = 0;
  tl_uint8 IsDisableInput = 0;
  tl_int32 trophyError = 0;
  tl_int32 Result_ButtonID = -1;
  tl_int32 Result_SpinVal = 0;
  tl_int32 liveSpinValue = 0;
  // A body given as text rather than a message id (the event system's prompts); shown
  // literally instead of UI_MainID while set. Cleared with the ids.
  const tl_wchar* mainText = nullptr;
  DbgMenuStaticLabelNode* debugNode = nullptr;

  // The process-wide record.
  static GenDlgCtrl& Get();

  // Back to a new record (answer -1, all else 0); the record's debug page goes under the
  // node ("汎用ダイアログ制御|GenDlgCtrl").
  void Init(DbgMenuNode* parent);
  void RemoveDebugPage();
  void ReleaseDebugNode() { RemoveDebugPage(); }

  // ---- the request
  // The three ids; nothing else changes.
  void SetTexts(tl_int32 mainId, tl_int32 button0Id, tl_int32 button1Id);
  // SetTexts, then the event-category flag and the trophy error cleared.
  void SetMessage(tl_int32 mainId, tl_int32 button0Id, tl_int32 button1Id);
  void SetUseEventMsgCate(tl_uint8 flag) { UI_IsUseEventMsgCate = flag; }
  void DisableInput() { IsDisableInput = 1; }
  void SetTrophyError(tl_int32 code) { trophyError = code; }
  // Menu state 84, 124/123/122, 137.
  static void SetDefaultButton(tl_int32 index);
  static void SetNumberRange(tl_int32 initial, tl_int32 minimum, tl_int32 maximum);
  static void SetOwnedByMenu(tl_uint8 flag);
  static bool IsOwnedByMenu();
  // Answer -1, spin value 0, menu state 136 cleared.
  void ResetResult();
  // UI_DlgType and menu state 17; refreshes a shown dialog when state 17 was nonzero or
  // an owner exists.
  void SetDialogType(tl_int32 type);
  // ResetResult, then SetDialogType.
  void RequestDialog(tl_int32 type);
  // The owner (when one exists) re-checks which nested dialog shows and reads input.
  static void RefreshDialog();
  // The answer and menu state 102.
  void SetResultButton(tl_int32 answer);
  // Ids, type, both flags, the trophy error and menu state 137 to 0; the answer, the spin
  // values and the debug page stay.
  void ClearRequest();
  // Menu state 17 = 0 (a caller drops a dialog it no longer wants).
  static void ClearType();
  // When a dialog is requested or an owner exists: menu state 17 = 21.
  static void RequestClose();
  // States 78 and 79 -1, then the answer and the spin value copied out; returns 1.
  tl_int32 GetAnswer(tl_int32* answerOut, tl_int32* spinOut);

  // ---- polling
  bool IsAnswerOne() const { return Result_ButtonID == 1; }
  bool IsAnswerZeroOrTwo() const { return Result_ButtonID == 0 || Result_ButtonID == 2; }
  static bool WasDismissed();
  static bool IsIdleOrMapMessage();
  // The flags of a type (0 above 10 and below 0); whether the current type (menu state
  // 17) shares a bit with the mask.
  static tl_uint32 GetTypeFlags(tl_int32 type);
  static bool TypeHasFlag(tl_uint32 mask);
  // The debug label of a type, "unknow" outside 0..10 (as UTF-16).
  static const tl_wchar* GetDialogTypeName(tl_int32 type);

  // ---- the debug page: the line of an item index (0..8, 100, 101; empty for others)
  // and its input (only 100 steps menu state 17).
  void FormatDebugLabel(tl_int32 index, tl_wchar* out, tl_int32 capacity) const;
  void GetDebugLabel(DbgMenuDraw& draw, tl_int32 index) const;
  void OnDebugInput(const DbgMenuInput& input, tl_int32 index);
};

// The general dialog's owner as the request sees it: whether one exists (the owner-exists
// byte) and its refresh (events 8015 and 8016 to every nested general dialog). The owner
// installs the refresh; null removes it.
bool IsGeneralDialogOwnerPresent();
void SetGeneralDialogOwnerPresent(bool present);
typedef void (*GenDlgOwnerRefresh)();
void SetGeneralDialogOwnerRefresh(GenDlgOwnerRefresh refresh);

}  // namespace NS_ZARN
