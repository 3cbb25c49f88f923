// The session links' part of the report: "session": the session manager's state, phase,
// members, updates, the packet figures, the party, the ghosts the world shows and the
// local player's recorder, and the event hooks the session called
// (Source/Program/GloamwardNetLinks.cpp keeps what the links saw).
#include <cmath>
#include <string>
#include <vector>

#include "Source/Anim/AnimCtrl.h"
#include "Source/Camera/CameraMan.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrModelLinks.h"
#include "Source/ChrModel/PlayerModelLinks.h"
#include "Source/ModelDraw/ChrAsmModel.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerPackets.h"
#include "Source/Chr/ReplayManipulator.h"
#include "Source/Chr/ReplayRecorder.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Net/BloodStainMan.h"
#include "Source/Net/GwPlayerDataMan.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Net/WanderGhostMan.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {
namespace sessionreport {
namespace {

// Adds the word once, the first 16.
void Note(std::vector<tl_uint32>& words, tl_uint32 word) {
  for (tl_uint32 w : words)
    if (w == word) return;
  if (words.size() < 16) words.push_back(word);
}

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
// The session's other players as the world holds them: every character of the world's
// player table but the local player (the entries the world steps and draws), with its
// handle, player number, CHR_TYPE, session slot and member, manipulator kind (2: driven
// from the network), whether its assembled model has a draw entity, its world position and
// distance from the local player, and where the view camera shows its feet and its head
// 1.8 m above them (x, y in pixels of a 1280 x 720 frame and the depth; null behind the
// camera or without one). "remote_in_view": those whose feet and head both lie within
// the frame's middle 80 % across and within the frame from top to bottom, their feet at
// least 200 pixels across from the local player's (not hidden behind its figure) and no
// other character of the world standing before them (HiddenBehindAnother).
// "nearest_remote": the least distance (-1 without one). Beside them what tells how each
// is drawn: its entry state and skip level, whether it has an animation control and how
// many of its animation slots play, the walk animator's locomotion and gait, its body
// scale, the body and assembled models' world translation, axis lengths and up axis, the
// body's own bone set (mode, count, first bone), the parts with bone sets of their own;
// and "local_anim_slots_busy", the local
// player's playing animation slots.
struct ScreenPoint {
  bool seen = false;
  double x = 0, y = 0, depth = 0;
};
// A world point in the view camera's own axes: v[0] to its right, v[1] up, v[2] ahead.
void ToViewAxes(const DbgCamera& view, const tl_float32 at[3], double v[3]) {
  const auto& m = view.GetWorldMatrix().m;
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = static_cast<double>(at[k]) - m[3][k];
  for (int r = 0; r < 3; ++r) v[r] = d[0] * m[r][0] + d[1] * m[r][1] + d[2] * m[r][2];
}
ScreenPoint Project(const DbgCamera* view, const tl_float32 at[3]) {
  ScreenPoint s;
  if (!view) return s;
  double v[3];
  ToViewAxes(*view, at, v);
  const double t = std::tan(view->GetFov() / 2.0);
  if (v[2] <= 0.1 || t <= 0.0 || view->GetAspect() <= 0.0f) return s;
  s.seen = true;
  s.x = 640.0 * (1.0 + v[0] / (v[2] * t * view->GetAspect()));
  s.y = 360.0 * (1.0 - v[1] / (v[2] * t));
  s.depth = v[2];
  return s;
}
// How far a point stands sideways off the view camera's forward: the angle in degrees (0 to
// 180, behind the camera as well) between the forward and the point in the camera's own
// horizontal plane (its height left out); -1 without a view camera.
double DegreesOffView(const DbgCamera* view, const tl_float32 at[3]) {
  if (!view) return -1.0;
  double v[3];
  ToViewAxes(*view, at, v);
  if (v[0] == 0.0 && v[2] == 0.0) return 0.0;
  return std::atan2(std::fabs(v[0]), v[2]) * 180.0 / 3.14159265358979323846;
}
void WriteScreenPoint(ReportWriter& out, const char* name, const ScreenPoint& s) {
  if (!s.seen) {
    out.Null(name);
    return;
  }
  out.BeginArray(name);
  out.Number("", s.x);
  out.Number("", s.y);
  out.Number("", s.depth);
  out.EndArray();
}
bool InMiddle(const ScreenPoint& s) { return s.seen && s.x >= 128.0 && s.x <= 1152.0 && s.y >= 0.0 && s.y <= 720.0; }

// Whether another active character of the world (an enemy, another player; not `player`,
// not the local player) stands between the camera and `player`'s feet `feet`: nearer by
// more than 0.3 m, and across within the two figures' half widths (0.5 m of the nearer's,
// 0.25 m of the farther's, in pixels at each one's depth).
bool HiddenBehindAnother(const DbgCamera* view, const WorldChrManImp* chrs, const ChrIns* player, const ChrIns* local,
                         const ScreenPoint& feet) {
  if (!view || !chrs || !feet.seen) return false;
  const double t = std::tan(view->GetFov() / 2.0);
  if (t <= 0.0) return false;
  for (tl_int32 k = 0; k < chrs->tableCount && k < WorldChrManImp::kMaxSlots; ++k) {
    const WorldChrEntryTable* table = chrs->tables[k].table;
    for (tl_int32 i = 0; table && i < table->count; ++i) {
      const WorldChrEntry& e = table->entries[i];
      if (!e.chr || e.chr == player || e.chr == local || e.state != 2) continue;
      tl_float32 at[4] = {0, 0, 0, 1};
      e.chr->GetPosition(at);
      const ScreenPoint other = Project(view, at);
      if (!other.seen || other.depth >= feet.depth - 0.3) continue;
      const double reach = 0.5 * 360.0 / (other.depth * t) + 0.25 * 360.0 / (feet.depth * t);
      if (std::fabs(other.x - feet.x) < reach) return true;
    }
  }
  return false;
}

// How a player's assembled model is drawn: its visible bits, alpha, light scale, scale,
// effect parameter and shader variant, and its parts (index, attach flags, dummy, the
// part's vertex count; empty parts left out).
void WriteAsmLook(ReportWriter& out, const char* name, const PlayerIns* player) {
  const PlayerModelLinks::Models* pm = player ? GetPlayerModelLinks().Find(*player) : nullptr;
  const ChrAsmModel* a = pm ? pm->assembled : nullptr;
  if (!a) {
    out.Null(name);
    return;
  }
  out.BeginObject(name);
  out.Integer("visible_bits", a->GetVisibleBits());
  out.Integer("display_byte", a->GetDisplayByte());
  out.Number("alpha", a->GetAlpha());
  out.Number("light_scale", a->GetLightScale());
  out.Integer("effect_param", a->GetEffectParam());
  out.Integer("shader_variant", a->GetShaderVariant());
  out.Integer("body_bones", a->GetBodyModel() ? a->GetBodyModel()->bones.boneCount : -1);
  out.BeginArray("parts");
  for (tl_int32 k = 0; k < a->GetPartCount(); ++k) {
    const AsmModelPart& part = a->GetPart(k);
    if (!part.model) continue;
    out.BeginArray("");
    out.Integer("", k);
    out.Integer("", part.flags);
    out.Integer("", part.dummyId);
    out.Integer("", part.model->bones.boneCount);
    out.Integer("", a->GetPartBoneMap(k).entryCount);
    out.EndArray();
  }
  out.EndArray();
  out.EndObject();
}

// The ghosts in the world's ghost list as they stand: type, fade, what they play, where
// they are and how they are drawn; then "drawn", how many of them show a figure now (bound
// to the scene with a draw entity, their replay not over, their assembled model's alpha
// above 0), what a picture that must show no ghost waits for.
void ReportGhostList(ReportWriter& out) {
  tl_int32 drawn = 0;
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
    // How it is drawn: whether its assembled model has a draw entity, whether it is bound
    // to a scene, where the view camera shows its feet, and its assembled model's look.
    const bool modelDrawn = GetChrModelLinks().GetAsmDrawEntity(*ghost) != nullptr;
    const bool inScene = (ghost->stateFlags4 & 0x40) != 0 && ghost->drawPartPayload != nullptr;
    out.Boolean("model_drawn", modelDrawn);
    out.Boolean("in_scene", inScene);
    WriteScreenPoint(out, "screen_feet", Project(CameraMan::GetViewCamera(), at));
    WriteAsmLook(out, "look", ghost);
    out.EndObject();
    const PlayerModelLinks::Models* pm = GetPlayerModelLinks().Find(*ghost);
    if (modelDrawn && inScene && !ghost->IsReplayFinished() && pm && pm->assembled && pm->assembled->GetAlpha() > 0.0f)
      ++drawn;
  }
  out.EndArray();
  out.Integer("drawn", drawn);
}

void ReportRemotePlayers(ReportWriter& out, const ZarnSessionManagerImp* s) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const PlayerIns* local = chrs ? chrs->localPlayer : nullptr;
  tl_float32 own[4] = {0, 0, 0, 1};
  if (local) local->GetPhysicsPosition(own);
  const DbgCamera* view = CameraMan::GetViewCamera();
  const ScreenPoint ownFeet = local ? Project(view, own) : ScreenPoint{};
  tl_int32 inView = 0;
  double nearest = -1.0;
  out.BeginArray("remote_players");
  for (tl_int32 i = 0; chrs && i < chrs->players.count; ++i) {
    ChrIns* chr = chrs->players.entries[i].chr;
    if (!chr || chr == local || !chr->IsPlayerIns()) continue;
    auto* player = static_cast<PlayerIns*>(chr);
    const void* peer = nullptr;
    player->GetPeerHandle(peer);
    tl_int32 member = -1;
    for (tl_int32 k = 0; s && peer && k < s->GetMemberCount() && member < 0; ++k)
      if (s->GetMember(k).GetReferent() == peer) member = k;
    const ChrManipulator* m = player->GetOwnManipulator();
    tl_float32 at[4] = {0, 0, 0, 1};
    player->GetPhysicsPosition(at);
    const tl_float32 head[3] = {at[0], at[1] + 1.8f, at[2]};
    const ScreenPoint feet = Project(view, at), top = Project(view, head);
    const double distance = std::sqrt((at[0] - own[0]) * (at[0] - own[0]) + (at[1] - own[1]) * (at[1] - own[1]) +
                                      (at[2] - own[2]) * (at[2] - own[2]));
    if (local && (nearest < 0.0 || distance < nearest)) nearest = distance;
    if (InMiddle(feet) && InMiddle(top) && (!ownFeet.seen || std::fabs(feet.x - ownFeet.x) >= 200.0) &&
        !HiddenBehindAnother(view, chrs, player, local, feet)) {
      ++inView;
    }
    out.BeginObject("");
    out.Integer("entry", i);
    out.Integer("handle", player->GetHandle());
    out.Integer("player_no", player->playerNo);
    out.Integer("chr_type", player->chrType);
    out.Integer("hp", player->hp);
    out.Integer("max_hp", player->maxHp);
    out.Integer("session_slot", GetChrOnlineLinks().GetSessionSlot(*player));
    out.Integer("member", member);
    out.Integer("manipulator", m ? m->GetKind() : -1);
    // Its entry's state (2: active) and its update skip level (negative: not animated).
    out.Integer("entry_state", chrs->players.entries[i].state);
    out.Integer("skip_level", player->skipLevel);
    out.Boolean("animated", player->ctrl && player->ctrl->animCtrl);
    {
      const AnimCtrl* anim = player->ctrl ? player->ctrl->animCtrl : nullptr;
      tl_int32 busy = 0;
      for (tl_uint32 k = 0; anim && k < anim->GetSlotCount(); ++k)
        if (anim->GetSlotAt(k)->state != AnimSlot::kFree) ++busy;
      out.Integer("anim_slots_busy", busy);
      // The walk animator's locomotion animation (-1 none) and gait.
      out.Integer("locomotion_anim", player->ctrl ? player->ctrl->GetLocomotionAnimId() : -1);
      out.Integer("walk_gait", player->ctrl ? player->ctrl->GetWalkGait() : -1);
      const PlayerModelLinks::Models* pm = GetPlayerModelLinks().Find(*player);
      ZarnModel* body = pm ? pm->body : nullptr;
      const MdlMtx* bones = body ? body->ZarnModel::GetOwnMdlMtx() : nullptr;
      out.Integer("body_bones_mode", bones ? bones->mode : -1);
      out.Integer("body_bones", bones ? bones->matrixCount : -1);
      out.BeginArray("body_bone0");
      if (bones && bones->matrixCount > 0) {
        Mtx34 b0;
        bones->GetMatrix(0, &b0);
        for (int r = 0; r < 3; ++r) out.Number("", b0.m[r][3]);
        for (int c = 0; c < 3; ++c) out.Number("", std::sqrt(b0.m[0][c] * b0.m[0][c] + b0.m[1][c] * b0.m[1][c] + b0.m[2][c] * b0.m[2][c]));
      }
      out.EndArray();
      // The assembled model's parts with bone sets of their own: the part, the set's mode
      // and where its first bone stands.
      out.BeginArray("part_bones");
      for (tl_int32 part = 0; pm && pm->assembled && part < ChrAsmModel::kParts; ++part) {
        const MdlMtx* own = pm->assembled->GetPartOwnMdlMtx(part);
        if (!own || own->matrixCount <= 0) continue;
        Mtx34 b;
        own->GetMatrix(0, &b);
        out.BeginArray("");
        out.Integer("", part);
        out.Integer("", own->mode);
        for (int r = 0; r < 3; ++r) out.Number("", b.m[r][3]);
        out.EndArray();
      }
      out.EndArray();
    }
    out.Boolean("model_drawn", GetChrModelLinks().GetAsmDrawEntity(*player) != nullptr);
    out.BeginArray("position");
    for (int k = 0; k < 3; ++k) out.Number("", at[k]);
    out.EndArray();
    out.Number("distance", local ? distance : -1.0);
    out.BeginArray("body_scale");
    for (tl_int32 k = 0; k < ChrBodyScale::kFactors; ++k) out.Number("", player->bodyScale.factors[k]);
    out.EndArray();
    // Where the drawn models stand: the body model's and the assembled model's world
    // translation and the lengths of their three axes (null without the model).
    const PlayerModelLinks::Models* models = GetPlayerModelLinks().Find(*player);
    const char* names[2] = {"body_model", "assembled_model"};
    for (int d = 0; d < 2; ++d) {
      const ZarnModel* body = models && d == 0 ? models->body : nullptr;
      const ChrAsmModel* assembled = models && d == 1 ? models->assembled : nullptr;
      if (!body && !assembled) {
        out.Null(names[d]);
        continue;
      }
      Mtx34 w;
      if (body) body->CopyWorldMatrix(&w);
      if (assembled) assembled->CopyWorldMatrix(&w);
      out.BeginArray(names[d]);
      for (int r = 0; r < 3; ++r) out.Number("", w.m[r][3]);
      for (int c = 0; c < 3; ++c)
        out.Number("", std::sqrt(w.m[0][c] * w.m[0][c] + w.m[1][c] * w.m[1][c] + w.m[2][c] * w.m[2][c]));
      for (int r = 0; r < 3; ++r) out.Number("", w.m[r][1]);
      out.EndArray();
    }
    WriteAsmLook(out, "look", player);
    WriteScreenPoint(out, "screen_feet", feet);
    WriteScreenPoint(out, "screen_head", top);
    out.Number("degrees_off_view", DegreesOffView(view, at));
    out.EndObject();
  }
  out.EndArray();
  {
    const AnimCtrl* anim = local && local->ctrl ? local->ctrl->animCtrl : nullptr;
    tl_int32 busy = 0;
    for (tl_uint32 k = 0; anim && k < anim->GetSlotCount(); ++k)
      if (anim->GetSlotAt(k)->state != AnimSlot::kFree) ++busy;
    out.Integer("local_anim_slots_busy", busy);
    WriteAsmLook(out, "local_look", local);
  }
  out.Integer("remote_in_view", inView);
  out.Number("nearest_remote", nearest);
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
  const PartyMemberInfo* party = GetProgramFigures().sessionParty();
  out.Integer("party", party ? party->GetCount() : 0);
  out.Integer("connected", party ? party->GetConnectedCount() : 0);
  out.Integer("summaries", s && s->GetPlayerDataMan() ? s->GetPlayerDataMan()->GetSummaryCount() : 0);
  out.Integer("local_chr_type", f.localChrType);
  out.Integer("slot0_chr_type", f.slot0ChrType);
  // The chr-type packets (kind 9) taken from the members.
  out.Integer("chr_type_packets", s ? s->GetReceivedKindCount(9) : 0);
  // The special-effect lists the others' copies here took over (kind 58: one a list).
  out.Integer("effect_list_packets", s ? s->GetReceivedKindCount(58) : 0);
  ReportRemotePlayers(out, s);
  {
    // The hits between players: the packets this process's local player sent for its hits
    // on the others, and those it received, applied (with the HP they took, the damage
    // kind the last asked of its action control and the damage level it took) or refused.
    const PeerHitCounts& hits = GetPeerHitCounts();
    out.BeginObject("peer_hits");
    out.Integer("sent", hits.sent);
    out.Integer("received", hits.received);
    out.Integer("applied", hits.applied);
    out.Integer("refused", hits.refused);
    out.Text("last_refusal", PeerHitCheckName(hits.lastRefusal));
    out.Integer("last_behavior", hits.lastBehaviorId);
    out.Integer("last_hp_damage", hits.lastHpDamage);
    out.Integer("hp_taken", hits.hpTaken);
    out.Integer("last_reaction", hits.lastReactionKind);
    out.Integer("last_damage_level", hits.lastDamageLevel);
    out.EndObject();
  }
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
