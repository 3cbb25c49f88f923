// The enemy's input sources, its controller and physics character, the choice of the
// source that drives it, and its entering and leaving the world.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EnemyCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Havok/ChrInsProxyListener.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

namespace {

// Makes the enemy's two input sources and its controller, and chooses before each update which
// source drives it. A source comes from the map part when that yields one, otherwise from the
// think id and NPC row id. The sources must exist before the controller, which is created with the
// AI one; later switches only replace the controller's pointer, so the enemy keeps ownership of
// both.
ChrManipulator* EiwMakeSource(EnemyIns& enemy, tl_int32 kind) {
  ChrManipulator* m = enemy.partRef ? enemy.CreateManipulator(&enemy.partRef, kind) : nullptr;
  return m ? m : CreateManipulatorOfKind(enemy, kind, enemy.thinkId, enemy.npcParam.id);
}

}  // namespace

void EnemyIns::CreateInputSourcesAndController() {
  TakePartPlacement();
  aiManipulator = EiwMakeSource(*this, ChrManipulator::kKindCom);
  netAiManipulator = EiwMakeSource(*this, ChrManipulator::kKindNetAI);
  if (aiManipulator) aiManipulator->SetOwnerHandle(netSyncId);
  if (netAiManipulator) netAiManipulator->SetOwnerHandle(netSyncId);
  CreateController();
  if (ctrl) ctrl->InitPhysics();
}

void EnemyIns::CreateController() {
  // A second call keeps the existing controller.
  if (ctrl) return;
  SetCtrl(EnemyCtrl::Create(this, partRef.GetPartType(), modelName.c_str(), aiManipulator));
}

void EnemyIns::SelectManipulator(bool force) {
  if (!ctrl || !aiManipulator || !netAiManipulator) return;
  const bool driven = force || GetChrWorldLinks().HasNetSyncEntry(netSyncId) || Query160();
  ChrManipulator* active = ctrl->manipulator;
  ChrManipulator* wanted = driven ? aiManipulator : netAiManipulator;
  // Runs only on the step from AI to network AI, before the network source is activated.
  if (!driven && active == aiManipulator) netAiManipulator->ClearMotion();  // the hand-over
  // Activation happens only on a change, so a source that stays in charge is not restarted each
  // update.
  if (wanted != active) wanted->OnActivated(ctrl->GetPhysicsPosition(), ctrl->GetAngles());
  ctrl->manipulator = wanted;
}

void EnemyIns::PreUpdate(tl_float32 dt) {
  ChrIns::PreUpdate(dt);
  SelectManipulator(false);
}

void EnemyIns::EnterWorld() {
  if (aiManipulator) aiManipulator->Setup(this, 0);
  CreateModel(IsResourceReady());
  ChrIns::EnterWorld();
  BindToMapPartDraw(nullptr, nullptr);
  if (ctrl) ctrl->SetMoveParamIndex(0, 0.0f);
  AttachDebugLabel();
}

void EnemyIns::LeaveWorld() {
  // The model goes before the core's leaving steps, the reverse of EnterWorld, which creates it
  // first.
  ReleaseModel();
  ChrIns::LeaveWorld();
}

void EnemyIns::ReleaseInputSources() {
  if (!aiManipulator && !netAiManipulator) return;
  // The controller only borrows the pointer; left in place it would dangle after the deletes
  // below.
  if (ctrl && (ctrl->manipulator == aiManipulator || ctrl->manipulator == netAiManipulator)) ctrl->manipulator = nullptr;
  TLDelete(aiManipulator);
  aiManipulator = nullptr;
  TLDelete(netAiManipulator);
  netAiManipulator = nullptr;
}

// From the engine heap like the core's listener; released the same way.
ChrInsProxyListener* EnemyIns::CreateProxyListener() {
  void* block = TLAllocate(sizeof(EnemyInsProxyListener), 16, TLGetDefaultHeap());
  return block ? ::new (block) EnemyInsProxyListener(this) : nullptr;
}

}  // namespace NS_ZARN
