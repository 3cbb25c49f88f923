// The menus shared by the title and play: requests the six menu texture packs
// "menutexture:/menu_%d.tpf" and the layouts "menu:/fade.drb" and "menu:/menu.drb"
// (section "common"), creates the thirteen common menu systems, starts one VaRerez
// script on each and updates them, with the fade manager, every frame. Its owner ends
// it with the finish request; it then waits until no system still waits for a
// texture-pack load before it destroys them.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class FileCap;
class MenuData;
class ZarnMenuSys;

class CommonMenuStep : public Step<CommonMenuStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kSystemCount = 13;
  static constexpr tl_int32 kTexturePacks = 6;
  static constexpr tl_int32 kStateCount = 10;
  // Creation order; entry 4 has no name.
  static const tl_wchar* const kSystemNames[kSystemCount];

  CommonMenuStep();
  // Releases the texture packs, both layouts, the systems and the menu data.
  ~CommonMenuStep() override;

  void RequestFinish() { finishRequest_ = 1; }
  bool IsReady() const { return ready_ != 0; }
  ZarnMenuSys* GetSystem(tl_int32 i) const { return systems_[i]; }

 private:
  void RequestFiles(float dt, TaskItem* item);
  void WaitFiles(float dt, TaskItem* item);
  void LoadSection(float dt, TaskItem* item);
  void CreateSystems(float dt, TaskItem* item);
  void Pass(float dt, TaskItem* item);
  void Ready(float dt, TaskItem* item);
  void Update(float dt, TaskItem* item);
  void Destroy(float dt, TaskItem* item);
  bool Stop();
  bool IsLoading() const;
  void DestroyAll();
  static const StateFunction kStates[kStateCount];

  bool waitingForFiles_ = false;
  // The loading notice was asked for in the last frame (the load queue was busy).
  bool loadingNoticeAsked_ = false;
  tl_uint8 finishRequest_ = 0;
  tl_uint8 ready_ = 0;
  FileCap* fadeLayout_ = nullptr;
  FileCap* layout_ = nullptr;
  FileCap* texturePacks_[kTexturePacks] = {};
  MenuData* menuData_ = nullptr;
  ZarnMenuSys* systems_[kSystemCount] = {};
};

}  // namespace NS_ZARN
