// The world character manager's per-frame pass: the update levels from rank, view and
// distance, and the character pass that runs the full, reduced and skipped steps.
#include "Source/Chr/WorldChrManUpdate.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldRes.h"

namespace NS_ZARN {

namespace {

ChrScheduleLinks g_scheduleBase;
// A null pointer here selects the base links, so SetChrScheduleLinks(nullptr) restores the
// defaults. Only the pointer is kept, so an installed object must outlive its use.
ChrScheduleLinks* g_schedule = nullptr;

// Bits of the character's stateFlags read and written here.
constexpr tl_uint8 kOmissionLock = 0x01;
constexpr tl_uint8 kForceUpdate = 0x02;
constexpr tl_uint8 kReducedStep = 0x04;
constexpr tl_uint8 kVisible = 0x08;
constexpr tl_uint8 kInView = 0x10;
constexpr tl_uint8 kLanded = 0x80;
constexpr tl_uint8 kDebug2NoUpdate = 0x80;
constexpr tl_uint8 kDebug2WarpTarget = 0x20;
constexpr tl_uint64 kPlaceMask = (1ull << 30) - 1;

// With the omission lock set, this write does nothing and the old skipLevel stays in force. Level
// changes in the scheduling pass go through here, so a locked character keeps its level even in
// the all-omission mode.
void SetLevel(ChrIns& chr, tl_int32 level) {
  if (!(chr.stateFlags & kOmissionLock)) chr.skipLevel = level;
}

void SetFlag(ChrIns& chr, tl_uint8 bit, bool on) {
  chr.stateFlags = static_cast<tl_uint8>(on ? chr.stateFlags | bit : chr.stateFlags & ~bit);
}

}  // namespace

ChrScheduleLinks& GetChrScheduleLinks() { return g_schedule ? *g_schedule : g_scheduleBase; }
void SetChrScheduleLinks(ChrScheduleLinks* links) { g_schedule = links; }

bool ChrScheduleLinks::GetBodySize(const ChrIns& chr, tl_float32& height, tl_float32& radius) {
  const ChrCtrl* ctrl = chr.GetCtrl();
  // On failure the outputs stay untouched, so the caller's own starting values remain its answer.
  // ScheduleUpdates relies on this by starting both at zero.
  if (!ctrl || !ctrl->havokChara) return false;
  ctrl->havokChara->GetCapsule(&radius, &height);
  return true;
}

tl_int32 ChrScheduleLinks::GetRunningBlockIndex() {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  // The dynamic_cast also yields null for a null worldInfo or one of another type, and both cases
  // end in -1.
  const auto* world = man ? dynamic_cast<const WorldRes*>(man->worldInfo) : nullptr;
  return world ? world->FindBlockIndexByMapId(world->GetCurrentMapId()) : -1;
}

void ChrScheduleLinks::UpdateThrows(tl_float32 dt) { StepThrowsBeforeChrs(dt); }
void ChrScheduleLinks::UpdateThrowsLate(tl_float32 dt) { StepThrowsAfterChrs(dt); }
void ChrScheduleLinks::UpdateActionPoints() { StepWorldChrActionPoints(); }
void ChrScheduleLinks::UpdateLockOn(tl_float32 dt, const ChrViewTest* view) { StepWorldChrLockOn(dt, view); }
void ChrScheduleLinks::UpdateThrowsPaused(tl_float32 dt) { (void)dt, StepThrowsPaused(); }

// Works in stages: give each character a first level and collect the candidates for ranking, test
// those against the view, sort them, then lower the level by rank. Characters that leave the first
// loop early or are levelled by distance stay out of the ranking, so their level is not revised by
// it. The result is left in skipLevel and the state flags for UpdateCharacters.
void WorldChrManImp::ScheduleUpdates(const ChrViewTest* view, ChrRemovalList* removal) {
  const WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  ChrScheduleLinks& links = GetChrScheduleLinks();
  // Without a local player, distances are measured from the origin and tables without a block get
  // an empty mask, which makes their characters count as not visible.
  tl_float32 p[4] = {0, 0, 0, 1};
  DrawGroupMask playerDisp = {{0, 0, 0, 0}};
  if (localPlayer) {
    localPlayer->GetPhysicsPosition(p);
    playerDisp = localPlayer->dispGroup;
  }
  const tl_int32 running = links.GetRunningBlockIndex();
  // The ranking list: each character with the keys of its order, taken once.
  struct Ranked {
    ChrIns* chr;
    tl_float32 position[4];
    tl_float32 distance;
    bool suspended;
    bool local;
    bool inView;
  };
  // Scratch kept from frame to frame (main thread only): no allocation once it has grown.
  static std::vector<Ranked> ranking;
  static std::vector<tl_uint64> order;
  ranking.clear();
  {
    tl_int32 total = 0;
    for (tl_int32 r = 0; r < tableCount; ++r) total += tables[r].table ? tables[r].table->count : 0;
    ranking.reserve(static_cast<size_t>(total));
  }

  for (tl_int32 r = 0; r < tableCount; ++r) {
    const Registration& reg = tables[r];
    if (!reg.table) continue;
    const DrawGroupMask& mask = reg.block ? reg.block->viewGroupMask : playerDisp;
    for (tl_int32 j = 0; j < reg.table->count; ++j) {
      ChrIns* ch = reg.table->GetChr(j);
      // Asked before the suspended test, so a suspended character can still be listed. It is only
      // noted here; Update removes it once the passes over the tables are done.
      if (!ch) continue;
      // Position 147: a replay ghost whose replay has ended asks to be removed.
      if (removal && ch->Query147()) removal->Append(ch);
      // Cleared for everyone first, because the view test below only sets the bit and only looks
      // at ranked characters.
      SetFlag(*ch, kInView, false);
      const bool suspended = ch->IsEntryInactive();
      // Suspension is overridden by the lock or the force bit, but the debug bit is not. If the
      // lock blocks the -1, UpdateCharacters still skips the character because it tests the debug
      // bit itself.
      if ((suspended && !(ch->stateFlags & (kOmissionLock | kForceUpdate))) || (ch->debugFlags2 & kDebug2NoUpdate)) {
        SetLevel(*ch, -1);
        continue;
      }
      bool visible;
      // Locked and not forced: the existing level stands, so neither groups nor distance are
      // looked at.
      if ((ch->stateFlags & kOmissionLock) && !(ch->stateFlags & kForceUpdate)) {
        SetFlag(*ch, kVisible, true);
        continue;
      }
      DrawGroupMask both;
      DrawGroupMask::And(&both, ch->drawGroup, mask);
      visible = DrawGroupMask::IsNonZero(both);
      bool byDistance = false;
      // A forced character gets level 0 and stays out of the ranking, so a crowd of nearer
      // characters cannot push it down to 2 or 5.
      if (ch->stateFlags & kForceUpdate) {
        SetLevel(*ch, 0);
      } else if (!visible && (ch->stateFlags & kLanded)) {
        // A provisional level: the distance block below replaces it with -1, 5 or 30. A character
        // that is not visible but has not landed goes to the ranking instead, so it can still get
        // full steps.
        SetLevel(*ch, -2);
        byDistance = true;
      } else {
        SetLevel(*ch, 0);
        // Filled in place: the position is read back at once for the distance.
        ranking.emplace_back();
        Ranked& k = ranking.back();
        k.chr = ch;
        k.suspended = suspended;
        ch->GetPhysicsPosition(k.position);
        tl_float32 d = 0.0f;
        for (int i = 0; i < 3; ++i) {
          const tl_float32 e = k.position[i] - p[i];
          d += e * e;
        }
        // Left squared, since the order is the same without a root: an offset of (3, 0, 4) stores
        // 25, not 5. It must not be compared with omitDistance, which is tested against the true
        // length.
        k.distance = d;
      }
      SetFlag(*ch, kVisible, visible);
      if (byDistance && !suspended) {
        // Outside the running block the character stops at -1. Inside it, with an omitDistance of
        // 50, one at 40 updates every 5th frame and one at 50 or more every 30th. Remote players
        // get 5 wherever they are.
        tl_int32 level = -1;
        if (ch->IsRemotePlayer()) {
          level = 5;
        } else if (ch->blockIndex == running) {
          tl_float32 q[4];
          ch->GetPhysicsPosition(q);
          const tl_float32 x = q[0] - p[0], y = q[1] - p[1], z = q[2] - p[2];
          const tl_float32 d = static_cast<tl_float32>(__builtin_sqrtf(x * x + y * y + z * z));
          level = dbg.omitDistance > d ? 5 : 30;
        }
        SetLevel(*ch, level);
      }
    }
  }

  const ChrIns* local = localPlayer;
  // Without a view no character gains kInView, so all but the local player fall into the last sort
  // group.
  if (view) {
    for (Ranked& k : ranking) {
      ChrIns* ch = k.chr;
      tl_float32 c[4] = {k.position[0], k.position[1], k.position[2], k.position[3]};
      tl_float32 height = 0.0f, radius = 0.0f;
      links.GetBodySize(*ch, height, radius);
      const tl_float32 half = height * 0.5f;
      // Moves the sphere's centre from the character's position up to half its height. The larger
      // of half height and radius is then used: height 1.8 and radius 0.4 give a sphere of 0.9
      // raised by 0.9.
      c[1] += half;
      if (view->ContainsSphere(c, radius > half ? radius : half)) SetFlag(*ch, kInView, true);
    }
  }
  // The order of ChrDistanceOrderLess over the keys taken above: the local player first,
  // then the characters in the view, then the nearer; characters that compare equal keep
  // their registration order (the place in the list breaks ties, so the sort is stable).
  // One 64-bit key each: the group in bits 62-63, the squared distance's bits in 30-61
  // (never negative, so the bits order as the value does) and the place in 0-29 (29
  // tables of at most 16384 entries stay below 2^30).
  order.resize(ranking.size());
  for (size_t i = 0; i < ranking.size(); ++i) {
    Ranked& k = ranking[i];
    k.local = k.chr == local;
    k.inView = (k.chr->stateFlags & kInView) != 0;
    tl_uint32 bits;
    // Copies the float's bit pattern; a cast would convert the value and lose the fraction.
    std::memcpy(&bits, &k.distance, sizeof bits);
    const tl_uint64 group = k.local ? 0u : (k.inView ? 1u : 2u);
    // For example, a character in view at squared distance 25 (bits 0x41C80000) in place 3 gets 1
    // << 62 | 0x41C80000 << 30 | 3. The widening casts must come before the shifts, or the upper
    // bits would be lost.
    order[i] = group << 62 | static_cast<tl_uint64>(bits) << 30 | static_cast<tl_uint64>(i);
  }
  std::sort(order.begin(), order.end());

  // With alwaysUpdateCount 4 and unseenOmitCount 8, ranks 0 to 3 keep level 0, and an unseen
  // character gets 2 at rank 6 but 5 at rank 10. One in view at rank 10 gets 2. The unseen test
  // must come first, or the second test would catch those characters too.
  for (size_t k = 0; k < order.size(); ++k) {
    const Ranked& entry = ranking[static_cast<size_t>(order[k] & kPlaceMask)];
    ChrIns& ch = *entry.chr;
    tl_int32 level = entry.suspended ? -1 : ch.skipLevel;
    const tl_int32 rank = static_cast<tl_int32>(k);
    if (entry.local) {
      level = 0;
    } else if (rank >= dbg.unseenOmitCount && !(ch.stateFlags & kInView)) {
      level = 5;
    } else if (rank >= dbg.alwaysUpdateCount) {
      level = 2;
    }
    SetLevel(ch, level);
  }

  // Runs last so that it overrides both the ranking and the forced updates; only the omission lock
  // still holds against it.
  if (GetChrDebugSwitches().allOmissionMode) {
    for (tl_int32 r = 0; r < tableCount; ++r) {
      const Registration& reg = tables[r];
      if (!reg.table) continue;
      for (tl_int32 j = 0; j < reg.table->count; ++j) {
        if (ChrIns* ch = reg.table->GetChr(j)) {
          SetLevel(*ch, ch->IsLocalPlayer() ? 0 : ((ch->stateFlags & kVisible) ? 30 : -1));
        }
      }
    }
  }
}

// Sorts the characters into three lists by the levels ScheduleUpdates left, then runs each step
// over a whole list before the next step begins. A full character's PostUpdate therefore sees
// every other full character already updated. The lists hold plain pointers, so no character may
// be destroyed during the pass.
void WorldChrManImp::UpdateCharacters(tl_float32 dt) {
  struct Node {
    ChrIns* chr;
    tl_float32 dt;
  };
  std::vector<Node> full, light, skipped;
  WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  ChrScheduleLinks& sched = GetChrScheduleLinks();
  ChrUpdateLinks& frameLinks = GetChrUpdateLinks();
  const tl_uint32 frame = static_cast<tl_uint32>(frameCount);
  for (tl_int32 r = 0; r < tableCount; ++r) {
    const Registration& reg = tables[r];
    if (!reg.table) continue;
    for (tl_int32 j = 0; j < reg.table->count; ++j) {
      ChrIns* ch = reg.table->GetChr(j);
      if (!ch) continue;
      // Blocks sort before the player and replay-ghost tables.
      if (r < activeBlockCount) ch->PreUpdate(dt);
      Node node{ch, dt};
      const tl_int32 level = ch->skipLevel;
      // A hidden character takes the reduced step only: no think, no motion and no
      // physics-proxy step, so it stays where it was hidden (its collision is off, and a
      // proxy stepped without it would fall through the floor).
      const bool hidden = ch->entry && ch->entry->IsHidden();
      // The suspended state is tested again because the lock or the force bit can leave a
      // suspended character with a level of 0 or more.
      if (ch->IsEntryInactive() || hidden || level <= -1 || (ch->debugFlags2 & kDebug2NoUpdate)) {
        skipped.push_back(node);
        continue;
      }
      if (level == 0) {
        full.push_back(node);
        if (sched.WantsFullUpdate(*ch)) needsFullUpdate |= 1;
        // Handed to every character at level 0, which is why the pending flag is cleared only
        // after the loop. It is dropped even if no character was at level 0.
        if (forceFlagPending) {
          ch->positionSetAck = 1;
          ch->positionSetAckValue = forceFlagValue;
        }
        ++dbg.levelCounts[0];
        continue;
      }
      const tl_uint32 a = static_cast<tl_uint32>(level);
      // Spreads the full steps over the frames by table index. At level 5 in frame 12 the
      // remainder is 2, so entries 2, 7 and 12 run in full and the others take the light step. The
      // level is at least 1 here, so the remainder is defined.
      if (static_cast<tl_uint32>(j) % a == frame % a) {
        // One step stands for the whole interval: level 5 with a dt of 0.02 advances by 0.1.
        node.dt = static_cast<tl_float32>(level) * dt;
        full.push_back(node);
        if (sched.WantsFullUpdate(*ch)) needsFullUpdate |= 1;
      } else {
        light.push_back(node);
      }
      // Slots 1 and 2 count levels 2 and 5, and slot 3 takes the rest. Characters are counted by
      // level, even in frames where they take only the light step.
      ++dbg.levelCounts[level == 2 ? 1 : (level == 5 ? 2 : 3)];
    }
  }
  forceFlagPending = 0;
  forceFlagValue = 0;

  for (const Node& n : full) n.chr->Update(n.dt);
  for (const Node& n : full) {
    // A negative frameDt after Update means no full step, so the proxy, PostUpdate and
    // UpdateAfterPhysics are all left out. The later steps use the character's frameDt, not the dt
    // that was passed in.
    if (n.chr->frameDt < 0.0f) continue;
    if (n.chr->ctrl) GetChrCtrlLinks().UpdatePhysicsProxy(n.chr->ctrl);
    n.chr->PostUpdate(n.chr->frameDt);
  }
  for (const Node& n : light) {
    // Marks the character as having had no full step this frame, by the same sign the full list
    // tests.
    n.chr->frameDt = -1.0f;
    n.chr->stateFlags = static_cast<tl_uint8>((n.chr->stateFlags & ~kForceUpdate) | kReducedStep);
    frameLinks.ResolveDeferredDeath(*n.chr);
    frameLinks.CtrlUpdateReduced(*n.chr, n.dt, false);
  }
  for (const Node& n : skipped) {
    ChrIns& ch = *n.chr;
    ch.UpdateLight(n.dt, false);
    // A forced placement waits for the physics character to settle, then takes its floor.
    if (ch.positionSetAck && ch.ctrl && frameLinks.SettleTest(ch, ch.positionSetAckValue)) {
      ch.positionSetAck = 0;
      ch.positionSetAckValue = 0;
      ch.UpdateFloor();
    }
  }
  // Waits until the light and skipped characters have had their steps too, so that it runs against
  // this frame's state of all three lists.
  for (const Node& n : full) {
    if (n.chr->frameDt >= 0.0f) n.chr->UpdateAfterPhysics(n.chr->frameDt);
  }
  for (const Node& n : light) n.chr->UpdateSkipped(n.dt);
  for (const Node& n : skipped) n.chr->UpdateSkipped(n.dt);
}

// The order matters: levels must be set before UpdateCharacters reads them, and the counters
// cleared before it adds to them. Received throws and network damage come before the character
// pass, late throws and the id sync after it.
void WorldChrManImp::Update(tl_float32 dt, const ChrViewTest* view) {
  ChrScheduleLinks& links = GetChrScheduleLinks();
  WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  StepChrReset();
  // Adds as unsigned because signed overflow is undefined; the count may wrap, and
  // UpdateCharacters reads it as unsigned again.
  frameCount = static_cast<tl_int32>(static_cast<tl_uint32>(frameCount) + 1u);
  for (tl_int32& c : dbg.levelCounts) c = 0;
  needsFullUpdate = 0;
  UpdateMultiplayFlags();
  ChrRemovalList removal;
  ScheduleUpdates(view, &removal);
  links.UpdateThrows(dt);
  links.ApplyNetDamage();
  links.GatherNetSync();
  links.StepNetSync(links.GetRunningBlockIndex(), dt);
  UpdateCharacters(dt);
  links.UpdateThrowsLate(dt);
  links.SyncNetIds();
  // Done after the character pass and the late throws, so neither meets a character removed in
  // mid-frame. The list holds 32; a further one is not recorded and has to ask again in a later
  // frame.
  for (tl_int32 i = 0; i < removal.count; ++i) RemoveChr(removal.chrs[i]);
  // UpdatePaused acts on the request without clearing it, so the warp repeats each paused frame
  // until a running frame gets here.
  dbg.warpPending = 0;
  links.UpdateActionPoints();
  links.UpdateLockOn(dt, view);
  links.ApplyNetEffects();
}

void WorldChrManImp::StepPlayer(tl_float32 dt) {
  if (!localPlayer) return;
  localPlayer->Update(dt);
  localPlayer->PostUpdate(dt);
}

// Takes no levels and leaves frameCount alone, so the staggering resumes where it stopped.
void WorldChrManImp::UpdatePaused(tl_float32 dt, const ChrViewTest* view) {
  ChrScheduleLinks& links = GetChrScheduleLinks();
  WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  UpdateMultiplayFlags();
  for (tl_int32 r = 0; r < tableCount; ++r) {
    const Registration& reg = tables[r];
    if (!reg.table) continue;
    for (tl_int32 j = 0; j < reg.table->count; ++j) {
      ChrIns* ch = reg.table->GetChr(j);
      if (!ch) continue;
      if (dbg.warpPending && (ch->debugFlags2 & kDebug2WarpTarget)) {
        // The debug warp: placed at the requested position, facing away from the origin.
        ch->WarpToPosition(dbg.warpPosition);
        // atan2 gives -pi to pi, so the yaw lies between 0 and 2 pi. A target at x 10, z 0 gives
        // about 1.571 + 3.142 = 4.712.
        const tl_float32 yaw =
            static_cast<tl_float32>(__builtin_atan2f(dbg.warpPosition[0], dbg.warpPosition[2]) + 3.14159265358979f);
        const tl_float32 angles[4] = {0.0f, yaw, 0.0f, 0.0f};
        GetChrWorldLinks().SetRotationAngles(*ch, angles);
        if (ChrPhysicsFrame* pf = GetChrUpdateLinks().GetPhysicsFrame(*ch)) pf->positionSet = 1;
        // The warped character gets a full step even though the world is paused; the others take
        // UpdateLight with its paused argument true.
        ch->Update(dt);
        ch->PostUpdate(dt);
      } else {
        ch->UpdateLight(dt, true);
      }
    }
  }
  links.UpdateThrowsPaused(dt);
  links.UpdateActionPoints();
  links.UpdateLockOn(dt, view);
}

namespace {

// The presence rule of one character against its table's two masks: whether it is wanted
// in the world, and whether it counts as in view.
struct PresenceWant {
  bool wanted;
  bool inView;
};

// Players, characters without a partRef and those marked presenceAlways ignore the masks and count
// as in view even with presenceOff set. For the rest, drawGroup decides wanted and dispGroup
// decides in view: drawGroup 5 against active mask 4 is wanted, while dispGroup 1 against view
// mask 2 is not seen.
PresenceWant WantPresence(const ChrIns& ch, const DrawGroupMask& viewMask, const DrawGroupMask& activeMask) {
  if (ch.IsLocalPlayer() || ch.IsRemotePlayer() || !ch.partRef || ch.presenceAlways) {
    return {!ch.presenceOff, true};
  }
  DrawGroupMask both;
  DrawGroupMask::And(&both, ch.drawGroup, activeMask);
  const bool wanted = DrawGroupMask::IsNonZero(both) && !ch.presenceOff;
  DrawGroupMask seen;
  DrawGroupMask::And(&seen, ch.dispGroup, viewMask);
  return {wanted, wanted && DrawGroupMask::IsNonZero(seen)};
}

// Stands in for the masks of tables without a block: any group bit passes, but a character with no
// groups at all still fails.
const DrawGroupMask kAllGroups = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};

}  // namespace

