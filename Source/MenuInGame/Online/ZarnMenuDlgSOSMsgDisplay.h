// The help-request sign display (menu state 32: 0 closed, 1 open asked, 4 opening, 3
// shown, 2 close asked, 5 closing): who left the sign, how often that player played
// online, five grade shares and a yes/no question whose answer goes to state 153 for the
// online layer. Registered by name as "ZarnMenuDlgSOSMsgDisplay"; of the message display
// it takes only the fields.
#pragma once

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsgDisplay.h"

namespace NS_ZARN {

// The sign the player examined, filled by the online layer (main thread) and read by the
// display every frame. The name is kept with at most 16 characters and a terminator.
struct SosSignRecord {
  tl_int32 playCount = 0;
  // S, A, B, C, D and a sixth count that is in the total but not shown.
  tl_uint16 grades[6] = {};
  tl_wchar ownerName[17] = {};
  tl_uint8 questionVariant = 0;
  tl_uint8 nonPlayerSign = 0;
  tl_uint8 specialQuestion = 0;
};
SosSignRecord& GetSosSignRecord();
// Copies at most 16 characters of the name and terminates it.
void SetSosSignOwnerName(SosSignRecord& record, const tl_wchar* name);
// The record of a touched sign as the online layer gives it: the owner's name (at most 16
// characters, shown as it stands), the owner's play count (a negative count from a peer
// counts 0) and whether a character of this world owns the sign. The sign carries no
// grade counts: they are 0; the question flags are clear.
void MakeSosSignRecord(SosSignRecord& record, const tl_wchar* ownerName, tl_int32 playCount, bool nonPlayer);

// The five shares of S..D in percent of all six counts (all 0 when the counts are).
void SosGradePercentages(const SosSignRecord& record, tl_float32 (&out)[5]);
// The question's action-event text id for the record and the question mode (low byte of
// state 212).
tl_int32 SosQuestionText(const SosSignRecord& record, tl_int32 mode);

class ZarnMenuDlgSOSMsgDisplay : public ZarnMenuDlgBloodMsgDisplay {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kSignState = 32;
  static constexpr tl_int32 kAnswerState = 153;
  static constexpr tl_int32 kHideFrameState = 173;
  static constexpr tl_int32 kQuestionModeState = 212;
  static constexpr tl_int32 kNpcNameId = 10000;
  static const tl_wchar* const kSignPlacement;

  ZarnMenuDlgSOSMsgDisplay() {}
  ~ZarnMenuDlgSOSMsgDisplay() override;
  // Only 1006: input accepted again.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void OnCreated();
  void ReadSign();
  void UpdateTexts();
  void HandleInput();
  void PlaceCursor();
  void Open();
  void UpdateOpenCloseAnimation();

  tl_uint8 started = 0;
  tl_int32 cursor = 1;
  // The name shown: the record's own copy or the non-player name's text.
  TLString name;
  tl_int32 playCount = 0;
  tl_float32 percentages[5] = {};
  tl_uint8 questionVariant = 0;
  tl_uint8 nonPlayerSign = 0;
  tl_uint8 specialQuestion = 0;
  tl_uint8 answered = 0;
  tl_uint8 created = 0;
  DbgMenuNode* debugNode = nullptr;
};

}  // namespace NS_ZARN
