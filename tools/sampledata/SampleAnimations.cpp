// The sample's animations and what plays them: the animation binders, the time-acts, the
// characters' action scripts and the movie list.
#include "tools/sampledata/SampleWriterParts.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/sampledata/SampleCharacterModels.h"
#include "tools/sampledata/SampleLua.h"
#include "tools/sampledata/SampleNpcModels.h"
#include "tools/sampledata/SampleObjectModels.h"
#include "tools/taewrite/ChrTaeParams.h"
#include "tools/taewrite/TaeWriter.h"
#include "tools/varerezasm/VaRerezAssembler.h"

namespace gwtools::sampledata {

// An animation binder over a two-bone chain ("BoneA0", "BoneB0") with animation 0, a
// quarter turn in one second; with `walks`, the walk cycles 200 to 203 (the root moves
// 1.5 m a second along the model's -z, +z, +x and -x: forward, back and the two sides),
// the event animation and the menu previews' pose 9990.
// The sample enemy's time-act: its event animation shows the sample's effect 211002 at
// dummy polygon 990 from 0.1 s to 2.5 s (a single effect, event 96) and sounds the cue of
// area 10 ("s100000001": type 5, number 100000001) 0.1 s in (a type-128 event); its
// attack fires its shot and its death animation begins the character's death.
bool EnemyTimeAct(std::string& out, std::string* error) {
  TaeFileDesc tae;
  if (!ParseTaeText("anim " + std::to_string(kSampleEventAnimId) + "\n event 0.1 2.5 96 " +
                        std::to_string(kSampleEventAnimEffectId) + " 990 0\n",
                    tae, error)) {
    return false;
  }
  tae.anims.back().events.push_back(gwtools::ChrTaeEvent(0.1f, 0.2f, 128, {5, kSampleEventCueNumber}));
  // Each walk cycle (1 s) puts a foot down at its start and its middle.
  for (int walk = 200; walk <= 203; ++walk) {
    TaeAnimDesc cycle;
    cycle.id = walk;
    for (float at : {0.0f, 0.5f}) {
      cycle.events.push_back(gwtools::ChrTaeEvent(at, at + 0.1f, 128, {5, kSampleEnemyFootstepCueNumber}));
    }
    tae.anims.push_back(cycle);
  }
  // The attack (1 s): its behaviour event from 0.4 s to 0.5 s (dummy polygon 990, judge id
  // kSampleEnemyBulletJudgeId, fired once); the enemy-blow variant's opens attack slot 0 of
  // its blow (event 1: kind 0, slot, judge) instead.
  TaeAnimDesc attack;
  attack.id = kSampleEnemyAttackAnimId;
  if (HasEnemyBlow()) {
    attack.events.push_back(
        gwtools::ChrTaeEvent(kSampleEnemyBlowFrom, kSampleEnemyBlowTo, 1, {0, 0, kSampleEnemyBlowJudgeId}));
  } else {
    attack.events.push_back(gwtools::ChrTaeEvent(0.4f, 0.5f, 2, {990, 0, kSampleEnemyBulletJudgeId, 0, 0}));
  }
  tae.anims.push_back(attack);
  // The death (2 s): the character's death begins with its event (type 0, sub-type 12).
  TaeAnimDesc death;
  death.id = kSampleEnemyDeathAnimId;
  death.events.push_back(gwtools::ChrTaeEvent(kSampleEnemyDeathEventAt, kSampleEnemyDeathEventAt + 0.1f, 0, {12}));
  tae.anims.push_back(death);
  std::sort(tae.anims.begin(), tae.anims.end(), [](const TaeAnimDesc& a, const TaeAnimDesc& b) { return a.id < b.id; });
  out = WriteTae(tae);
  return true;
}

// The player's time-act: its goods-use animation uses the selected goods item (event 65,
// value 0) once, kSamplePlayerUseEventAt into the animation; each walk cycle (1 s) puts a
// foot down at its start and its middle (the player's own footstep cue). Every id of
// `shared` gets a record with the reference flag (one without events where it has none):
// its motion comes from one of the player's part animation binders, which hand their
// animations to the package of "c0000".
bool PlayerTimeAct(std::string& out, const std::vector<int>& shared) {
  TaeFileDesc tae;
  for (int walk = 200; walk <= 203; ++walk) {
    TaeAnimDesc cycle;
    cycle.id = walk;
    for (float at : {0.0f, 0.5f}) {
      cycle.events.push_back(gwtools::ChrTaeEvent(at, at + 0.1f, 128, {5, kSamplePlayerFootstepCueNumber}));
    }
    tae.anims.push_back(cycle);
  }
  TaeAnimDesc use;
  use.id = kSamplePlayerUseAnimId;
  use.events.push_back(gwtools::ChrTaeEvent(kSamplePlayerUseEventAt, kSamplePlayerUseEventAt + 0.1f, 65, {0}));
  tae.anims.push_back(use);
  // The light attack: attack slot 0 of the attack judge (event 1: kind 0, slot, judge).
  TaeAnimDesc attack;
  attack.id = kSamplePlayerAttackAnimId;
  attack.events.push_back(gwtools::ChrTaeEvent(kSamplePlayerAttackFrom, kSamplePlayerAttackTo, 1,
                                               {0, 0, kSamplePlayerAttackJudgeId}));
  tae.anims.push_back(attack);
  // The back step: untargetable (type 0, sub-type 8) through its first part, off the
  // ground's pull (sub-type 27) through its hop.
  TaeAnimDesc backStep;
  backStep.id = kSamplePlayerBackStepAnimId;
  backStep.events.push_back(gwtools::ChrTaeEvent(0.0f, kSamplePlayerBackStepSafeTo, 0, {8}));
  backStep.events.push_back(gwtools::ChrTaeEvent(kSamplePlayerBackStepHopFrom, kSamplePlayerBackStepHopTo, 0, {27}));
  tae.anims.push_back(backStep);
  // The guard: the guard flag (type 0, sub-type 3, no action parameter) through the whole
  // animation.
  TaeAnimDesc guard;
  guard.id = kSamplePlayerGuardAnimId;
  guard.events.push_back(gwtools::ChrTaeEvent(0.0f, kSamplePlayerGuardLength, 0, {3, 0, -1}));
  tae.anims.push_back(guard);
  // The cast: the current spell is cast (event 64; value 0, from an item 0).
  TaeAnimDesc cast;
  cast.id = kSamplePlayerCastAnimId;
  cast.events.push_back(gwtools::ChrTaeEvent(kSamplePlayerCastAt, kSamplePlayerCastAt + 0.1f, 64, {0, 0}));
  tae.anims.push_back(cast);
  // The death: the character's death begins with its event (type 0, sub-type 12).
  TaeAnimDesc death;
  death.id = kSamplePlayerDeathAnimId;
  death.events.push_back(gwtools::ChrTaeEvent(kSamplePlayerDeathEventAt, kSamplePlayerDeathEventAt + 0.1f, 0, {12}));
  // It lies dead near the end (sub-type 46).
  death.events.push_back(gwtools::ChrTaeEvent(kSamplePlayerLieDeadAt, kSamplePlayerLieDeadAt + 0.1f, 0, {46}));
  tae.anims.push_back(death);
  for (int id : shared) {
    const auto listed = std::find_if(tae.anims.begin(), tae.anims.end(), [id](const TaeAnimDesc& a) { return a.id == id; });
    if (listed != tae.anims.end()) {
      listed->reference = true;
      continue;
    }
    TaeAnimDesc plain;
    plain.id = id;
    plain.reference = true;
    tae.anims.push_back(plain);
  }
  std::sort(tae.anims.begin(), tae.anims.end(), [](const TaeAnimDesc& a, const TaeAnimDesc& b) { return a.id < b.id; });
  out = WriteTae(tae);
  return true;
}

// The player's action script, the player model's script patch ("chresdpatch:/c0000.esd" in
// its container, project "c0000"). Its passive machine only waits. Its active machine stands in its
// neutral state (which clears the upper play slots) until a goods-use request is pressed
// (query 100 of request 14: the pad's goods key or an item used from the menu); the
// goods-use state asks for the selected item's use (event 123), marks the goods use of
// the action (event 117 on) and plays the use animation as an upper play (event 1, play
// index 5); once that animation has ended (query 1) it ends the use (event 127, then event
// 117 off) and goes back to neutral. A right-hand action request (query 100 of request 0:
// the pad's right shoulder, unless its press went to an offered action such as a talk)
// takes neutral to the attack state, which plays the light attack as an upper play; once
// it has ended the machine is back in neutral. A goods-use request for goods of the
// menu-use class (query 231, kSampleMenuUseGoodsClass) takes neutral to the menu-use
// state instead, which only asks for the item's use (event 123: the use's menu opens)
// and goes back to neutral; the menu runs the rest. Once the menu has accepted the use
// (query 113), neutral takes it to the accepted-use state, which marks the goods use and
// plays the use animation as the goods-use state does (its time-act uses the item, which
// ends the menu's request) and, once the animation has ended, ends the mark (event 117
// off: the use from the menu is over) and goes back to neutral. From neutral and from
// the uses and the attack, an HP of 0 (query 1001) takes it to its death state, which
// plays the death animation as an upper play and has no way out: that animation's
// time-act runs the death. A back-step request (query 100 of request 10: the roll key
// released with the stick at rest) takes neutral to the back-step state, which plays the
// back step as an upper play (its time-act holds the player untargetable through its
// first part) and, once it has ended, goes back to neutral. A left-hand request (query 100
// of request 51: the left-hand key) takes neutral to the guard state, which plays the
// guard as an upper play (its time-act raises the guard flag) and goes back to neutral
// once the key is let go (query 101 of request 51) or the guard animation has ended. A
// weapon-function request (query 100 of request 2: the cast key with a catalyst in the
// hand) while the selected
// spell may be cast (query 227: its use class, not -1 without a spell, nor 254 when it may
// not be cast, as when no use is left) takes neutral to the casting state, which plays the
// cast as an upper play (its time-act casts the spell) and, once it has ended, goes back
// to neutral. A blow with a damage level (query 236 above 0: another player's light
// attack) takes neutral to the hit-reaction state, which plays the hit reaction as an
// upper play and, once it has ended, goes back to neutral. The walk cycles are the walk
// animator's own.
bool AddPlayerActionScript(std::vector<SampleFile>& files, std::string* error) {
  try {
    const std::string use = std::to_string(kSamplePlayerUseAnimId);
    const std::string attack = std::to_string(kSamplePlayerAttackAnimId);
    const std::string menuClass = std::to_string(kSampleMenuUseGoodsClass);
    const std::string death = std::to_string(kSamplePlayerDeathAnimId);
    const std::string backStep = std::to_string(kSamplePlayerBackStepAnimId);
    const std::string guard = std::to_string(kSamplePlayerGuardAnimId);
    const std::string cast = std::to_string(kSamplePlayerCastAnimId);
    const std::string damage = std::to_string(kSamplePlayerDamageAnimId);
    const VaRerezAssembly esd = AssembleVaRerez(
        "project \"c0000\"\n"
        "map 0\nstate passive 0\n"
        "map 1\ninitial neutral\n"
        "state neutral 0\nentry External 1 : -1 , 5 , 0 , 0 , 0\ngo die\ngo menu_accepted\ngo menu_use\ngo use_goods\n"
        "go damaged\ngo attack\ngo back_step\ngo guard\ngo cast\n"
        "state using_goods 1\nentry External 123\nentry External 117 : 1\n"
        "entry External 1 : " + use + " , 5 , 0 , 0 , 0\n"
        "exit External 127\nexit External 117 : 0\ngo die\ngo use_done\n"
        "state attacking 2\nentry External 1 : " + attack + " , 5 , 0 , 0 , 0\ngo die\ngo attack_done\n"
        "state menu_goods 3\nentry External 123\ngo menu_use_done\n"
        "state dead 4\nentry External 1 : " + death + " , 5 , 0 , 0 , 0\n"
        "state menu_goods_use 5\nentry External 117 : 1\nentry External 1 : " + use + " , 5 , 0 , 0 , 0\n"
        "exit External 117 : 0\ngo die\ngo menu_accepted_done\n"
        "state back_stepping 6\nentry External 1 : " + backStep + " , 5 , 0 , 0 , 0\ngo die\ngo back_step_done\n"
        "state guarding 7\nentry External 1 : " + guard + " , 5 , 0 , 0 , 0\ngo die\ngo guard_released\ngo guard_done\n"
        "state casting 8\nentry External 1 : " + cast + " , 5 , 0 , 0 , 0\ngo die\ngo cast_done\n"
        "state reacting 9\nentry External 1 : " + damage + " , 5 , 0 , 0 , 0\ngo die\ngo damage_done\n"
        "transition die dead\nwhen 1001 env0 <=0\n"
        "transition menu_use menu_goods\nwhen 100 14 env1 231 env0 " + menuClass + " == &&\n"
        "transition menu_use_done neutral\n"
        "transition menu_accepted menu_goods_use\nwhen 113 env0\n"
        "transition menu_accepted_done neutral\nwhen 1 0 env1\n"
        "transition use_goods using_goods\nwhen 100 14 env1\n"
        "transition use_done neutral\nwhen 1 0 env1\n"
        "transition attack attacking\nwhen 100 0 env1\n"
        "transition attack_done neutral\nwhen 1 0 env1\n"
        "transition back_step back_stepping\nwhen 100 10 env1\n"
        "transition back_step_done neutral\nwhen 1 0 env1\n"
        "transition guard guarding\nwhen 100 51 env1\n"
        "transition guard_released neutral\nwhen 101 51 env1\n"
        "transition guard_done neutral\nwhen 1 0 env1\n"
        "transition cast casting\nwhen 100 2 env1 227 env0 0 >= && 227 env0 254 != &&\n"
        "transition cast_done neutral\nwhen 1 0 env1\n"
        "transition damaged reacting\nwhen 236 env0 0 >\n"
        "transition damage_done neutral\nwhen 1 0 env1\n");
    // The character data asks for the patch in its container.
    std::string dcx;
    if (!InContainer(std::string(esd.image.begin(), esd.image.end()), dcx, error)) return false;
    files.push_back({0, u"/chr/c0000.esd.dcx", dcx});
  } catch (const std::exception& e) {
    return Fail(error, std::string("the player's action script: ") + e.what());
  }
  return true;
}

namespace {

// The binder of a two-bone chain (TwoBoneAnibnd) before it is written; the player's time-act
// is left to the caller.
bool TwoBoneAnibndDesc(AnibndDesc& anim, HkxSkeleton& skeletonOut, std::string* error, bool walks, bool closes,
                       bool enemy, bool player) {
  HkxSkeleton& skeleton = skeletonOut;
  skeleton = ChainSkeleton(2);
  skeleton.bones[0].name = "BoneA0";
  skeleton.bones[1].name = "BoneB0";
  // The walking characters move the limbs of their humanoid models.
  if (walks) skeleton = SampleCharacterSkeleton();
  if (closes) {
    // A door: its leaf bone stands at the hinge; the opening turns it a quarter about the
    // vertical (the leaf swings from +x to -z, away from the side the player comes from,
    // the start wall's) in 1 s, the closing turns it back.
    float hinge[3];
    SampleDoorHinge(hinge);
    for (int k = 0; k < 3; ++k) skeleton.bones[1].reference.t[k] = hinge[k];
    HkxAnimation opening = TurnBoneClip(skeleton, 1, 0.0f, 1.0f, 0.0f, 90.0f, 1.0f, 31);
    HkxAnimation closing = PoseClip(skeleton, 1.0f, 31);
    for (std::uint32_t f = 0; f < closing.frames; ++f) {
      const float phase = static_cast<float>(f) / static_cast<float>(closing.frames - 1);
      HkxTransform& key = closing.keys[f * closing.tracks + 1];
      const HkxTransform turn = Rotation(0.0f, 1.0f, 0.0f, 90.0f * (1.0f - phase));
      for (int k = 0; k < 4; ++k) key.r[k] = turn.r[k];
    }
    anim.animations = {{0, WriteHkx(AnimationFile(skeleton, opening))}, {1, WriteHkx(AnimationFile(skeleton, closing))}};
  } else {
    anim.animations = {{0, WriteHkx(AnimationFile(skeleton, TurnClip(skeleton, 90.0f, 1.0f)))}};
  }
  if (walks) {
    const float directions[4][2] = {{0.0f, -1.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}};
    for (int d = 0; d < 4; ++d) {
      HkxAnimation walk = SampleCharacterWalk(skeleton, 1.5f, 1.0f);
      // Stored in the chunked kind (four blocks of frames): sampled through the physics
      // manager's cache of decompressed chunks.
      walk.type = 2;
      walk.blocks = 4;
      for (std::size_t f = 0; f < walk.root.size(); ++f) {
        const float travelled = -walk.root[f].t[2];
        walk.root[f].t[0] = directions[d][0] * travelled;
        walk.root[f].t[2] = directions[d][1] * travelled;
      }
      anim.animations.push_back({200 + d, WriteHkx(AnimationFile(skeleton, walk))});
    }
    // The event animation the sample event script plays on the enemy.
    anim.animations.push_back({kSampleEventAnimId, WriteHkx(AnimationFile(skeleton, TurnClip(skeleton, 0.0f, 3.0f)))});
    // The enemy's attack: a still pose of 1 s; its death: a still pose of 2 s.
    if (enemy) {
      anim.animations.push_back(
          {kSampleEnemyAttackAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterAttack(skeleton, 1.0f)))});
      anim.animations.push_back(
          {kSampleEnemyDeathAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterDeath(skeleton, 2.0f)))});
      anim.animations.push_back(
          {kSampleEnemyDamageAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterDamage(skeleton, 0.8f)))});
    }
    // The pose the menus' character previews play (a slow eighth turn in two seconds).
    anim.animations.push_back({9990, WriteHkx(AnimationFile(skeleton, TurnClip(skeleton, 45.0f, 2.0f)))});
  }
  // With `enemy`, the enemy's event animation carries its time-act.
  if (enemy) {
    std::string tae;
    if (!EnemyTimeAct(tae, error)) return false;
    anim.timeActs.push_back({0, tae});
  }
  // With `player`, the player's goods-use animation (a still pose of 1.2 s), its light
  // attack (a still pose of 1 s) and their time-act.
  if (player) {
    anim.animations.push_back(
        {kSamplePlayerAttackAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterAttack(skeleton, 1.0f)))});
    anim.animations.push_back(
        {kSamplePlayerUseAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterUse(skeleton, 1.2f)))});
    anim.animations.push_back(
        {kSamplePlayerDeathAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterDeath(skeleton, 2.0f)))});
    anim.animations.push_back(
        {kSamplePlayerGuardAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterUse(skeleton, kSamplePlayerGuardLength)))});
    anim.animations.push_back(
        {kSamplePlayerCastAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterUse(skeleton, kSamplePlayerCastLength)))});
    anim.animations.push_back({kSamplePlayerBackStepAnimId,
                               WriteHkx(AnimationFile(skeleton, SampleCharacterDamage(skeleton, kSamplePlayerBackStepLength)))});
    anim.animations.push_back(
        {kSamplePlayerDamageAnimId, WriteHkx(AnimationFile(skeleton, SampleCharacterDamage(skeleton, 0.8f)))});
  }
  anim.skeleton = WriteHkx(SkeletonFile(skeleton));
  return true;
}

}  // namespace

