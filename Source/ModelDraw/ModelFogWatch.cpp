/*
 * Carries fog samples of one followed entity from the recording thread to the reading one, through
 * a fixed array guarded by one mutex. The entity id is atomic, so calls for other entities can
 * leave early without locking. RecordStep works out the colour and passes it to Record, which
 * skips repeats.
 */
#include "Source/ModelDraw/ModelFogWatch.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "Source/Draw/DrawEnvMan.h"
#include "Source/Shader/ShaderConstantLight.h"

namespace NS_ZARN {

namespace {

std::atomic<tl_uint32> g_watched{0};
std::mutex g_lock;
ModelFogWatch::Sample g_queue[ModelFogWatch::kCapacity];
tl_int32 g_count = 0;
tl_int32 g_dropped = 0;
bool g_hasLast = false;
ModelFogWatch::Sample g_last = {};

bool Same(const ModelFogWatch::Sample& a, const ModelFogWatch::Sample& b) {
  // The factor is compared as a float, so a NaN always differs; the colour is compared as bytes,
  // so +0 and -0 differ.
  return a.from == b.from && a.to == b.to && a.factor == b.factor &&
         std::memcmp(a.colour, b.colour, sizeof a.colour) == 0;
}

}  // namespace

void ModelFogWatch::Watch(tl_uint32 entity) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_watched.store(entity, std::memory_order_relaxed);
  g_count = 0;
  g_dropped = 0;
  g_hasLast = false;
}

tl_uint32 ModelFogWatch::GetWatched() { return g_watched.load(std::memory_order_relaxed); }

void ModelFogWatch::Record(tl_uint32 entity, tl_int16 from, tl_int16 to, tl_float32 factor, const Vec4& colour) {
  // Most draws are of other entities: they pass without the lock.
  if (entity == 0 || entity != g_watched.load(std::memory_order_relaxed)) return;
  const Sample s = {from, to, factor, {colour.x, colour.y, colour.z, colour.w}};
  std::lock_guard<std::mutex> hold(g_lock);
  // Watch may have run since the first test; without this one, a sample of the old entity could
  // enter the newly cleared queue.
  if (entity != g_watched.load(std::memory_order_relaxed)) return;
  if (g_hasLast && Same(s, g_last)) return;
  // Set before the capacity test, so repeats of a dropped sample are neither queued nor counted
  // again.
  g_last = s;
  g_hasLast = true;
  if (g_count >= kCapacity) {
    ++g_dropped;
    return;
  }
  g_queue[g_count++] = s;
}

void ModelFogWatch::RecordStep(tl_uint32 entity, const DrawEnvManEntity* env, const ParamBlend& fog) {
  if (entity == 0 || entity != g_watched.load(std::memory_order_relaxed) || !env) return;
  const auto* banks = dynamic_cast<const ShaderParamBankTable*>(env->slots[2]);
  if (!banks) return;
  FogValues v;
  ComputeFogFromBank(*banks, {fog.fromId, fog.toId, fog.factor}, &v);
  Record(entity, fog.fromId, fog.toId, fog.factor, v.colour);
}

tl_int32 ModelFogWatch::Take(Sample* out, tl_int32 capacity) {
  std::lock_guard<std::mutex> hold(g_lock);
  const tl_int32 n = !out || capacity <= 0 ? 0 : capacity < g_count ? capacity : g_count;
  for (tl_int32 i = 0; i < n; ++i) out[i] = g_queue[i];
  // Taking 2 of 5 moves entries 2 to 4 down to 0 to 2.
  for (tl_int32 i = n; i < g_count; ++i) g_queue[i - n] = g_queue[i];
  g_count -= n;
  return n;
}

tl_int32 ModelFogWatch::GetDropped() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_dropped;
}

}  // namespace NS_ZARN
