// The graphics manager makes the menu renderer through these, installed before the
// program entry.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Menu/System/ZarnMenuDc.h"

namespace NS_ZARN {

namespace {

// A renderer that got no draw context is deleted at once, so callers receive either a usable one
// or null.
MenuRend* CreateMenuRend(tl_uint32 drawEntity, tl_uint32 camera, tl_uint32 plan) {
  MenuRend* renderer = new (16, ZarnDrawCommandBuffer::GetHeap()) MenuRend(drawEntity, camera, plan);
  if (renderer && !renderer->GetDc()) {
    TLDelete(renderer);
    return nullptr;
  }
  return renderer;
}

void DestroyMenuRend(MenuRend* renderer, TLHG::HGCommandWriter* writer) {
  if (!renderer) return;
  // The entities are released through the writer while the context still exists; deleting the
  // renderer comes after.
  if (ZarnMenuDc* dc = renderer->GetDc()) dc->ReleaseEntities(writer);
  TLDelete(renderer);
}

tl_uint32 TakeDrawnPlan(MenuRend* renderer) {
  const bool drawn = renderer->IsDrawn();
  // Reading clears the mark, so a drawn plan is reported once and a second call without new
  // drawing returns 0.
  renderer->ClearDrawn();
  return drawn && renderer->GetDc() ? renderer->GetDc()->GetPlan() : 0;
}

void FlushMenuRend(MenuRend* renderer, TLHG::HGCommandWriter* writer) {
  if (ZarnMenuDc* dc = renderer->GetDc()) dc->Flush(writer);
}

const HgManImp::MenuSide kMenuSide = {&CreateMenuRend, &DestroyMenuRend, &TakeDrawnPlan, &FlushMenuRend};
// The comma expression runs the installation as part of a static initialiser.
[[maybe_unused]] const bool g_menuSideInstalled = (HgManImp::SetMenuSide(&kMenuSide), true);

}  // namespace

}  // namespace NS_ZARN
