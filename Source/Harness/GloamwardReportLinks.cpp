// The program's parts of the end-of-run report: the map the in-game step holds and the
// local player. Registered before the program entry; only the program links the
// characters with the system.
#include <cstdio>
#include <cstdint>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGBodyDrawGroups.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Camera/CameraMan.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/CameraPlayer/ChrCam.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrModelLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/FaceGen/FgModel.h"
#include "Source/ChrModel/PlayerModelLinks.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldMapPartFileBackend.h"
#include "Source/Field/WorldRes.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Havok/ChrPhysicsLink.h"
#include "Source/Map/MapName.h"
#include "Source/Menu/FadeMan.h"
#include "Source/ModelDraw/ChrAsmModel.h"
#include "Source/ModelDraw/ModelFogWatch.h"
#include "Source/Model/MdlMtx.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/Movie/MVMoviePlayer.h"
#include "Source/Movie/ZarnMovie.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Sfx/ShaderContext_ZarnFxNormal.h"
#include "Source/Sfx/ZarnFXHGDrawEntityCollector.h"
#include "Source/Shader/ShaderContext.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/ImageProcess/ImageProcessEntities.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/DrawRender/LensFlare.h"
#include "Source/DrawRender/MenuDrawEntity.h"
#include "Source/Draw/ZarnGraphicsEntities.h"
#include "Source/DrawParam/PointLightManEntity.h"
#include "Source/DrawParam/PointLightManImp.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Task/FieldFlowHooks.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {

