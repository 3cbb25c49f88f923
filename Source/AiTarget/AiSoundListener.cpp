// The normal listener (AiSoundListener.h) and the gate to the sound registries.
#include "Source/AiTarget/AiSoundListener.h"

#include <algorithm>
#include <cmath>

#include "Source/AiTarget/TargetCharaAccessor.h"
#include "Source/AiTarget/TargetingSystem.h"
#include "Source/AiTarget/TargetingSystemOwner.h"
#include "Source/AiTarget/TeamHostility.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"

namespace NS_ZARN {

namespace {

// Null until an offerer is set; while it is null, offering sounds does nothing.
AiSoundOfferer g_offerer = nullptr;
constexpr tl_float32 kEarRadiansPerDegree = 0.017453292f;

tl_float32 EarLength3(tl_float32 x, tl_float32 y, tl_float32 z) { return std::sqrt(x * x + y * y + z * z); }

// Whether the sphere at p with radius r touches the segment a-b.
bool EarSphereTouchesSegment(const Vec4& p, tl_float32 r, const Vec4& a, const Vec4& b) {
  const tl_float32 dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const tl_float32 len2 = dx * dx + dy * dy + dz * dz;
  tl_float32 t = 0.0f;
  // The parameter t is the point of the segment nearest to p, clamped to its ends. With a at 0, b
  // at 10 on x and p at x = 12, t is 1.2 and becomes 1, so the distance is measured from b. A
  // segment of no length keeps t at 0 and skips the division by zero.
  if (len2 > 0.0f) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2, 0.0f, 1.0f);
  return EarLength3(a.x + t * dx - p.x, a.y + t * dy - p.y, a.z + t * dz - p.z) <= r;
}

// The ear cone's vertical limit around centre c with length e, for a sound sphere.
bool EarElevationTest(const Vec4& c, tl_float32 e, const Vec4& p, tl_float32 r, tl_float32 vDeg) {
  const tl_float32 vx = p.x - c.x, vy = p.y - c.y, vz = p.z - c.z;
  const tl_float32 n = EarLength3(vx, vy, vz);
  // A sound at the centre has no direction to test, so it passes.
  if (n < 0.0001f) return true;
  if (vDeg < 90.0f) {
    const tl_float32 hl = std::sqrt(vx * vx + vz * vz);
    const tl_float32 hx = hl > 1e-5f ? vx / hl : 0.0f, hz = hl > 1e-5f ? vz / hl : 0.0f;
    const tl_float32 t = std::tan(vDeg * kEarRadiansPerDegree);
    // The sound lies steeper than the limit when its height exceeds the horizontal distance times
    // the tangent. At 45 degrees, 3 across and 4 up is steeper, since 3 < 4. Such a sound passes
    // only if its sphere reaches the edge line of the cone, drawn on the sound's own side, up or
    // down. Limits of 90 degrees and more skip this, because the tangent has no usable value
    // there.
    if (hl * t < std::fabs(vy)) {
      const tl_float32 up = vy > 0.0f ? t : -t;
      const Vec4 end{c.x + e * hx, c.y + e * up, c.z + e * hz, 1.0f};
      return EarSphereTouchesSegment(p, r, c, end);
    }
  }
  return n < e + r;
}

}  // namespace

void SetAiSoundOfferer(AiSoundOfferer offerer) { g_offerer = offerer; }

void OfferAiSounds(AiSoundListenerBase& listener, tl_int8 type) {
  if (g_offerer) g_offerer(listener, type);
}

// The outputs are written only on success; a handle of -1, a missing manager or an unknown
// character leaves them as they were.
bool LookUpAiSoundSource(tl_int32 handle, tl_int32* teamType, tl_float32* radius) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  ChrIns* chr = handle != -1 && man ? man->GetChrInsByHandle(handle) : nullptr;
  if (!chr) return false;
  *teamType = chr->GetTeamType();
  *radius = MakeSenseCandidate(*chr, false).radius;
  return true;
}