// Sets each entry's target to 2 when the character is wanted and 0 when not, and returns whether
// the counted characters have their resources. With nothing to count the answer is true.
bool WorldChrManImp::UpdatePresenceRequests() {
  readyCount = 0;
  readyInViewCount = 0;
  bool allReady = true;
  for (tl_int32 r = 0; r < tableCount; ++r) {
    const Registration& reg = tables[r];
    if (!reg.table) continue;
    const DrawGroupMask& viewMask = reg.block ? reg.block->viewGroupMask : kAllGroups;
    const DrawGroupMask& activeMask = reg.block ? reg.block->activeGroupMask : kAllGroups;
    for (tl_int32 j = 0; j < reg.table->count; ++j) {
      WorldChrEntry* e = reg.table->GetEntry(j);
      ChrIns* ch = e ? e->chr : nullptr;
      if (!ch) continue;
      const bool always = ch->IsLocalPlayer() || ch->IsRemotePlayer() || !ch->partRef || ch->presenceAlways;
      const PresenceWant want = WantPresence(*ch, viewMask, activeMask);
      if (always) {
        // With presenceOff the target is 0, yet the character goes on to the readiness test and
        // the counts, unlike an unwanted one below.
        e->target = ch->presenceOff ? 0 : 2;
      } else if (!want.wanted) {
        e->target = 0;
        continue;
      } else {
        e->target = 2;
      }
      // Once one character is not ready, the rest are no longer asked, but the counting goes on.
      // Both counters therefore count the characters considered, ready or not.
      allReady = allReady && ch->IsResourceReady();
      ++readyCount;
      if (want.inView) ++readyInViewCount;
    }
  }
  return allReady;
}

