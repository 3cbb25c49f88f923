// The end-of-run report's record of what the characters' own actions did: for each
// character of the world's blocks, whether its action control runs machines of an action
// script, the action animations its machines started (upper and lower play, in the order
// first seen, with the frame) and the frame its walk animator first played a walk cycle;
// and every bullet emitter the bullet manager made during the run, with its shooter, its
// behaviour and bullet rows, the frame it was first seen and the bullets it listed. For
// the local player: whether it runs machines, each state its active machine entered with
// the frame, its action animations, the changes of its carried goods counts and the
// special effects it took during the run, each time one came on, with its frame; and the
// attack instances its attack slots opened, each with its behaviour, slot, first and last
// running frame and where its volume stood when last seen running, with the characters
// it hit. The other characters' attack instances are kept the same way, each with the
// first frame it hit the local player and the least distance from its volume's centre to
// the local player while it ran; and "characters_now" tells each character's upper
// action animation as it plays (what an input script can wait for). Each character's HP changes are kept with their frames (from the HP first
// seen), with the states its active machine entered and the first frames its death's
// item lot and its kill rewards were marked given; and the local player's soul counter
// as it changes.
// Registered before the program entry; only the program links it.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WalkAnim.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/BulletManImpl.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Harness/ProgramReport.h"

