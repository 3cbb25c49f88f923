// The gesture menu in the program: the player's controller reads the menu states it
// acts on (the gesture to perform, 162, and the menus' equipment and item words) from
// the menu manager, and tells the gestures it takes from the menu to the listener of
// Source/Harness/ProgramFigures.h. The same links send its status record to the session. The report's "gesture_menu" object is the harness's
// (Source/Harness/GloamwardGestureReport.cpp).
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/NetManipulators.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PadManipulatorGameEnv.h"
#include "Source/Chr/ActPnt.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/MenuInGame/World/ZarnMenuDlgGestureExe.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/NetCodes.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Sys/GameMan/GameSessionGate.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {
namespace gesturemenulinks {
namespace {

void (*g_gestureListener)(tl_int32) = nullptr;

// The lock-on system's current target while its lock mode is on (it is the local
// player's); null otherwise.
const LockTgtNode* CurrentLockNode(const ChrIns& chr) {
  const LockTgtManImp* lock = chr.IsLocalPlayer() ? LockTgtManImp::GetInstance() : nullptr;
  if (!lock || !lock->IsLockMode) return nullptr;
  for (const LockTgtNode* node = lock->GetHead(); node; node = node->next)
    if (node->flags & LockTgtNode::kCurrent) return node;
  return nullptr;
}

class ProgramPadMenuLinks : public PadManipulatorGameLinks {
 public:
  bool IsLockedOn(const ChrIns& chr) override { return CurrentLockNode(chr) != nullptr; }
  bool GetLockTargetPoint(const ChrIns& chr, Vec4* out) override {
    const LockTgtNode* node = CurrentLockNode(chr);
    if (!node || !out) return false;
    *out = node->position;
    return true;
  }
  // The status record's target: the lock target's point.
  bool HasCurrentTarget(const ChrIns& chr, tl_float32 outPoint[3]) override {
    const LockTgtNode* node = CurrentLockNode(chr);
    if (!node || !outPoint) return false;
    outPoint[0] = node->position.x;
    outPoint[1] = node->position.y;
    outPoint[2] = node->position.z;
    return true;
  }
  // The manipulator's target while lock-on is active: the locked character and point.
  bool GetLockOnTarget(ManipulatorTarget* out) override {
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    const ChrIns* player = man ? man->localPlayer : nullptr;
    const LockTgtNode* node = player ? CurrentLockNode(*player) : nullptr;
    if (!node || !out) return false;
    *out = ManipulatorTarget();
    out->handle = node->point ? node->point->owner : -1;
    out->chr = man && node->point ? man->GetChrInsByHandle(node->point->owner) : nullptr;
    out->position = node->position;
    out->referencePoint = node->position;
    out->empty = false;
    return true;
  }
  // The menu system's dialog-blocking state keeps the action button.
  bool DialogBlocking() override {
    const MenuMan* menu = MenuMan::GetInstance();
    return menu && menu->IsBlockingDialogOpen();
  }
  tl_int32 GetMenuWord(tl_int32 word) override {
    const MenuMan* menu = MenuMan::GetInstance();
    return menu && word >= 0 && word < MenuMan::kStates ? menu->GetState(word) : 0;
  }
  void SetMenuWord(tl_int32 word, tl_int32 value) override {
    MenuMan* menu = MenuMan::GetInstance();
    if (!menu || word < 0 || word >= MenuMan::kStates) return;
    // The controller takes a gesture by clearing its word.
    const tl_int32 before = menu->GetState(word);
    if (word == ZarnMenuDlgGestureExe::kPerformState && value == 0 && before != 0 && g_gestureListener) {
      g_gestureListener(before);
    }
    menu->SetState(word, value);
  }
  // The encoded state of the character's action machine (0 the passive one, 1 the active
  // one) that its status and replay records carry: what a receiving side's action control
  // applies. 0 without an action control.
  tl_uint32 GetMachineState(const ChrIns& chr, tl_int32 machine) override {
    const ActionCtrl* action = chr.ctrl ? chr.ctrl->actionCtrl : nullptr;
    return action && (machine == 0 || machine == 1) ? static_cast<tl_uint32>(action->EncodeState(machine)) : 0;
  }
  // The local player's status record goes to every other member of the session as packet
  // kind 1 (their worlds' network manipulators follow it); nothing without a session. The
  // manipulator's number (36 with a target, 28 without) is the size of the form it asks
  // for, not a packet kind: the session's kind 36 is another record, and 28 is unused.
  void SendStatus(tl_int32, const tl_uint8 (&record)[PadStatusRecord::kSize]) override {
    GameSessionGate* gate = GetGameSessionGate();
    if (!gate || !gate->IsActive() || gate->GetMemberCount() <= 1) return;
    tl_uint8 wire[kPlayerInputLongSize];
    const tl_int32 size = StatusToWire(record, wire);
    if (size > 0) gate->SendToAll(1, wire, static_cast<tl_uint32>(size));
  }
  // The manipulator's record in the form kind 1 carries: the short form, or the long one
  // with the target point; 0 for a record that does not read (a position that is not a
  // number).
  static tl_int32 StatusToWire(const tl_uint8 (&record)[PadStatusRecord::kSize], tl_uint8 (&wire)[kPlayerInputLongSize]) {
    NetStatusSample sample;
    if (!DecodeNetStatusRecord(record, sizeof record, &sample)) return 0;
    PlayerInputStatus status;
    status.position[0] = sample.position.x;
    status.position[1] = sample.position.y;
    status.position[2] = sample.position.z;
    status.machineStates[0] = static_cast<tl_uint32>(sample.passiveState);
    status.machineStates[1] = static_cast<tl_uint32>(sample.activeState);
    status.hp = static_cast<tl_uint16>(sample.hp);
    status.hpRatio = static_cast<tl_uint8>(sample.hpRatio);
    status.angles[0] = sample.angles.x;
    status.angles[1] = sample.angles.y;
    status.hasTarget = sample.hasTarget;
    status.targetPoint[0] = sample.targetPoint.x;
    status.targetPoint[1] = sample.targetPoint.y;
    status.targetPoint[2] = sample.targetPoint.z;
    return WritePlayerInputRecord(status, wire);
  }
};
ProgramPadMenuLinks g_links;

}  // namespace
}  // namespace gesturemenulinks

void SetGestureTakenListener(void (*listener)(tl_int32 gesture)) { gesturemenulinks::g_gestureListener = listener; }

namespace programlinks {

void InstallPadManipulatorGameLinks() { SetPadManipulatorGameLinks(&gesturemenulinks::g_links); }
bool PadManipulatorGameLinksInstalled() { return &GetPadManipulatorGameLinks() == &gesturemenulinks::g_links; }

}  // namespace programlinks

}  // namespace NS_ZARN
