/*
 * Plays a character's conversation page by page and passes its state to the talk manager, the menu
 * and the character's controller. EnterTalk picks the start row from the pass flags, BeginTalk
 * sets position and timing, and NextPage loads a row's voice and message. Update then decides
 * whether the page is over; a missing next row or a forced exit leads to EndTalk. The current row
 * is the block talk id plus the page, so it must be read before EndTalk resets both to -1.
 */
#include "Source/Event/NpcTalkIns.h"

#include <cmath>

namespace NS_ZARN {

// The gap between the two angles keeps the motion from flickering: at 30 degrees a motion that has
// not begun stays off, while a running one goes on.
tl_float32 TalkAction::s_beginAngle = 10.0f;
tl_float32 TalkAction::s_endAngle = 45.0f;

namespace {

TalkInsLink* InsLink() { return TalkLinks::GetTalkIns(); }

bool ReadRow(tl_int32 id, TalkParamRow* row) {
  TalkInsLink* link = InsLink();
  return link && link->GetTalkParam(id, row);
}

bool SoundAvailable() {
  TalkInsLink* link = InsLink();
  return link && link->IsSoundAvailable();
}

bool FlagSet(tl_int32 flag) {
  TalkFlagLink* flags = TalkLinks::GetFlags();
  return flags && flags->GetEventFlag(flag);
}

void SetManagerTalking(bool talking) {
  if (TalkManagerLink* man = TalkLinks::GetTalkManager()) man->SetTalking(talking);
}

}  // namespace

// ---- TalkAction

bool TalkAction::IsNpcPresent() const {
  TalkInsLink* link = InsLink();
  return link && link->IsCharacterPresent(talkId);
}

void TalkAction::EnterTalk(tl_int32 startId, tl_int32 visibleTimeSeconds, tl_int32 guardFlag) {
  if (guardFlag != -1 && FlagSet(guardFlag)) {
    if (TalkMenuLink* menu = TalkLinks::GetMenu()) menu->SetTalkMsgId(-1);
    return;
  }
  // The pass-flag chain: a row whose pass flag is set hands over to its return row. A
  // chain that comes back to a row it passed stops there (a loop in the table).
  tl_int32 id = startId;
  // Example: row 100 has pass flag 7, already set, and return row 110, so the talk moves to 110.
  // If row 110 has pass flag 8, still clear, and return row 112, the talk starts at 110 and flag 8
  // is set when page 112 is left.
  for (tl_int32 guard = 0; guard < 1024; ++guard) {
    TalkParamRow row;
    if (!ReadRow(id, &row) || row.passFlag == -1) break;
    if (FlagSet(row.passFlag)) {
      id = row.returnRowId;
      continue;
    }
    passRow = row.returnRowId;
    passFlag = row.passFlag;
    break;
  }
  BeginTalk(id, static_cast<tl_float32>(visibleTimeSeconds));
}

void TalkAction::BeginTalk(tl_int32 id, tl_float32 t) {
  TalkParamRow row;
  if (!ReadRow(id, &row)) return;
  noTimePage = t <= 0.0f && !SoundAvailable();
  if (savedBlockTalkId == id) {
    visibleTime = savedVisibleTime;
    curBlockTalkId = id;
    // NextPage adds one before it shows a page, so the page is stored one lower: saved page 2 of
    // block 100 gives 1 here and row 102 is read, while a fresh start at -1 reads row 100.
    curPage = savedPage - 1;
    exitCode = savedExitCode;
    savedBlockTalkId = savedPage = savedExitCode = -1;
    savedVisibleTime = -1.0f;
  } else {
    curBlockTalkId = id;
    curPage = -1;
    visibleTime = noTimePage ? kNoTimeVisibleTime : t;
  }
  elapsed = 0.0f;
  timedPage = NextPage();
  talking = timedPage;
  SetManagerTalking(talking);
  MoveVoice();
  // Makes the next Update ignore the talk button, so a press still reported from opening the talk
  // does not skip the first page.
  firstTalk = true;
}

bool TalkAction::NextPage() {
  TalkParamRow row;
  if (!ReadRow(curBlockTalkId + curPage + 1, &row)) {
    EndTalk();
    return false;
  }
  ++curPage;
  voiceHeard = false;
  PlayVoice(row.voiceId);
  curMsgId = row.messageId;
  return true;
}

// Must run before NextPage, because it compares the page being left with the row that EnterTalk
// stored.
void TalkAction::SetPassFlag() {
  if (passRow == -1 || passFlag == -1 || curBlockTalkId + curPage != passRow) return;
  if (TalkFlagLink* flags = TalkLinks::GetFlags()) flags->SetEventFlag(passFlag, true);
  passRow = passFlag = -1;
}

void TalkAction::Update(tl_float32 dt) {
  if (!talking) return;
  timedPage = !noTimePage && visibleTime != -1.0f;
  TalkInsLink* link = InsLink();
  const bool soundAvailable = link && link->IsSoundAvailable();
  // A voice ends once it was heard playing and has stopped: a voice that never sounds (no
  // voice data for the page: no voice id, or a cue the loaded banks lack, which stops
  // before it starts) leaves the page to its time.
  const bool voiceStopped = soundAvailable && (!voice || link->IsVoiceStopped(voice));
  const bool voiceEnded = voiceHeard && voiceStopped;
  if (soundAvailable && voice && !voiceStopped && link->IsVoicePlaying(voice)) voiceHeard = true;
  // Without a time limit, a page whose voice has not been heard shows for the no-voice time.
  const tl_float32 pageTime = visibleTime != -1.0f ? visibleTime
                              : (soundAvailable && !voiceHeard && !autoVoiceDisable) ? kNoTimeVisibleTime
                                                                                   : -1.0f;
  bool advance = false;
  // With a visible time of 3 the page ends after 3 s. With -1 and sound it ends after 5 s until
  // its voice is heard, and from then on has no time limit; autoVoiceDisable removes the 5 s as
  // well.
  if (pageTime != -1.0f) {
    elapsed += dt;
    advance = elapsed >= pageTime;
  }
  if (voiceEnded && !autoVoiceDisable) advance = true;
  TalkManagerLink* man = TalkLinks::GetTalkManager();
  // The button counts only without a time limit or when noTimePage is set; other timed pages
  // ignore it.
  if (!firstTalk && (noTimePage || visibleTime == -1.0f) && man && man->IsTalkButtonPressed()) advance = true;
  if (advance) {
    elapsed = 0.0f;
    SetPassFlag();
    timedPage = NextPage();
    SetManagerTalking(talking);
    if (!talking && man) man->FinishTalk();
  }
  firstTalk = false;
  MoveVoice();
  if (curMsgId != -1) {
    if (TalkMenuLink* menu = TalkLinks::GetMenu()) menu->RequestTalkMessage(curMsgId);
  }
  if (talking) StepMotion();
  // Handled last, so a talk that ran out of rows in this call is not saved, as EndTalk has cleared
  // the request. The position is copied before EndTalk wipes it, for BeginTalk to resume from.
  if (needForceExit) {
    savedBlockTalkId = curBlockTalkId;
    savedPage = curPage;
    savedVisibleTime = visibleTime;
    savedExitCode = exitCode;
    EndTalk();
    needForceExit = false;
  }
}

void TalkAction::ForceExit(tl_int32 code) {
  if (!talking) return;
  exitCode = code;
  needForceExit = true;
  motionStopRequest = true;
}

void TalkAction::PlayVoice(tl_int32 voiceId) {
  TalkInsLink* link = InsLink();
  if (!link) return;
  if (voice) link->StopVoice(voice);
  tl_float32 at[3] = {0.0f, 0.0f, 0.0f};
  link->GetVoicePoint(talkId, at);
  voice = link->PlayVoice(voiceId, at);
}

void TalkAction::MoveVoice() {
  TalkInsLink* link = InsLink();
  if (!link || !voice) return;
  tl_float32 at[3] = {0.0f, 0.0f, 0.0f};
  link->GetVoicePoint(talkId, at);
  link->MoveVoice(voice, at);
}

// The front vector must have unit length, since only the direction to the player is normalised. If
// both stand at the same point the dot product is 0 and the result is 90 degrees.
bool TalkAction::AngleToPlayer(tl_float32* degrees) const {
  TalkInsLink* link = InsLink();
  tl_float32 npcPos[3], npcFront[3], playerPos[3], playerFront[3];
  if (!link || !link->GetNpcPlacement(talkId, npcPos, npcFront) || !link->GetPlayerPlacement(playerPos, playerFront)) {
    return false;
  }
  tl_float32 d[3] = {playerPos[0] - npcPos[0], playerPos[1] - npcPos[1], playerPos[2] - npcPos[2]};
  const tl_float32 length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (length > 0.0f) {
    for (tl_float32& c : d) c /= length;
  }
  tl_float32 dot = npcFront[0] * d[0] + npcFront[1] * d[1] + npcFront[2] * d[2];
  // Rounding can push the product slightly past 1, where acos gives NaN.
  dot = dot > 1.0f ? 1.0f : (dot < -1.0f ? -1.0f : dot);
  *degrees = std::acos(dot) * 57.29578f;
  return true;
}

void TalkAction::StepMotion() {
  TalkInsLink* link = InsLink();
  if (!link) return;
  // Only EndTalk clears this flag, so a conversation starts one motion at most. While the
  // character is absent the flag stays false and the next Update tries again.
  if (!talkMotionPlaying) {
    TalkParamRow row;
    if (!ReadRow(curBlockTalkId + curPage, &row)) return;
    if (link->IsFacingPlayer(talkId)) {
      // Compared as the dot product against cos of the begin angle.
      tl_float32 angle = 0.0f;
      if (!AngleToPlayer(&angle) || !(angle < s_beginAngle)) return;
    }
    link->PlayEventAnim(talkId, row.motionId + motionIdOffset, row.loopMotion != 0);
    talkMotionPlaying = link->IsCharacterPresent(talkId);
    return;
  }
  if (link->IsEventAnimPlaying(talkId) && link->IsFacingPlayer(talkId)) {
    tl_float32 angle = 0.0f;
    if (AngleToPlayer(&angle) && angle > s_endAngle) link->StopEventAnim(talkId);
  }
}

void TalkAction::EndTalk() {
  talking = false;
  SetManagerTalking(false);
  TalkInsLink* link = InsLink();
  if (link && voice) link->StopVoice(voice);
  voice = 0;
  if (link && link->IsCharacterPresent(talkId)) {
    TalkParamRow row;
    const bool rowMotion = ReadRow(curBlockTalkId + curPage, &row) && row.motionId != -1;
    if (motionStopRequest || rowMotion) {
      motionStopRequest = false;
      link->StopEventAnim(talkId);
      link->DropTalkPartner(talkId);
    }
  }
  // exitCode is left alone, so the reason for a forced exit can still be read after the talk.
  curMsgId = curBlockTalkId = curPage = -1;
  needForceExit = false;
  talkMotionPlaying = false;
  if (TalkManagerLink* man = TalkLinks::GetTalkManager()) man->SetInputHoldTime(1.0f);
  if (TalkMenuLink* menu = TalkLinks::GetMenu()) menu->EndTalkMessage();
  if (TalkEventLink* events = TalkLinks::GetEvent()) events->ClearTalkPrompt();
}

// ---- NpcTalkIns

NpcTalkIns::NpcTalkIns(tl_int32 worldBlockIndex, tl_int32 talkId) : talkAction(worldBlockIndex, talkId) {
  if (talkId == kFarTalkId) updateDistance = kFarTalkDistance;
}

tl_int32 TalkBonfireIdOfEntity(tl_int32 entityId) {
  if (entityId == -1) return -1;
  // Widened because adding 1000 can overflow 32 bits. Entity id 1000950 gives 1001950, whose rest
  // is 1950, so it is a bonfire; a negative sum never has a rest in the range.
  const tl_int64 id = static_cast<tl_int64>(entityId) + 1000;
  const tl_int64 rest = id % 10000;
  return rest >= 1950 && rest <= 1969 ? static_cast<tl_int32>(id) : -1;
}

tl_int32 NpcTalkIns::GetBonfireEntityId() const {
  TalkWorldLink* world = TalkLinks::GetWorld();
  TalkCharacter* npc = world ? world->FindChrByTalkId(talkAction.talkId) : nullptr;
  return npc ? TalkBonfireIdOfEntity(npc->GetEventEntityId()) : -1;
}

void NpcTalkIns::Update(tl_float32 dt) {
  curUnTalkTime += dt;
  if (curUnTalkTime > kMaxUnTalkCap) curUnTalkTime = kMaxUnTalkCap;
  talkAction.Update(dt);
  TalkInsLink* link = InsLink();
  if (!link) return;
  const tl_int32 id = talkAction.talkId;
  // A hostile character never gets the flag raised here: it is lowered when no talk runs and left
  // untouched during one.
  if (!link->IsHostileToPlayer(id)) {
    link->SetControllerTalking(id, talkAction.talking);
  } else if (!talkAction.talking) {
    link->SetControllerTalking(id, false);
  }
}

}  // namespace NS_ZARN
