/*
 * Holds the adapter defaults that need more than an empty body. Three of them forward to a sibling
 * virtual operation, so an adapter that overrides only the target also serves callers of the
 * forwarding one.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"

namespace QFX {

namespace {

// Operation 95's default camera matrix.
struct CameraMatrix {
  alignas(16) tl_float32 values[16] = {};
};

}  // namespace

FXAdapter::~FXAdapter() {}

bool FXAdapter::LoadResource(TLKR::TLAllocator* heap, const void* resource, FXCreatableEffect** entry, bool* retry) {
  // Set before the load, so a plain failure of LoadResourceEntry reports that another try is
  // allowed.
  if (retry) *retry = true;
  return LoadResourceEntry(heap, entry, resource);
}

void FXAdapter::SubmitRequest(const FXAdapterRequest& request) {
  SubmitScaledRequest(request.host, request.id, request.value, request.data, 1.0f, 1.0f, 1.0f, 1.0f);
}

void FXAdapter::RegisterDefinition(const FXObjectType* definition) {
  if (!definition) return;
  const FXEffectStateArray& states = definition->stateArray;
  RegisterGroupItems(definition->groupIndex, states.table ? states.count : 0, states.table);
}

tl_float32* FXAdapter::GetCameraMatrix() {
  static CameraMatrix matrix;
  return matrix.values;
}

}  // namespace QFX
