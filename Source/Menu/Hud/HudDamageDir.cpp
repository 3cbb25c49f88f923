/*
 * Holds recent hits in a singly linked list that owns them and turns them into ring sectors.
 * AddHit pushes a flattened unit direction; Update ages the list, rebuilds the bins from zero and
 * passes the lit ones to the drawer. The indicator and its hits come from the menu heap and are
 * freed with TLDelete.
 */
#include "Source/Menu/Hud/HudDamageDir.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Scalar.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Menu/MenuManLinks.h"

namespace NS_ZARN {

namespace {

DamageDirIndicatorImp* g_indicator = nullptr;

// A horizontal axis made unit length; left as it is when its length squared is 0 or
// infinite.
void Normalise(tl_float32 (&v)[3]) {
  const tl_float32 lengthSq = v[0] * v[0] + v[2] * v[2];
  if (lengthSq == 0.0f || std::isinf(lengthSq)) return;
  const tl_float32 inverse = 1.0f / SqrtF(lengthSq);
  v[0] *= inverse;
  v[2] *= inverse;
}

// Keeps the strongest value instead of a sum, so overlapping hits do not add up. The double modulo
// wraps neighbours below 0: -2 becomes 34.
void Raise(tl_float32 (&bins)[DamageDirIndicatorImp::kBins], tl_int32 bin, tl_float32 value) {
  tl_float32& b = bins[((bin % DamageDirIndicatorImp::kBins) + DamageDirIndicatorImp::kBins) %
                       DamageDirIndicatorImp::kBins];
  if (value > b) b = value;
}

}  // namespace

tl_float32 ReciprocalSqrtF(tl_float32 x) { return 1.0f / SqrtF(x); }

DamageDirIndicatorImp* DamageDirIndicatorImp::Create() {
  if (!g_indicator) g_indicator = new (GetMenuManLinks().GetMenuHeap()) DamageDirIndicatorImp();
  return g_indicator;
}

void DamageDirIndicatorImp::Destroy() {
  DamageDirIndicatorImp* indicator = g_indicator;
  // Cleared before the delete, so GetInstance already gives null while the destructor runs.
  g_indicator = nullptr;
  TLDelete(indicator);
}

DamageDirIndicatorImp* DamageDirIndicatorImp::GetInstance() { return g_indicator; }

DamageDirIndicatorImp::~DamageDirIndicatorImp() {
  DbgMenuRemoveOwned(debugNode_);
  ClearNodes();
}

void DamageDirIndicatorImp::ClearNodes() {
  while (Hit* hit = hits_) {
    hits_ = hit->next;
    TLDelete(hit);
  }
}

void DamageDirIndicatorImp::AddHit(const tl_float32 (&direction)[3], tl_float32 strength) {
  if (!std::isfinite(direction[0]) || !std::isfinite(direction[1]) || !std::isfinite(direction[2]) ||
      !std::isfinite(strength)) {
    return;
  }
  const tl_float32 lengthSq = direction[0] * direction[0] + direction[2] * direction[2];
  // Finite components can still overflow when squared, as 1e20 does; such a hit is dropped.
  if (std::isinf(lengthSq)) return;
  Hit* hit = new (GetMenuManLinks().GetMenuHeap()) Hit();
  if (!hit) return;
  // A purely vertical hit has no heading; storing zeros avoids a division by 0.
  if (lengthSq == 0.0f) {
    hit->direction[0] = hit->direction[1] = hit->direction[2] = lengthSq;
  } else {
    const tl_float32 inverse = 1.0f / SqrtF(lengthSq);
    hit->direction[0] = direction[0] * inverse;
    hit->direction[1] = 0.0f;
    hit->direction[2] = direction[2] * inverse;
  }
  hit->strength = strength;
  hit->life = 1.0f;
  hit->next = hits_;
  hits_ = hit;
}

void DamageDirIndicatorImp::Update(const tl_float32 (&forward)[3], tl_float32 dt, DamageDirDrawer* drawer) {
  tl_float32 f[3] = {forward[0], 0.0f, forward[2]};
  // Forward turned a quarter within the ground plane: (0, 0, 1) gives (1, 0, 0). A hit direction
  // of (1, 0, 0) then has along 0 and side 1, which is 90 degrees, sector 9.
  tl_float32 s[3] = {forward[2], 0.0f, -forward[0]};
  Normalise(f);
  Normalise(s);
  for (tl_float32& b : bins_) b = 0.0f;
  // Walks the links themselves, so a dead hit is unlinked without tracking its predecessor.
  for (Hit** link = &hits_; *link;) {
    Hit* hit = *link;
    hit->life -= dt;
    if (!(hit->life > 0.0f)) {
      *link = hit->next;
      TLDelete(hit);
      continue;
    }
    link = &hit->next;
    const tl_float32 along = hit->direction[0] * f[0] + hit->direction[2] * f[2];
    const tl_float32 side = hit->direction[0] * s[0] + hit->direction[2] * s[2];
    const tl_float32 angle = Float32Atan2(side, along);
    if (!std::isfinite(angle)) continue;
    const tl_int32 bin = (static_cast<tl_int32>(angle / 0.17453294f + 0.5f) + kBins) % kBins;
    // Full strength until half the life is left, then a linear fade: strength 1 at life 0.25
    // weighs 0.5.
    const tl_float32 w = hit->strength * (hit->life < 0.5f ? 2.0f * hit->life : 1.0f);
    Raise(bins_, bin, w);
    Raise(bins_, bin - 1, 0.9f * w);
    Raise(bins_, bin + 1, 0.9f * w);
    Raise(bins_, bin - 2, 0.5f * w);
    Raise(bins_, bin + 2, 0.5f * w);
  }
  // Returns only after ageing and binning, so hits expire and GetBins stays current without a
  // drawer.
  if (!drawer) return;
  drawer->Begin();
  for (tl_int32 i = 0; i < kBins; ++i) {
    const tl_float32 v = bins_[i];
    if (!(v > 0.0f)) continue;
    const tl_float32 a = static_cast<tl_float32>(i) * 0.17453294f;
    // Screen y grows downwards, hence the minus: sector 0 lands at (640, 90), sector 9 at (1120,
    // 360).
    drawer->Dot(640.0f + 480.0f * FastSin(a), 360.0f - 270.0f * FastCos(a), 40.0f * v);
  }
}

void EzDrawDamageDirDrawer::Dot(tl_float32 x, tl_float32 y, tl_float32 radius) {
  if (!draw_) return;
  EzDrawState* state = draw_->GetState();
  if (!begun_) {
    begun_ = true;
    state->Reset();
    state->SetBlendMode(0);
    state->SetFrameSetting(7);
  }
  static const tl_float32 kColour[4] = {0.4f, 0.1f, 0.1f, 1.0f};
  state->SetColors(kColour, kColour);
  EzDrawSphere(Vec4{x, y, 0.0f, 1.0f}, draw_, radius);
}

}  // namespace NS_ZARN
