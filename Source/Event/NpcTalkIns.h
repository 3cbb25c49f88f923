// The talk instance of one talking character, and the conversation it plays.
//
// A conversation is a run of TalkParam rows: it starts at a row id (the block talk id)
// and shows block talk id + 0, + 1, + 2 ... one page per row, until the next row id has
// no row. A page shows its message through the menu's talk message, plays its voice at
// the character's dummy polygon 255 and may start the conversation's one talk motion. A
// page advances when its voice ends, when its visible time runs out, or on the talk
// button, depending on how the conversation was started. A page without voice data (no
// voice id, or a cue the loaded banks do not hold, so that it never sounds) goes by its
// time: its voice's end counts only once the voice was heard, and a conversation without
// a time limit gives such a page the no-voice time.
//
// The talk script drives it through its talk events (VaRerezTalkEvent) and reads it back
// through the talk queries; the talk manager owns one per talk unit and updates it while
// the player is within the unit's update distance. Everything outside is reached through
// the talk links (TalkLinks.h); without TalkInsLink there are no rows and no characters.
// Main thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Event/TalkLinks.h"

namespace NS_ZARN {

// Why a conversation was cut short (the talk script chooses the code, query 12 reads it).
enum TalkExitCode : tl_int32 {
  kTalkExitOutOfRange = 0,  // also ForceExitAllTalks
  kTalkExitPlayerAttacked = 1,
  kTalkExitPlayerHitByEnemy = 2,
  kTalkExitEnemyAttacked = 3,
  kTalkExitEnemyInSearch = 4,
  kTalkExitEndButton = 5,
};

// The bonfire a character stands for: its event entity id + 1000 when the entity id is
// not -1 and (entity id + 1000) mod 10000 lies in 1950..1969, else -1.
tl_int32 TalkBonfireIdOfEntity(tl_int32 entityId);

class TalkAction {
 public:
  // Shared by every conversation: the talk motion starts once the player lies within the
  // begin angle of the character's facing and stops beyond the end angle (degrees).
  static tl_float32 s_beginAngle;
  static tl_float32 s_endAngle;
  static constexpr tl_float32 kNoTimeVisibleTime = 5.0f;

  TalkAction(tl_int32 worldBlockIndex, tl_int32 talkId) : worldBlockIndex(worldBlockIndex), talkId(talkId) {}

  // Follows the pass-flag chain from the start id, then BeginTalk. With a guard flag
  // that is already set nothing starts (the talk message is cleared).
  void EnterTalk(tl_int32 startId, tl_int32 visibleTime, tl_int32 guardFlag);
  // Starts (or resumes, for the saved block talk id) the conversation at the row id;
  // nothing without such a row. t <= 0 without sound shows each page 5 s; t = -1 with
  // sound means pages never time out.
  void BeginTalk(tl_int32 id, tl_float32 visibleTime);
  void Update(tl_float32 dt);
  void EndTalk();
  // Only while talking: the conversation ends at the next Update with the code.
  void ForceExit(tl_int32 exitCode);
  // Forgets the current position (a talk event).
  void ClearPosition() { curBlockTalkId = curPage = exitCode = -1; }
  bool IsTalking() const { return talking; }
  bool HasSavedPosition() const { return savedBlockTalkId != -1; }
  bool IsNpcPresent() const;

  tl_int32 worldBlockIndex;
  bool autoVoiceDisable = false;
  tl_int32 talkId;
  tl_int32 curBlockTalkId = -1;
  tl_int32 curPage = -1;
  tl_int32 passRow = -1;
  tl_int32 passFlag = -1;
  bool needForceExit = false;
  tl_int32 exitCode = -1;
  tl_int32 savedBlockTalkId = -1;
  tl_int32 savedPage = -1;
  tl_float32 savedVisibleTime = -1.0f;
  tl_int32 savedExitCode = -1;
  bool motionStopRequest = false;
  bool talking = false;
  bool firstTalk = false;
  tl_int32 curMsgId = -1;
  bool timedPage = false;
  bool noTimePage = false;
  tl_uint64 voice = 0;
  // The page's voice was seen playing since it was played.
  bool voiceHeard = false;
  tl_float32 visibleTime = -1.0f;
  tl_float32 elapsed = 0.0f;
  bool talkMotionPlaying = false;
  tl_int32 motionIdOffset = 0;

 private:
  bool NextPage();
  void PlayVoice(tl_int32 voiceId);
  void MoveVoice();
  void SetPassFlag();
  void StepMotion();
  // The angle in degrees between the character's front and the direction to the player;
  // false without either.
  bool AngleToPlayer(tl_float32* degrees) const;
};

class NpcTalkIns {
 public:
  static constexpr tl_float32 kMaxUnTalkCap = 10.0f;
  static constexpr tl_int32 kFarTalkId = 824;
  static constexpr tl_float32 kFarTalkDistance = 112.0f;

  NpcTalkIns(tl_int32 worldBlockIndex, tl_int32 talkId);
  virtual ~NpcTalkIns() {}
  NpcTalkIns(const NpcTalkIns&) = delete;
  NpcTalkIns& operator=(const NpcTalkIns&) = delete;

  // The un-talk time, the conversation, then the controller's talking flag.
  void Update(tl_float32 dt);
  // False only when both range ends are set and the flag lies outside them.
  bool IsFlagInRange(tl_int32 flag) const {
    return flagRangeLow == -1 || flagRangeHigh == -1 || (flag >= flagRangeLow && flag <= flagRangeHigh);
  }

  // What the talk events call: start a conversation (EnterTalk), the bonfire the
  // character stands for (its event entity id + 1000 under the bonfire rule, else -1),
  // and a flag set through the range check.
  virtual void ShowTalkLine(tl_int32 startId, tl_int32 visibleTime, tl_int32 guardFlag) {
    talkAction.EnterTalk(startId, visibleTime, guardFlag);
  }
  virtual tl_int32 GetBonfireEntityId() const;
  virtual void RecordWrittenFlag(tl_int32 flag) { flagsSet.push_back(flag); }

  TalkAction& GetTalkAction() { return talkAction; }
  const TalkAction& GetTalkAction() const { return talkAction; }
  tl_int32 GetTalkId() const { return talkAction.talkId; }

  TalkAction talkAction;
  // 1 while the character offers its talk prompt.
  tl_int32 lineHelpState = 0;
  tl_int32 flagRangeLow = -1;
  tl_int32 flagRangeHigh = -1;
  // -1: the manager's 2.5 s.
  tl_float32 maxUnTalkTime = -1.0f;
  tl_float32 curUnTalkTime = 0.0f;
  // -1: the block's 17.0 m.
  tl_float32 updateDistance = -1.0f;
  std::vector<tl_int32> flagsSet;
  // Written by talk event 51.
  tl_int32 paramC = 0;
  bool logEnable = false;
};

}  // namespace NS_ZARN
