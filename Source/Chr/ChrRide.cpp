// Riding a moving map object: the controller asks every update whether the character
// stands on a moving rigid body of a map object; the body's motion is handed to the
// physics character, and characters whose object carries one ride point are anchored
// to it (no update skipping while they ride). The local player is carried by the body's
// displacement at its feet; the others follow the body's velocity there.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"

namespace NS_ZARN {

namespace {

ChrRideLinks g_rideBase;
ChrRideLinks* g_ride = nullptr;

constexpr tl_uint8 kRideOmissionLock = 0x01;
constexpr tl_uint8 kRideMovableFloor = 0x04;  // stateFlags5
constexpr tl_uint8 kRideOnMoving = 0x04;      // debugFlags3

void RideSetBit(tl_uint8& byte, tl_uint8 bit, bool on) {
  byte = static_cast<tl_uint8>(on ? byte | bit : byte & ~bit);
}

bool Rideable(const ChrRideBody& b) { return b.body && b.index >= 0 && !b.isStatic && b.hasMotion; }

}  // namespace

ChrRideLinks& GetChrRideLinks() { return g_ride ? *g_ride : g_rideBase; }
void SetChrRideLinks(ChrRideLinks* links) { g_ride = links; }

bool ChrIns::RideMovingObject(tl_float32 dt, const tl_float32 position[4]) {
  ChrRideLinks& links = GetChrRideLinks();
  // 1
  stateFlags5 = static_cast<tl_uint8>(stateFlags5 & ~kRideMovableFloor);
  debugFlags3 = static_cast<tl_uint8>(debugFlags3 & ~kRideOnMoving);
  if (floorHit) RideSetBit(stateFlags5, kRideMovableFloor, links.FloorIsMovable(floorHit));
  const bool local = IsLocalPlayer();
  if (local) SetRideBodyIndex(-1);
  links.SetRideDisplacement(*this, nullptr);
  // 2: the body under the character, or the anchor it rides.
  ChrRideBody candidate;
  bool have = links.GetBodyUnder(*this, candidate);
  if (rideState == 1 && rideActive) {
    candidate = ChrRideBody();
    have = links.DescribeBody(rideObject, rideBodyIndex, candidate);
    candidate.body = rideObject;
    candidate.index = rideBodyIndex;
  }
  if (rideActive) {
    stateFlags = static_cast<tl_uint8>(stateFlags & ~kRideOmissionLock);
    rideActive = 0;
    skipLevel = 0;
  }
  // 3
  tl_float32 displacement[4] = {};
  if (!have || !Rideable(candidate)) {
    OnRideNone();
  } else {
    RideSetBit(stateFlags5, kRideMovableFloor, candidate.movable);
    if (links.ComputeDisplacement(candidate.body, candidate.index, position, dt, displacement)) {
      OnRideBody(candidate.body, candidate.index);
    } else {
      OnRideNone();
    }
  }
  // 4: a ride target named by the character replaces the candidate.
  void* target = GetRideTargetObject();
  const tl_int32 targetIndex = GetRideTargetBodyIndex();
  if (target && targetIndex >= 0) {
    have = links.DescribeBody(target, targetIndex, candidate);
    candidate.body = target;
    candidate.index = targetIndex;
  }
  if (!have || !candidate.body || candidate.index < 0) return false;
  // 5
  debugFlags3 |= kRideOnMoving;
  if (candidate.isStatic || !candidate.hasMotion) return false;
  const bool moved = links.ComputeDisplacement(candidate.body, candidate.index, position, dt, displacement);

  // Takes the anchor of the object's single ride point.
  auto anchor = [&](tl_int32 index, const tl_float32 point[4]) {
    stateFlags |= kRideOmissionLock;
    rideActive = 1;
    rideObject = candidate.body;
    rideBodyIndex = index;
    skipLevel = 0;
    WarpToPosition(point);
  };
  auto follow = [&]() {
    tl_float32 v[4];
    links.GetVelocityAt(candidate.body, candidate.index, position, v);
    const tl_float32 d[4] = {v[0] * dt, v[1] * dt, v[2] * dt, v[3] * dt};
    links.SetRideDisplacement(*this, d);
  };

  if (IsRemotePlayer()) {
    // 6: a remote player rides the point its manipulator names.
    if (rideState == 2) return false;
    if (rideState != 1) return false;
    const ChrManipulator* manipulator = ChrIns::GetActiveManipulator();
    const tl_int32 index = manipulator ? manipulator->GetNetAttachRef() : -1;
    if (index < 0) return false;
    const tl_float32 targetPosition[4] = {position[0] + rideOffset[0], position[1] + rideOffset[1],
                                          position[2] + rideOffset[2], position[3] + rideOffset[3]};
    tl_float32 point[4];
    links.GetBodyPoint(candidate.body, index, point);
    for (int i = 0; i < 4; ++i) rideOffset[i] = targetPosition[i];
    follow();
    if (links.CountRidePoints(candidate.body) != 1) return false;
    anchor(index, point);
    return true;
  }
  if (!IsPlayerIns()) {
    // 7: a character this machine drives follows a body that moved; one driven elsewhere
    // follows the ride state it was sent.
    const bool driven = GetChrWorldLinks().HasNetSyncEntry(netSyncId);
    if ((driven && moved) || (!driven && rideState > 0)) {
      follow();
      if (links.CountRidePoints(candidate.body) == 1) {
        tl_float32 point[4];
        links.GetBodyPoint(candidate.body, candidate.index, point);
        const tl_float32 onto[4] = {position[0], point[1], position[2], position[3]};
        anchor(candidate.index, onto);
        return true;
      }
    }
    return false;
  }
  if (local) {
    // 9: the local player tells the manager and keeps the body and its local point.
    links.ReportRide(*this, candidate.body);
    SetRideBodyIndex(candidate.index);
    tl_float32 localPoint[4];
    links.ToBodyFrame(candidate.body, candidate.index, position, localPoint);
    SetRideLocalPoint(localPoint);
    rideState = moved ? 1 : 0;
    // The body's displacement at the feet carries the player with it in this step.
    if (moved) links.SetRideDisplacement(*this, displacement);
  }
  return false;
}

}  // namespace NS_ZARN
