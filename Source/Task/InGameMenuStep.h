// The menus of play: loads the menu layout binder "menu:/menu.drb", registers its
// "ingame" layout, asks the menu layer for the forty in-game menu systems, starts the
// VaRerez machine of thirty-nine of them on the current user's pad and updates them every
// frame in a fixed order until the in-game step asks it to finish. It then waits until
// no system but the repair shop still waits for a texture-pack load, and closes them.
// The in-game step makes one per map visit (task line 3, order key 7).
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class FileCap;
class MenuData;
class ZarnMenuSys;

class InGameMenuStep : public Step<InGameMenuStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kSystemCount = 40;
  static constexpr tl_int32 kBindingCount = 39;
  static constexpr tl_int32 kStateCount = 10;
  // The systems' names in field order; the six unnamed ones are null.
  static const tl_wchar* const kSystemNames[kSystemCount];

  InGameMenuStep();
  // Releases the layout, the systems and the menu data.
  ~InGameMenuStep() override;

  void RequestFinish() { finishRequest_ = 1; }
  bool IsReady() const { return ready_ != 0; }
  // By field position.
  ZarnMenuSys* GetSystem(tl_int32 i) const { return systems_[i]; }

 private:
  void RequestLayout(float dt, TaskItem* item);
  void WaitLayout(float dt, TaskItem* item);
  void RegisterLayout(float dt, TaskItem* item);
  void CreateSystems(float dt, TaskItem* item);
  void Pass(float dt, TaskItem* item);
  void Ready(float dt, TaskItem* item);
  void Update(float dt, TaskItem* item);
  void Close(float dt, TaskItem* item);
  void DestroyAll();
  static const StateFunction kStates[kStateCount];

  bool waitingForLayout_ = false;
  tl_uint8 finishRequest_ = 0;
  tl_uint8 ready_ = 0;
  FileCap* layout_ = nullptr;
  MenuData* menuData_ = nullptr;
  ZarnMenuSys* systems_[kSystemCount] = {};
};

}  // namespace NS_ZARN