bool TwoBoneAnibnd(std::string& out, std::string* error, bool walks, bool closes,
                   bool enemy, bool player) {
  AnibndDesc anim;
  HkxSkeleton skeleton;
  if (!TwoBoneAnibndDesc(anim, skeleton, error, walks, closes, enemy, player)) return false;
  if (player) {
    std::string tae;
    if (!PlayerTimeAct(tae, {})) return false;
    anim.timeActs.push_back({0, tae});
  }
  return WriteAnibnd(anim, out, error);
}

const char16_t* const kPlayerPartAnibndNames[kPlayerPartAnibndCount] = {
    u"c0000_dlc", u"c0000_a00_lo", u"c0000_a00_md", u"c0000_a00_hi", u"c0000_a0x", u"c0000_a1x", u"c0000_a2x",
    u"c0000_a3x", u"c0000_a4x",    u"c0000_a5x",    u"c0000_a6x",    u"c0000_a7x", u"c0000_a8x", u"c0000_a9x"};

int PlayerPartAnibndOf(int id) {
  // An animation id is its category x 10000 plus a number below 10000. Category 0 (the
  // common moves) is split in three by that number: below 3000 the stances, steps and
  // guards ("lo"), 3000 to 6999 the attacks and deaths ("md"), 7000 and up the uses,
  // casts and poses ("hi"). Categories 1 to 99 go ten to a binder ("a0x" holds 1 to 9,
  // "a1x" 10 to 19, ... "a9x" 90 to 99); the rest (categories from 100 on, negative ids)
  // go to the downloadable content's binder.
  if (id < 0 || id >= 1000000) return 0;
  const int category = id / 10000;
  if (category == 0) return id % 10000 < 3000 ? 1 : id % 10000 < 7000 ? 2 : 3;
  return 4 + category / 10;
}

