/*
 * Forwards effect and sound requests from small handle holders to one shared backend pointer, and
 * adds two helpers for placement matrices and burn timing. Effect calls on an existing handle
 * first run IsEmpty, which asks the backend for the current instance and may rewrite the handle,
 * so the call lands on a fallback that took over. Sound calls use the stored handle as it is,
 * without that lookup.
 */
#include "Source/Field/AttachFx.h"

#include <cmath>

namespace NS_ZARN {

namespace {
AttachFxBackend* g_backend = nullptr;
}

AttachFxBackend* GetAttachFxBackend() { return g_backend; }
void SetAttachFxBackend(AttachFxBackend* backend) { g_backend = backend; }

AttachMatrix AttachMatrix::FromRows34(const tl_float32 r[12]) {
  AttachMatrix a;
  for (int i = 0; i < 12; ++i) a.m[i] = r[i];
  return a;
}

AttachMatrix AttachMatrix::Translation(tl_float32 x, tl_float32 y, tl_float32 z) {
  AttachMatrix a;
  a.m[3] = x, a.m[7] = y, a.m[11] = z;
  return a;
}

bool AttachEffect::IsEmpty() {
  if (handle_ < 0) return true;
  handle_ = g_backend ? g_backend->ResolveEffect(handle_) : -1;
  return handle_ < 0;
}

void AttachEffect::Spawn(tl_int32 effectId, const AttachMatrix& placement) {
  handle_ = g_backend ? g_backend->SpawnEffect(effectId, placement) : -1;
}

void AttachEffect::SetTransform(const AttachMatrix& placement) {
  // IsEmpty also empties the handle when no backend is installed, so a false answer means
  // g_backend is not null here.
  if (!IsEmpty()) g_backend->SetEffectTransform(handle_, placement);
}

void AttachEffect::SetVisible(bool visible) {
  if (!IsEmpty()) g_backend->SetEffectVisible(handle_, visible);
}

void AttachEffect::SetScale(tl_float32 scale) {
  if (!IsEmpty()) g_backend->SetEffectScale(handle_, scale);
}

void AttachEffect::SetFloatSlot(tl_int32 slot, tl_float32 value) {
  if (!IsEmpty()) g_backend->SetEffectFloatSlot(handle_, slot, value);
}

void AttachEffect::StopEmission() {
  if (!IsEmpty()) g_backend->StopEmission(handle_);
}

void AttachEffect::DeleteInstance() {
  if (!IsEmpty()) g_backend->DeleteInstance(handle_);
  handle_ = -1;
}

void AttachEffect::DeleteInstanceTree() {
  if (!IsEmpty()) g_backend->DeleteInstanceTree(handle_);
  handle_ = -1;
}

void AttachSound::Play(tl_int32 type, tl_int32 id, const tl_float32 position[3]) {
  handle_ = g_backend ? g_backend->PlaySound(type, id, position) : -1;
}

void AttachSound::Stop() {
  if (handle_ >= 0 && g_backend) g_backend->StopSound(handle_);
  handle_ = -1;
}

void AttachSound::SetPosition(const tl_float32 position[3]) {
  if (handle_ >= 0 && g_backend) g_backend->SetSoundPosition(handle_, position, true);
}

void AttachSound::ReleaseWhenDone() {
  if (handle_ >= 0 && g_backend) g_backend->ReleaseSoundWhenDone(handle_);
  // Forgetting the handle leaves the cue to the sound layer; a later Stop or SetPosition no longer
  // reaches it.
  handle_ = -1;
}

AttachMatrix NormalizedPlacement(const AttachMatrix& in) {
  AttachMatrix out = in;
  for (int c = 0; c < 3; ++c) {
    const tl_float32 x = in.m[c], y = in.m[4 + c], z = in.m[8 + c];
    const tl_float32 len = std::sqrt(x * x + y * y + z * z);
    // An axis is a column, not a row: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    if (len > 0.0f) out.m[c] = x / len, out.m[4 + c] = y / len, out.m[8 + c] = z / len;
  }
  return out;
}

tl_float32 BurnIgnitionDelay(tl_float32 d, tl_float32 beginDist, tl_float32 endDist, tl_float32 endTime) {
  const tl_float32 frame = 1.0f / 60.0f;
  // Written as a negation so that a NaN distance also answers 0. With distances 2 to 6 and endTime
  // 4, d = 3 gives 1 + 1/60 s.
  if (!(d < endDist)) return 0.0f;
  if (d < beginDist) return frame;
  // Reached only with beginDist <= d < endDist, so the span is never zero here.
  return (d - beginDist) * endTime / (endDist - beginDist) + frame;
}

}  // namespace NS_ZARN
