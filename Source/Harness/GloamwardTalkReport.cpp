// The talk's part of the end-of-run report: the talk manager's blocks and units, and
// what the conversations of the run showed (their talk message ids in order, the
// characters that talked) with the event flags the talks set, through their flag range
// and as a conversation's pass flag, and each page shown with its voice (whether it was
// heard, when it ended) and how long it stood. Registered before the
// program entry; only the program links it.
#include <utility>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "Source/Event/NpcTalkIns.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Talk/WorldTalkManImpl.h"

namespace NS_ZARN {

namespace {

// One page of a conversation as it stood: its row and message, its voice handle (0: none
// played), the frames it began and ended, the frames its voice was first heard and then
// found stopped (-1: never), and the longest page time seen on it (game seconds).
struct TalkPage {
  const NpcTalkIns* talk = nullptr;
  tl_int32 row = -1;
  tl_int32 message = -1;
  tl_uint64 voice = 0;
  long begin = -1, end = -1, heard = -1, voiceEnd = -1;
  double shown = 0.0;
};

struct TalkRun {
  std::vector<tl_int32> messages;
  std::vector<tl_int32> talkers;
  std::vector<tl_int32> flagsSet;
  // The pass flag each conversation waits on, and those found set once it was taken.
  std::vector<std::pair<const NpcTalkIns*, tl_int32>> pendingPass;
  std::vector<tl_int32> passFlagsSet;
  long firstTalkFrame = -1;
  long maxUnits = 0;
  std::vector<TalkPage> pages;
  bool voiceAvailable = false;
};
TalkRun g_talkRun;

void AppendOnce(std::vector<tl_int32>& list, tl_int32 value) {
  for (tl_int32 v : list) {
    if (v == value) return;
  }
  list.push_back(value);
}

void TrackPassFlag(const NpcTalkIns& talk) {
  auto& pending = g_talkRun.pendingPass;
  const tl_int32 waiting = talk.GetTalkAction().passFlag;
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (it->first != &talk) continue;
    if (waiting == -1) {
      if (ZarnEventFlagManImp::GetEventFlagOfStore(it->second)) AppendOnce(g_talkRun.passFlagsSet, it->second);
      pending.erase(it);
    } else {
      it->second = waiting;
    }
    return;
  }
  if (waiting != -1) pending.push_back({&talk, waiting});
}

// The voice of a page: heard while its cue plays, ended once it has stopped after that.
void TrackVoice(TalkPage& page, long frame) {
  if (!page.voice || page.voiceEnd >= 0) return;
  const VCSoundHandle handle(static_cast<tl_uint32>(page.voice >> 32), static_cast<tl_uint32>(page.voice & 0xFFFFFFFFu));
  const bool stopped = ZarnSoundSystem::IsHandleStopped(handle);
  if (!stopped && page.heard < 0 && handle.GetCue().IsPlaying()) page.heard = frame;
  if (stopped && page.heard >= 0) page.voiceEnd = frame;
}

// The page each talking instance shows now: a new record when its row or voice changed.
void TrackPages(const NpcTalkIns& talk, long frame) {
  const TalkAction& action = talk.GetTalkAction();
  TalkPage* open = nullptr;
  for (TalkPage& page : g_talkRun.pages) {
    if (page.talk == &talk && page.end < 0) open = &page;
  }
  const tl_int32 row = action.IsTalking() ? action.curBlockTalkId + action.curPage : -1;
  if (open) {
    TrackVoice(*open, frame);
    if (open->row == row && open->voice == action.voice) {
      if (action.elapsed > open->shown) open->shown = action.elapsed;
      return;
    }
    open->end = frame;
  }
  if (row < 0) return;
  TalkPage page;
  page.talk = &talk;
  page.row = row;
  page.message = action.curMsgId;
  page.voice = action.voice;
  page.begin = frame;
  page.shown = action.elapsed;
  TrackVoice(page, frame);
  g_talkRun.pages.push_back(page);
}

void TrackTalk(long frame) {
  WorldTalkManImpl* man = WorldTalkManImpl::GetInstance();
  if (!man) return;
  long units = 0;
  for (tl_int32 b = 0; b < man->GetBlockCount(); ++b) {
    const WorldBlockTalk* block = man->GetBlockTalk(b);
    units += block->GetUnitCount();
    for (tl_int32 i = 0; i < block->GetUnitCount(); ++i) {
      const NpcTalkIns* talk = block->GetUnit(i)->talk;
      if (!talk) continue;
      const TalkAction& action = talk->GetTalkAction();
      if (action.IsTalking() && action.curMsgId != -1) {
        if (g_talkRun.messages.empty() || g_talkRun.messages.back() != action.curMsgId) {
          g_talkRun.messages.push_back(action.curMsgId);
        }
        AppendOnce(g_talkRun.talkers, talk->GetTalkId());
        if (g_talkRun.firstTalkFrame < 0) g_talkRun.firstTalkFrame = frame;
      }
      for (tl_int32 flag : talk->flagsSet) AppendOnce(g_talkRun.flagsSet, flag);
      TrackPassFlag(*talk);
      TrackPages(*talk, frame);
    }
  }
  if (units > g_talkRun.maxUnits) g_talkRun.maxUnits = units;
  if (ZarnSoundSystem::GetInstance() && !ZarnSoundSystem::IsSoundOff()) g_talkRun.voiceAvailable = true;
}

void WriteIntegers(ReportWriter& out, const char* name, const std::vector<tl_int32>& values) {
  out.BeginArray(name);
  for (tl_int32 v : values) out.Integer(nullptr, v);
  out.EndArray();
}

// "talk": the blocks (state, units with their talk ids, whether each runs a machine and
// its conversation's saved position), the manager's talking state, and over the run the
// talk message ids shown, the talk ids that talked, the first talking frame and the
// flags set through talk; null without a talk manager.
void WriteTalk(ReportWriter& out) {
  WorldTalkManImpl* man = WorldTalkManImpl::GetInstance();
  if (!man) {
    out.Null("talk");
    return;
  }
  out.BeginObject("talk");
  out.BeginArray("blocks");
  for (tl_int32 b = 0; b < man->GetBlockCount(); ++b) {
    const WorldBlockTalk* block = man->GetBlockTalk(b);
    out.BeginObject(nullptr);
    out.Integer("block", b);
    out.Integer("state", block->state);
    out.BeginArray("units");
    for (tl_int32 i = 0; i < block->GetUnitCount(); ++i) {
      const WorldBlockTalk::EZ_STATE_MACHINE_INFO* unit = block->GetUnit(i);
      out.BeginObject(nullptr);
      out.Integer("talk_id", unit->talkId);
      out.Boolean("machine", unit->machine != nullptr);
      out.Integer("machine_state", unit->machine ? VaRerez::detail::VaRerezMachineImpl::GetCurrentStateId(unit->machine) : -1);
      out.Boolean("talking", unit->talk && unit->talk->GetTalkAction().IsTalking());
      out.Integer("exit_code", unit->talk ? unit->talk->GetTalkAction().exitCode : -1);
      out.EndObject();
    }
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.Boolean("talking", man->IsTalking());
  // The action-button prompt's first talk slot: the character offering its talk.
  const ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  out.Integer("prompt_talk_id", prompts && prompts->GetTalkSlot(0).valid ? prompts->GetTalkSlot(0).talkId : -1);
  out.Integer("now_talking_id", man->GetNowTalkingId());
  out.Integer("previous_talking_id", man->GetPreviousTalkValue());
  out.Integer("most_units", g_talkRun.maxUnits);
  out.Integer("first_talk_frame", g_talkRun.firstTalkFrame);
  WriteIntegers(out, "messages", g_talkRun.messages);
  WriteIntegers(out, "talkers", g_talkRun.talkers);
  WriteIntegers(out, "flags_set", g_talkRun.flagsSet);
  WriteIntegers(out, "pass_flags_set", g_talkRun.passFlagsSet);
  // Whether voices were available (the sound library ran) in the run, and every page shown:
  // {row, message, voiced (a voice played), begin, end (-1 while it stands), voice_heard,
  // voice_ended (frames, -1 never), shown_seconds (its page time at its end)}.
  out.Boolean("voice_available", g_talkRun.voiceAvailable);
  out.BeginArray("pages");
  for (const TalkPage& page : g_talkRun.pages) {
    out.BeginObject(nullptr);
    out.Integer("row", page.row);
    out.Integer("message", page.message);
    out.Boolean("voiced", page.voice != 0);
    out.Integer("begin", page.begin);
    out.Integer("end", page.end);
    out.Integer("voice_heard", page.heard);
    out.Integer("voice_ended", page.voiceEnd);
    out.Number("shown_seconds", page.shown);
    out.EndObject();
  }
  out.EndArray();
  // What the talks' events left in the game's words.
  const MsgTagManImp* tags = MsgTagManImp::GetInstance();
  out.Integer("soul_cost_tag", tags ? tags->GetSoulCost() : 0);
  out.Integer("level_up_mode", LevelUpMode);
  out.Integer("sell_shop_owner", sellShopOwnerId);
  const GameMan* game = GameMan::GetInstance();
  out.Integer("last_bonfire", game ? game->lastBonfireId : -1);
  out.EndObject();
}

const bool g_talkReportRegistered = [] {
  AddReportContributor(72, &WriteTalk);
  AddReportFrameObserver(&TrackTalk);
  return true;
}();

}  // namespace

}  // namespace NS_ZARN
