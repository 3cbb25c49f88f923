/*
 * Plays rumbles from a bank in a fixed pool and mixes them into one shake transform and two motor
 * strengths. StartRumble claims a free slot, Update advances or retires the active ones, and
 * GetOutput evaluates them for a listener without changing them. The array order_ holds every slot
 * number once: the first activeCount_ are active and the rest are free. Starting and retiring only
 * move that border and swap numbers, so the instances stay in place.
 */
#include "Source/Input/RumbleManImp.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Input/ZarnSixaxis.h"

namespace NS_ZARN {

namespace {
RumbleManImp* g_instance = nullptr;
// Remembered from Create, because Destroy must return the memory to the same heap.
TLKR::TLAllocator* g_instanceHeap = nullptr;
// Read when the manager is constructed, so the source has to be set before Create for the bank to
// be found.
const RumbleBankSource* g_bankSource = nullptr;
}  // namespace

// Searches from the front, so the first of several entries with the same id wins.
const RumbleBankEntry* FindEntry(const RumbleBank* bank, tl_int32 id) {
  if (!bank || !bank->entries) return nullptr;
  for (tl_int32 i = 0; i < bank->count; ++i) {
    if (bank->entries[i].id == id) return &bank->entries[i];
  }
  return nullptr;
}

namespace {

// The 4 x 4 forms of the vector sum and difference, row by row, and the product
// out = a x b (row-major).
void Mtx44Subtract(float (&out)[16], const float (&a)[16], const float (&b)[16]) {
  for (int i = 0; i < 16; ++i) out[i] = a[i] - b[i];
}
void Mtx44Add(float (&out)[16], const float (&a)[16], const float (&b)[16]) {
  for (int i = 0; i < 16; ++i) out[i] = a[i] + b[i];
}
void Mtx44Multiply(float (&out)[16], const float (&a)[16], const float (&b)[16]) {
  // The product is built in a temporary because out may be one of the inputs: Evaluate passes its
  // running transform as both b and out.
  float r[16];
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[4 * row + k] * b[4 * k + col];
      r[4 * row + col] = sum;
    }
  for (int i = 0; i < 16; ++i) out[i] = r[i];
}
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The value of the first tested segment covering the frame.
bool SampleMotor(tl_int16 frame, const RumbleSegment* segments, tl_uint16 count, tl_uint8* value) {
  if (!segments) return false;
  for (tl_int32 i = 0; i + 1 < count; ++i) {
    const RumbleSegment& s = segments[i];
    const tl_int16 d = static_cast<tl_int16>(frame - s.startFrame);
    // A segment covers its start frame but not the frame at start plus length. A length of 0 is
    // always skipped, which also keeps the division below from dividing by zero.
    if (d < 0 || d >= s.length) continue;
    // Linear in whole numbers, rising or falling. From 200 to 100 over 20 frames, 5 frames in,
    // delta is -100 x 5 / 20 = -25 and the value is 175.
    const tl_int32 delta = (static_cast<tl_int32>(s.endValue) - s.startValue) * d / s.length;
    *value = static_cast<tl_uint8>(s.startValue + delta);
    return true;
  }
  return false;
}

}  // namespace

// A fresh instance has no entry, so it adds nothing to the output until Start is called.
RumbleIns::RumbleIns()
    : position{0.0f, 0.0f, 0.0f, 1.0f},
      nearRadius(1.0f),
      farRadius(2.0f),
      positional(1),
      timed(1),
      groupMask(0),
      spare(0),
      entry(nullptr),
      elapsed(0.0f) {}

// Overwrites every field, so a reused slot keeps nothing of its previous rumble.
void RumbleIns::Start(const float (&positionSource)[4], const float (&radii)[2], tl_uint32 flags,
                      const RumbleBankEntry* newEntry) {
  for (int i = 0; i < 4; ++i) position[i] = positionSource[i];
  nearRadius = radii[0];
  farRadius = radii[1];
  // The flags carry one byte per field, lowest first: 0x00020101 gives positional 1, timed 1,
  // groupMask 2 and spare 0.
  positional = static_cast<tl_uint8>(flags);
  timed = static_cast<tl_uint8>(flags >> 8);
  groupMask = static_cast<tl_uint8>(flags >> 16);
  spare = static_cast<tl_uint8>(flags >> 24);
  entry = newEntry;
  elapsed = 0.0f;
}