namespace {

std::string Ascii(const TLString& text) {
  std::string out;
  for (tl_wchar c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// The in-game step on task line 3, when there is one.
const InGameStep* FindInGameStep() {
  const TaskManImp* tasks = TaskManImp::GetInstance();
  const TaskLine* line = tasks ? tasks->GetLine(3) : nullptr;
  for (const TaskItem* item = line ? line->GetHead() : nullptr; item; item = item->GetNext()) {
    const Task* task = item->GetTask();
    if (task && !item->IsFinished() && task->GetRuntimeClass() == InGameStep::GetRuntimeClassStatic()) {
      return static_cast<const InGameStep*>(task);
    }
  }
  return nullptr;
}

// "map": the map the in-game step was handed (its id, name and playing word) and whether
// an in-world step runs it; null without an in-game step.
void WriteMap(ReportWriter& out) {
  const InGameStep* game = FindInGameStep();
  if (!game) {
    out.Null("map");
    return;
  }
  out.BeginObject("map");
  const tl_int32 id = game->GetChosenMapId();
  out.Integer("id", id);
  TLString name;
  out.Text("name", id >= 0 ? Ascii(FormatMapName(static_cast<tl_uint32>(id), name)) : std::string());
  out.Integer("playing", game->GetPlayingWord());
  out.Boolean("in_world", game->GetInWorldItem() != nullptr);
  out.EndObject();
}

// What the local player did over the run, sampled at the start of every frame: the frames
// it has existed, where it was first seen, the first of those frames on which its physics
// character stood on the ground, the height range after that frame, the collision part
// under it then and whether it ever stood on another one (or on none) afterwards.
struct PlayerTrack {
  const PlayerIns* player = nullptr;
  long framesInWorld = 0;
  tl_float32 start[3] = {0, 0, 0};
  long firstLandedFrame = -1;  // counted from its first frame in the world (1)
  tl_float32 lowest = 0, highest = 0;
  std::string startPart;
  bool leftStartPart = false;
  std::string map;  // the map the in-game step played when the player was first seen
  long shownFrame = -1;  // the program's frame its world first showed (-1: not yet)
};
PlayerTrack g_track;
// The tracks of the players that went before the current one (a visit ends with its
// player: the title in between has none), oldest first.
std::vector<PlayerTrack> g_pastTracks;

bool StandsOnGround(const ChrIns& chr) {
  const ChrCtrl* ctrl = chr.GetCtrl();
  return ctrl && ctrl->havokChara && ctrl->havokChara->StandsOnGround();
}

std::string PartUnderPlayer() {
  const HitIns* part = FieldArea::FindPartUnderPlayer();
  return part ? part->GetInfo().GetName() : std::string();
}

void TrackPlayer(long frame) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
  if (!player || player != g_track.player) {
    if (g_track.player) g_pastTracks.push_back(g_track);
    g_track = PlayerTrack();
    if (!player) return;
    g_track.player = player;
  }
  tl_float32 p[4] = {0, 0, 0, 1};
  player->GetPhysicsPosition(p);
  if (++g_track.framesInWorld == 1) {
    for (int i = 0; i < 3; ++i) g_track.start[i] = p[i];
    const InGameStep* game = FindInGameStep();
    const tl_int32 id = game ? game->GetChosenMapId() : -1;
    TLString name;
    if (id >= 0) g_track.map = Ascii(FormatMapName(static_cast<tl_uint32>(id), name));
  }
  if (g_track.firstLandedFrame < 0) {
    if (!StandsOnGround(*player)) return;
    g_track.firstLandedFrame = g_track.framesInWorld;
    g_track.startPart = PartUnderPlayer();
    HarnessSay("gloamward: player landed at frame %ld on %s\n", frame, g_track.map.c_str());
    HarnessSayFlush();
    return;
  }
  // Once the landed player's world shows with no fade over it: the loads before it and the
  // fade from black after it go by the clock, so a check takes its pictures of the world
  // from this line on, not from a frame number.
  const FadeMan* fades = FadeMan::GetInstance();
  if (g_track.shownFrame < 0 && fades && fades->GetFinalColour().a <= 0.0f) {
    g_track.shownFrame = frame;
    HarnessSay("gloamward: world shown at frame %ld on %s\n", frame, g_track.map.c_str());
    HarnessSayFlush();
  }
  // The position read on the landing frame is the one from before the step that landed it.
  if (g_track.framesInWorld == g_track.firstLandedFrame + 1) {
    g_track.lowest = g_track.highest = p[1];
  } else {
    g_track.lowest = std::fmin(g_track.lowest, p[1]);
    g_track.highest = std::fmax(g_track.highest, p[1]);
  }
  if (PartUnderPlayer() != g_track.startPart) g_track.leftStartPart = true;
}

void WriteMask(ReportWriter& out, const char* name, const DrawGroupMask& mask) {
  out.BeginArray(name);
  for (int i = 0; i < 4; ++i) out.Integer(nullptr, mask.words[i]);
  out.EndArray();
}

// "world": the collision part under the player ("" when none), each block's scene entity
// and character display and back-read group masks (four words), the map pieces, and
// every character of the blocks:
// its layout name, block, presence state (2: in the world), whether it has a proxy
// listener, its position and whether it stands on the ground. Null without a character
// manager.
void WriteWorld(ReportWriter& out) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  if (!chrs) {
    out.Null("world");
    return;
  }
  // Entity handles come from a pool that the graphics thread's releases refill, in its
  // own time: their values are the machine's figures (the checks compare them within one
  // report).
  for (const char* field : {"world.blocks[].scene", "world.map_pieces[].draw_entity", "world.map_pieces[].scene"})
    MarkReportFieldWallClock(field);
  out.BeginObject("world");
  out.Text("part_under_player", PartUnderPlayer());
  // The draw groups the renderer's block scene passes (the field hands it the display
  // groups of the collision part the player stands on; all groups until it does).
  {
    const HgManImp* graphics = HgManImp::GetInstance();
    const GameRend* renderer = graphics ? graphics->GetGameRend() : nullptr;
    if (renderer) {
      WriteMask(out, "renderer_block_groups", renderer->GetBlockDrawGroupMask());
    } else {
      out.Null("renderer_block_groups");
    }
  }
  out.BeginArray("blocks");
  const FieldFlowHooks* field = GetFieldFlowHooks();
  const WorldRes* world = field ? field->getWorld() : nullptr;
  for (tl_int32 b = 0; b < chrs->blockCount; ++b) {
    out.BeginObject(nullptr);
    // The block's scene entity, which the renderer's area scene holds while play runs.
    const WorldBlockInfo* info = world && b < world->GetBlockCount() ? world->GetBlockInfo(b) : nullptr;
    out.Integer("scene", info ? static_cast<long long>(info->GetSceneEntity()) : 0);
    WriteMask(out, "display_groups", chrs->blocks[b].viewGroupMask);
    WriteMask(out, "back_read_groups", chrs->blocks[b].activeGroupMask);
    out.EndObject();
  }
  out.EndArray();
  // The collision parts of the blocks: name, block, the back-read target level and the
  // states of the low and high detail resources (6: built into the physics world).
  out.BeginArray("collision_parts");
  if (WorldHitManImp* hits = WorldHitManImp::GetInstance()) {
    for (tl_int32 b = 0; b < hits->GetBlockCount(); ++b) {
      const WorldBlockHit* block = hits->GetBlockPart(b);
      for (tl_int32 i = 0; block && i < block->GetInsCount(); ++i) {
        HitIns* part = block->GetIns(i);
        out.BeginObject(nullptr);
        out.Text("name", part->GetInfo().GetName());
        out.Integer("block", b);
        out.Integer("target", part->GetTarget());
        out.Integer("low_state", part->GetLow().GetState());
        out.Integer("high_state", part->GetHigh().GetState());
        out.EndObject();
      }
    }
  }
  out.EndArray();
  // The map pieces of the blocks: name, block, the model loader's state (6: ready), the
  // model's draw entity (0: none), the scene entity it was attached to (0: none) and
  // whether the model is shown.
  out.BeginArray("map_pieces");
  if (WorldMapManImp* maps = WorldMapManImp::GetInstance()) {
    for (tl_int32 b = 0; b < maps->GetBlockCount(); ++b) {
      const WorldBlockMap* block = maps->GetBlockPart(b);
      for (tl_int32 i = 0; block && i < block->GetMapPartCount(); ++i) {
        const MapIns* piece = block->GetMapPart(i);
        const MapModel* model = piece->GetModel();
        out.BeginObject(nullptr);
        out.Text("name", piece->GetName() ? piece->GetName() : "");
        out.Integer("block", b);
        out.Integer("loader_state", piece->loader.state);
        out.Integer("draw_entity", model ? static_cast<long long>(model->GetDrawEntity()) : 0);
        out.Integer("scene", piece->attached ? static_cast<long long>(piece->attachedEntity) : 0);
        out.Boolean("visible", model && model->IsVisible());
        out.EndObject();
      }
    }
  }
  out.EndArray();
  // The model texture residency of the map parts and objects: the texture packs it opened
  // and released through the program's links.
  out.BeginObject("part_textures");
  out.Integer("opened", GetPartTextureFileLinks().GetOpened());
  out.Integer("released", GetPartTextureFileLinks().GetReleased());
  out.Boolean("installed", &GetPartTextureLinks() == &GetPartTextureFileLinks());
  out.BeginArray("held");
  for (const auto& [path, references] : GetPartTextureFileLinks().GetHeld()) {
    out.BeginObject(nullptr);
    out.Text("path", path.c_str());
    out.Integer("references", references);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
  out.BeginArray("characters");
  for (tl_int32 b = 0; b < chrs->blockCount; ++b) {
    const WorldChrEntryTable& table = chrs->blocks[b].chrs;
    for (tl_int32 i = 0; i < table.count; ++i) {
      const WorldChrEntry* entry = table.GetEntry(i);
      const ChrIns* chr = entry ? entry->chr : nullptr;
      if (!chr) continue;
      out.BeginObject(nullptr);
      const char* name = chr->partRef ? chr->partRef.layout->GetEntryName(chr->partRef.part) : nullptr;
      out.Text("name", name ? name : "");
      out.Integer("block", b);
      out.Integer("state", entry->state);
      out.Boolean("proxy_listener", chr->proxyListener != nullptr);
      tl_float32 p[4] = {0, 0, 0, 1};
      chr->GetPhysicsPosition(p);
      out.BeginArray("position");
      for (int k = 0; k < 3; ++k) out.Number(nullptr, p[k]);
      out.EndArray();
      out.Boolean("landed", StandsOnGround(*chr));
      out.Integer("hp", chr->hp);
      out.Integer("max_hp", chr->maxHp);
      out.EndObject();
    }
  }
  out.EndArray();
  out.EndObject();
}

// "physics_link": what the physics code's installed character link answers for the
// player: its field kind, whether it is a player, its CHR_TYPE, and for the collision
// part under it that part's field kind and hit kind (-1 without a part); null without a
// link.
void WritePhysicsLink(ReportWriter& out, const PlayerIns& player) {
  ChrPhysicsLink* link = GetChrPhysicsLink();
  if (!link) {
    out.Null("physics_link");
    return;
  }
  void* self = const_cast<FieldInsBase*>(static_cast<const FieldInsBase*>(&player));
  out.BeginObject("physics_link");
  out.Integer("kind", link->GetFieldKind(self));
  out.Boolean("is_player", link->IsPlayer(self));
  out.Integer("chr_type", link->GetChrType(self));
  HitIns* part = FieldArea::FindPartUnderPlayer();
  void* floor = part ? static_cast<FieldInsBase*>(part) : nullptr;
  out.Integer("floor_kind", floor ? link->GetFieldKind(floor) : -1);
  out.Integer("floor_hit_kind", floor ? link->GetHitPartKind(floor) : -1);
  out.EndObject();
}

void WriteTrack(ReportWriter& out, const PlayerTrack& track) {
  out.Integer("frames_in_world", track.framesInWorld);
  out.BeginArray("start_position");
  for (int i = 0; i < 3; ++i) out.Number(nullptr, track.start[i]);
  out.EndArray();
  out.Integer("first_landed_frame", track.firstLandedFrame);
  out.Integer("world_shown_frame", track.shownFrame);
  out.Number("lowest_after_landing", track.lowest);
  out.Number("highest_after_landing", track.highest);
  out.Text("part_at_landing", track.startPart);
  out.Boolean("left_that_part", track.leftStartPart);
  out.Text("map", track.map);
}

// "player_visits": the track of every local player of the run, one a visit, in order
// (the current one last).
void WritePlayerVisits(ReportWriter& out) {
  out.BeginArray("player_visits");
  std::vector<const PlayerTrack*> tracks;
  for (const PlayerTrack& track : g_pastTracks) tracks.push_back(&track);
  if (g_track.player) tracks.push_back(&g_track);
  for (const PlayerTrack* track : tracks) {
    out.BeginObject(nullptr);
    WriteTrack(out, *track);
    out.EndObject();
  }
  out.EndArray();
}

// "part_physics": the parts of the player's assembled model that have a physics instance
// (from their part binder's collision entry): the part, whether the assembly's part
// physics runs, the mode of the part's own matrices and where each of them stands (the
// bones the instance writes back). Empty without an assembled model.
void WritePartPhysics(ReportWriter& out, const PlayerIns& player) {
  out.BeginArray("part_physics");
  PlayerModelLinks::Models* models = GetPlayerModelLinks().Find(player);
  ChrAsmModel* assembled = models ? models->assembled : nullptr;
  for (tl_int32 part = 0; assembled && part < ChrAsmModel::kParts; ++part) {
    if (!assembled->HasPartPhysics(part)) continue;
    const MdlMtx* set = assembled->GetPartOwnMdlMtx(part);
    out.BeginObject(nullptr);
    out.Integer("part", part);
    out.Boolean("running", (assembled->GetAssemblyFlags() & ChrAsmModel::kPhysicsRunning) != 0);
    out.Integer("mode", set ? set->mode : -1);
    out.BeginArray("bones");
    for (tl_int32 i = 0; set && i < set->matrixCount; ++i) {
      out.BeginArray(nullptr);
      for (int r = 0; r < 3; ++r) out.Number(nullptr, set->matrices[i].m[r][3]);
      out.EndArray();
    }
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
}

// "player": the local player's position, rotation (angles in radians), hit points and
// the state id of its active action machine, whether it stands on the ground, its
// no-gravity bytes, its floor
// part, play region and block, its network-update mask, its track over the run
// (PlayerTrack), the physics link's answers for it, its assembled model's part physics and
// whether its face-generated head took its face; null while there is no player.
void WritePlayer(ReportWriter& out) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
  if (!player) {
    out.Null("player");
    return;
  }
  out.BeginObject("player");
  tl_float32 p[4] = {0, 0, 0, 1}, a[4] = {};
  player->GetPhysicsPosition(p);
  player->GetPhysicsAngles(a);
  out.BeginArray("position");
  for (int i = 0; i < 3; ++i) out.Number(nullptr, p[i]);
  out.EndArray();
  out.BeginArray("rotation");
  for (int i = 0; i < 3; ++i) out.Number(nullptr, a[i]);
  out.EndArray();
  out.Integer("hp", player->hp);
  out.Integer("max_hp", player->maxHp);
  const ChrCtrl* ctrl = player->GetCtrl();
  const ActionCtrl* action = ctrl ? ctrl->actionCtrl : nullptr;
  out.Integer("state_id", action ? action->GetStateId(1) : -1);
  out.Boolean("landed", StandsOnGround(*player));
  // The two no-gravity bytes its update last handed its physics character (suspended, and
  // was suspended until it lands); null without a physics character.
  if (const ChrPhysicsChara* body = ctrl ? ctrl->havokChara : nullptr) {
    tl_uint8 noGravity[2];
    body->GetNoGravityBytes(noGravity);
    out.BeginArray("no_gravity");
    for (const tl_uint8 b : noGravity) out.Integer(nullptr, b);
    out.EndArray();
  } else {
    out.Null("no_gravity");
  }
  // The floor part the character stands on as it keeps it, and that part's play region.
  out.Boolean("on_floor_part", player->floorHit != nullptr);
  out.Integer("play_region", player->playRegionId);
  // What its floor update took from its physics character: the floor material (its last
  // two digits), the floor alpha, and the home placement its first landing fixed.
  out.Integer("floor_material", player->floorMaterial);
  out.Number("floor_alpha", player->floorAlpha);
  out.BeginArray("home");
  for (int i = 0; i < 3; ++i) out.Number(nullptr, player->homePosition[i]);
  out.EndArray();
  // The packed map id of the block the in-world step last told the player it stands in.
  out.Integer("map_id", player->mapId);
  // The parts of its network update sent every update (0: the normal updates).
  out.Integer("net_update_mask", player->netUpdateMask);
  if (g_track.player == player) {
    out.BeginObject("track");
    WriteTrack(out, g_track);
    out.EndObject();
  }
  WritePhysicsLink(out, *player);
  WritePartPhysics(out, *player);
  // Whether its face-generated head has taken its generated face (both geometry jobs
  // applied to the head model's vertices at least once).
  const PlayerModelLinks::Models* models = GetPlayerModelLinks().Find(*player);
  out.Boolean("face_generated", models && models->face && models->face->IsGeometryReady());
  out.EndObject();
}

void WritePosition(ReportWriter& out, const char* name, const tl_float32* matrix) {
  if (!matrix) {
    out.Null(name);
    return;
  }
  out.BeginArray(name);
  for (int i = 0; i < 3; ++i) out.Number(nullptr, matrix[12 + i]);
  out.EndArray();
}

// "camera": where the view camera stands, the follow distance of the player camera the
// lock-on manager rates against, its rotation-speed rate (the option's camera speed) and
// that camera's position (null without one), and the
// sound listener's position (null without a listener). Null without a view camera.
void WriteCamera(ReportWriter& out) {
  const DbgCamera* view = CameraMan::GetViewCamera();
  if (!view) {
    out.Null("camera");
    return;
  }
  out.BeginObject("camera");
  WritePosition(out, "position", &view->GetWorldMatrix().m[0][0]);
  // The view camera's frame (four rows: right, up, the viewing axis, the position) and its
  // vertical field of view and aspect: what a check projects world points with.
  out.BeginArray("world_rows");
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.Number(nullptr, view->GetWorldMatrix().m[r][c]);
  out.EndArray();
  out.Number("fov", view->GetFov());
  out.Number("aspect", view->GetAspect());
  const LockTgtManImp* lock = LockTgtManImp::GetInstance();
  ChrCam* camera = lock ? lock->chrCam : nullptr;
  const ChrExFollowCam* follow = camera ? camera->GetFollowCam() : nullptr;
  if (follow) {
    out.Number("follow_distance", follow->CamDist);
    out.Number("option_rot_speed_rate", follow->OptionRotSpeedRate);
  } else {
    out.Null("follow_distance");
    out.Null("option_rot_speed_rate");
  }
  Mtx44 world;
  const bool rated = camera && GetLockTgtCamLinks().GetCamWorldMatrix(camera, &world);
  WritePosition(out, "lock_on_camera", rated ? &world.m[0][0] : nullptr);
  const ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance();
  WritePosition(out, "sound_listener", sound ? sound->GetSoundListenerMatrix() : nullptr);
  out.EndObject();
}

// "movie": the graphics manager's movie over the run: the movies in its list, how many
// were requested, how many played (reached playing, then ended) and how many ended
// without playing, the furthest position seen and the state seen last (null without a
// movie); each play's first and last frames at a position past the movie's start; and its
// sound: frames handed to the sound kit, frames the kit played, and the kit's output
// frames (as its mix counts them from its start) of the first and after the last.
struct MovieTrack {
  bool active = false;
  bool reached = false;
  long started = 0, played = 0, failed = 0;
  tl_float32 furthest = 0.0f;
  std::vector<std::pair<long, long>> playing;
  bool wasPlaying = false;
} g_movie;

void TrackMovie(long frame) {
  const HgManImp* graphics = HgManImp::GetInstance();
  const ZarnMovie* movie = graphics ? graphics->GetZarnMovie() : nullptr;
  if (!movie) return;
  const bool active = movie->IsPlayingOrPreparing();
  if (active && !g_movie.active) ++g_movie.started, g_movie.reached = false;
  if (active && movie->IsPlaying()) g_movie.reached = true;
  if (!active && g_movie.active) ++(g_movie.reached ? g_movie.played : g_movie.failed);
  if (movie->GetPosition() > g_movie.furthest) g_movie.furthest = movie->GetPosition();
  const bool playing = movie->IsPlaying() && movie->GetPosition() > 0.0f;
  if (playing && !g_movie.wasPlaying && g_movie.playing.size() < 64) g_movie.playing.push_back({frame, frame});
  if (playing && !g_movie.playing.empty()) g_movie.playing.back().second = frame;
  g_movie.wasPlaying = playing;
  g_movie.active = active;
}

void WriteMovie(ReportWriter& out) {
  const HgManImp* graphics = HgManImp::GetInstance();
  const ZarnMovie* movie = graphics ? graphics->GetZarnMovie() : nullptr;
  if (!movie) {
    out.Null("movie");
    return;
  }
  out.BeginObject("movie");
  out.Integer("list", movie->GetList().GetCount());
  out.Boolean("list_loaded", movie->IsListLoaded());
  out.Boolean("list_reloading", movie->IsListReloading() || movie->IsListReloadRequested());
  out.Integer("list_reloads", movie->GetListReloads());
  out.Integer("started", g_movie.started);
  out.Integer("played", g_movie.played);
  out.Integer("failed", g_movie.failed);
  out.Number("furthest", g_movie.furthest);
  out.Integer("state", movie->GetSeenState());
  out.BeginArray("playing_frames");
  for (const auto& [first, last] : g_movie.playing) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, first);
    out.Integer(nullptr, last);
    out.EndArray();
  }
  out.EndArray();
  Movie::MVMovieAudioOut* audio = Movie::MVGetMovieConfig().audio;
  const Movie::MVMovieAudioTotals sound = audio ? audio->GetTotals() : Movie::MVMovieAudioTotals{};
  // The sound thread mixes by the machine's clock: its counts are the machine's figures.
  for (const char* field : {"movie.sound.written", "movie.sound.played", "movie.sound.first_output_frame",
                            "movie.sound.last_output_frame"}) {
    MarkReportFieldWallClock(field);
  }
  out.BeginObject("sound");
  out.Number("written", static_cast<double>(sound.written));
  out.Number("played", static_cast<double>(sound.played));
  out.Number("first_output_frame", static_cast<double>(sound.firstMixedFrame));
  out.Number("last_output_frame", static_cast<double>(sound.lastMixedFrame));
  out.EndObject();
  out.EndObject();
}