bool PlayerAnibnds(std::string& main, std::vector<std::string>& parts, std::string* error) {
  AnibndDesc all;
  HkxSkeleton skeleton;
  if (!TwoBoneAnibndDesc(all, skeleton, error, true, false, false, true)) return false;
  // The package "c0000": the skeleton, the time-act and the part binders it lists (each
  // entry's name carries a ten-unit prefix before the listed binder's name).
  AnibndDesc package;
  package.skeleton = all.skeleton;
  std::vector<int> ids;
  for (const auto& [id, bytes] : all.animations) ids.push_back(static_cast<int>(id));
  std::string tae;
  if (!PlayerTimeAct(tae, ids)) return false;
  package.timeActs.push_back({0, tae});
  for (const char16_t* name : kPlayerPartAnibndNames) package.links.push_back(u"part_anim_" + std::u16string(name) + u".anibnd");
  if (!WriteAnibnd(package, main, error)) return false;
  // Each part binder: only animations, handed to "c0000" (its parent entry) whichever of
  // the two is loaded first.
  parts.assign(kPlayerPartAnibndCount, std::string());
  for (int k = 0; k < kPlayerPartAnibndCount; ++k) {
    AnibndDesc part;
    part.parent = u"delay_c0000.anibnd";
    for (const auto& [id, bytes] : all.animations)
      if (PlayerPartAnibndOf(static_cast<int>(id)) == k) part.animations.push_back({id, bytes});
    if (!WriteAnibnd(part, parts[static_cast<std::size_t>(k)], error)) return false;
  }
  return true;
}