// The exact end still counts as running, which matches the strict comparison in Advance.
bool RumbleIns::HasEntryTimeLeft() const { return entry && elapsed <= entry->duration; }

bool RumbleIns::Advance(float dt) {
  elapsed = static_cast<float>(static_cast<double>(elapsed) + dt);
  // True tells Update to retire the rumble. An untimed one is not retired here even after its
  // duration, although Evaluate then adds nothing for it.
  return timed && entry && elapsed > entry->duration;
}

RumbleIns::Vibration RumbleIns::SampleVibration(float time, const RumbleVibrationCurve* curve) {
  Vibration v{0, 0, false};
  if (!curve) return v;
  // Curves run at 30 frames per second and the fraction is cut off: 0.5 s is frame 15, and 0.05 s
  // is frame 1.
  const tl_int16 frame = static_cast<tl_int16>(static_cast<tl_int32>(static_cast<double>(time) * 30.0));
  // The motors are sampled separately; one without a matching segment stays at 0 while found may
  // still be set by the other.
  if (SampleMotor(frame, curve->lowSegments, curve->lowCount, &v.low)) v.found = true;
  if (SampleMotor(frame, curve->highSegments, curve->highCount, &v.high)) v.found = true;
  return v;
}

void RumbleIns::Evaluate(const float (&listener)[4], RumbleOutput& result) const {
  if (!HasEntryTimeLeft()) return;
  float intensity = 1.0f;
  if (positional) {
    const float dx = listener[0] - position[0], dy = listener[1] - position[1], dz = listener[2] - position[2];
    const float q = dx * dx + dy * dy + dz * dz;
    // A listener exactly at the far radius gets nothing. The negated form also rejects a distance
    // that is not a number.
    if (!(q < farRadius * farRadius)) return;
    const float r = std::sqrt(q);
    // Full strength inside the near radius, then a linear fall to the far one: with radii 1 and 2,
    // a distance of 1.5 gives 0.5.
    intensity = r < nearRadius ? 1.0f : (farRadius - r) / (farRadius - nearRadius);
  }
  if (entry->shakeAnimation) {
    float m[16];
    entry->shakeAnimation->EvaluateTransform(elapsed, m);
    // Fades the shake towards identity by scaling only its difference from identity. At intensity
    // 0.5 an offset of 4 becomes 2, while a diagonal 1 stays 1. Scaling the matrix itself would
    // shrink the view as well.
    if (positional) {
      float diff[16];
      Mtx44Subtract(diff, m, kIdentity);
      for (float& f : diff) f *= intensity;
      Mtx44Add(m, kIdentity, diff);
    }
    // The new shake goes on the left of what has been gathered, so the result can depend on the
    // order of the active rumbles.
    Mtx44Multiply(result.transform, m, result.transform);
  }
  if (entry->vibrationCurve) {
    const Vibration v = SampleVibration(elapsed, entry->vibrationCurve);
    // The low curve drives the large motor and the high curve the small one. A value of 51 at
    // intensity 0.5 adds 51 / 255 x 0.5 = 0.1, and the sum is clamped after each rumble.
    result.largeStrength = Clamp01(result.largeStrength + static_cast<float>(v.low) / 255.0f * intensity);
    result.smallStrength = Clamp01(result.smallStrength + static_cast<float>(v.high) / 255.0f * intensity);
  }
}

void RumbleIns::DrawDebugSphere(EzDrawLink& draw) const {
  if (positional && HasEntryTimeLeft()) draw.DrawSphere(position, farRadius);
}

void RumbleIns::DrawDebugLabel(EzDrawLink& drawer) const {
  if (!positional || !HasEntryTimeLeft()) return;
  char narrow[24];
  std::snprintf(narrow, sizeof narrow - 1, "ID:%d", entry ? entry->id : -1);
  tl_wchar text[24];
  int i = 0;
  // Widening character by character is enough, as the label holds only ASCII letters, digits and
  // signs. Both buffers have 24 elements, so the terminator fits too.
  for (; narrow[i] != 0; ++i) text[i] = static_cast<tl_wchar>(narrow[i]);
  text[i] = 0;
  drawer.DrawLabel(position, text);
}

RumbleManImp::RumbleManImp() {
  // Starts as the identity order with all slots free; later swaps keep each slot number present
  // exactly once.
  for (tl_int32 i = 0; i < kCapacity; ++i) order_[i] = static_cast<tl_uint16>(i);
  if (g_bankSource) bank_ = g_bankSource->FindBank(u"Default");
}