// The post chain in "graphics": whether the renderer has an image filter, the adapted
// luminance the exposure reader published every 30 frames and how many of its reads
// found a read-back texture, the luminance scale setting, and the device's gamma ramp
// (red entries 0, 64, 128 and 255) with the number of ramps the gamma entity set.
// The renderer's depth-of-field blend, frame by frame while it fades from one id to
// another (and the frame it settles): frame, shown id, target id, rate.
struct BlendStep {
  long frame;
  int current, next;
  double rate;
};
// The fog of the local player's assembled model as its blend steps on the graphics thread
// leave it (read through the fog watch): the game frame that took the sample, from id, to
// id, factor and the fog constant's colour for that blend, each time it changed.
struct FogStep {
  long frame;
  int from, to;
  double factor;
  double colour[4];
};
struct PostChainTrack {
  bool filter = false;
  std::vector<double> adapted;
  std::vector<BlendStep> dofFade;
  bool fading = false;
  std::vector<FogStep> fog;
};
PostChainTrack g_post;
constexpr size_t kFogSteps = 1024;

void TrackPlayerFog(long frame) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
  void* payload = player ? GetChrModelLinks().GetAsmDrawEntity(*player) : nullptr;
  const auto entity = static_cast<tl_uint32>(reinterpret_cast<std::uintptr_t>(payload));
  if (entity != ModelFogWatch::GetWatched()) ModelFogWatch::Watch(entity);
  ModelFogWatch::Sample samples[ModelFogWatch::kCapacity];
  const tl_int32 n = ModelFogWatch::Take(samples, ModelFogWatch::kCapacity);
  for (tl_int32 i = 0; i < n && g_post.fog.size() < kFogSteps; ++i) {
    const ModelFogWatch::Sample& x = samples[i];
    g_post.fog.push_back({frame, x.from, x.to, x.factor, {x.colour[0], x.colour[1], x.colour[2], x.colour[3]}});
  }
}

