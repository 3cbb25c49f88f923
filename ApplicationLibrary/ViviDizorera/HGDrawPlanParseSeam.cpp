// The plan parser's entry for the executant (code 19). Until the parser joins this
// module, the plan run installed in the system stands in for it; without one a plan
// run does nothing and shows no texture.
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"

namespace TLHG {

tl_uint32 HGDrawPlanParseDraw(HGSystem* system, TLGR::TLDrawDevice* device, tl_uint32 plan, HGScratchArena* arena) {
  HGDrawPlanRunner runner = system->GetDrawPlanRunner();
  return runner ? runner(system, device, plan, arena) : 0;
}

}  // namespace TLHG
