#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"

namespace QFX {

namespace {

// The scratch space evaluators may use (operation 95's default).
struct WorkArea {
  alignas(16) tl_float32 values[64] = {};
};

}  // namespace

FXAdapter::~FXAdapter() {}

bool FXAdapter::LoadResource(TLKR::TLAllocator* heap, const void* resource, FXCreatableEffect** entry, bool* retry) {
  if (retry) *retry = true;
  return LoadResourceEntry(heap, entry, resource);
}

void FXAdapter::SubmitRequest(const FXAdapterRequest& request) {
  SubmitScaledRequest(request.host, request.id, request.value, request.data, 1.0f, 1.0f, 1.0f, 1.0f);
}

void FXAdapter::RegisterDefinition(const FXObjectType* definition) {
  if (!definition) return;
  RegisterGroupItems(definition->groupIndex, definition->stateCount, definition->states);
}

void* FXAdapter::GetWorkArea() {
  static WorkArea area;
  return &area;
}

}  // namespace QFX