void TrackPostChain(long frame) {
  TrackPlayerFog(frame);
  const HgManImp* graphics = HgManImp::GetInstance();
  const GameRend* renderer = graphics ? graphics->GetGameRend() : nullptr;
  if (renderer && renderer->GetPostEffects()) g_post.filter = true;
  if (frame % 30 == 0 && renderer) g_post.adapted.push_back(ExposureReaderEntity::GetLastPublished());
  if (renderer) {
    const GameRendParamBlend& b = renderer->blends[GameRend::kDepthOfField];
    const bool fading = b.current != b.next;
    if (fading || g_post.fading) g_post.dofFade.push_back({frame, b.current, b.next, b.rate});
    g_post.fading = fading;
  }
}

void WritePostChain(ReportWriter& out, const HgManImp* graphics) {
  out.BeginObject("post");
  out.Boolean("image_filter", g_post.filter);
  out.BeginArray("adapted_luminance");
  for (double v : g_post.adapted) out.Number(nullptr, v);
  out.EndArray();
  out.Integer("luminance_reads", ExposureReaderEntity::GetTextureReads());
  out.Number("luminance_scale", graphics->GetToneMapLuminanceScale());
  const TLHG::HGSystem* system = graphics->GetHGSystem();
  const TLGR::TLDrawDevice* device = system ? system->GetDrawDevice() : nullptr;
  out.BeginArray("gamma_ramp");
  if (device) {
    for (int i : {0, 64, 128, 255}) out.Integer(nullptr, device->GetCurrentGammaRamp()[i]);
  }
  out.EndArray();
  out.Integer("gamma_ramps_set", SetGammaRampSceneEntity::GetRampsSet());
  // The depth of field's rate and composite and the camera blur's two passes, as run.
  out.BeginObject("pass_runs");
  out.Integer("dof_rate", ImageProcessSceneEntity::GetRuns(0));
  out.Integer("dof_composite", ImageProcessSceneEntity::GetRuns(16));
  out.Integer("camera_blur_power", ImageProcessSceneEntity::GetRuns(32));
  out.Integer("camera_blur", ImageProcessSceneEntity::GetRuns(33));
  out.Integer("combine", ImageProcessSceneEntity::GetRuns(30) + ImageProcessSceneEntity::GetRuns(31));
  out.EndObject();
  out.BeginArray("dof_fade");
  for (const BlendStep& step : g_post.dofFade) {
    out.BeginObject(nullptr);
    out.Integer("frame", static_cast<tl_int32>(step.frame));
    out.Integer("current", step.current);
    out.Integer("next", step.next);
    out.Number("rate", step.rate);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("player_fog");
  for (const FogStep& step : g_post.fog) {
    out.BeginObject(nullptr);
    out.Integer("frame", static_cast<tl_int32>(step.frame));
    out.Integer("from", step.from);
    out.Integer("to", step.to);
    out.Number("factor", step.factor);
    out.BeginArray("colour");
    for (double c : step.colour) out.Number(nullptr, c);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.Integer("player_fog_dropped", ModelFogWatch::GetDropped());
  out.EndObject();
  // The lens flare: whether the area's rows switched it on, where the last update put the
  // source (normalised device coordinates) and whether it was on screen, the occlusion
  // quads issued, the elements drawn and the visibility the last draw measured.
  const GameRend* renderer = graphics->GetGameRend();
  const LensFlare* flare = renderer ? renderer->GetLensFlare() : nullptr;
  if (!flare) {
    out.Null("lens_flare");
    return;
  }
  out.BeginObject("lens_flare");
  out.Boolean("enabled", flare->enabled != 0);
  out.Integer("slot", flare->slot);
  // The lens-flare blend's ids (bit 15: none).
  out.Integer("shown_id", renderer->blends[GameRend::kLensFlare].current);
  out.Integer("target_id", renderer->blends[GameRend::kLensFlare].next);
  out.Number("x", flare->GetLastX());
  out.Number("y", flare->GetLastY());
  out.Boolean("on_screen", flare->GetLastVisible() > 0.0f);
  out.Integer("queries", LensFlareDrawEntity::GetQueriesIssued());
  out.Integer("elements_drawn", LensFlareDrawEntity::GetElementsDrawn());
  out.Number("visibility", LensFlareDrawEntity::GetLastMeasuredVisibility());
  out.EndObject();
}

// "graphics": the graphics frames submitted, the shader manager's per-frame refreshes and
// the point-light manager's active lights (null without one) and the draws that took a
// point light, the effects' shader context with its constant sets and the blocks it
// holds; null without a graphics manager.
void WriteGraphics(ReportWriter& out) {
  const HgManImp* graphics = HgManImp::GetInstance();
  if (!graphics) {
    out.Null("graphics");
    return;
  }
  out.BeginObject("graphics");
  out.Integer("frames_submitted", graphics->GetSubmitCount());
  const ShaderMan* shaders = ShaderMan::GetInstance();
  out.Integer("shader_refreshes", shaders ? shaders->GetRefreshCount() : 0);
  const PointLightManImp* lights = PointLightManImp::GetInstance();
  if (lights) {
    out.Integer("point_lights", lights->GetActiveCount());
    // Each active light's type (0 a character's lantern, 3 a map's light) and place.
    out.BeginArray("point_light_places");
    for (tl_int32 i = 0; i < PointLightManImp::kMaxLights; ++i) {
      const PointLightIns& light = lights->GetLight(i);
      if (light.type == 255) continue;
      out.BeginObject(nullptr);
      out.Integer("type", light.type);
      out.BeginArray("position");
      for (const tl_float32 v : {light.position.x, light.position.y, light.position.z}) out.Number(nullptr, v);
      out.EndArray();
      out.EndObject();
    }
    out.EndArray();
  } else {
    out.Null("point_lights");
  }
  out.Integer("point_light_lit_draws", PointLightManEntity::GetLitPickCount());
  // The menus' texts drawn through the menu draw entity's text renderer.
  out.Integer("menu_text_batches", MenuDrawEntity::GetTextBatchCount());
  // The effects' shader context (shader context 6) and the blocks it holds.
  out.Boolean("effect_shader_context", shaders && shaders->GetContext(kShaderContextFx) != 0);
  tl_uint32 effectSets = 0;
  for (tl_uint32 slot = kFxConstantCommon; slot <= kFxConstantWorldViewClip; ++slot) {
    if (shaders && shaders->GetConstant(slot) != 0) ++effectSets;
  }
  out.Integer("effect_constant_sets", effectSets);
  out.Integer("effect_context_blocks", ShaderContext_ZarnFxNormalEntity::GetLastHeldCount());
  // The game effect collectors the passes asked for, and the effect draw entities they took.
  out.Integer("effect_collectors_made", ZarnFXHGDrawEntityCollectorFactoryEntity::GetMadeCount());
  out.Integer("effect_entities_collected", ZarnFXHGDrawEntityCollector::GetCollectedCount());
  out.Integer("effect_draws", ZE4VA::FXHGBodyDrawGroupDraws());
  WritePostChain(out, graphics);
  out.EndObject();
}

const bool g_registered = [] {
  AddReportContributor(30, &WriteMap);
  AddReportContributor(40, &WritePlayer);
  AddReportContributor(41, &WritePlayerVisits);
  AddReportContributor(50, &WriteWorld);
  AddReportContributor(60, &WriteCamera);
  AddReportContributor(70, &WriteMovie);
  AddReportContributor(75, &WriteGraphics);
  AddReportFrameObserver(&TrackPlayer);
  AddReportFrameObserver(&TrackMovie);
  AddReportFrameObserver(&TrackPostChain);
  return true;
}();

}  // namespace

}  // namespace NS_ZARN
