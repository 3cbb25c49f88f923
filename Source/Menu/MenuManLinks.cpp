#include "Source/Menu/MenuManLinks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Res/Msg/Tag/MsgTagMan.h"

namespace NS_ZARN {

namespace {
MenuManLinks* g_links = nullptr;
}  // namespace

TLKR::TLAllocator* MenuManLinks::GetMenuHeap() { return TLGetDefaultHeap(); }

void MenuManLinks::SetTagFloat(tl_int32 colourId, tl_int32 row, tl_float32 value) {
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagFloat(colourId, row, value);
}

void MenuManLinks::SetTagInt(tl_int32 colourId, tl_int32 row, tl_int32 value) {
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagInt(colourId, row, value);
}

MenuManLinks& GetMenuManLinks() {
  static MenuManLinks base;
  return g_links ? *g_links : base;
}

void SetMenuManLinks(MenuManLinks* links) { g_links = links; }

}  // namespace NS_ZARN