namespace NS_ZARN {

namespace action_report {

// Runs are short and the sample small: the records stop growing at these sizes.
constexpr size_t kKeptCharacters = 32;
constexpr size_t kKeptAnims = 64;  // the soak plays three fights in one launch
constexpr size_t kKeptEmitters = 64;

const char* ChrPartName(const ChrIns* chr) {
  return chr && chr->partRef ? chr->partRef.layout->GetEntryName(chr->partRef.part) : nullptr;
}

struct AnimSeen {
  tl_int32 id;
  long frame;
};

// An attack instance an attack slot opened, while it ran.
struct AttackSeen {
  tl_int32 handle;
  tl_int32 behaviorId;
  tl_int32 slot;
  long firstFrame;
  long lastFrame;
  std::array<tl_float32, 3> at;
  std::vector<std::string> hits;  // the characters' part names
  long playerHitFrame = -1;          // the first frame it had hit the local player
  tl_float32 nearestToPlayer = -1.0f;  // its centre's least distance to the local player
};

struct CharacterActions {
  std::string name;
  tl_int32 upperAnim = -1;  // the upper play's animation in the last frame seen
  std::vector<AttackSeen> attacks;
  bool machines = false;
  std::vector<AnimSeen> anims;
  long firstWalkFrame = -1;
  tl_int32 hp = -1;
  std::vector<std::pair<tl_int32, long>> hpChanges;  // HP, frame
  tl_int32 activeState = -1;
  std::vector<std::pair<tl_int32, long>> states;  // active machine's state id, frame entered
  long lotFrame = -1;
  long rewardedFrame = -1;
};

// A death's marks in the character's event flags: its item lot dropped, its kill rewards
// given.
constexpr tl_uint8 kChrLotDroppedBit = 0x40;
constexpr tl_uint8 kChrRewardedBit = 0x80;
constexpr size_t kKeptStates = 64;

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
  g_characters.push_back({});
  g_characters.back().name = name;
  return &g_characters.back();
}

void NoteAnim(CharacterActions& c, tl_int32 id, long frame) {
  if (id < 0 || c.anims.size() == kKeptAnims) return;
  for (const AnimSeen& a : c.anims) {
    if (a.id == id) return;
  }
  c.anims.push_back({id, frame});
}

constexpr size_t kKeptAttacks = 256;

// The attack instances running in the character's attack slots this frame, added to
// `attacks` (an instance is the one seen before while its handle and slot stay and it ran
// the frame before), with the characters each has hit and, for another character's, when
// it hit the local player and how near its centre came to it.
void TrackAttacks(std::vector<AttackSeen>& attacks, const ChrIns& chr, long frame) {
  const DmgManImpl* man = DmgManImpl::GetInstance();
  if (!man) return;
  const PlayerIns* player = WorldChrManImp::FindLocalPlayer();
  const ChrIns* target = player && static_cast<const ChrIns*>(player) != &chr ? player : nullptr;
  for (tl_int32 slot = 0; slot < ChrIns::kAttackSlots; ++slot) {
    const tl_int32 handle = chr.attackSlots[slot].handle;
    const DmgIns* ins = handle == -1 ? nullptr : man->FindAttackByHandle(static_cast<tl_uint32>(handle));
    if (!ins || !ins->IsRunning()) continue;
    AttackSeen* seen = nullptr;
    for (AttackSeen& a : attacks) {
      if (a.handle == handle && a.slot == slot && a.lastFrame >= frame - 1) seen = &a;
    }
    if (!seen) {
      if (attacks.size() == kKeptAttacks) continue;
      attacks.push_back({handle, ins->info_.behaviorId, slot, frame, frame, {}, {}});
      seen = &attacks.back();
    }
    seen->lastFrame = frame;
    seen->at = {ins->current_.x, ins->current_.y, ins->current_.z};
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    for (tl_int32 b = 0; chrs && b < chrs->blockCount; ++b) {
      const WorldChrEntryTable& table = chrs->blocks[b].chrs;
      for (tl_int32 i = 0; i < table.count; ++i) {
        const ChrIns* hit = table.entries[i].chr;
        const char* name = ChrPartName(hit);
        if (!name || !ins->IsAlreadyHit(static_cast<tl_uint32>(hit->GetHandle()))) continue;
        bool known = false;
        for (const std::string& h : seen->hits) known = known || h == name;
        if (!known) seen->hits.push_back(name);
      }
    }
    if (!target) continue;
    if (seen->playerHitFrame < 0 && ins->IsAlreadyHit(static_cast<tl_uint32>(target->GetHandle()))) {
      seen->playerHitFrame = frame;
    }
    tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const_cast<PlayerIns*>(player)->GetPhysicsPosition(p);
    const tl_float32 dx = p[0] - seen->at[0], dy = p[1] - seen->at[1], dz = p[2] - seen->at[2];
    const tl_float32 d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (seen->nearestToPlayer < 0.0f || d < seen->nearestToPlayer) seen->nearestToPlayer = d;
  }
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
        const tl_int32 state = action->machines[1].machine ? action->GetStateId(1) : -1;
        if (state != c->activeState && c->states.size() < kKeptStates) c->states.push_back({state, frame});
        c->activeState = state;
        c->upperAnim = action->GetUpperAnimId();
      }
      TrackAttacks(c->attacks, *chr, frame);
      if (c->lotFrame < 0 && (chr->eventFlags & kChrLotDroppedBit)) c->lotFrame = frame;
      if (c->rewardedFrame < 0 && (chr->eventFlags & kChrRewardedBit)) c->rewardedFrame = frame;
      const ChrWalkAnim* walk = ctrl->walkAnim;
      if (c->firstWalkFrame < 0 && walk && walk->GetLocomotionAnimId() >= 0) c->firstWalkFrame = frame;
      if (c->hp != -1 && chr->hp != c->hp && c->hpChanges.size() < kKeptAnims) c->hpChanges.push_back({chr->hp, frame});
      c->hp = chr->hp;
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

// The local player's run: kept from its first frame in the world, the goods counts and
// special effects of that frame as the base that later changes are measured against.
constexpr size_t kKeptPlayerEvents = 256;
struct PlayerRun {
  bool seen = false;
  bool machines = false;
  tl_int32 activeState = -1;
  std::vector<std::pair<tl_int32, long>> states;  // state id, frame entered
  std::vector<AnimSeen> anims;
  std::vector<std::pair<tl_int32, tl_int32>> goods;  // goods id, count (the last seen)
  std::vector<std::array<long, 3>> goodsChanges;      // goods id, count, frame
  std::vector<tl_int32> lastEffects;               // the effect ids on the player last frame
  std::vector<std::pair<tl_int32, long>> effects;  // effect id, frame it came on
  // The use from the menu: its flow state (0 idle) and goods id at each change.
  tl_int32 menuUseState = 0;
  std::vector<std::array<long, 3>> menuUses;  // state, goods id, frame
  std::vector<AttackSeen> attacks;
  // The local player's HP as it changes (a load or a new visit shows its HP as a change).
  tl_int32 hp = -1;
  std::vector<std::pair<tl_int32, long>> hpChanges;  // HP, frame
  // Its soul counter (the game data's) the same way.
  tl_int32 soul = -1;
  std::vector<std::pair<tl_int32, long>> soulChanges;  // souls, frame
  // The frames in which the block its manager entry points at (what the character rules
  // read) held the untargetable bit (bit 4 of the first action-flag word) and the
  // gravity-off bit (bit 12), in which its gravity was suspended, and in which its hit
  // reception's guard test was open (guarding, the guard not blocked): [first, last] spans.
  struct Spans {
    std::vector<std::array<long, 2>> spans;
    void Note(bool on, long frame) {
      if (!on) return;
      if (!spans.empty() && spans.back()[1] == frame - 1) spans.back()[1] = frame;
      else if (spans.size() < kKeptPlayerEvents) spans.push_back({frame, frame});
    }
  };
  Spans untargetable, gravityOff, gravitySuspended, guarding;
  // The effects stuck on it (its rigid-offset effect slots) as they came: effect id, body
  // part (-1: none), frame.
  std::vector<const void*> stuckSlots;
  std::vector<std::array<long, 3>> stuck;
};
PlayerRun g_player;

// Each attack slot's instance while the damage manager runs it.
void TrackGoods(PlayerRun& run, const PlayerGameData& data, long frame, bool fresh) {
  const EquipInventoryData& inventory = data.equipGameData.GetInventory();
  std::vector<std::pair<tl_int32, tl_int32>> now;
  for (tl_int32 i = 0; i < inventory.GetCapacity(); ++i) {
    const InventoryEntry* e = inventory.GetEntry(i);
    if (e && e->itemId != -1 && e->category == kItemGoods) now.push_back({e->itemId, e->quantity});
  }
  auto countIn = [](const std::vector<std::pair<tl_int32, tl_int32>>& list, tl_int32 id) {
    tl_int32 total = 0;
    for (const auto& [item, count] : list) total += item == id ? count : 0;
    return total;
  };
  if (!fresh) {
    std::vector<tl_int32> ids;
    for (const auto& g : run.goods) ids.push_back(g.first);
    for (const auto& g : now) ids.push_back(g.first);
    std::vector<tl_int32> done;
    for (tl_int32 id : ids) {
      bool twice = false;
      for (tl_int32 d : done) twice = twice || d == id;
      if (twice) continue;
      done.push_back(id);
      const tl_int32 before = countIn(run.goods, id), after = countIn(now, id);
      if (before != after && run.goodsChanges.size() < kKeptPlayerEvents) run.goodsChanges.push_back({id, after, frame});
    }
  }
  run.goods = std::move(now);
}

void TrackPlayer(long frame) {
  const PlayerIns* player = WorldChrManImp::FindLocalPlayer();
  const ChrCtrl* ctrl = player ? player->GetCtrl() : nullptr;
  if (!ctrl) return;
  const bool fresh = !g_player.seen;
  g_player.seen = true;
  if (const ActionCtrl* action = ctrl->actionCtrl) {
    if (action->machines[0].machine && action->machines[1].machine) g_player.machines = true;
    const tl_int32 state = action->machines[1].machine ? action->GetStateId(1) : -1;
    if (state != g_player.activeState && g_player.states.size() < kKeptPlayerEvents) {
      g_player.states.push_back({state, frame});
    }
    g_player.activeState = state;
    for (tl_int32 id : {action->GetUpperAnimId(), action->GetLowerAnimId()}) {
      bool known = id < 0;
      for (const AnimSeen& a : g_player.anims) known = known || a.id == id;
      if (!known && g_player.anims.size() < kKeptPlayerEvents) g_player.anims.push_back({id, frame});
    }
  }
  if (const PlayerGameData* data = player->GetPlayerGameData()) {
    TrackGoods(g_player, *data, frame, fresh);
    const tl_int32 soul = static_cast<tl_int32>(data->GetSoul());
    if (soul != g_player.soul && g_player.soulChanges.size() < kKeptPlayerEvents) {
      g_player.soulChanges.push_back({soul, frame});
    }
    g_player.soul = soul;
  }
  const WorldChrEntry* entry = player->GetEntry();
  const tl_uint32 word = entry && entry->actionFlags ? entry->actionFlags->actionFlags[0] : 0u;
  g_player.untargetable.Note((word & (1u << 4)) != 0, frame);
  g_player.gravityOff.Note((word & (1u << 12)) != 0, frame);
  g_player.gravitySuspended.Note(const_cast<PlayerIns*>(player)->IsGravitySuspended(), frame);
  ChrDamageLinks& damage = GetChrDamageLinks();
  g_player.guarding.Note(damage.IsGuarding(*player) && !damage.IsGuardBlocked(*player), frame);
  // A slot not among those of the frame before is new (a freed slot's memory may come back).
  std::vector<const void*> slots;
  for (const AttachSysSlotBaseImpl* s = player->attachSys.head; s; s = s->GetNext()) {
    if (!s->IsInUse() || s->GetKind() != 8) continue;
    slots.push_back(s);
    const bool known = std::find(g_player.stuckSlots.begin(), g_player.stuckSlots.end(), s) != g_player.stuckSlots.end();
    if (known || g_player.stuck.size() >= kKeptPlayerEvents) continue;
    const auto* slot = static_cast<const ChrRigidOffsetSfxSlot*>(s);
    g_player.stuck.push_back({slot->effectId, slot->rigidIndex, frame});
  }
  g_player.stuckSlots.swap(slots);
  if (player->menuUseState != g_player.menuUseState && g_player.menuUses.size() < kKeptPlayerEvents) {
    g_player.menuUses.push_back({player->menuUseState, player->menuGoodsId, frame});
  }
  g_player.menuUseState = player->menuUseState;
  TrackAttacks(g_player.attacks, *player, frame);
  if (player->hp != g_player.hp && g_player.hpChanges.size() < kKeptPlayerEvents) {
    g_player.hpChanges.push_back({player->hp, frame});
  }
  g_player.hp = player->hp;
  // An effect counts each time it comes on (it was not on the player the frame before);
  // those of the first frame are the base.
  const SpecialEffect* list = player->GetSpecialEffect();
  std::vector<tl_int32> now;
  for (const SpecialEffectEntry* e = list ? list->GetHead() : nullptr; e; e = e->next) now.push_back(e->effectId);
  const auto before = [](const std::vector<tl_int32>& ids, std::size_t end, tl_int32 id) {
    const auto last = ids.begin() + static_cast<std::ptrdiff_t>(end);
    return std::find(ids.begin(), last, id) != last;
  };
  for (std::size_t i = 0; i < now.size() && !fresh; ++i) {
    const bool on = before(now, i, now[i]) || before(g_player.lastEffects, g_player.lastEffects.size(), now[i]);
    if (!on && g_player.effects.size() < kKeptPlayerEvents) g_player.effects.push_back({now[i], frame});
  }
  g_player.lastEffects = std::move(now);
}

void TrackActions(long frame) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  if (chrs) TrackCharacters(frame, *chrs);
  TrackPlayer(frame);
  if (const BulletManImpl* bullets = BulletManImpl::GetInstance()) TrackEmitters(frame, *bullets, chrs);
}