bool PlatformAnibnd(std::string& out, std::string* error) {
  // The platform's slab bone rests at the object's origin for kSamplePlatformRest seconds,
  // then leaves it along -x and comes back: kSamplePlatformTravel metres out and back in the
  // rest of kSamplePlatformSeconds, easing in and out at both ends
  // (x = -travel/2 (1 - cos(2 pi t / trip)), t the time since the rest).
  HkxSkeleton skeleton = ChainSkeleton(2);
  skeleton.bones[0].name = "BoneA0";
  skeleton.bones[1].name = "BoneB0";
  skeleton.bones[1].reference.t[1] = 0.0f;
  const std::uint32_t frames = static_cast<std::uint32_t>(kSamplePlatformSeconds * 30.0f) + 1;
  HkxAnimation trip = PoseClip(skeleton, kSamplePlatformSeconds, frames);
  const float tripSeconds = kSamplePlatformSeconds - kSamplePlatformRest;
  for (std::uint32_t f = 0; f < trip.frames; ++f) {
    const float t = kSamplePlatformSeconds * static_cast<float>(f) / static_cast<float>(trip.frames - 1);
    const float phase = t > kSamplePlatformRest ? (t - kSamplePlatformRest) / tripSeconds : 0.0f;
    trip.keys[f * trip.tracks + 1].t[0] = -0.5f * kSamplePlatformTravel * (1.0f - std::cos(6.2831853f * phase));
  }
  AnibndDesc anim;
  anim.animations = {{kSamplePlatformAnimId, WriteHkx(AnimationFile(skeleton, trip))}};
  anim.skeleton = WriteHkx(SkeletonFile(skeleton));
  return WriteAnibnd(anim, out, error);
}

