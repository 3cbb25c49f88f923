// The plan parser's entry for the frame and the executant (code 19): the plan run,
// unless a system has another one installed in its place.
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanParser.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"

namespace TLHG {

tl_uint32 HGDrawPlanParseDraw(HGSystem* system, TLGR::TLDrawDevice* device, tl_uint32 plan, HGScratchArena* arena) {
  if (HGDrawPlanRunner runner = system->GetDrawPlanRunner()) return runner(system, device, plan, arena);
  return HGDrawPlanParser::ParseDraw(system, device, plan, arena);
}

}  // namespace TLHG
