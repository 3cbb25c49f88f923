// The end-of-run report's record of what the characters' own actions did: for each
// character of the world's blocks, whether its action control runs machines of an action
// script, the action animations its machines started (upper and lower play, in the order
// first seen, with the frame) and the frame its walk animator first played a walk cycle;
// and every bullet emitter the bullet manager made during the run, with its shooter, its
// behaviour and bullet rows, the frame it was first seen and the bullets it listed.
// Registered before the program entry; only the program links it.
#include <string>
#include <vector>

#include "Source/Game/Chr/ActionCtrl.h"
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Chr/WalkAnim.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Combat/BulletManImpl.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Sys/ProgramReport.h"

namespace NS_ZARN {

namespace action_report {

// Runs are short and the sample small: the records stop growing at these sizes.
constexpr size_t kKeptCharacters = 32;
constexpr size_t kKeptAnims = 16;
constexpr size_t kKeptEmitters = 64;

const char* ChrPartName(const ChrIns* chr) {
  return chr && chr->partRef ? chr->partRef.layout->GetEntryName(chr->partRef.part) : nullptr;
}

struct AnimSeen {
  tl_int32 id;
  long frame;
};

struct CharacterActions {
  std::string name;
  bool machines = false;
  std::vector<AnimSeen> anims;
  long firstWalkFrame = -1;
};

struct EmitterSeen {
  tl_uint32 handle;
  std::string shooter;
  tl_int32 behaviorId;
  tl_int32 bulletId;
  long firstFrame;
  std::vector<tl_uint32> bullets;  // distinct handles listed
};

std::vector<CharacterActions> g_characters;
std::vector<EmitterSeen> g_emitters;

CharacterActions* RecordOf(const char* name) {
  for (CharacterActions& c : g_characters) {
    if (c.name == name) return &c;
  }
  if (g_characters.size() == kKeptCharacters) return nullptr;
  g_characters.push_back({name, false, {}, -1});
  return &g_characters.back();
}

void NoteAnim(CharacterActions& c, tl_int32 id, long frame) {
  if (id < 0 || c.anims.size() == kKeptAnims) return;
  for (const AnimSeen& a : c.anims) {
    if (a.id == id) return;
  }
  c.anims.push_back({id, frame});
}

void TrackCharacters(long frame, const WorldChrManImp& chrs) {
  for (tl_int32 b = 0; b < chrs.blockCount; ++b) {
    const WorldChrEntryTable& table = chrs.blocks[b].chrs;
    for (tl_int32 i = 0; i < table.count; ++i) {
      const ChrIns* chr = table.entries[i].chr;
      const char* name = ChrPartName(chr);
      const ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
      if (!name || !ctrl) continue;
      CharacterActions* c = RecordOf(name);
      if (!c) continue;
      if (const ActionCtrl* action = ctrl->actionCtrl) {
        if (action->machines[0].machine && action->machines[1].machine) c->machines = true;
        NoteAnim(*c, action->GetUpperAnimId(), frame);
        NoteAnim(*c, action->GetLowerAnimId(), frame);
      }
      const ChrWalkAnim* walk = ctrl->walkAnim;
      if (c->firstWalkFrame < 0 && walk && walk->GetLocomotionAnimId() >= 0) c->firstWalkFrame = frame;
    }
  }
}

void TrackEmitters(long frame, const BulletManImpl& bullets, const WorldChrManImp* chrs) {
  for (const BulletEmitter* e = bullets.GetActiveEmitters(); e; e = e->next) {
    EmitterSeen* seen = nullptr;
    for (EmitterSeen& s : g_emitters) {
      if (s.handle == e->handle) seen = &s;
    }
    if (!seen) {
      if (g_emitters.size() == kKeptEmitters) continue;
      const ChrIns* shooter = chrs ? chrs->GetChrInsByHandle(static_cast<tl_int32>(e->launch.owner)) : nullptr;
      const char* name = ChrPartName(shooter);
      g_emitters.push_back({e->handle, name ? name : "", e->launch.behaviorId, e->launch.bulletId, frame, {}});
      seen = &g_emitters.back();
    }
    for (tl_int32 k = 0; k < e->count && k < BulletEmitter::kMaxBullets; ++k) {
      const tl_uint32 h = e->bullets[k];
      if (h == BulletManImpl::kNoHandle) continue;
      bool known = false;
      for (tl_uint32 b : seen->bullets) known = known || b == h;
      if (!known) seen->bullets.push_back(h);
    }
  }
}

void TrackActions(long frame) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  if (chrs) TrackCharacters(frame, *chrs);
  if (const BulletManImpl* bullets = BulletManImpl::GetInstance()) TrackEmitters(frame, *bullets, chrs);
}

// "character_actions": [{character, action_machines, action_anims: [[id, frame]],
// first_walk_frame}]; "bullet_emitters": [{shooter, behavior, bullet, first_frame,
// bullets}].
void WriteActions(ReportWriter& out) {
  out.BeginArray("character_actions");
  for (const CharacterActions& c : g_characters) {
    out.BeginObject(nullptr);
    out.Text("character", c.name.c_str());
    out.Boolean("action_machines", c.machines);
    out.BeginArray("action_anims");
    for (const AnimSeen& a : c.anims) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, a.id);
      out.Integer(nullptr, a.frame);
      out.EndArray();
    }
    out.EndArray();
    out.Integer("first_walk_frame", c.firstWalkFrame);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("bullet_emitters");
  for (const EmitterSeen& e : g_emitters) {
    out.BeginObject(nullptr);
    out.Text("shooter", e.shooter.c_str());
    out.Integer("behavior", e.behaviorId);
    out.Integer("bullet", e.bulletId);
    out.Integer("first_frame", e.firstFrame);
    out.Integer("bullets", static_cast<long>(e.bullets.size()));
    out.EndObject();
  }
  out.EndArray();
}

const bool g_actionReportRegistered = [] {
  AddReportFrameObserver(&TrackActions);
  AddReportContributor(67, &WriteActions);
  return true;
}();

}  // namespace action_report

}  // namespace NS_ZARN
