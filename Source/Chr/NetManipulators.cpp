/*
 * Drives characters from received positions, angles and state ids. NetworkManipulator queues
 * status samples, and its Update turns them into movement, turning, HP and states;
 * NetAIManipulator polls the world's AI table by owner handle. Both use GlideToward to choose
 * between a velocity and a single jump, then hand each frame's displacement to
 * SetPositionCorrection, which derives the move direction. Questions about the world go through
 * the installed NetManipulatorLinks, whose base answers from the AI table and the player data. The
 * HP helpers work out which maximum HP a record can imply.
 */
#include "Source/Chr/NetManipulators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"

#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/WorldChrNetAiTable.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameRule/AttackRules.h"
#include "Source/Res/Param/ParamRow.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(NetworkManipulator, "NetworkManipulator");
TL_RUNTIME_BASE_CLASS(NetworkManipulator, ChrManipulator);
TL_IMPLEMENT_RUNTIME_CLASS(NetAIManipulator, "NetAIManipulator");
TL_RUNTIME_BASE_CLASS(NetAIManipulator, ChrManipulator);

namespace {

constexpr tl_float32 kNetPi = 3.14159265358979f;
constexpr tl_float32 kNetWalkRun = 2.5f;

NetManipulatorLinks g_netLinksBase;
NetManipulatorLinks* g_netLinks = nullptr;

Vec4 NetSub(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vec4 NetScale(const Vec4& a, tl_float32 s) { return Vec4{a.x * s, a.y * s, a.z * s, a.w * s}; }
tl_float32 NetLen3(const Vec4& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Vec4 NetZero() { return Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
bool NetFinite(const Vec4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Brings an angle into -pi..pi by removing whole turns: 3.5 is 0.557 turns, rounds to 1 and
// becomes -2.783. Exactly half a turn changes sign, since 0.5 rounds up to 1.
tl_float32 NetWrapAngle(tl_float32 x) {
  const tl_float32 turns = x / (2.0f * kNetPi);
  return x - 2.0f * kNetPi * std::round(turns);  // std::round rounds halves away from zero
}

// The horizontal unit direction of v times a magnitude; zero for a zero vector.
Vec4 NetHorizontalMove(const Vec4& v, tl_float32 magnitude) {
  const tl_float32 h = std::sqrt(v.x * v.x + v.z * v.z);
  // Written as a negation so that a NaN length also ends in zero instead of reaching the division.
  if (!(h > 0.0f)) return NetZero();
  return Vec4{v.x / h * magnitude, 0.0f, v.z / h * magnitude, 0.0f};
}

Vec4 NetPhysicsPosition(const ChrCtrl* ctrl) { return ctrl ? ctrl->GetPhysicsPosition() : NetZero(); }
Vec4 NetCurrentAngles(const ChrCtrl* ctrl) { return ctrl ? ctrl->GetAngles() : NetZero(); }

tl_uint32 NetGetU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}
tl_float32 NetGetF32(const tl_uint8* p) {
  const tl_uint32 u = NetGetU32(p);
  tl_float32 f;
  std::memcpy(&f, &u, 4);
  return f;
}
tl_uint16 NetGetU16(const tl_uint8* p) { return static_cast<tl_uint16>(p[0] | p[1] << 8); }
// 65536 steps make a full turn: 16384 becomes pi/2, and 49152, three quarters of a turn, wraps to
// -pi/2.
tl_float32 NetFromTurnFraction(tl_uint16 v) { return NetWrapAngle(static_cast<tl_float32>(v) / 65536.0f * 2.0f * kNetPi); }

// A 32-bit state word: -1 stays -1.
tl_int32 NetStateWord(tl_uint32 w) { return static_cast<tl_int32>(w); }

void NetChangeClass(tl_uint8& speedClass, tl_float32& timer, tl_uint8 c) {
  // The timer restarts just on a real change, so it tells how long the present class has lasted.
  if (c != speedClass) timer = 0.0f;
  speedClass = c;
}

}  // namespace

namespace {
WorldChrNetAiTable* NetAiTable() {
  WorldChrManImp* world = WorldChrManImp::GetInstance();
  return world ? &world->netAiTable : nullptr;
}
}  // namespace

bool NetManipulatorLinks::TakeAiPosition(tl_int32 handle, Vec4* position, Vec4* angles) {
  WorldChrNetAiTable* table = NetAiTable();
  return table && table->TakePosition(handle, position, angles);
}

bool NetManipulatorLinks::TakeAiStates(tl_int32 handle, tl_int32* active, tl_int32* passive) {
  WorldChrNetAiTable* table = NetAiTable();
  return table && table->PeekNewStates(handle, active, passive);
}

void NetManipulatorLinks::ClearAiStateNew(tl_int32 handle) {
  if (WorldChrNetAiTable* table = NetAiTable()) table->ClearStateNew(handle);
}

void NetManipulatorLinks::PublishAiPosition(tl_int32 handle, const Vec4& position, const Vec4& angles) {
  if (WorldChrNetAiTable* table = NetAiTable()) table->PublishPosition(handle, position, angles);
}

void NetManipulatorLinks::PublishAiStates(tl_int32 handle, tl_int32 active, tl_int32 passive) {
  if (WorldChrNetAiTable* table = NetAiTable()) table->PublishStates(handle, active, passive);
}

// A character without player data passes level -1, which lifts the level limit: no class is
// skipped and the vitality may reach 99.
bool NetManipulatorLinks::GetHpBounds(const ChrIns& chr, tl_int32* least, tl_int32* most) {
  const PlayerGameData* data = chr.GetPlayerGameData();
  return NetHpBoundsForLevel(data ? data->param.SoulLv : -1, least, most);
}

namespace {

// The character-creation rows of the starting classes (consecutive from 2400): the soul
// level at 192 and the vitality at 194.
constexpr tl_int32 kFirstClassRow = 2400;
constexpr tl_int32 kLastClassRow = 2499;
constexpr tl_uint32 kClassLevelAt = 192;
constexpr tl_uint32 kClassVitalityAt = 194;
// The highest a stat is raised to.
constexpr tl_int32 kMostStat = 99;
// The special effect's maximum-HP rate.
constexpr tl_uint32 kMaxHpRateAt = 228;
// Beyond this the rates bound nothing anyway.
constexpr double kMostRate = 1.0e6;

}  // namespace

// Works out the widest maximum HP range a character of this level can have: the possible
// vitalities go through curve 100, then the special effects' rates stretch both ends. False, with
// the outputs untouched, when an output is null or row 100 is missing.
bool NetHpBoundsForLevel(tl_int32 soulLevel, tl_int32* least, tl_int32* most) {
  if (!least || !most || !SoloFindRow(kSoloCalcCorrectGraph, 100)) return false;
  // The vitality the level allows: a class starts at its level with its vitality, and each
  // level above it raises one stat by one.
  tl_int32 low = kMostStat, high = 0;
  bool found = false;
  for (tl_int32 id = kFirstClassRow; id <= kLastClassRow; ++id) {
    const SoloRow row = SoloFindRow(kSoloCharaInitParam, id);
    // The first missing row ends the scan, so class rows have to stay without gaps.
    if (!row) break;
    const tl_int32 level = row.S16(kClassLevelAt, 1);
    const tl_int32 vitality = row.U8(kClassVitalityAt, 0);
    if (soulLevel > 0 && level > soulLevel) continue;
    found = true;
    low = std::min(low, vitality);
    // A class starting at level 10 with vitality 12 can have at most 12 + 40 = 52 at level 50, if
    // every level went into vitality.
    high = std::max(high, soulLevel > 0 ? vitality + (soulLevel - level) : kMostStat);
  }
  // With no fitting class row the whole stat range counts, which keeps the bounds wide instead of
  // refusing the character.
  if (!found) {
    low = 0;
    high = kMostStat;
  }
  low = std::clamp(low, 0, kMostStat);
  // Holding high at or above low makes the loop below run at least once.
  high = std::clamp(high, low, kMostStat);
  double baseLeast = 0.0, baseMost = 0.0;
  // Each vitality is evaluated, not just the two ends, so the bounds hold even where the curve
  // does not rise steadily.
  for (tl_int32 v = low; v <= high; ++v) {
    const double base = CalcCorrectGraph::Evaluate(100, static_cast<tl_float32>(v));
    if (!std::isfinite(base)) continue;
    baseLeast = v == low ? base : std::min(baseLeast, base);
    baseMost = std::max(baseMost, base);
  }
  double rateMost = 1.0, rateLeast = 1.0;
  SoloParamMan* man = SoloParamMan::GetInstance();
  const ParamResCap* effects = man ? man->GetSlotTable(kSoloSpEffectParam) : nullptr;
  const tl_int32 rows = effects ? effects->GetRowCount() : 0;
  // Rates above 1 multiply into one product and rates below 1 into another, as if all effects of
  // that side were active together. Rates 1.2, 1.5 and 0.5 turn a base of 400..1000 into
  // 200..1800. The cap keeps a long table from growing the product to infinity.
  for (tl_int32 i = 0; i < rows; ++i) {
    const double rate = SoloRowAt(effects, i).F32(kMaxHpRateAt, 1.0f);
    if (!std::isfinite(rate) || !(rate > 0.0)) continue;  // only positive rates scale the maximum
    if (rate > 1.0) rateMost = std::min(rateMost * rate, kMostRate);
    if (rate < 1.0) rateLeast *= rate;
  }
  // Rounding goes outward so that no reachable value is cut off; afterwards the least is at least
  // 1 and the most is never below the least.
  const double lowest = std::floor(baseLeast * rateLeast);
  const double highest = std::ceil(baseMost * rateMost);
  *least = lowest < 1.0 ? 1 : (lowest > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<tl_int32>(lowest));
  *most = highest > 0x7FFFFFFF ? 0x7FFFFFFF : std::max(*least, static_cast<tl_int32>(highest));
  return true;
}

// Recovers the maximum HP from the current HP and the ratio of it in 255ths; 0 means that no
// maximum within the bounds fits. HP 300 with ratio 127 gives 76500 / 127 = 602. With a most of
// 500 the lower end, 76500 / 128 = 597, lies above it and the record is refused.
tl_int32 NetMaxHpOfRecord(tl_int32 hp, tl_int32 ratio, tl_int32 least, tl_int32 most, tl_int32 current) {
  if (hp < 0 || ratio < 0 || ratio > 255) return 0;
  least = std::max(least, 1);
  if (most < least) return 0;
  // A character at 0 HP is sent with the ratio 0 and keeps its maximum.
  if (hp == 0) return ratio == 0 ? std::max(current, 1) : 0;
  // The maxima m whose truncated HP x 255 / m is the ratio (the ratio 0: any above
  // HP x 255), from the value the ratio counted as one more would give; never below the HP.
  const tl_int64 scaled = static_cast<tl_int64>(hp) * 255;
  const tl_int64 from = std::max<tl_int64>({hp, scaled / (ratio + 1), least});
  const tl_int64 to = std::min<tl_int64>(ratio == 0 ? most : scaled / ratio, most);
  if (from > to) return 0;
  const tl_int64 given = scaled / (ratio == 0 ? 1 : ratio);
  return static_cast<tl_int32>(std::clamp<tl_int64>(given, from, to));
}

// Installing null brings the base links back, so there is always an object to ask.
NetManipulatorLinks& GetNetManipulatorLinks() { return g_netLinks ? *g_netLinks : g_netLinksBase; }
void SetNetManipulatorLinks(NetManipulatorLinks* links) { g_netLinks = links; }

Vec4 WrapNetAngles(const Vec4& a) { return Vec4{NetWrapAngle(a.x), NetWrapAngle(a.y), NetWrapAngle(a.z), 0.0f}; }

bool DecodeNetStatusRecord(const tl_uint8* bytes, tl_uint32 size, NetStatusSample* out) {
  if (!bytes || size != 40 || !out) return false;
  NetStatusSample s;
  s.position = Vec4{NetGetF32(bytes), NetGetF32(bytes + 4), NetGetF32(bytes + 8), 0.0f};
  s.angles = Vec4{NetFromTurnFraction(NetGetU16(bytes + 12)), NetFromTurnFraction(NetGetU16(bytes + 14)), 0.0f, 0.0f};
  s.passiveState = NetStateWord(NetGetU32(bytes + 16));
  s.activeState = NetStateWord(NetGetU32(bytes + 20));
  s.hp = NetGetU16(bytes + 24);
  s.hpRatio = bytes[26];
  s.hasTarget = bytes[27] != 0;
  s.targetPoint = Vec4{NetGetF32(bytes + 28), NetGetF32(bytes + 32), NetGetF32(bytes + 36), 0.0f};
  // The angles come from 16-bit fractions and are finite by construction, so just the raw floats
  // need the test. The output is written after it, and a refused record leaves the caller's sample
  // as it was.
  if (!NetFinite(s.position) || !NetFinite(s.targetPoint)) return false;
  *out = s;
  return true;
}

// ---- what both forms share

void NetDrivenManipulator::CheckSequence(tl_int32 word) {
  // -1 stands for no number adopted yet. The first word is adopted, and a differing one drops it
  // and ends the synced state: after 7, 7, 9, 9 the 7 is held, then dropped at the first 9, and
  // the second 9 is adopted.
  if (sequenceNumber == -1) {
    sequenceNumber = word;
  } else if (sequenceNumber != word) {
    sequenceNumber = -1;
    SetSynced(false);
  }
}

bool NetDrivenManipulator::TakePositionReceived() {
  const bool r = positionReceived;
  positionReceived = false;
  return r;
}

bool NetDrivenManipulator::TakeStateReceived() {
  const bool r = stateReceived;
  stateReceived = false;
  return r;
}

bool NetDrivenManipulator::TakeAllReceived() {
  // The state flag alone decides. When it is unset, the position flag is left standing for
  // TakePositionReceived.
  const bool r = stateReceived;
  if (r) positionReceived = stateReceived = false;
  return r;
}

// Plans the way to a target from the time t since the last one. A distance of 2 over 0.2 s is a
// speed of 10; with a limit of 20 and a slack of 1.2 it glides at 2 / 0.24 = 8.3. A distance of 6
// would need 30, so it warps, and the velocity then holds the whole displacement, not a rate. The
// warp flag is set here but not cleared; the callers' Update does that.
void NetDrivenManipulator::GlideToward(const Vec4& delta, tl_float32 t, tl_float32 mostSpeed, tl_float32 slack,
                                       Vec4* velocity, bool* warp) {
  const tl_float32 d = NetLen3(delta);
  if (d < 0.001f) {
    *velocity = NetZero();
  } else if (!(t > 0.0f) || t > 2.0f || d / t > mostSpeed) {
    *velocity = Vec4{delta.x, delta.y, delta.z, 0.0f};
    *warp = true;
  } else {
    *velocity = NetScale(Vec4{delta.x, delta.y, delta.z, 0.0f}, 1.0f / (slack * t));
  }
}

// ---- the network form

NetworkManipulator::NetworkManipulator() {}

bool NetworkManipulator::OnStatusRecord(const tl_uint8* bytes, tl_uint32 size) {
  NetStatusSample s;
  return DecodeNetStatusRecord(bytes, size, &s) && QueueSample(s);
}

bool NetworkManipulator::QueueSample(const NetStatusSample& s) {
  // Covers the angles and the part point as well, which the record decoder does not test. A
  // refused sample leaves the queue unchanged.
  if (!NetFinite(s.position) || !NetFinite(s.angles) || !NetFinite(s.partPoint)) return false;
  // Full: the oldest sample makes room, so that a burst leaves the newest for the update.
  if (queued_ >= kMostQueued) {
    for (tl_int32 i = 1; i < queued_; ++i) queue_[i - 1] = queue_[i];
    --queued_;
  }
  queue_[queued_++] = s;
  return true;
}

void NetworkManipulator::ApplyHp(const NetStatusSample& s, ChrCtrl* ctrl) {
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  if (!chr) return;
  NetManipulatorLinks& links = GetNetManipulatorLinks();
  tl_int32 least = 1, most = 0x7FFFFFFF;
  // The bounds are set again because a failing call may have written to them; without bounds any
  // positive maximum is accepted.
  if (!links.GetHpBounds(*chr, &least, &most)) least = 1, most = 0x7FFFFFFF;
  const tl_int32 h = s.hp;
  const tl_int32 maxHp = NetMaxHpOfRecord(h, s.hpRatio, least, most, chr->maxHp);
  if (maxHp == 0) {
    // No maximum the character can have gives these values: the character keeps its HP.
    if (droppedHp++ % 64 == 0) {
      // One drop in 64 is traced, so a stream of bad records does not flood the log. The counter
      // is already raised here, so the printed count includes this drop.
      TLTrace("NetworkManipulator: a received HP of %d with the ratio %d is out of range for the character "
              "(its maximum HP lies in %d..%d) and is dropped (%d so far)",
              h, s.hpRatio, least, most, droppedHp);
    }
    return;
  }
  // Read before the new HP is stored, since the death test below needs to know whether the
  // character was alive.
  const tl_int32 before = chr->hp;
  chr->maxHp = maxHp;
  chr->hp = h > maxHp ? maxHp : h;
  // A received HP of 0 is the character's death: taken once, from a living character or
  // from the first such record (a character that came with no HP yet).
  if (h == 0 && (before > 0 || !deadByRecord)) {
    chr->hp = 0;
    if (!links.HandlesOwnDeath(*chr)) links.OnRemoteDeath(*chr);
  }
  // Set after the death test, so repeated records with 0 HP do not report the death again, while a
  // record with HP clears it and a later death counts anew.
  deadByRecord = h == 0;
  links.SetGameDataHp(*chr, h, chr->maxHp);
}

// Turns one sample into a glide or warp and a turn step. The points p and c must belong together:
// the received position with the physics position, or the received part point with the character's
// own attach point. Mixing the pairs would produce a false distance.
void NetworkManipulator::Reposition(const NetStatusSample& s, ChrCtrl* ctrl) {
  NetManipulatorLinks& links = GetNetManipulatorLinks();
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  Vec4 p = s.position;
  Vec4 c = NetPhysicsPosition(ctrl);
  // A position so far away that the way there is not a number is not taken.
  if (!NetFinite(NetSub(p, c)) || !NetFinite(NetSub(s.partPoint, c))) return;
  // 1. The moving map part the sender and this character stand on.
  attachState = s.onMovingPart ? 1 : 0;
  bool held = false;
  if (chr) {
    const tl_int32 node = GetActionCtrlLinks().AskChr(*chr, ActionChrFact::ThrowNodeState, 0);
    held = node == 2 || node == 4 || node == 6 || links.IsHeldByte(*chr);
  }
  const void* part = ctrl && s.mapPartIndex >= 0 ? links.GetCarryingPart(*ctrl) : nullptr;
  // 2.
  if (chr && links.AllowsPartAttachment(*chr)) {
    if (attachState == 1) {
      const bool onPart = part && links.IsOnPart(part, s.mapPartIndex, 0.1f);
      if ((s.flagWord & (1u << 18)) || onPart) {
        // The first sample on a part just stores the attach point and reports 2, still using world
        // positions for the way. From the next one on both sides have a part point, so the way is
        // measured on the part and the state is 1.
        if (!attachValid) {
          attachValid = true;
          links.SetAttachPoint(*chr, s.partPoint);
          attachState = 2;
        } else {
          p = s.partPoint;
          c = links.GetAttachPoint(*chr);
          attachState = 1;
        }
      } else {
        attachState = 0;
      }
    } else {
      const tl_int32 partId = links.GetCurrentPartId(*ctrl);
      // The sample names no moving part, yet the character may still stand on one: 2 keeps the
      // stored attach point, 0 gives it up.
      attachState = part && partId >= 0 && links.IsOnPart(part, partId, 0.1f) && attachValid ? 2 : 0;
    }
  }
  // 3.
  if (chr) links.SetAttachState(*chr, attachState);
  // Forgetting the point makes the next attachment start again by storing a fresh one.
  if (attachState == 0) attachValid = false;
  // Following a part replaced both points: the difference used is checked again.
  if (!NetFinite(NetSub(p, c))) return;
  // 4. A held character keeps its horizontal place.
  netPosition = attachPoint = Vec4{p.x, p.y, p.z, 0.0f};
  // Taking x and z from c leaves a difference in height alone, so just the vertical way is
  // followed.
  if (held) netPosition = Vec4{c.x, p.y, c.z, 0.0f};
  // 5.
  const Vec4 delta = Vec4{netPosition.x - c.x, netPosition.y - c.y, netPosition.z - c.z, 0.0f};
  // The slack of 1.2 plans the glide a fifth longer than the last interval, so at a steady rate
  // the character is still moving when the next sample arrives.
  GlideToward(delta, timeSincePacket, 20.0f, 1.2f, &followVelocity, &warpPending);
  netAngles = Vec4{s.angles.x, s.angles.y, s.angles.z, 0.0f};
  // The difference is wrapped so that the turn takes the short way: from 3.0 to -3.0 it is 0.283,
  // not -6. A fifth of it is used per update, whatever the frame time.
  turnStep = NetScale(WrapNetAngles(NetSub(netAngles, NetCurrentAngles(ctrl))), 0.2f);
  turnStep.w = 0.0f;
}

bool NetworkManipulator::TakeWarp(Vec4* outPosition, Vec4* outAngles, tl_int32 argument) {
  (void)argument;
  // A zero-time update takes in the queued samples first, so the answer reflects the newest one.
  // The controller is the one the last Update stored.
  Update(0.0f, ctrl_);
  if (!positionReceived) return false;
  if (outPosition) *outPosition = netPosition;
  if (outAngles) *outAngles = netAngles;
  // The caller places the character itself, so a correction or turn left over would be added on
  // top of the new place.
  SetPositionCorrection(NetZero());
  lookAngles = NetZero();
  return true;
}

void NetworkManipulator::Update(tl_float32 dt, ChrCtrl* ctrl) {
  if (ctrl) ctrl_ = ctrl;
  // 1. The samples received since the last update, in arrival order.
  bool repositioned = false;
  for (tl_int32 i = 0; i < queued_; ++i) {
    const NetStatusSample& s = queue_[i];
    // While synced, samples still bring HP and set the received flags, but neither move the
    // character nor change its states.
    if (!synced) {
      Reposition(s, ctrl);
      // Reset after Reposition, which needs the time since the previous sample. A further sample
      // in the same pass meets 0 and takes the warp branch unless it lies within 0.001.
      timeSincePacket = 0.0f;
      repositioned = true;
      lastSample = s;
    }
    ApplyHp(s, ctrl);
    positionReceived = stateReceived = true;
  }
  queued_ = 0;
  // 2.
  if (speedClassTimer < 10.0f) speedClassTimer += dt;
  // 3. Position.
  if (warpPending) {
    // On a warp this holds the full displacement, so it goes in without dt; clearing it keeps the
    // next frame from gliding on with it.
    SetPositionCorrection(followVelocity);
    followVelocity = NetZero();
    warpPending = false;
  } else {
    const Vec4 p = NetPhysicsPosition(ctrl);
    Vec4 delta = Vec4{netPosition.x - p.x, netPosition.y - p.y, netPosition.z - p.z, 0.0f};
    if (attachState == 1 && attachValid && ctrl && ctrl->chrIns) {
      const Vec4 a = GetNetManipulatorLinks().GetAttachPoint(*ctrl->chrIns);
      // On a shared part the remaining way is measured between the same two points Reposition
      // used.
      delta = Vec4{attachPoint.x - a.x, attachPoint.y - a.y, attachPoint.z - a.z, 0.0f};
    }
    // Stops the glide from overshooting: at speed 8 and dt 0.03 the step is 0.24, but with 0.1
    // left the correction is just that 0.1.
    if (NetLen3(followVelocity) * dt <= NetLen3(delta))
      SetPositionCorrection(NetScale(followVelocity, dt));
    else
      SetPositionCorrection(delta);
  }
  // 4. Turning.
  const Vec4 angles = NetCurrentAngles(ctrl);
  // The same step is repeated each update until the angles agree to within 0.001 or a new sample
  // replaces it.
  if (NetLen3(NetSub(netAngles, angles)) < 0.001f) turnStep = NetZero();
  lookAngles = turnStep;
  targetAngles = cameraInput = angles;
  // 5. Standstill.
  const Vec4 p = NetPhysicsPosition(ctrl);
  const Vec4 moved = NetSub(p, lastPosition);
  const tl_float32 t2 = turnStep.x * turnStep.x + turnStep.y * turnStep.y + turnStep.z * turnStep.z;
  // Movement and turning together below 0.005 count as standing. This overrules the class and
  // directions set earlier in this update, but leaves the position correction alone, so a glide
  // can still start.
  if (t2 + moved.x * moved.x + moved.y * moved.y + moved.z * moved.z < 2.5e-05f) {
    if (speedClass != 0) speedClassTimer = 0.0f;
    speedClass = 0;
    moveDir = worldMoveDir = NetZero();
  }
  lastPosition = p;
  // 6.
  if (repositioned) {
    // When several samples came at once, the states of the last one alone are taken.
    netActiveStateId = lastSample.activeState;
    netPassiveStateId = lastSample.passiveState;
    if (ctrl && ctrl->actionCtrl) ctrl->actionCtrl->RequestCommandReset();
  }
  // 7.
  timeSincePacket += dt;
}

void NetworkManipulator::SetPositionCorrection(const Vec4& v) {
  positionCorrection = v;
  // The class follows 30 times the horizontal displacement: 0.05 gives 1.5 and class 1, 0.1 gives
  // 3 and class 2, 0.25 gives 7.5 and class 3.
  const tl_float32 s = 30.0f * std::sqrt(v.x * v.x + v.z * v.z);
  const tl_uint8 c = s < 0.01f ? 0 : (s < 2.0f ? 1 : (s < 6.0f ? 2 : 3));
  // A new class has to wait until the present one has lasted 0.2 s, which keeps uneven steps from
  // flickering between gaits; stopping takes effect at once.
  if (speedClassTimer > 0.2f || c == 0) NetChangeClass(speedClass, speedClassTimer, c);
  static const tl_float32 kMagnitude[4] = {0.0f, 0.5f, 1.0f, 1.0f};
  // Uses the accepted class, not the one just computed. Classes 2 and 3 share the full magnitude
  // and differ in the dash request.
  moveDir = worldMoveDir = NetHorizontalMove(v, kMagnitude[speedClass & 3]);
  dashRequest = speedClass == 3;
}

// ---- the network AI form

NetAIManipulator::NetAIManipulator() {}

void NetAIManipulator::Init(const Vec4& position, const Vec4& angles, ChrCtrl* ctrl) {
  // With both ids at -1, the next published pair that differs from -1, -1 counts as a change;
  // clearing the table's mark drops states published before this start.
  netActiveStateId = netPassiveStateId = -1;
  stateReceived = false;
  if (ownerHandle != -1) GetNetManipulatorLinks().ClearAiStateNew(ownerHandle);
  ChrManipulator::Init(position, angles, ctrl);
}

void NetAIManipulator::OnActivated(const Vec4& position, const Vec4& angles) {
  // Aiming at the place it starts from leaves no way to cover until the first record arrives.
  netTargetPosition = position;
  netTargetAngles = angles;
  followVelocity = turnRate = NetZero();
}

void NetAIManipulator::ClearMotion() {
  followVelocity = turnRate = NetZero();
  timeSinceRecord = 0.0f;
}

void NetAIManipulator::NewTarget(const Vec4& position, const Vec4& angles, ChrCtrl* ctrl) {
  // 1. Standing on a carrying map part (the one the character's attach record names,
  // else its ground object) makes the attach state 1.
  if (ctrl && ctrl->chrIns) {
    NetManipulatorLinks& links = GetNetManipulatorLinks();
    links.SetAttachState(*ctrl->chrIns, 0);
    const void* part = links.GetCarryingPart(*ctrl);
    if (part && links.IsOnPart(part, links.GetCurrentPartId(*ctrl), 0.1f)) links.SetAttachState(*ctrl->chrIns, 1);
  }
  const Vec4 p = NetPhysicsPosition(ctrl);
  if (!NetFinite(NetSub(position, p))) return;  // too far to be a way there
  netTargetPosition = position;
  const Vec4 delta = Vec4{position.x - p.x, position.y - p.y, position.z - p.z, 0.0f};
  const tl_float32 t = timeSinceRecord;
  GlideToward(delta, t, chrParamValue, 1.1f, &followVelocity, &warpPending);
  netTargetAngles = Vec4{angles.x, angles.y, angles.z, 0.0f};
  const Vec4 diff = WrapNetAngles(NetSub(netTargetAngles, NetCurrentAngles(ctrl)));
  // Up to a quarter turn is spread over the record interval: 0.5 in 0.25 s becomes a rate of 2 per
  // second. A larger turn, or one without an interval, is stored as the whole angle and made in
  // one update.
  if (std::fabs(diff.y) <= kNetPi / 2.0f && t > 0.0f) {
    turnRate = NetScale(diff, 1.0f / t);
  } else {
    turnRate = diff;
    turnPending = true;
  }
}

void NetAIManipulator::Update(tl_float32 dt, ChrCtrl* ctrl) {
  NetManipulatorLinks& links = GetNetManipulatorLinks();
  if (ownerHandle != -1) {
    Vec4 position, angles;
    if (links.TakeAiPosition(ownerHandle, &position, &angles)) {
      if (!synced && NetFinite(position) && NetFinite(angles)) {
        NewTarget(position, angles, ctrl);
        positionReceived = true;
      }
      // Restarts for a record that was not followed too, so the time measures the gap between
      // records.
      timeSinceRecord = 0.0f;
    }
    tl_int32 active = -1, passive = -1;
    if (links.TakeAiStates(ownerHandle, &active, &passive)) {
      if (active != netActiveStateId || passive != netPassiveStateId) {
        netActiveStateId = active;
        netPassiveStateId = passive;
        // A state change completes the remaining turn at once, so that the new action starts in
        // the received direction.
        turnRate = WrapNetAngles(NetSub(netTargetAngles, NetCurrentAngles(ctrl)));
        turnPending = true;
        stateReceived = true;
        if (ctrl && ctrl->actionCtrl) ctrl->actionCtrl->RequestCommandReset();
      }
      // Done for unchanged states as well, so the same pair is not handled again.
      links.ClearAiStateNew(ownerHandle);
    }
  }
  // 3. Position.
  if (warpPending) {
    SetPositionCorrection(followVelocity);
    followVelocity = NetZero();
    warpPending = false;
  } else {
    const Vec4 p = NetPhysicsPosition(ctrl);
    const Vec4 delta = Vec4{netTargetPosition.x - p.x, netTargetPosition.y - p.y, netTargetPosition.z - p.z, 0.0f};
    // The last step takes exactly what is left and ends the glide, so the velocity cannot carry
    // the character past the target.
    if (NetLen3(followVelocity) * dt > NetLen3(delta)) {
      SetPositionCorrection(delta);
      followVelocity = NetZero();
    } else {
      SetPositionCorrection(NetScale(followVelocity, dt));
    }
  }
  // 4. Turning.
  const Vec4 angles = NetCurrentAngles(ctrl);
  if (turnPending) {
    // Here the field holds an angle, not a rate, and is therefore used without dt and cleared.
    lookAngles = turnRate;
    turnRate = NetZero();
    turnPending = false;
  } else {
    const Vec4 diff = WrapNetAngles(NetSub(netTargetAngles, angles));
    // Yaw alone decides when the turn is finished; the remaining difference is then applied on all
    // axes.
    if (std::fabs(turnRate.y) * dt > std::fabs(diff.y)) {
      lookAngles = diff;
      turnRate = NetZero();
    } else {
      lookAngles = NetScale(turnRate, dt);
    }
  }
  targetAngles = cameraInput = angles;
  // 5.
  timeSinceRecord += dt;
}

void NetAIManipulator::SetPositionCorrection(const Vec4& v) {
  positionCorrection = v;
  // The height counts towards this speed although the direction is horizontal: 0.1 gives 3 and the
  // full magnitude, 0.05 gives 1.5 and half. A zero correction still yields no direction.
  const tl_float32 magnitude = 30.0f * NetLen3(v) >= kNetWalkRun ? 1.0f : 0.5f;
  moveDir = worldMoveDir = NetHorizontalMove(v, magnitude);
}

}  // namespace NS_ZARN
