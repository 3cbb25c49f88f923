// The save/load manager's view of the running game: the save content's title from the
// menu messages, the save icons through the file manager, the save folder of the title
// settings and the bound-file switch "Game.SaveData.BindSaveDataEnable" (default 1) of
// the system properties.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"

namespace NS_ZARN {

class FlowSaveLoadLinks : public ZarnSaveLoadLinks {
 public:
  bool GetTitleText(tl_wchar* out, tl_int32 capacity) override;
  void* RequestIconFile(const tl_wchar* path) override;
  bool IsIconLoaded(void* icon) override;
  const void* GetIconBytes(void* icon, tl_uint32* size) override;
  void ReleaseIconFile(void* icon) override;
  void GetSaveFolder(tl_wchar* out, tl_int32 capacity) override;
  bool IsBoundMode() override;
};

// The program's links, alive for the whole process.
FlowSaveLoadLinks& GetFlowSaveLoadLinks();

}  // namespace NS_ZARN