bool BuildSampleMovieList(std::vector<SampleFile>& files, std::string* error) {
  // The movie list (the movie player's time-act file): movie 1 (the title's movie) and
  // movie 100 are the sample clip "movww:/sample.wmv" that moviegen writes beside the
  // program (4 s), with a subtitle (message 5000) from 0.5 to 3.5 s; movie 101 names a
  // file the sample set does not hold. Movie 5, the ending's, is the same clip with the
  // ending's closing line (message 5001).
  TaeFileDesc tae;
  std::string taeError;
  if (!ParseTaeText("anim 1 name sample\n event 0.5 3.5 0 5000\nanim 5 name sample\n event 0.5 3.5 0 5001\n"
                    "anim 100 name sample\n event 0.5 3.5 0 5000\nanim 101 name missing\n",
                    tae, &taeError)) {
    if (error) *error = "movie list: " + taeError;
    return false;
  }
  files.push_back({1, u"/other/movtaezarn.movtae", WriteTae(tae)});
  return true;
}

bool BuildSampleCharacterScripts(std::vector<SampleFile>& files, std::string* error) {
  // The enemies' common state machine: a project of one map with one state.
  try {
    const VaRerezAssembly esd = AssembleVaRerez("project \"enemyCommon\"\nmap 0\nstate idle 0\n");
    files.push_back({0, u"/chr/enemycommon.esd", std::string(esd.image.begin(), esd.image.end())});
  } catch (const std::exception& e) {
    return Fail(error, std::string("the common state machine: ") + e.what());
  }

  // The area's character script binder ("chresd:/m10.chresdbnd"): the sample enemy's action
  // script "c2230". Its passive machine only waits; its active machine plays the attack
  // (an upper play, event 1, of play index 5: the attack slots) when the manipulator asks
  // for action 3000 (query 106) and is back in its neutral state, which clears the attack
  // slots, once that animation has ended (query 1: the upper play is gone). From neutral or
  // the attack, an HP of 0 (query 1001) takes it to its death state, which plays the death
  // animation the same way and has no way out: that animation's time-act runs the death.
  try {
    const std::string attack = std::to_string(kSampleEnemyAttackAnimId);
    const std::string death = std::to_string(kSampleEnemyDeathAnimId);
    // A blow that did damage (query 256, the step's hit bit) staggers it.
    const std::string damage = std::to_string(kSampleEnemyDamageAnimId);
    // The talking characters and the keeper run it too, under their part models' names.
    std::vector<std::u16string> models = SampleNpcScriptModels();
    models.insert(models.begin(), u"c2230");
    std::vector<Bnd3Entry> entries;
    for (const std::u16string& model : models) {
      const VaRerezAssembly esd = AssembleVaRerez(
          "project \"" + std::string(model.begin(), model.end()) + "\"\n"
          "map 0\nstate passive 0\n"
          "map 1\ninitial neutral\n"
          "state neutral 0\nentry External 1 : -1 , 5 , 0 , 0 , 0\ngo die\ngo stagger\ngo attack\n"
          "state attacking 1\nentry External 1 : " + attack + " , 5 , 0 , 0 , 0\ngo die\ngo stagger\ngo recover\n"
          "state dead 2\nentry External 1 : " + death + " , 5 , 0 , 0 , 0\n"
          "state staggered 3\nentry External 1 : " + damage + " , 5 , 0 , 0 , 0\ngo die\ngo recover\n"
          "transition die dead\nwhen 1001 env0 <=0\n"
          "transition stagger staggered\nwhen 256 env0\n"
          "transition attack attacking\nwhen 106 env0 " + attack + " ==\n"
          "transition recover neutral\nwhen 1 0 env1\n");
      entries.push_back({u"chr\\" + model + u".esd", std::string(esd.image.begin(), esd.image.end()),
                         static_cast<std::uint32_t>(entries.size())});
    }
    std::string binder, binderData, dcx;
    if (!WriteBnd3(entries, Bnd3Options(), binder, binderData, error) ||
        !InContainer(binder, dcx, error)) {
      return false;
    }
    files.push_back({0, u"/chr/m10.chresdbnd.dcx", dcx});
  } catch (const std::exception& e) {
    return Fail(error, std::string("the enemy's action script: ") + e.what());
  }
  return true;
}

}  // namespace gwtools::sampledata