RumbleManImp::~RumbleManImp() {}

// A second call returns the existing manager and ignores the heap it is given. Null means that the
// allocation failed.
RumbleManImp* RumbleManImp::Create(TLKR::TLAllocator* heap) {
  if (g_instance) return g_instance;
  void* memory = TLAllocate(sizeof(RumbleManImp), 16, heap);
  if (!memory) return nullptr;
  g_instance = new (memory) RumbleManImp();
  g_instanceHeap = heap;
  return g_instance;
}

RumbleManImp* RumbleManImp::GetInstance() { return g_instance; }

void RumbleManImp::Destroy() {
  if (!g_instance) return;
  RumbleManImp* instance = g_instance;
  // Cleared before the deletion, so GetInstance already answers null while the manager is being
  // destroyed.
  g_instance = nullptr;
  TLDeleteToHeap(instance, g_instanceHeap);
  g_instanceHeap = nullptr;
}

void RumbleManImp::SetBankSource(const RumbleBankSource* source) { g_bankSource = source; }
const RumbleBankSource* RumbleManImp::GetBankSource() { return g_bankSource; }

// Returns null without a bank, for an unknown id or when the pool is full. The pointer refers to a
// pool slot, so it must not be used once the rumble has retired, as a later start may reuse that
// slot.
RumbleIns* RumbleManImp::StartRumble(tl_int32 rumbleId, const float (&position)[4], const float (&parameters)[2],
                                     tl_uint32 flags) {
  if (!bank_) return nullptr;
  const RumbleBankEntry* entry = FindEntry(bank_, rumbleId);
  if (!entry) return nullptr;
  if (activeCount_ == kCapacity) return nullptr;
  // The entry just past the active part of order_ is the next free slot.
  const tl_uint16 slot = order_[activeCount_];
  instances_[slot].Start(position, parameters, flags, entry);
  ++activeCount_;
  return &instances_[slot];
}

void RumbleManImp::Update(float elapsed, tl_uint32 groupMask) {
  tl_int32 i = 0;
  while (i < activeCount_) {
    const tl_uint16 slot = order_[i];
    RumbleIns& rumble = instances_[slot];
    bool retire;
    if (rumble.groupMask & groupMask) {
      retire = rumble.Advance(elapsed);
    } else {
      // A rumble outside the updated groups is dropped at once if its mask has bit value 2;
      // otherwise it is paused, with its elapsed time unchanged.
      retire = (rumble.groupMask & 2) != 0;
    }
    if (!retire) {
      ++i;
      continue;
    }
    // Swaps the retired slot with the last active one. Retiring index 0 of 5, 7, 9 leaves 9, 7
    // active and 5 free; i stays put so that 9 is handled next.
    --activeCount_;
    order_[i] = order_[activeCount_];
    order_[activeCount_] = slot;
  }
}

void RumbleManImp::GetOutput(RumbleOutput& out, tl_uint32 groupMask, const float (&listener)[4]) const {
  RumbleOutput sum;
  // Every fifth element is on the diagonal, so the sum starts as identity. That is also the
  // result, with zero strengths, when no rumble matches.
  for (int i = 0; i < 16; ++i) sum.transform[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  sum.largeStrength = 0.0f;
  sum.smallStrength = 0.0f;
  for (tl_int32 i = 0; i < activeCount_; ++i) {
    const RumbleIns& rumble = instances_[order_[i]];
    if (rumble.groupMask & groupMask) rumble.Evaluate(listener, sum);
  }
  out = sum;
}

void RumbleManImp::DrawDebug(EzDrawLink& drawer) const {
  drawer.SetPrimaryColor(0.7f, 0.7f, 0.7f, 1.0f);
  drawer.SetSecondaryColor(0.7f, 0.7f, 0.7f, 1.0f);
  for (tl_int32 i = 0; i < activeCount_; ++i) {
    instances_[order_[i]].DrawDebugSphere(drawer);
  }
  if (drawer.GetTextSize() != 24.0f) drawer.SetTextSize(24.0f);
  for (tl_int32 i = 0; i < activeCount_; ++i) instances_[order_[i]].DrawDebugLabel(drawer);
}

}  // namespace NS_ZARN
