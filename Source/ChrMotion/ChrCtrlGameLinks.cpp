// What the program's controllers ask of their characters (ChrMotionHooks.h).
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrModelLinks.h"
#include "Source/ChrMotion/ChrMotionHooks.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Model/AnibndResCap.h"

namespace NS_ZARN {

namespace {

ChrCtrlGameLinks Ccgl_links;
[[maybe_unused]] const bool Ccgl_installed = (SetChrCtrlChrLinks(&Ccgl_links), true);

}  // namespace

bool ChrCtrlGameLinks::HasSpecialEffectState(const ChrIns& chr, tl_int32 state) {
  const SpecialEffect* list = chr.GetSpecialEffect();
  return list && list->HasActiveState(state);
}

// "No Move" is bit 1 of the second debug flag byte.
bool ChrCtrlGameLinks::NoMoveBit(const ChrIns& chr) { return (chr.debugFlags2 & 0x02) != 0; }

bool ChrCtrlGameLinks::AllNoMove() { return GetChrDebugSwitches().allNoMove != 0; }

void ChrCtrlGameLinks::OnLanded(ChrIns& chr, tl_float32 fallHeight) {
  (void)fallHeight;  // the landing damage measures the fall through the controller itself
  chr.ApplyLandingDamage();
}

// The skeleton of the animation binder the character's enemy data loaded (the whole
// model's, when its NPC row names one).
AnimPackageCapsule* ChrCtrlGameLinks::GetSkeletonResource(ChrIns& chr) {
  const AnibndMan* man = AnibndMan::GetInstance();
  tl_wchar buffer[16];
  const tl_wchar* name = chr.GetBinderModelName(buffer);
  if (!man || !name) return nullptr;
  AnibndResCap* cap = man->FindAnibnd(name);
  return cap && cap->GetPackage() && cap->GetPackage()->GetSkeleton() ? cap : nullptr;
}

const AniSklToMdlMtx* ChrCtrlGameLinks::GetSkeletonToModelMap(ChrIns& chr) {
  return GetChrModelLinks().GetSkeletonToModelMap(chr, GetSkeletonResource(chr));
}

ChrCtrlGameLinks& GetChrCtrlGameLinks() { return Ccgl_links; }

}  // namespace NS_ZARN
