/*
 * Supplies the shared arithmetic and storage steps for keyed parameter sequences: finding and
 * wrapping keys, easing, appending curve data through a moving cursor, reserving runtime records
 * and allocating arrays. A curve writer sets the record to the cursor's position, then appends
 * words, each append moving the cursor by four bytes. The append functions do no bounds checks, so
 * the space must have been measured beforehand. Array storage must be released with the same kind
 * of element size it was allocated with, because that decides whether a header precedes the
 * elements.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamSequences.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/Quaternion.h"

namespace QFX {

namespace {

typedef tl_float64 D;
constexpr const char* kSeqConvertSource = "FXParameterUtility_Convert";
// pi/4 as the library stores it.
constexpr D kSeqQuarterPi = 0.7853981852531433;

tl_float32 SeqR(D v) { return static_cast<tl_float32>(v); }

// Cubic Hermite blend: u = 0 gives p0 and u = 1 gives p1, with m0 and m1 as the slopes there.
tl_float32 SeqHermite(tl_float32 p0, tl_float32 m0, tl_float32 p1, tl_float32 m1, tl_float32 u) {
  const tl_float32 u2 = u * u;
  const tl_float32 u3 = u2 * u;
  return (2.0f * u3 - 3.0f * u2 + 1.0f) * p0 + (u3 - 2.0f * u2 + u) * m0 + (-2.0f * u3 + 3.0f * u2) * p1 +
         (u3 - u2) * m1;
}
// Runs along a circular arc that rises steeply at first: f = 0 makes h = -1 and gives 0, and f = 1
// makes h = 0 and gives 1. SeqSlowStart has the same end points but starts flat.
tl_float32 SeqFastStart(tl_float32 f) {
  const tl_float32 h = SeqHermite(0.0f, 1.5f, 1.0f, 0.7f, f) - 1.0f;
  return std::sqrt(1.0f - h * h);
}
tl_float32 SeqSlowStart(tl_float32 f) {
  const tl_float32 h = SeqHermite(0.0f, 0.7f, 1.0f, 1.5f, f);
  return 1.0f - std::sqrt(1.0f - h * h);
}

}  // namespace

// Negative zero compares equal to 0 and so takes the zero curve, while NaN is written as a
// constant.
bool FXWriteConstantOrZero(FXCurveRecord* record, tl_uint8** cursor, tl_float32 value) {
  if (!record || !cursor || !*cursor) return false;
  return value != 0.0f ? WriteConstantCurve(record, cursor, value) : WriteZeroCurve(record, cursor);
}

namespace FXSequenceOps {

// Searches from the end, so among equal keys the last one wins: for times 0, 1, 1, 2 and time 1
// the result is 2. A time before the first key, or an empty list, gives -1.
tl_int32 FindKey(const FXTick* times, tl_int32 count, FXTick time) {
  for (tl_int32 i = count - 1; i >= 0; --i) {
    if (static_cast<D>(time) >= static_cast<D>(times[i])) return i;
  }
  return -1;
}

FXTick Wrap(const FXTick* times, tl_int32 count, FXTick time) {
  if (count <= 1) return time;
  const D period = FXArith::ToMilliseconds(times[count - 1]);
  const D ms = FXArith::ToMilliseconds(time);
  // A last key that rounds to 0 ms has no period; a time too large for whole
  // milliseconds is left as it is.
  if (period == 0.0 || !std::isfinite(period) || !std::isfinite(ms)) return time;
  // With the last key at 2 s, 5.5 s becomes 5500 mod 2000 = 1500 ms, or 1.5 s. A time exactly on
  // the last key wraps to 0, and a negative time keeps its sign.
  return SeqR(std::fmod(ms, period) / 1000.0);
}

// Shapes the start by a and the end by b. For a, 0 gives the slow curve, pi/4 the straight line
// and pi/2 the fast curve; b runs the other way round. The result moves from h to l as f grows, so
// a = b = pi/4 returns f. The casts fix where values are rounded to single, and moving them can
// change the last bits.
tl_float32 Ease(tl_float32 a, tl_float32 b, tl_float32 f) {
  const tl_float32 fast = SeqFastStart(f);
  const tl_float32 slow = SeqSlowStart(f);
  const tl_float32 h = a > kSeqQuarterPi ? SeqR(f + SeqR((a - kSeqQuarterPi) / kSeqQuarterPi) * static_cast<D>(SeqR(static_cast<D>(fast) - f)))
                                      : SeqR(slow + SeqR(a / kSeqQuarterPi) * static_cast<D>(SeqR(static_cast<D>(f) - slow)));
  const tl_float32 l = b > kSeqQuarterPi ? SeqR(f + SeqR((b - kSeqQuarterPi) / kSeqQuarterPi) * static_cast<D>(SeqR(static_cast<D>(slow) - f)))
                                      : SeqR(fast + SeqR(b / kSeqQuarterPi) * static_cast<D>(SeqR(static_cast<D>(f) - fast)));
  return SeqR(h + static_cast<D>(f) * SeqR(static_cast<D>(l) - h));
}

// The byte copies depend on Quat and FXVector4 having the same size and component order.
FXVector4 Slerp(const FXVector4& q0, const FXVector4& q1, tl_float32 f) {
  Quat a, b, out;
  std::memcpy(&a, &q0, sizeof(a));
  std::memcpy(&b, &q1, sizeof(b));
  QuatSlerp(&out, &a, &b, f);
  FXVector4 r;
  std::memcpy(&r, &out, sizeof(r));
  return r;
}

void* AllocateKeys(tl_size bytes, tl_size alignment) { return QfxAlloc(bytes, alignment); }
void FreeKeys(void* block, tl_size bytes, tl_size alignment) {
  if (block) QfxFree(block, bytes, alignment);
}

// The record points at the count word, followed by the key times; the values are left to the
// caller. Three keys take 16 bytes here.
void WriteKeyHeader(tl_int32 type, FXCurveRecord* record, tl_uint8** cursor, tl_int32 count, const FXTick* times) {
  record->type = type;
  record->data = reinterpret_cast<const tl_uint32*>(*cursor);
  AppendWord(cursor, static_cast<tl_uint32>(count));
  for (tl_int32 i = 0; i < count; ++i) AppendFloat(cursor, times[i]);
}

// Moves a base kind to the one after it, for example 8 to 9. A kind that is already raised is
// refused, so this must run once per record.
bool RaiseByRandomFactor(FXCurveRecord* record) {
  switch (record->type) {
    case 0:
    case 4:
    case 8:
    case 12:
    case 16:
    case 20:
    case 24:
      ++record->type;
      return true;
    default:
      TLPanic(kSeqConvertSource, 0, "invalid type.");
  }
}

tl_int32 CurveTypeOf(const FXCurveRecord* record) { return record->type; }
void SetCurveType(FXCurveRecord* record, tl_int32 type) { record->type = type; }
void AppendWord(tl_uint8** cursor, tl_uint32 word) {
  std::memcpy(*cursor, &word, 4);
  *cursor += 4;
}
void AppendFloat(tl_uint8** cursor, tl_float32 value) { AppendWord(cursor, std::bit_cast<tl_uint32>(value)); }
// Moves the cursor back, so the next append overwrites the returned word.
tl_uint32 TakeLastWord(tl_uint8** cursor) {
  *cursor -= 4;
  tl_uint32 word;
  std::memcpy(&word, *cursor, 4);
  return word;
}

}  // namespace FXSequenceOps

// Takes the next free index and stores its id, but leaves the record itself for the caller to fill
// through FXRuntimeRecord. A refusal changes nothing.
bool FXReserveRuntimeCurve(FXRuntimeCurves* runtime, tl_int32 id, tl_int32* index) {
  if (!runtime || !runtime->ids || !runtime->records || !runtime->cursor) return false;
  const tl_int32 i = runtime->counter;
  if (i < 0 || i >= runtime->capacity) return false;
  runtime->ids[i] = id;
  runtime->counter = i + 1;
  *index = i;
  return true;
}

FXCurveRecord* FXRuntimeRecord(FXRuntimeCurves* runtime, tl_int32 index) { return &runtime->records[index]; }
// Returns the address of the cursor, so that data appended through it also advances the shared
// position.
tl_uint8** FXRuntimeCursor(FXRuntimeCurves* runtime) { return &runtime->cursor; }

// Array storage.
TLKR::TLAllocator* FXArrayStorageHeap(TLKR::TLAllocator* allocator) {
  return allocator ? allocator : QfxGetSystemFallbackHeap();
}

namespace {
constexpr tl_size kSeqArrayHeader = 16;
}

// Elements up to 4 bytes get a bare zeroed block, and a count of 0 gives null. Larger ones follow
// a 16-byte header, which keeps them aligned to 16, and even a count of 0 gives a non-null
// pointer. With 8-byte pointers the header holds the count at byte 4 and the block address at byte
// 8.
void* FXAllocateArrayStorage(TLKR::TLAllocator* allocator, tl_int32 count, tl_uint32 elementSize) {
  if (!allocator || count < 0) return nullptr;
  const tl_size n = static_cast<tl_size>(count);
  if (elementSize <= 4) {
    if (n == 0) return nullptr;
    void* block = allocator->AllocateAligned(n * elementSize, 4);
    if (block) std::memset(block, 0, n * elementSize);
    return block;
  }
  tl_uint8* block = static_cast<tl_uint8*>(allocator->AllocateAligned(n * elementSize + kSeqArrayHeader, 16));
  if (!block) return nullptr;
  std::memset(block, 0, n * elementSize + kSeqArrayHeader);
  tl_uint8* elements = block + kSeqArrayHeader;
  std::memcpy(elements - sizeof(void*), &block, sizeof(void*));
  const tl_int32 stored = count;
  std::memcpy(elements - sizeof(void*) - 4, &stored, 4);
  return elements;
}

// elementSize must fall on the same side of 4 as it did at allocation: for larger elements the
// true block address is read from just before them. No element destructors run.
void FXFreeArrayStorage(TLKR::TLAllocator* allocator, void* elements, tl_uint32 elementSize) {
  if (!allocator || !elements) return;
  if (elementSize <= 4) {
    allocator->Free(elements);
    return;
  }
  void* block = nullptr;
  std::memcpy(&block, static_cast<tl_uint8*>(elements) - sizeof(void*), sizeof(void*));
  allocator->Free(block);
}

}  // namespace QFX
