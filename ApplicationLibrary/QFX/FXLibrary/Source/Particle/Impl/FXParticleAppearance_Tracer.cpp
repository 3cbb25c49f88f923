/*
 * Keeps the history behind a ribbon, rebuilds its newest end at every step and turns it into
 * vertices. Init sizes one memory block and splits it into parallel arrays; until it succeeds,
 * Update and BuildVertices do nothing. Points are stored oldest first: committed ones, then
 * temporary ones that the next Update throws away, then one uncounted look-ahead entry. After the
 * first point, Append adds the rest, and a commit merely moves the border between the two counts.
 * Drawing is const and evaluates its slots from a copy of the seed.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Tracer.h"

#include <cmath>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBuilderHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxTracerBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace QFX {

namespace {

constexpr char kTracerSource[] = "Source/Particle/Impl/FXParticleAppearance_Tracer";
typedef FXTracerBlock TB;

// Two points closer than this are one.
constexpr tl_float32 kTracerMinimumStep = 1.1920929e-7f;

// The generator all tracers share, seeded once on first use.
FXRandom& TracerRandom() {
  // Each Init draws two numbers from here, so a tracer's seeds depend on how many tracers were
  // initialised before it.
  static FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  return random;
}

// An entry of another kind counts as no companion, so its slot is described without one.
FXParam* FloatSequenceOrNull(FXParamSet* list, tl_int32 index) {
  return FXBlockArgs::Kind(list, index) == kFXDataFloatSequence ? FXBlockArgs::Entry(list, index) : nullptr;
}

// Works in double and rounds once at the end, so the squares of very large or very small
// differences neither overflow nor vanish as they could in float.
tl_float32 Distance(const tl_float32 a[3], const tl_float32 b[3]) {
  const tl_float64 dx = static_cast<tl_float64>(a[0]) - b[0], dy = static_cast<tl_float64>(a[1]) - b[1],
                   dz = static_cast<tl_float64>(a[2]) - b[2];
  return static_cast<tl_float32>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// p0 + (p1 - p0) u per coordinate.
void Lerp3(tl_float32 out[3], const tl_float32 p0[3], const tl_float32 p1[3], tl_float32 u) {
  for (int k = 0; k < 3; ++k) out[k] = QfxMulAdd(QfxSub(p1[k], p0[k]), u, p0[k]);
}

}  // namespace

// The count test covers the entries up to 26. The later ones used here, 27, 32, 34 and 35, each
// have a fallback, so a list of exactly 27 entries still builds a block.
FXClusterPart* FXParticleAppearance_Tracer::CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap) {
  if (!list || list->count < kMinimumEntries) return nullptr;
  FXParam* widthCompanion = FloatSequenceOrNull(list, 7);
  FXParam* colourCompanion = FloatSequenceOrNull(list, 16);
  FXParam* colour = FXBlockArgs::Entry(list, 17);
  // The count is tested before the entry is fetched; a short list and an empty entry both end with
  // the empty float parameter.
  FXParam* entry34 = list->count > 34 && FXBlockArgs::Entry(list, 34) ? FXBlockArgs::Entry(list, 34)
                                                                       : FXGetEmptyFloatParam();
  const FXParamSlotSpec slots[] = {
      {TB::kTextureRow, FXBlockArgs::Entry(list, 3)},
      {TB::kLengthScale, FXBlockArgs::Entry(list, 4)},
      {TB::kEntry34, entry34},
      {TB::kWidth, FXBlockArgs::Entry(list, 8), 0, false, 1.0f, 1.0f, widthCompanion},
      {TB::kColour, colour, 0, false, 1.0f, 1.0f, colourCompanion},
      {TB::kColour + 8, colour, 1, false, 1.0f, 1.0f, colourCompanion},
      {TB::kColour + 16, colour, 2, false, 1.0f, 1.0f, colourCompanion},
      {TB::kColour + 24, colour, 3, false, 1.0f, 1.0f, colourCompanion},
      {TB::kTranslucent, FXBlockArgs::Entry(list, 18)},
      {TB::kBackwardFade, FXBlockArgs::Entry(list, 13)},
      {TB::kForwardFade, FXBlockArgs::Entry(list, 14)},
  };
  FXParamBlockWriter writer;
  if (!writer.Measure(TB::kBytes, slots, sizeof(slots) / sizeof(slots[0]))) return nullptr;
  if (!writer.Write(kTypeCode, heap)) return nullptr;
  const tl_int32 n = FXBlockArgs::Int(list, 12);
  // Entry 26 gates entry 25: at 0 or below the integer is stored as 0. The float itself is held to
  // 0 to 1, so 1.7 is stored as 1 and -0.5 as 0.
  const tl_float32 optionalFloat = FXBlockArgs::Float(list, 26);
  writer.PutFloat(TB::kHeaderFloat1, FXBlockArgs::Float(list, 21));
  writer.PutFloat(TB::kFadeTime, FXBlockArgs::Float(list, 15));
  writer.PutInt(TB::kTexture, FXBlockArgs::Int(list, 0));
  writer.PutInt(TB::kSecondTexture, FXBlockArgs::Int(list, 1));
  writer.PutInt(TB::kFacingMode, FXBlockArgs::Int(list, 5));
  writer.PutInt(TB::kBlendMode, FXBlockArgs::Int(list, 6));
  writer.PutInt(TB::kTextureRows, FXBlockArgs::Int(list, 2));
  writer.PutFloat(TB::kCommitInterval, FXBlockArgs::Float(list, 9));
  writer.PutFloat(TB::kPointLifetime, FXBlockArgs::Float(list, 10));
  writer.PutInt(TB::kMaximumCommits, FXBlockArgs::Int(list, 11));
  writer.PutInt(TB::kInterpolationNum, n > 0 ? n : 0);
  writer.PutFloat(TB::kSmoothing, FXBlockArgs::Float(list, 35, 0.0f));
  writer.PutInt(TB::kDrawSetting, FXBlockArgs::Int(list, 20));
  writer.PutInt(TB::kLightingSet, FXBlockArgs::Int(list, 19));
  writer.PutFloat(TB::kExtraFloat, FXBlockArgs::Float(list, 27, 0.0f));
  writer.PutInt(TB::kOptionalInt, optionalFloat > 0.0f ? FXBlockArgs::Int(list, 25) : 0);
  writer.PutFloat(TB::kOptionalFloat, optionalFloat < 0.0f ? 0.0f : optionalFloat > 1.0f ? 1.0f : optionalFloat);
  writer.PutInt(TB::kAgeFade, FXBlockArgs::Int(list, 32, 0));
  return writer.Finish(kTracerSource, __LINE__);
}

FXParticleAppearance_Tracer::~FXParticleAppearance_Tracer() {
  if (allocator_ && arrays_) allocator_->Free(arrays_);
  arrays_ = nullptr;
}

tl_int32 FXParticleAppearance_Tracer::GetFacingMode() const { return FXParamBlockView(block_).Int(TB::kFacingMode); }

// Zero, a negative number or NaN fails the comparison and becomes a sixtieth of a second, which
// also keeps Init from dividing by zero.
tl_float32 FXParticleAppearance_Tracer::GetCommitInterval() const {
  const tl_float32 interval = FXParamBlockView(block_).Float(TB::kCommitInterval);
  return interval > 0.0f ? interval : static_cast<tl_float32>(1.0 / 60.0);
}

// A second call after a success returns at once and keeps the history and seeds. A failure leaves
// arrays_ null, so Init can be called again.
bool FXParticleAppearance_Tracer::Init(const FXParticle& particle, TLKR::TLAllocator* allocator) {
  if (arrays_) return true;
  allocator_ = allocator;
  if (!allocator) return false;
  const FXParamBlockView view(block_);
  // One commit adds np points; two commits' worth and the look-ahead must always fit.
  const tl_uint32 mostNp = (kMostEntries - 3) / 2;
  // np is the points of one commit: the stored in-between points plus the logged position, so 3
  // stored gives 4. The cap of (4096 - 3) / 2 = 2046 keeps 2 * np + 2 at 4094, within the largest
  // capacity of 4095.
  const tl_int32 stored = view.Int(TB::kInterpolationNum);
  const tl_uint32 np = (stored > 0 ? static_cast<tl_uint32>(stored) + 1 : 1u) < mostNp
                           ? (stored > 0 ? static_cast<tl_uint32>(stored) + 1 : 1u)
                           : mostNp;
  interpolationNum_ = np - 1;
  const tl_float64 interval = GetCommitInterval();
  // k, the rate and the points alive together, each bounded to the library's most.
  tl_float64 k = std::floor(static_cast<tl_float64>(np) / interval * 60.0 + 0.5);
  // The negated comparison also turns NaN into 0, which must not reach the integer cast below.
  if (!(k >= 0.0)) k = 0.0;
  if (k > 1e9) k = 1e9;
  // The rate is np per interval, rounded up to a multiple of 1/30. With np 4 and an interval of
  // 0.1, k is 2400, halves 1200 and the rate 40 points a second; a lifetime of 2 then keeps 80
  // alive.
  const tl_int64 halves = (static_cast<tl_int64>(k) + 1) / 2;
  const tl_float32 rate = static_cast<tl_float32>(static_cast<tl_float64>(halves) / 30.0);
  const tl_float32 lifetime = view.Float(TB::kPointLifetime);
  const tl_float32 life = lifetime < 0.0f ? 0.0f : lifetime;
  tl_float64 alive = std::ceil(static_cast<tl_float64>(QfxMul(rate, life)));
  if (!(alive >= 0.0)) alive = 0.0;
  const tl_uint64 simultaneous = alive > kMostEntries ? kMostEntries : static_cast<tl_uint64>(alive);
  const tl_int32 most = view.Int(TB::kMaximumCommits);
  // A negative maximum means no limit by commits; a maximum of 5 with np 4 allows 20 points.
  const tl_uint64 limit = most < 0 ? 0xFFFFFFFFull : static_cast<tl_uint64>(most) * np;
  // The smaller count wins: 80 alive against a limit of 20 gives 20 + 2 = 22. The lower bound
  // comes next and the upper one last, which leaves an entry for the look-ahead.
  tl_uint64 capacity = (limit < simultaneous ? limit : simultaneous) + 2;
  if (capacity < 2 * np + 2) capacity = 2 * np + 2;
  if (capacity > kMostEntries - 1) capacity = kMostEntries - 1;
  capacity_ = static_cast<tl_uint32>(capacity);
  // One entry more than the capacity, rounded up to a multiple of four: 22 gives 24. Whole fours
  // also keep each array on a 16-byte boundary, as the block starts on one.
  arrayEntries_ = ((capacity_ + 1 + 3) / 4) * 4;
  // Time, three coordinates and U make five arrays; the three axis arrays exist for facing mode 1
  // alone. Otherwise axis_ stays null, which is why its writers test it first.
  const tl_uint32 arrayCount = GetFacingMode() == 1 ? 8 : 5;
  const tl_size arrayBytes = static_cast<tl_size>(arrayEntries_) * 4;
  arrays_ = allocator->AllocateAligned(arrayBytes * arrayCount, 16);
  if (!arrays_) return false;
  std::memset(arrays_, 0, arrayBytes * arrayCount);
  tl_float32* at = static_cast<tl_float32*>(arrays_);
  birthTick_ = at;
  for (int a = 0; a < 3; ++a) curr_[a] = at + arrayEntries_ * (1 + a);
  currU_ = at + arrayEntries_ * 4;
  if (arrayCount == 8) {
    for (int a = 0; a < 3; ++a) axis_[a] = at + arrayEntries_ * (5 + a);
  }
  emitTickA_ = 0.0f;
  // The largest float keeps the test t > emitTickB_ false until the first commit, as there is no
  // pair of commits to curve between before that.
  emitTickB_ = 3.4028235e38f;
  const Mtx34& m = particle.particleToWorldMat;
  // Column 3 of the matrix is the position and column 2 its Z axis. All three logs start at the
  // same point, so the first curve has a defined neighbour on its old side.
  for (int a = 0; a < 3; ++a) {
    logA_[a] = logB_[a] = logC_[a] = m.m[a][3];
    curr_[a][0] = m.m[a][3];
    tanA_[a] = tanB_[a] = m.m[a][2];
    if (axis_[a]) axis_[a][0] = m.m[a][2];
  }
  committedLength_ = 0.0f;
  birthTick_[0] = 0.0f;
  currU_[0] = 0.0f;
  committedCount_ = 1;
  temporaryCount_ = 0;
  FXRandom& random = TracerRandom();
  emitSeed_ = random.NextUInt();
  seed_ = random.NextUInt();
  return true;
}

// Only an appended point moves previous, so after a refusal the next length is measured from the
// last point kept. With advance false the point gets its U but the cursor stays where it was.
bool FXParticleAppearance_Tracer::Append(const tl_float32 p[3], tl_float32 time, const tl_float32 axis[3],
                                         tl_float32 lengthScale, tl_float32* cursor, bool advance,
                                         tl_float32 previous[3]) {
  const tl_float32 length = Distance(p, previous);
  if (!(length > kTracerMinimumStep)) return false;
  const tl_uint32 at = committedCount_ + temporaryCount_;
  // A full history takes no more points this step.
  if (at >= capacity_) return false;
  birthTick_[at] = time;
  for (int k = 0; k < 3; ++k) {
    curr_[k][at] = p[k];
    if (axis_[k]) axis_[k][at] = axis[k];
    previous[k] = p[k];
  }
  const tl_float32 u = QfxMulAdd(length, lengthScale, *cursor);
  if (advance) *cursor = u;
  currU_[at] = u;
  ++temporaryCount_;
  return true;
}

void FXParticleAppearance_Tracer::Update(FXBounds* box, const FXParticle& particle, const FXExternalValues* context) {
  if (!arrays_) return;
  const FXParamBlockView view(block_);
  const tl_float32 t = particle.currentAge;
  const tl_uint32 n = interpolationNum_, np = n + 1;
  const tl_float32 lifetime = view.Float(TB::kPointLifetime);
  const tl_float32 life = lifetime < 0.0f ? 0.0f : lifetime;
  // 1-3: expire from the front, make room, move the rest forward.
  tl_uint32 dropped = 0;
  const tl_uint32 committed = committedCount_;
  // A long history loses a whole commit's worth at once, when the point at index np has expired:
  // with np 4 and a life of 0.5, birthTick_[4] at 1.0 lets points 0 to 3 go once t passes 1.5. A
  // short one loses single points and may become empty.
  if (committed > np + 1) {
    if (QfxAdd(birthTick_[np], life) < t) dropped = np;
  } else {
    while (dropped < committed && QfxAdd(birthTick_[dropped], life) <= t) ++dropped;
  }
  // The way to the particle takes up to np points, the curve another np, and one entry is spare:
  // with np 4 that is 5 or 9.
  const tl_uint32 need = np + 1 + (t > emitTickB_ ? np : 0);
  const tl_uint32 room = capacity_ + dropped - committed;
  // When room is short, more of the oldest points go. Capacity 10 with 5 committed and 9 needed
  // leaves room for 5, so 4 are dropped and 1 stays.
  if (room < need) dropped = dropped + (need - room) < committed ? dropped + (need - room) : committed;
  if (dropped > 0) {
    const tl_uint32 rest = committed - dropped;
    // One index describes one point across all arrays, so they must shift by the same amount. The
    // ranges can overlap, hence memmove.
    tl_float32* arrays[8] = {birthTick_, curr_[0], curr_[1], curr_[2], currU_, axis_[0], axis_[1], axis_[2]};
    for (tl_float32* a : arrays) {
      if (a) std::memmove(a, a + dropped, static_cast<tl_size>(rest) * 4);
    }
    committedCount_ = rest;
  }
  // 4-6.
  const Mtx34& m = particle.particleToWorldMat;
  const tl_float32 pc[3] = {m.m[0][3], m.m[1][3], m.m[2][3]};
  const tl_float32 ac[3] = {m.m[0][2], m.m[1][2], m.m[2][2]};
  temporaryCount_ = 0;
  // The copy leaves emitSeed_ unchanged, so each step evaluates the length scale from the same
  // seed.
  tl_uint32 seed = emitSeed_;
  const tl_float32 lengthScale = QfxMul(QfxEvaluateParamSlot(view.Slot(TB::kLengthScale), t, context, &seed), 0.01f);
  tl_float32 w = committedLength_;
  // The committed points end at logB_, so the first length is measured from there. Before the
  // first commit it equals logA_.
  tl_float32 previous[3] = {logB_[0], logB_[1], logB_[2]};
  // 7: the Catmull-Rom segment between the two newest commits, then logA.
  tl_uint32 spline = 0;
  if (t > emitTickB_) {
    for (tl_uint32 j = 0; j < n; ++j) {
      // u is 1 at logB_ and 0 at logA_, so the points are appended oldest first: n = 3 gives 0.75,
      // 0.5 and 0.25.
      const tl_float64 u = static_cast<tl_float64>(n - j) / static_cast<tl_float64>(n + 1);
      const tl_float32 uf = static_cast<tl_float32>(u);
      const tl_float64 u2 = u * u, u3 = u2 * u;
      const tl_float64 h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
      tl_float32 p[3], axis[3];
      for (int k = 0; k < 3; ++k) {
        // Each tangent is half the difference of the two neighbours, taken in the direction of u,
        // against time. The particle's present position is the neighbour beyond logA_, so the
        // curve keeps bending with it until a commit fixes it.
        const tl_float64 m0 = 0.5 * (static_cast<tl_float64>(logB_[k]) - pc[k]);
        const tl_float64 m1 = 0.5 * (static_cast<tl_float64>(logC_[k]) - logA_[k]);
        p[k] = static_cast<tl_float32>(h00 * logA_[k] + h10 * m0 + h01 * logB_[k] + h11 * m1);
      }
      Lerp3(axis, tanA_, tanB_, uf);
      const tl_float32 time = QfxMulAdd(QfxSub(emitTickB_, emitTickA_), uf, emitTickA_);
      if (Append(p, time, axis, lengthScale, &w, true, previous)) ++spline;
    }
    // spline counts only what Append accepted, so a commit cannot take in a point that was
    // refused.
    if (Append(logA_, emitTickA_, tanA_, lengthScale, &w, true, previous)) ++spline;
  }
  // 8: straight on toward the particle.
  for (tl_uint32 j = 0; j < n; ++j) {
    // These points stay temporary even when this step commits; the next step lays the curve over
    // the same stretch.
    const tl_float32 u = static_cast<tl_float32>(static_cast<tl_float64>(n - j) / static_cast<tl_float64>(n + 1));
    tl_float32 p[3], axis[3];
    Lerp3(p, pc, logA_, u);
    Lerp3(axis, ac, tanA_, u);
    Append(p, QfxMulAdd(QfxSub(emitTickA_, t), u, t), axis, lengthScale, &w, true, previous);
  }
  // 9: the particle itself; its length does not carry on.
  Append(pc, t, ac, lengthScale, &w, false, previous);
  // 11: the look-ahead entry behind the last (not counted).
  const tl_uint32 points = committedCount_ + temporaryCount_;
  if (points > 1) {
    for (int k = 0; k < 3; ++k) {
      // Continues the last direction beyond the particle: x at 2 and 3 with the particle at 3
      // gives 4. The index is at most capacity_, which the arrays have an entry for.
      curr_[k][points] = QfxAdd(pc[k], QfxSub(curr_[k][points - 1], curr_[k][points - 2]));
      if (axis_[k]) axis_[k][points] = axis_[k][points - 1];
    }
    birthTick_[points] = t;
    currU_[points] = 0.0f;
  }
  // 13: commit.
  if (QfxSub(t, emitTickA_) > GetCommitInterval()) {
    // The curve's points are the first temporary ones, so moving the border commits them in place.
    // The sum of the counts is unchanged, and the look-ahead remains right behind the last point.
    // One Update commits at most once, however long the step.
    committedCount_ += spline;
    temporaryCount_ -= spline;
    emitTickB_ = emitTickA_;
    emitTickA_ = t;
    for (int k = 0; k < 3; ++k) {
      // The shift runs from the oldest log to the newest; in another order a position would be
      // overwritten before it was passed on.
      logC_[k] = logB_[k];
      logB_[k] = logA_[k];
      logA_[k] = pc[k];
      tanB_[k] = tanA_[k];
      tanA_[k] = ac[k];
    }
    committedLength_ = w;
  }
  // 14: smoothing of the committed points.
  const tl_float32 f = view.Float(TB::kSmoothing);
  if (f > 0.0f) {
    // Moves each point the fraction f toward its newer neighbour: x = 0 beside 4 with f = 0.25
    // becomes 1. Ascending order reads the neighbour before it moves, and the newest committed
    // point stays put. This repeats every step, so the shift adds up, while times and U are kept.
    for (tl_uint32 i = 1; i < committedCount_; ++i) {
      for (int k = 0; k < 3; ++k) curr_[k][i - 1] = QfxMulAdd(QfxSub(curr_[k][i], curr_[k][i - 1]), f, curr_[k][i - 1]);
    }
  }
  // 15: the bounds, grown by the widest ribbon.
  if (!box) return;
  Vec4 lo, hi;
  // The count leaves out the look-ahead entry. A missing box ends the method only just before
  // this, since the history has to advance without one too.
  QfxComputePositionBounds(&lo, &hi, GetPointCount(), curr_[0], curr_[1], curr_[2]);
  const tl_float32 r = QfxMul(QfxEvaluateParamSlotBound(view.Slot(TB::kWidth), context), particle.scaleX);
  box->min = Vec4{QfxSub(lo.x, r), QfxSub(lo.y, r), QfxSub(lo.z, r), lo.w};
  box->max = Vec4{QfxAdd(hi.x, r), QfxAdd(hi.y, r), QfxAdd(hi.z, r), hi.w};
}

tl_float32 FXParticleAppearance_Tracer::DrawAlpha(const FXParticle& particle, const FXExternalValues* context) const {
  const FXParamBlockView view(block_);
  tl_uint32 seed = seed_;
  const tl_float32 alpha = QfxEvaluateParamSlot(view.Slot(TB::kColour + 24), particle.currentAge, context, &seed);
  const tl_float32 fadeTime = view.Float(TB::kFadeTime);
  const tl_float32 over = QfxSub(particle.currentAge, particle.endTime);
  tl_float32 gone;
  // An age 0.2 past the end with a fade time of 0.5 gives gone = 0.4 and keeps 0.6 of the alpha.
  // Without a fade time the ribbon vanishes as soon as the end is passed, and nothing is divided
  // by zero.
  if (fadeTime > 0.0f) {
    gone = static_cast<tl_float32>(static_cast<tl_float64>(over) / fadeTime);
    gone = QfxFloatSaturate(&gone);
  } else {
    gone = over > 0.0f ? 1.0f : 0.0f;
  }
  return QfxMul(alpha, QfxSub(1.0f, gone));
}

FXTracerRibbon FXParticleAppearance_Tracer::EvaluateRibbon(const FXParticle& particle, const FXExternalValues* context,
                                                           tl_float32 alpha) const {
  FXTracerRibbon k = {};
  const FXParamBlockView view(block_);
  const tl_float32 t = particle.currentAge;
  tl_uint32 seed = seed_;
  // The slots share one running seed, which an evaluation can change, so the order of these calls
  // is part of the result.
  auto eval = [&](tl_uint32 offset) { return QfxEvaluateParamSlot(view.Slot(offset), t, context, &seed); };
  const tl_uint32 pc = particle.packedColor;
  // The packed colour holds alpha in the top byte, then red, green and blue; a byte of 255 becomes
  // 1.0 and leaves the slot's value as it is.
  auto channel = [pc](int shift) {
    return static_cast<tl_float32>(static_cast<tl_float64>((pc >> shift) & 0xFFu) / 255.0);
  };
  k.radius = QfxMul(eval(TB::kWidth), particle.scaleX);
  k.colour[0] = QfxMul(eval(TB::kColour), channel(16));
  k.colour[1] = QfxMul(eval(TB::kColour + 8), channel(8));
  k.colour[2] = QfxMul(eval(TB::kColour + 16), channel(0));
  k.colour[3] = QfxMul(alpha, channel(24));
  // A span of 0 goes to the builders when the block's age fade is off.
  k.logLifeSpan = view.Int(TB::kAgeFade) != 0 ? view.Float(TB::kPointLifetime) : 0.0f;
  k.translucent = eval(TB::kTranslucent);
  const tl_int32 storedRows = view.Int(TB::kTextureRows);
  const tl_float64 rows = storedRows > 0 ? storedRows : 1;
  // The row wraps around the sheet: 5.7 with 4 rows gives floor 5, remainder 1, so vStep and
  // currV0 are both 0.25. An infinite or NaN value ends as NaN and is replaced by row 0.
  tl_float64 row = std::fmod(std::floor(static_cast<tl_float64>(eval(TB::kTextureRow))), rows);
  if (!(row == row)) row = 0.0;
  k.vStep = static_cast<tl_float32>(1.0 / rows);
  k.currV0 = QfxMul(k.vStep, static_cast<tl_float32>(row));
  const tl_float32 count = static_cast<tl_float32>(GetPointCount());
  // The fade slots are percentages of the ribbon's points: 20 with 50 points gives 10.
  k.backwardFadeNum = QfxMul(QfxMul(eval(TB::kBackwardFade), count), 0.01f);
  k.forwardFadeNum = QfxMul(QfxMul(eval(TB::kForwardFade), count), 0.01f);
  k.currentTick = t;
  return k;
}

// out needs room for two vertices per point. The facing mode is the caller's and may differ from
// the block's, but mode 1 needs the axes that Init allocates only when the block asks for it.
tl_uint32 FXParticleAppearance_Tracer::BuildVertices(FXBillboardVertex* out, const FXParticle& particle,
                                                     const FXExternalValues* context, const Mtx44& camera,
                                                     tl_float32 alpha, tl_int32 facingMode) const {
  const tl_uint32 points = GetPointCount();
  if (!arrays_ || !out || points < 2 || facingMode < 0 || facingMode > 3) return 0;
  if (facingMode == 1 && !axis_[0]) return 0;
  const FXTracerRibbon k = EvaluateRibbon(particle, context, alpha);
  const tl_float32 t = k.currentTick, logLifeSpan = k.logLifeSpan, translucent = k.translucent, radius = k.radius,
                   currV0 = k.currV0, vStep = k.vStep, r = k.colour[0], g = k.colour[1], b = k.colour[2],
                   a = k.colour[3], backward = k.backwardFadeNum, forward = k.forwardFadeNum;
  // Whole groups of four go to the wide builders and the rest to the single ones: 10 points make 2
  // groups and a tail of 2 from point 8, whose vertices start at out + 16.
  const tl_uint32 groups = points / 4, tail = points % 4, first = 4 * groups;
  const Vec4 cam = camera.Row(3);
  static const tl_float32 kWorldY[3][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}};
  static const tl_float32 kWorldX[3][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  const tl_float32* axis[3] = {axis_[0], axis_[1], axis_[2]};
  tl_uint32 stride = 1;
  if (facingMode >= 2) {
    const tl_float32 (*constant)[4] = facingMode == 2 ? kWorldY : kWorldX;
    for (int k = 0; k < 3; ++k) axis[k] = constant[k];
    // Stride 0 makes every group read the same four constants.
    stride = 0;
  }
  if (groups > 0) {
    if (facingMode == 0) {
      QfxBuildTracerVerticesFacing4(out, groups, birthTick_, curr_[0], curr_[1], curr_[2], currU_, t, cam.x, cam.y,
                                    cam.z, logLifeSpan, translucent, radius, currV0, vStep, r, g, b, a, 0, points,
                                    backward, forward);
    } else {
      QfxBuildTracerVerticesAxis4(out, groups, birthTick_, curr_[0], curr_[1], curr_[2], currU_, axis[0], axis[1],
                                  axis[2], stride, t, logLifeSpan, translucent, radius, currV0, vStep, r, g, b, a, 0,
                                  points, backward, forward);
    }
  }
  if (tail > 0) {
    FXBillboardVertex* at = out + 2 * first;
    if (facingMode == 0) {
      QfxBuildTracerVerticesFacing1(at, tail, birthTick_ + first, curr_[0] + first, curr_[1] + first,
                                    curr_[2] + first, currU_ + first, t, cam.x, cam.y, cam.z, logLifeSpan,
                                    translucent, radius, currV0, vStep, r, g, b, a, first, points, backward, forward);
    } else {
      // The constant axes hold just four floats, so only logged axes are moved on to the tail's
      // first point; the constants would be read past their end.
      const tl_uint32 skip = stride != 0 ? first : 0;
      QfxBuildTracerVerticesAxis1(at, tail, birthTick_ + first, curr_[0] + first, curr_[1] + first,
                                  curr_[2] + first, currU_ + first, axis[0] + skip, axis[1] + skip, axis[2] + skip,
                                  stride, t, logLifeSpan, translucent, radius, currV0, vStep, r, g, b, a, first,
                                  points, backward, forward);
    }
  }
  return 2 * points;
}

}  // namespace QFX