// "characters_now": {<part name>: {upper_anim}}, each character's upper action animation
// in the last frame seen (-1: none).
void WriteCharactersNow(ReportWriter& out) {
  out.BeginObject("characters_now");
  out.FieldsComeAndGo();
  for (const CharacterActions& c : g_characters) {
    out.BeginObject(c.name.c_str());
    out.Integer("upper_anim", c.upperAnim);
    out.EndObject();
  }
  out.EndObject();
}

// [{behavior, slot, first_frame, last_frame, at, hits}], with `foe` also player_hit_frame
// (-1: it never hit the local player) and nearest_to_player (-1: no local player).
void WriteAttacks(ReportWriter& out, const std::vector<AttackSeen>& attacks, bool foe) {
  out.BeginArray("attacks");
  for (const AttackSeen& a : attacks) {
    out.BeginObject(nullptr);
    out.Integer("behavior", a.behaviorId);
    out.Integer("slot", a.slot);
    out.Integer("first_frame", a.firstFrame);
    out.Integer("last_frame", a.lastFrame);
    out.BeginArray("at");
    for (tl_float32 v : a.at) out.Number(nullptr, v);
    out.EndArray();
    out.BeginArray("hits");
    for (const std::string& h : a.hits) out.Text(nullptr, h.c_str());
    out.EndArray();
    if (foe) {
      out.Integer("player_hit_frame", a.playerHitFrame);
      out.Number("nearest_to_player", a.nearestToPlayer);
    }
    out.EndObject();
  }
  out.EndArray();
}

