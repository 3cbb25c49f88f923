// The front end's menus: loads the layout "menu:/menu.drb" (section "title"), creates
// the eight title menu systems, starts one VaRerez script on each and updates them
// every frame. Its owner (the in-game step) ends it with the finish request; it then
// waits until no system still waits for a texture-pack load before it destroys them.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class FileCap;
class MenuData;
class ZarnMenuSys;

class TitleMenuStep : public Step<TitleMenuStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kSystemCount = 8;
  static constexpr tl_int32 kStateCount = 9;
  // Creation order.
  static const tl_wchar* const kSystemNames[kSystemCount];

  TitleMenuStep();
  // Releases the layout capsule, the systems and the menu data.
  ~TitleMenuStep() override;

  void RequestFinish() { finishRequest_ = 1; }
  bool IsReady() const { return ready_ != 0; }
  ZarnMenuSys* GetSystem(tl_int32 i) const { return systems_[i]; }

 private:
  void RequestLayout(float dt, TaskItem* item);
  void WaitLayout(float dt, TaskItem* item);
  void LoadSection(float dt, TaskItem* item);
  void CreateSystems(float dt, TaskItem* item);
  void Pass(float dt, TaskItem* item);
  void Ready(float dt, TaskItem* item);
  void Update(float dt, TaskItem* item);
  void Destroy(float dt, TaskItem* item);
  // When the finish request is set goes to state 8 and returns true.
  bool Stop();
  void DestroyAll();
  static const StateFunction kStates[kStateCount];

  FileCap* waiting_ = nullptr;
  tl_uint8 finishRequest_ = 0;
  tl_uint8 ready_ = 0;
  FileCap* layout_ = nullptr;
  MenuData* menuData_ = nullptr;
  ZarnMenuSys* systems_[kSystemCount] = {};
};

}  // namespace NS_ZARN