bool AiSoundNormalListener::Hears(const TargetingSystemOwner& owner, const Vec4& p, tl_float32 range,
                                  tl_float32 factor, tl_float32 sourceRadius) {
  // The hearing reduction may have used up the range, and such a sound is unheard even at the
  // listener's own position.
  if (range <= 0.0f) return false;
  const Vec4 l = owner.GetPosition();
  const tl_float32 vx = p.x - l.x, vy = p.y - l.y, vz = p.z - l.z;
  // The gap between the two bodies' surfaces, negative when they overlap.
  const tl_float32 d = EarLength3(vx, vy, vz) - owner.GetBodyRadius() - sourceRadius;
  // The rate is a percentage: 150 with a factor of 2 extends hearing by 3.
  const tl_float32 ext = static_cast<tl_float32>(owner.ThinkU16(npcthink::kEarValue)) / 100.0f * factor;
  if (d < range) return true;
  const bool row = owner.HasThinkRow();
  const tl_float32 vDeg = row ? owner.ThinkU8(npcthink::kEarVerticalHalfAngle) : 90.0f;
  const tl_float32 hDeg = row ? owner.ThinkU8(npcthink::kEarHorizontalHalfAngle) : 180.0f;
  // Neither angle limits the ear here, so the extension applies in every direction and no cone is
  // needed.
  if (vDeg >= 90.0f && hDeg >= 180.0f) return d < range + ext;
  if (hDeg >= 180.0f) return EarElevationTest(l, ext, p, range, vDeg);
  const Vec4 f = owner.GetForward();
  const tl_float32 h = hDeg * kEarRadiansPerDegree;
  if (f.x * vx + f.y * vy + f.z * vz >= d * std::cos(h)) return EarElevationTest(l, ext, p, range, vDeg);
  // Outside the fan: the sound's sphere cut by the vertical plane of the nearer edge.
  tl_float32 nx = vx, nz = vz, gx = f.x, gz = f.z;
  if (const tl_float32 nl = std::sqrt(nx * nx + nz * nz); nl > 0.0f) nx /= nl, nz /= nl;
  if (const tl_float32 gl = std::sqrt(gx * gx + gz * gz); gl > 0.0f) gx /= gl, gz /= gl;
  // The sign picks the fan edge on the sound's side. Facing +z with the sound toward +x gives s =
  // 1, and a half-angle of 30 degrees puts the edge at about (0.5, 0.87) in x and z.
  const tl_float32 s = gz * nx - gx * nz >= 0.0f ? 1.0f : -1.0f;
  const tl_float32 ex = std::cos(s * h) * gx + std::sin(s * h) * gz;
  const tl_float32 ez = -std::sin(s * h) * gx + std::cos(s * h) * gz;
  // The distance along the edge is t, and q is the sound's horizontal distance from the edge line.
  // Rounding can push the difference slightly below zero, so it is held at 0 before the root.
  const tl_float32 t = vx * ex + vz * ez;
  const tl_float32 q = std::sqrt(std::max(0.0f, vx * vx + vz * vz - t * t));
  if (q > range) return false;
  const Vec4 cut{l.x + t * ex, p.y, l.z + t * ez, 1.0f};
  // The plane cuts the sphere in a smaller circle: range 5 with q = 3 leaves a radius of 4. That
  // circle, at the sound's own height, then stands in for the sound in the elevation test.
  return EarElevationTest(l, ext, cut, std::sqrt(range * range - q * q), vDeg);
}

// Drops the sound unless its source resolves to a character of a hostile team and the hearing test
// passes, then keeps it if nothing valid is held or it is nearer.
void AiSoundNormalListener::OnSound(const AiSoundEntry& sound) {
  if (!owner_ || !result_ || !lookup_) return;
  tl_int32 team = 0;
  tl_float32 sourceRadius = 0.0f;
  if (!lookup_(sound.source, &team, &sourceRadius)) return;
  if (!IsTeamHostile(owner_->GetTeamType(), team)) return;
  tl_float32 a = sound.loudness, b = sound.loudnessAlt;
  if (owner_->HasSpEffectPredicate2()) a = b = 1.0f;
  const tl_float32 factor = owner_->UsesFullConcealment() ? b : a;
  // The reduction is converted to float before subtracting, so the range can go negative (10 less
  // 15 is -5), which the hearing test rejects.
  const tl_float32 range = sound.range - static_cast<tl_float32>(owner_->ThinkU16(npcthink::kHearingReduction));
  const Vec4 p{sound.position[0], sound.position[1], sound.position[2], sound.position[3]};
  if (!Hears(*owner_, p, range, factor, sourceRadius)) return;
  if (!result_->IsValid()) {
    result_->SetPosition(p);
    return;
  }
  const Vec4 l = owner_->GetPosition();
  const Vec4& held = result_->Position();
  const tl_float32 dNew = EarLength3(p.x - l.x, p.y - l.y, p.z - l.z) - owner_->GetBodyRadius() - sourceRadius;
  const tl_float32 dHeld = EarLength3(held.x - l.x, held.y - l.y, held.z - l.z);
  // The comparison is strict, so equal distances leave the held sound in place.
  if (dNew < dHeld) result_->SetPosition(p);
}

}  // namespace NS_ZARN
