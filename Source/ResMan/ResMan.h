// The resource manager and the resource start-up and shutdown. CreateResourceManagers
// makes ResMan and then every per-kind manager in a fixed order of 36 steps;
// DestroyResourceManagers deletes them in a fixed order of its own. A step whose
// manager is not part of the program yet keeps its place and is skipped, as is a
// manager that is missing at shutdown. Managers left with capsules free only their
// bucket arrays; the capsules' owners release them before.
//
// Start-up order: ResMan, FileMan (with its five load queues), TexMan, TpfMan, CcmMan,
// VpoMan, FpoMan, ShaderMan, MtdMan, FlverMan, AnibndMan, the parameter managers
// (CreateParamManagers), ZarnEventResManImp, CameraMan, FontMan, MsgMan (with the
// message-tag manager beside it), HkxMan, MsbMan, MspMan, DrawParamManImp, LuaMan,
// QfxMan, EnemyBankMan, AIBankMan, ThrowBankMan, EsdMan, NvmMan, McpMan, McgMan,
// HkxPwvMan, GameBankMan, ObjbndMan, PartsbndMan, RemobndMan, RumblebndMan, EneDatManImp.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuNode;

class ResMan {
 public:
  ResMan() {}
  ResMan(const ResMan&) = delete;
  ResMan& operator=(const ResMan&) = delete;
  // Asks the debug root's parent to remove the root when one is set.
  virtual ~ResMan();

  static ResMan* GetInstance() { return instance_; }
  // The node under which the managers would hang their debug nodes; the start-up
  // attaches none.
  DbgMenuNode* GetDebugRoot() const { return debugRoot_; }

 private:
  friend bool CreateResourceManagers();
  friend void DestroyResourceManagers();

  DbgMenuNode* debugRoot_ = nullptr;
  static ResMan* instance_;
};

// Once, by the game's manager start-up, after the debug-menu manager and before the pad
// manager. False (with a trace) when a manager could not be made; the managers made so
// far stay and DestroyResourceManagers removes them.
bool CreateResourceManagers();
// Once, at the end: deletes every manager that exists, in the shutdown order.
void DestroyResourceManagers();

// A manager that lives above the resource managers hands its start-up step, its shutdown
// step and (when it has one) its per-frame update here; the program installs them before
// the start-up. Not owned; none (null) skips the step.
struct ResManStepHooks {
  bool (*create)();  // makes the manager only when there is none; false: it could not be made
  void (*destroy)();
  bool (*exists)();
  void (*update)();  // may be null
};
// The draw-parameter manager's step.
void SetDrawParamManStep(const ResManStepHooks* hooks);
const ResManStepHooks* GetDrawParamManStep();
// The event-file resource manager's step (the event side installs it).
void SetEventResManStep(const ResManStepHooks* hooks);
// The enemy-data manager (the character family): the last start-up step, the first
// shutdown step, and the update run right after the file manager's.
void SetEneDatManSteps(const ResManStepHooks* steps);
const ResManStepHooks* GetEneDatManSteps();

// For tests: called with the name of every manager made (created true) or deleted.
typedef void (*ResManObserver)(const char* manager, bool created);
void SetResManObserver(ResManObserver observer);

}  // namespace NS_ZARN
