// The action control of one character: it runs the character's two action machines
// (state map 0 the passive one, map 1 the active one) and holds the per-frame action
// state block (ActionFlags) that the time-act events, the controller and the
// manipulators read and write.
//
// What is here so far: the block, the command-reset request the manipulators raise,
// the machines' enabled flags with the forced return to neutral, and the debug page
// with the block's own page. The machines themselves and their step come with the
// action scripts' runtime; until then `Step` only closes the frame of the block.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Game/Chr/ActionFlags.h"

namespace NS_ZARN {

class ChrCtrl;
class ChrManipulator;
class DbgMenuNode;
class DbgMenuStaticLabelNode;

class ActionCtrl {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ActionCtrl(ChrCtrl* ctrl);
  virtual ~ActionCtrl();
  ActionCtrl(const ActionCtrl&) = delete;
  ActionCtrl& operator=(const ActionCtrl&) = delete;

  virtual void Setup() {}
  virtual void Release() {}
  // One frame of the machines; answers whether an action is running.
  virtual tl_int32 Step(tl_float32 dt, ChrManipulator* manipulator);
  virtual void ResetComboInput() {}
  virtual void OnActionAnimChanged(bool started) { (void)started; }
  virtual void SetActiveEnabled(bool on) { activeEnabled = on; }
  virtual void SetPassiveEnabled(bool on) { passiveEnabled = on; }
  // Both machines back to their neutral states: the active machine's enabled flag is
  // cleared and the active side enabled again, then the same for the passive one.
  void ForceNeutral();
  // The page "ActionCtrl" with the block's page "ActionFlags" under it.
  virtual void BuildDebugMenu(DbgMenuNode* parent);
  void RemoveDebugMenu();

  ChrCtrl* chrCtrl;
  ActionFlags flags;
  tl_uint8 commandResetRequest = 0;
  bool machineEnabled[2] = {true, true};  // by state map
  bool activeEnabled = true;
  bool passiveEnabled = true;
  DbgMenuStaticLabelNode* debugNode = nullptr;
};

// The block's debug page "ActionFlags" under a parent; null without one.
DbgMenuStaticLabelNode* BuildActionFlagsDebugPage(DbgMenuNode* parent, ActionFlags* flags);

}  // namespace NS_ZARN
