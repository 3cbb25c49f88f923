// The session links' part of the report: "session": the session manager's state, phase,
// members, updates, the packet figures, the party, the ghosts the world shows and the
// local player's recorder, and the event hooks the session called
// (Source/Sys/GloamwardNetLinks.cpp keeps what the links saw).
#include <string>
#include <vector>

#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/ReplayManipulator.h"
#include "Source/Game/Chr/ReplayRecorder.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Net/BloodStainMan.h"
#include "Source/Net/GwPlayerDataMan.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Net/WanderGhostMan.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Sys/GloamwardNetLinks.h"

namespace NS_ZARN {
namespace sessionreport {
namespace {

// Adds the word once, the first 16.
void Note(std::vector<tl_uint32>& words, tl_uint32 word) {
  for (tl_uint32 w : words)
    if (w == word) return;
  if (words.size() < 16) words.push_back(word);
}

// The ghosts in the world's ghost list as they stand: type, fade, what they play and
// where they are.
void WriteWords(ReportWriter& out, const char* name, const std::vector<tl_uint32>& words) {
  out.BeginArray(name);
  for (tl_uint32 w : words) out.Integer("", static_cast<long long>(w));
  out.EndArray();
}
// The local player's recorder as it stands: per sample the upper, movement, player-state
// and animation words and the packed map id of the block it was taken in.
void ReportRecorder(ReportWriter& out) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const PlayerIns* local = chrs ? chrs->localPlayer : nullptr;
  const ReplayRecorder* recorder = local ? local->replayRecorder : nullptr;
  if (!recorder) {
    out.Null("recorder");
    return;
  }
  out.BeginArray("recorder");
  for (tl_int32 k = 0; k < recorder->GetSampleCount(); ++k) {
    out.BeginArray("");
    out.Integer("", static_cast<long long>(recorder->GetSample(k)->upWord));
    out.Integer("", static_cast<long long>(recorder->GetSample(k)->mvWord));
    out.Integer("", static_cast<long long>(recorder->GetStateWord(k)));
    out.Integer("", static_cast<long long>(recorder->GetAnimWord(k)));
    out.Integer("", recorder->GetMapId(k));
    out.EndArray();
  }
  out.EndArray();
}
void ReportGhostList(ReportWriter& out) {
  out.BeginArray("list");
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  for (tl_int32 i = 0; chrs && i < chrs->replayGhosts.count; ++i) {
    ChrIns* chr = chrs->replayGhosts.entries[i].chr;
    auto* player = chr && chr->IsPlayerIns() ? static_cast<PlayerIns*>(chr) : nullptr;
    if (!player || !player->IsReplayGhost()) continue;
    auto* ghost = static_cast<ReplayGhostIns*>(player);
    ChrManipulator* m = ghost->GetOwnManipulator();
    auto* replay = m && m->GetKind() == ChrManipulator::kKindReplay ? static_cast<ReplayManipulator*>(m) : nullptr;
    const ReplayData* data = ghost->GetReplay();
    out.BeginObject("");
    out.Integer("type", ghost->GetChrType());
    out.Boolean("fade", ghost->IsFadeEnabled());
    out.Number("opacity", ghost->GetModelAlphaFactor());
    out.Integer("samples", data ? data->GetSampleCount() : 0);
    out.Integer("player_no", data ? data->playerNo : -1);
    out.Integer("gender", ghost->GetGenderFlag());
    out.Integer("equip_weapon", ghost->chrAsm ? ghost->chrAsm->GetEquipId(0) : -1);
    out.Integer("frames_played", replay ? replay->frameIndex : 0);
    out.Integer("state_word", data ? static_cast<long long>(data->stateWord) : 0);
    out.Integer("arm_style", ghost->chrAsm ? ghost->chrAsm->armStyle : -1);
    std::vector<tl_uint32> forms;
    for (tl_int32 k = 0; data && k < data->GetSampleCount(); ++k)
      if (IsReplayFormWord(data->GetSample(k)->upWord)) Note(forms, data->GetSample(k)->upWord);
    WriteWords(out, "form_words", forms);
    out.Boolean("finished", ghost->IsReplayFinished());
    out.Boolean("no_gravity", ghost->IsNoGravity());
    tl_float32 at[4];
    ghost->GetPosition(at);
    out.BeginArray("position");
    for (int k = 0; k < 3; ++k) out.Number("", at[k]);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
}


void ReportSession(ReportWriter& out) {
  ZarnSessionManagerImp* s = ZarnSessionManagerImp::GetInstance();
  const SessionLinkFigures f = GetSessionLinkFigures();
  out.BeginObject("session");
  out.Boolean("made", s != nullptr);
  out.Integer("updates", f.updates);
  out.Integer("state", s ? s->GetState() : 0);
  out.Integer("phase", s ? s->GetPhase() : 0);
  out.Integer("members", s ? s->GetMemberCount() : 0);
  out.Boolean("multiplay", s && s->IsInMultiplay());
  out.Integer("storages", s ? s->GetStorageCount() : 0);
  out.Integer("queued_packets", s ? s->GetQueuedPacketCount() : 0);
  out.Integer("party", ProgramSessionParty() ? ProgramSessionParty()->GetCount() : 0);
  out.Integer("connected", ProgramSessionParty() ? ProgramSessionParty()->GetConnectedCount() : 0);
  out.Integer("summaries", s && s->GetPlayerDataMan() ? s->GetPlayerDataMan()->GetSummaryCount() : 0);
  out.Integer("local_chr_type", f.localChrType);
  out.Integer("slot0_chr_type", f.slot0ChrType);
  // The chr-type packets (kind 9) taken from the members.
  out.Integer("chr_type_packets", s ? s->GetReceivedKindCount(9) : 0);
  const BloodStainMan* stains = f.stains;
  const WanderGhostMan* wander = f.wander;
  out.BeginObject("ghosts");
  out.Integer("stains_shown", stains ? stains->shownCount : 0);
  out.Boolean("own_stain", stains && stains->GetOwnStain() != nullptr);
  out.Integer("stain_effect", stains ? stains->lastEffectId : -1);
  out.Integer("stain_replays", stains ? stains->replayCount : 0);
  out.Integer("wandering_spawned", wander ? wander->spawnedCount : 0);
  out.Integer("wandering_uploaded", wander ? wander->uploadedCount : 0);
  out.Integer("seen", f.ghostsSeen);
  out.Integer("bloodstain_ghosts", f.bloodstainGhostsSeen);
  out.Integer("wandering_ghosts", f.wanderingGhostsSeen);
  out.Integer("most_frames_played", f.mostGhostFramesPlayed);
  out.Integer("file_ghosts", f.fileGhostsSeen);
  ReportGhostList(out);
  ReportRecorder(out);
  WriteWords(out, "recorded_form_words", *f.recordedFormWords);
  WriteWords(out, "recorded_anim_words", *f.recordedAnimWords);
  WriteWords(out, "played_form_words", *f.playedFormWords);
  WriteWords(out, "ghost_event_anims", *f.ghostEventAnims);
  out.EndObject();
  out.BeginArray("hooks");
  for (const std::string& h : *f.hooks) out.Text("", h);
  out.EndArray();
  out.EndObject();
}

const bool g_sessionReportRegistered = (AddReportContributor(60, 1, &ReportSession), true);

}  // namespace
}  // namespace sessionreport
}  // namespace NS_ZARN
