// The level-up screen ("c01-00"): the frame (its open and close animation, the three
// confirmation questions, the save request when it goes) and the list of the eight
// levelable statistics with its confirm row. In level-up mode (LevelUpMode 0) a
// statistic is raised a point at a time and every point that reaches a new level costs
// that level's souls, paid at the commit; in heroic mode (1) a statistic is lowered a
// point at a time down to 10, each point adding 4 to Heroic. The step (menu state 23) is
// shared with the menu script: 0 closed, 1 opened, 2 editing, 3 commit asked, 4 leave
// accepted, 5 alternate request, 6 discard asked. Registered by name as
// "ZarnMenuDlgSoulStatus" and "ZarnMenuDlgSoulStatusList".
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;
class PlayerGameData;

// What the commit asks of the local player's character: its maximum HP, MP and stamina
// recomputed from the base maxima just written and its four parameter refreshes. The
// program installs the character's answers; without them there is no character and the
// commit writes the game data alone.
class SoulStatusLinks {
 public:
  virtual ~SoulStatusLinks() {}
  virtual bool HasPlayerChr() { return false; }
  // The character's maximum recomputed from the game data's base maximum (0 HP, 1 MP,
  // 2 stamina); its current value and its new maximum.
  virtual tl_int32 RecomputeMax(tl_int32 which) { return (void)which, 0; }
  virtual tl_int32 GetCurrent(tl_int32 which) { return (void)which, 0; }
  // Sets the character's value; for HP, `lowering` says it falls with the maximum (the
  // character refuses it while it is in its protected states).
  virtual void SetCurrent(tl_int32 which, tl_int32 value, bool lowering) { (void)which, (void)value, (void)lowering; }
  // The character's refresh-request bit (value 8 of its flag byte): its next resistance
  // limit refresh carries the current resistances along with the limits.
  virtual void RequestParamRefresh() {}
  // The attack, defence, weight and resistance refreshes, in that order.
  virtual void RefreshParams() {}
  // The talk manager's talking time, so that the press that closes a pop-up starts no talk.
  virtual void SetTalkingTime(tl_float32 seconds) { (void)seconds; }
};
SoulStatusLinks& GetSoulStatusLinks();
void SetSoulStatusLinks(SoulStatusLinks* links);

// The eight statistics in row order, by their fields of the player's game data; Heroic
// is the ninth value (both of its fields).
namespace soulstatus {
inline constexpr tl_int32 kStatRows = 8;
inline constexpr tl_int32 kStepState = 23;
inline constexpr tl_int32 kRowState = 85;
inline constexpr tl_int32 kCommittedState = 228;
inline constexpr tl_int32 kSoulLimit = 999999999;
tl_int32 ReadStat(const PlayerGameData& player, tl_int32 row);
void WriteStat(PlayerGameData& player, tl_int32 row, tl_int32 value);
}  // namespace soulstatus

class ZarnMenuDlgSoulStatusList : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr const tl_wchar* kName = u"DIALOG_\u9078\u629E\u30D1\u30E9\u30E1\u30FC\u30BF";
  static constexpr const tl_wchar* kPageDialog = u"Ins_C01_04";
  static constexpr const tl_wchar* kPlacementDialog = u"DIALOG_\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0";
  static constexpr tl_int32 kRowKeys = 100;
  static constexpr tl_int32 kArrowKeys = 200;
  static constexpr tl_int32 kWholeKey = 99999999;
  static constexpr float kArrowLowerSplit = 0.3f;
  static constexpr float kArrowRaiseSplit = 0.7f;

  ZarnMenuDlgSoulStatusList();
  ~ZarnMenuDlgSoulStatusList() override;

  void Update(float dt) override;
  // The list box's properties, then 8024 commit and 8025 discard.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The set-up, run by the first update: the nine rows, the cursor on the first, the
  // committed flag cleared, a fresh edit.
  void OnCreated();
  void OnInput() override;
  // A click on a row's cursor cell decides on that row; holding an arrow pair lowers at
  // its left part and raises at its right part; the pointer over a row or its arrows
  // moves the cursor there; a right click anywhere cancels once the screen has been
  // editing for two frames. While the help is up, a right click asks it to close and the
  // pointer over an item of the help's group (page buttons 4000, 1000, 2000, 3000 for
  // groups 40..43) picks it.
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  // The rows' cursor cells (100..108), the arrow pairs (200..207), the whole list
  // (99999999) and the placement dialog's four page buttons.
  void AddPointerRegions();
  void PutCursorOnRow(tl_int32 row);
  void OnCursorMoved(bool up, bool changed) override;
  void AttachScrollBar() override {}
  void PlaceCursor() override;

  // Reads the class, the starting values, Heroic, soul and level from the game data
  // (nothing without it); leaves the new values and the cost alone.
  void Reload();
  // Reload, then the new values are the starting ones and nothing is owed.
  void Reset();
  // The souls of level t at the statistic sum s: 0 when the sum does not reach t.
  tl_int32 CostOfLevel(tl_int32 t, tl_int32 s) const;
  // One point up or down on the cursor row; false (sound 200) when refused.
  bool ChangeValue(bool up);
  void GetArrowStates(bool& lowerAllowed, bool& raiseAllowed) const;
  bool HasRaisedValue() const;
  bool HasPendingChange() const;
  // The commit: the values, Heroic, soul and level into the game data, then the
  // character's maxima and refreshes.
  void ApplyToPlayer();
  void FillLevelUpTags();
  void SendValuesToPage(bool advance);
  tl_int32 SumOfNew() const;
  tl_int32 Row() const;
  tl_int32 Mode() const;

  tl_int32 classId = 0;
  tl_int32 startValue[soulstatus::kStatRows] = {};
  tl_int32 startHeroic = 0;
  tl_int32 newValue[soulstatus::kStatRows] = {};
  tl_int32 newHeroic = 0;
  tl_int32 newLevel = 0;
  tl_int32 startLevel = 0;
  tl_int32 accumulatedCost = 0;
  tl_int32 soul = 0;
  tl_int32 itemDiscovery = 0;
  tl_int32 magicSlotCount = 0;
  tl_int32 prevStep = 0;
  tl_int32 prevStep2 = 0;

  // "CHANGE_STATUS_PARAM" with its "Param_Base" tweakers over seven starting values, under
  // the menus' debug node; once, nothing without a node.
  void BuildDebugPage(DbgMenuNode* parent);
  DbgMenuStaticLabelNode* GetDebugPage() const { return debugPage_; }

 private:
  DbgMenuStaticLabelNode* debugPage_ = nullptr;
  void RequestSaveIfAllowed();
  void Decide();
  void Cancel();
};

class ZarnMenuDlgSoulStatus : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgSoulStatus() {}
  // States 78 and 79 at -1 and, while saving is allowed, the save request.
  ~ZarnMenuDlgSoulStatus() override;
  void Update(float dt) override;
  // The base's properties, then 1016 open (0) or close (1), 1017 question 0, 1 or 2.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  void RunPendingQuestion();
  void UpdateOpenClose();

  tl_int32 currentTarget = 0;
  tl_int32 requestedTarget = 0;
  tl_uint8 pendingQuestion[3] = {};
};

// The confirm-row flag the list sets for the frame's key guide.
extern tl_uint8 g_soulStatusOnConfirmRow;

}  // namespace NS_ZARN