// "character_actions": [{character, action_machines, action_anims: [[id, frame]],
// first_walk_frame, hp_changes: [[hp, frame]], active_states: [[state, frame]], lot_frame,
// rewarded_frame, attacks}]; "bullet_emitters": [{shooter, behavior, bullet, first_frame,
// bullets}]; "characters_now".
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
    out.BeginArray("hp_changes");
    for (const auto& [hp, frame] : c.hpChanges) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, hp);
      out.Integer(nullptr, frame);
      out.EndArray();
    }
    out.EndArray();
    out.BeginArray("active_states");
    for (const auto& [state, frame] : c.states) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, state);
      out.Integer(nullptr, frame);
      out.EndArray();
    }
    out.EndArray();
    out.Integer("lot_frame", c.lotFrame);
    out.Integer("rewarded_frame", c.rewardedFrame);
    WriteAttacks(out, c.attacks, true);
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
  WriteCharactersNow(out);
}

// "player_actions": {action_machines, active_states: [[state, frame]], action_anims:
// [[id, frame]], goods_changes: [[goods id, count, frame]], special_effects: [[id,
// frame]], special_effects_on: [the ids of those on the player at its last frame],
// menu_use_state: its last, menu_uses: [[menu-use state, goods id, frame]], hp_changes:
// [[hp, frame]], soul_changes: [[souls, frame]], action_flags: {untargetable,
// gravity_off, gravity_suspended, guarding: [[first, last frame]]}, stuck_effects: [[effect
// id, body part, frame]], attacks: [{behavior, slot,
// first_frame, last_frame, at, hits}]}; null when no local player was seen.
void WritePlayerActions(ReportWriter& out) {
  if (!g_player.seen) {
    out.Null("player_actions");
    return;
  }
  auto pairs = [&out](const char* name, const std::vector<std::pair<tl_int32, long>>& list) {
    out.BeginArray(name);
    for (const auto& [id, frame] : list) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, id);
      out.Integer(nullptr, frame);
      out.EndArray();
    }
    out.EndArray();
  };
  out.BeginObject("player_actions");
  out.Boolean("action_machines", g_player.machines);
  pairs("active_states", g_player.states);
  std::vector<std::pair<tl_int32, long>> anims;
  for (const AnimSeen& a : g_player.anims) anims.push_back({a.id, a.frame});
  pairs("action_anims", anims);
  out.BeginArray("goods_changes");
  for (const std::array<long, 3>& c : g_player.goodsChanges) {
    out.BeginArray(nullptr);
    for (long v : c) out.Integer(nullptr, v);
    out.EndArray();
  }
  out.EndArray();
  pairs("special_effects", g_player.effects);
  out.BeginArray("special_effects_on");
  for (tl_int32 id : g_player.lastEffects) out.Integer(nullptr, id);
  out.EndArray();
  out.Integer("menu_use_state", g_player.menuUseState);
  out.BeginArray("menu_uses");
  for (const std::array<long, 3>& c : g_player.menuUses) {
    out.BeginArray(nullptr);
    for (long v : c) out.Integer(nullptr, v);
    out.EndArray();
  }
  out.EndArray();
  pairs("hp_changes", g_player.hpChanges);
  pairs("soul_changes", g_player.soulChanges);
  out.BeginObject("action_flags");
  for (const auto& [name, spans] : {std::pair<const char*, const PlayerRun::Spans*>{"untargetable", &g_player.untargetable},
                                    {"gravity_off", &g_player.gravityOff},
                                    {"gravity_suspended", &g_player.gravitySuspended},
                                    {"guarding", &g_player.guarding}}) {
    out.BeginArray(name);
    for (const std::array<long, 2>& s : spans->spans) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, s[0]);
      out.Integer(nullptr, s[1]);
      out.EndArray();
    }
    out.EndArray();
  }
  out.EndObject();
  out.BeginArray("stuck_effects");
  for (const std::array<long, 3>& c : g_player.stuck) {
    out.BeginArray(nullptr);
    for (long v : c) out.Integer(nullptr, v);
    out.EndArray();
  }
  out.EndArray();
  WriteAttacks(out, g_player.attacks, false);
  out.EndObject();
}

const bool g_actionReportRegistered = [] {
  AddReportFrameObserver(&TrackActions);
  AddReportContributor(67, &WriteActions);
  AddReportContributor(67, &WritePlayerActions);
  return true;
}();

}  // namespace action_report

}  // namespace NS_ZARN
