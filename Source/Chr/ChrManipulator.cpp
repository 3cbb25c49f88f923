/*
 * Keeps one character's input record and tells which requests changed since the last latch. Init
 * starts the record, ResetRequests clears a frame's input, Raise turns requests on, and
 * LatchRequests copies the request array for IsPressed and IsReleased to compare against. An edge
 * is therefore visible only until the next latch, after which both tests answer false until a
 * request changes. CreateManipulatorOfKind chooses the object that fills the record, asking the
 * links gate first for each kind except the base and none.
 */
#include "Source/Chr/ChrManipulator.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ComManipulator.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrMatrixOps.h"
#include "Source/Chr/NetManipulators.h"
#include "Source/Chr/PadManipulatorGameEnv.h"
#include "Source/Chr/ReplayManipulator.h"

namespace NS_ZARN {

namespace {
constexpr Vec4 kZeroManipVector = {0.0f, 0.0f, 0.0f, 0.0f};
}

ChrManipulator::ChrManipulator()
    : moveDir(kZeroManipVector),
      lookAngles(kZeroManipVector),
      targetAngles(kZeroManipVector),
      cameraInput(kZeroManipVector),
      cameraAngles(kZeroManipVector),
      worldMoveDir(kZeroManipVector),
      positionCorrection(kZeroManipVector),
      chrParamValue(0.0f),
      hasRequest(false),
      actionButton(false),
      aimToggle(false),
      armStyleRequest(0),
      dashRequest(false),
      actionTypeRequest(-1),
      netActiveStateId(-1),
      netPassiveStateId(-1),
      flickDir(kZeroManipVector),
      localStick(kZeroManipVector),
      pendingRequest(-1) {
  std::memset(requests, 0, sizeof requests);
  std::memset(prevRequests, 0, sizeof prevRequests);
  for (tl_float32& t : holdTime) t = 0.0f;
  for (tl_int32& e : equipSlotRequests) e = 0;
}

ChrManipulator::~ChrManipulator() {}

// Leaves prevRequests alone, so a kind that was on at the last latch reads as released after this
// call until the next latch.
void ChrManipulator::Init(const Vec4& position, const Vec4& angles, ChrCtrl* ctrl) {
  (void)position, (void)ctrl;
  moveDir = kZeroManipVector;
  worldMoveDir = kZeroManipVector;
  lookAngles = kZeroManipVector;
  cameraInput = kZeroManipVector;
  targetAngles = angles;
  cameraAngles = angles;
  std::memset(requests, 0, sizeof requests);
  hasRequest = false;
}

void ChrManipulator::ResetRequests() {
  moveDir = kZeroManipVector;
  worldMoveDir = kZeroManipVector;
  lookAngles = kZeroManipVector;
  targetAngles = kZeroManipVector;
  positionCorrection = kZeroManipVector;
  actionButton = false;
  aimToggle = false;
  dashRequest = false;
  // prevRequests must survive this clearing. A button held over two frames is latched as on,
  // cleared here and raised again, so IsPressed stays false instead of firing every frame.
  std::memset(requests, 0, sizeof requests);
  hasRequest = false;
  actionTypeRequest = -1;
}

void ChrManipulator::LatchRequests() {
  std::memcpy(prevRequests, requests, sizeof requests);
  // This also catches requests written straight into the array without Raise. The loop only ever
  // sets the flag; Init and ResetRequests are what clear it.
  for (bool r : requests)
    if (r) hasRequest = true;
}

void ChrManipulator::GetFaceDirection(Vec4* out, const ChrCtrl* ctrl) const {
  Mtx34 world;
  ctrl->GetWorldMatrix(&world);
  *out = NegatedThirdColumn(world);
}

bool ChrManipulator::IsPressed(tl_int32 kind) const {
  // The range tests come first so that a kind such as -1 or 53 answers false before either array
  // is indexed.
  return kind >= 0 && kind < kManipulatorRequestKinds && requests[kind] && !prevRequests[kind];
}

bool ChrManipulator::IsReleased(tl_int32 kind) const {
  return kind >= 0 && kind < kManipulatorRequestKinds && !requests[kind] && prevRequests[kind];
}

void ChrManipulator::Raise(tl_int32 kind) {
  if (kind < 0 || kind >= kManipulatorRequestKinds) return;
  requests[kind] = true;
  hasRequest = true;
}

// Returns null for kKindNone, so callers must allow for a character without a manipulator.
// Otherwise the caller receives the object and has to see to its deletion.
ChrManipulator* CreateManipulatorOfKind(ChrIns& chr, tl_int32 kind, tl_int32 thinkId, tl_int32 npcParamId) {
  switch (kind) {
    case ChrManipulator::kKindNone:
      return nullptr;
    case ChrManipulator::kKindBase:
      return new (16, TLGetDefaultHeap()) ChrManipulator();
    case ChrManipulator::kKindNetwork:
    case ChrManipulator::kKindNetAI: {
      // The network forms: the gate's when it makes one, else this module's own.
      ChrManipulator* net = GetChrCtrlLinks().CreateManipulator(chr, kind, thinkId, npcParamId);
      if (net) return net;
      if (kind == ChrManipulator::kKindNetwork) return new (16, TLGetDefaultHeap()) NetworkManipulator();
      return new (16, TLGetDefaultHeap()) NetAIManipulator();
    }
    case ChrManipulator::kKindReplay: {
      ChrManipulator* replay = GetChrCtrlLinks().CreateManipulator(chr, kind, thinkId, npcParamId);
      return replay ? replay : new (16, TLGetDefaultHeap()) ReplayManipulator();
    }
    case ChrManipulator::kKindCom: {
      ChrManipulator* com = GetChrCtrlLinks().CreateManipulator(chr, kind, thinkId, npcParamId);
      return com ? com : new (16, TLGetDefaultHeap()) ComManipulator();
    }
    default: {
      // The pad form, for kind 1 and every number not listed: the gate's when it makes
      // one, else the pad of the current user.
      ChrManipulator* pad = GetChrCtrlLinks().CreateManipulator(chr, ChrManipulator::kKindPad, -1, -1);
      return pad ? pad : CreateGamePadManipulator(chr);
    }
  }
}

}  // namespace NS_ZARN
