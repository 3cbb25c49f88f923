/*
 * Picks and applies one texture-scroll strategy per holder. The elapsed-time strategy passes its
 * stored time and the material on to the context, while the offset strategy ignores the material
 * and passes its fixed vector. Both do nothing when the context is null.
 */
#include "Source/Shader/ZarnTexScr.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Shader/ShaderContext.h"

namespace NS_ZARN {

namespace {

template <class Strategy>
ZarnTexScr* NewStrategy() {
  TLKR::TLAllocator* heap = TLKR::TLGameHeap2::GetAllocator();
  // The alignment is passed on because the offset strategy is declared with 16-byte alignment.
  void* block = TLAllocate(sizeof(Strategy), alignof(Strategy), heap);
  return block ? ::new (block) Strategy() : nullptr;
}

}  // namespace

void ZarnTexScr_ElapsedTime::ApplyVelocity(ShaderContext_FlverVelocityEntity* context, const MtdParamSet& materials,
                                           tl_int32 materialIndex) {
  if (context) context->SetTexScrollFromMaterial(materialIndex, materials, time_);
}

void ZarnTexScr_ElapsedTime::ApplyLit(ShaderContext_FlverEntity* context, const MtdParamSet& materials,
                                      tl_int32 materialIndex) {
  if (context) context->SetTexScrollFromMaterial(materialIndex, materials, time_);
}

void ZarnTexScr_StOffsetForQfx::ApplyVelocity(ShaderContext_FlverVelocityEntity* context, const MtdParamSet&,
                                              tl_int32) {
  if (context) context->SetTexScroll(offset_);
}

void ZarnTexScr_StOffsetForQfx::ApplyLit(ShaderContext_FlverEntity* context, const MtdParamSet&, tl_int32) {
  if (context) context->SetTexScroll(offset_);
}

ZarnTexScrFe::~ZarnTexScrFe() {
  ZarnTexScr* strategy = strategy_;
  strategy_ = nullptr;
  TLDelete(strategy);
}

void ZarnTexScrFe::UseElapsedTime() {
  // Calling the other Use method afterwards changes nothing. After a failed allocation the pointer
  // is still null, so a later call to either one tries again.
  if (!strategy_) strategy_ = NewStrategy<ZarnTexScr_ElapsedTime>();
}

void ZarnTexScrFe::UseStOffsetForQfx() {
  if (!strategy_) strategy_ = NewStrategy<ZarnTexScr_StOffsetForQfx>();
}

}  // namespace NS_ZARN
