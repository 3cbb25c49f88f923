/*
 * Registers the class record with its base, then relies on that record both to check a generic
 * reference before casting it down and to destroy the object behind it.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXDebugManager.h"

TL_IMPLEMENT_RUNTIME_CLASS(QFX::FXDebugManager, "FXDebugManager");
TL_RUNTIME_BASE_CLASS(QFX::FXDebugManager, QFX::FXManager);

namespace QFX {

FXDebugManager::~FXDebugManager() {}

FXDebugManager* FXDebugManager::CastFrom(const TLRF::TLObjectRef& reference) {
  if (reference.IsEmpty() || !reference.runtimeClass) return nullptr;
  if (!reference.runtimeClass->IsDerivedFrom(GetRuntimeClassStatic())) return nullptr;
  return static_cast<FXDebugManager*>(reference.object);
}

void FXDebugManager::DestroyInstance(TLRF::TLObjectRef& reference, TLKR::TLAllocator* allocator) {
  if (reference.IsEmpty()) return;
  GetRuntimeClassStatic()->DestroyInstance(reference, allocator);
  // Cleared as well, so that no class is left on the emptied reference.
  reference.runtimeClass = nullptr;
}

}  // namespace QFX
