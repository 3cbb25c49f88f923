#include "Source/Harness/GameEffectProbe.h"

#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/MathTypes.h"
#include "Source/Harness/ZarnFxManagerRun.h"
#include "Source/Sfx/QfxEffectHandle.h"
#include "Source/Sfx/zarnFxManagerBase.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kProbeEffect = 110;
constexpr tl_int32 kProbeFrame = 20;

struct Probe {
  QfxEffectHandle handle;
  tl_int32 frame = 0;
  tl_int32 spawned = 0;
  tl_int32 spawnFrame = -1;
  tl_int32 framesAlive = 0;
  tl_int32 framesFollowed = 0;
  tl_int32 endedAtFrame = -1;
  tl_int32 emptyAfterEnd = 0;
  Mtx34 path = Mtx34Identity;
};
Probe* g_probe = nullptr;

// The test path: along x by 0.05 a frame, a little above the ground.
// From 9 m along -x, near the start view and right of the wall beside the start (which
// would hide it nearer the axis).
Mtx34 PathAt(tl_int32 step) {
  Mtx34 m = Mtx34Identity;
  m.m[0][3] = -9.0f + 0.05f * static_cast<tl_float32>(step);
  m.m[1][3] = 1.0f;
  m.m[2][3] = 5.0f;
  return m;
}

bool StandInMeasured() { return !ZarnFxManagerRunIsRunning() || ZarnFxManagerRunGetReport().heapsBack >= 0; }

}  // namespace

bool GameEffectProbeStart(TLKR::TLAllocator* heap) {
  if (!g_probe) g_probe = new (16, heap) Probe;
  return g_probe != nullptr;
}

bool GameEffectProbeIsRunning() { return g_probe != nullptr; }

void GameEffectProbeBeforeStep(zarnFxManagerBase& manager) {
  if (!g_probe) return;
  Probe& p = *g_probe;
  ++p.frame;
  // From kProbeFrame on, once the common effects have loaded and the system's own
  // effects run has taken its figures of the small-object heaps the two share.
  if (!p.spawned && p.frame >= kProbeFrame && StandInMeasured()) {
    manager.CreateAtMatrix(&p.handle, kProbeEffect, PathAt(0));
    p.spawned = p.handle.IsEmpty() ? 0 : 1;
    if (p.spawned) p.spawnFrame = p.frame;
  }
  if (!p.spawned || p.endedAtFrame >= 0 || p.handle.IsEmpty()) return;
  p.path = PathAt(p.frame - p.spawnFrame);
  p.handle.SetRootMatrix(p.path);
}

void GameEffectProbeAfterStep(zarnFxManagerBase& manager) {
  if (!g_probe) return;
  Probe& p = *g_probe;
  if (!p.spawned || p.endedAtFrame >= 0) return;
  if (p.handle.IsEmpty()) {
    p.endedAtFrame = p.frame;
    p.emptyAfterEnd = 1;
    return;
  }
  QFX::FXInstance* i = p.handle.GetInstance();
  if (!i || !manager.GetFxManager()->GetLiveInstance(i)) return;
  ++p.framesAlive;
  const Mtx34& w = i->GetWorldMatrix();
  bool same = true;
  for (int r = 0; r < 3; ++r) same = same && w.m[r][3] == p.path.m[r][3];
  if (same) ++p.framesFollowed;
}

GameEffectProbeFigures GetGameEffectProbeFigures() {
  const Probe unused;
  const Probe& p = g_probe ? *g_probe : unused;
  return {kProbeEffect, p.spawned, p.spawnFrame, p.framesAlive, p.framesFollowed, p.endedAtFrame, p.emptyAfterEnd};
}

void GameEffectProbeLetGo() {
  if (g_probe) g_probe->handle.Bind(nullptr, nullptr);
}

void GameEffectProbeStop() {
  if (g_probe) TLDelete(g_probe);
  g_probe = nullptr;
}

}  // namespace NS_ZARN
