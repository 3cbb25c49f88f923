#include "Source/Event/TalkMessageSequence.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {
// Counts up from 1, so serial 0 matches no sequence until the 32-bit counter wraps.
tl_uint32 g_nextSequenceSerial = 1;
}  // namespace

TalkMessageSequence::TalkMessageSequence(tl_int32 key, tl_int32 speakerEntityId, tl_int32 firstRowId,
                                         tl_uint32 optionBits)
    : lines_(TLKR::TLStdAllocator<TalkLine>(TLGetDefaultHeap())),
      key_(key),
      speaker_(speakerEntityId),
      keepAfterEnd_((optionBits & kKeepAfterEnd) ? 1 : 0),
      skippable_((optionBits & kSkippable) ? 1 : 0),
      showSubtitles_((optionBits & kShowSubtitles) ? 1 : 0),
      voice_((optionBits & kVoice) ? 1 : 0),
      serial_(g_nextSequenceSerial++) {
  if (firstRowId < 0) return;
  EventConditionLinks& links = EventConditionLinks::Get();
  // A duration of -1 keeps the timer in Update off, leaving the line to end with its voice.
  const tl_float32 duration = links.IsVoiceAvailable() ? -1.0f : kNoVoiceDuration;
  tl_int32 message = -1, voice = -1;
  // The first missing id ends the run: with rows 100, 101 and 103, a start at 100 gives two lines.
  for (tl_int32 row = firstRowId; GetLineCount() < kMaxLines && links.GetTalkParamRow(row, &message, &voice); ++row) {
    const TalkLine line = {row, message, voice, -1, duration, duration};
    if (!TLKR::TLAllocationTransaction::Run([&] { lines_.push_back(line); })) break;
  }
}

TalkMessageSequence::~TalkMessageSequence() { StopVoice(); }

// Unlike the constructor, this keeps a line whose row is missing, with message and voice -1. It
// returns -1 when the list is full or can't grow.
tl_int32 TalkMessageSequence::AddLine(tl_int32 rowId, tl_float32 duration) {
  if (GetLineCount() >= kMaxLines) return -1;
  EventConditionLinks& links = EventConditionLinks::Get();
  if (duration <= 0.0f && !links.IsVoiceAvailable()) duration = kNoVoiceDuration;
  tl_int32 message = -1, voice = -1;
  if (!links.GetTalkParamRow(rowId, &message, &voice)) message = voice = -1;
  const TalkLine line = {rowId, message, voice, -1, duration, duration};
  if (!TLKR::TLAllocationTransaction::Run([&] { lines_.push_back(line); })) return -1;
  return rowId;
}

void TalkMessageSequence::SetActive(bool active) {
  active_ = active ? 1 : 0;
  current_ = started_ = -1;
}

void TalkMessageSequence::Rewind() { current_ = started_ = -1; }

void TalkMessageSequence::Advance() {
  // Past the last line the index stays where it is (one past the end, never beyond 127).
  if (current_ < GetLineCount()) ++current_;
}

const TalkLine* TalkMessageSequence::GetLine(tl_int32 index) const {
  return index >= 0 && index < GetLineCount() ? &lines_[static_cast<size_t>(index)] : nullptr;
}

void TalkMessageSequence::ClearSubtitle() {
  EventConditionLinks& links = EventConditionLinks::Get();
  links.SetMenuStateValue(kSubtitleMessageState, -1);
  // Clears the low byte and keeps the rest: 0x1234 becomes 0x1200.
  links.SetMenuStateValue(kSubtitleStyleState, links.GetMenuStateValue(kSubtitleStyleState) & ~0xFF);
  links.SetMenuStateValue(kSubtitleShowState, 0);
}

void TalkMessageSequence::StopVoice() {
  if (cue_) EventConditionLinks::Get().StopVoice(cue_);
  // Zero means no cue, so a second call, such as the destructor's, stops nothing twice.
  cue_ = 0;
}

bool TalkMessageSequence::Update(float dt) {
  if (!active_ || current_ < 0) return false;
  EventConditionLinks& links = EventConditionLinks::Get();
  if (current_ >= GetLineCount()) {
    ClearSubtitle();
    if (voice_) StopVoice();
    // A kept sequence stays active but idles at -1 until the next Advance. Otherwise true is
    // returned once, as later updates leave at the active test.
    if (keepAfterEnd_) {
      current_ = -1;
      return false;
    }
    active_ = 0;
    return true;
  }
  TalkLine& line = lines_[static_cast<size_t>(current_)];
  if (showSubtitles_) {
    links.SetMenuStateValue(kSubtitleMessageState, line.messageId);
    links.SetMenuStateValue(kSubtitleStyleState, links.GetMenuStateValue(kSubtitleStyleState) & ~0xFF);
    links.SetMenuStateValue(kSubtitleShowState, 4);
  }
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  // Without the event manager started_ stays behind, so the start is tried again in the next
  // update.
  if (started_ != current_ && man) {
    if (voice_) {
      StopVoice();
      cue_ = links.StartVoice(line.voiceId, speaker_);
    }
    started_ = current_;
  }
  if (skippable_ && man && man->proxy) {
    ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
    if (prompts && prompts->RequestActionButton(255, 12, -1, -1, 1, 2, false, false)) {
      line.remaining = line.duration;
      Advance();
    }
  }
  if (line.duration > 0.0f) {
    line.remaining -= dt;
    // With duration 2.0 and dt 0.5 the fourth update gets here. The time is refilled so that a
    // replay runs in full.
    if (line.remaining <= 0.0f) {
      line.remaining = line.duration;
      Advance();
    }
  }
  if (voice_) {
    const bool finished = links.IsVoiceAvailable() && (!cue_ || links.IsVoiceStopped(cue_));
    // Acts on the change to finished, so a voice that stays stopped advances the sequence once,
    // not in every update.
    if (!voiceFinished_ && finished) {
      line.remaining = line.duration;
      Advance();
    }
    voiceFinished_ = finished ? 1 : 0;
  }
  return false;
}

TalkMessageSequence* TalkMessageSequence::FindInList(const SimpleTalkList* list, tl_uint32 serial) {
  if (!list) return nullptr;
  for (SimpleTalkSequence* s : *list) {
    // The list can hold other kinds of sequence, which the cast passes over.
    TalkMessageSequence* talk = dynamic_cast<TalkMessageSequence*>(s);
    if (talk && talk->serial_ == serial) return talk;
  }
  return nullptr;
}

}  // namespace NS_ZARN