// Applies the same selection as UpdatePresenceRequests without writing targets or counts. The test
// is for wanted characters, whether or not the view mask shows them.
bool WorldChrManImp::AreChrsInViewReady() const {
  bool allReady = true;
  for (tl_int32 r = 0; r < tableCount; ++r) {
    const Registration& reg = tables[r];
    if (!reg.table) continue;
    const DrawGroupMask& viewMask = reg.block ? reg.block->viewGroupMask : kAllGroups;
    const DrawGroupMask& activeMask = reg.block ? reg.block->activeGroupMask : kAllGroups;
    for (tl_int32 j = 0; j < reg.table->count; ++j) {
      const ChrIns* ch = reg.table->GetChr(j);
      if (!ch) continue;
      const bool always = ch->IsLocalPlayer() || ch->IsRemotePlayer() || !ch->partRef || ch->presenceAlways;
      if (always || WantPresence(*ch, viewMask, activeMask).wanted) allReady = allReady && ch->IsResourceReady();
    }
  }
  return allReady;
}

void WorldChrManImp::UpdatePresence(tl_float32 dt) {
  for (tl_int32 r = 0; r < tableCount; ++r) {
    const Registration& reg = tables[r];
    if (!reg.table) continue;
    for (tl_int32 j = 0; j < reg.table->count; ++j) {
      if (ChrIns* ch = reg.table->GetChr(j)) ch->UpdateWorldPresence(dt);
    }
  }
}

void WorldChrManImp::UpdateVisuals(tl_float32 dt) {
  for (tl_int32 r = 0; r < tableCount; ++r) {
    const Registration& reg = tables[r];
    if (!reg.table) continue;
    for (tl_int32 j = 0; j < reg.table->count; ++j) {
      ChrIns* ch = reg.table->GetChr(j);
      if (!ch) continue;
      // The model needs an active entry, while DrawDebug below runs for every character whatever
      // its state or level.
      if (ch->entry && ch->entry->state == WorldChrEntry::kStateActive) ch->UpdateModelVisual(dt);
      ch->DrawDebug();
    }
  }
}

}  // namespace NS_ZARN
