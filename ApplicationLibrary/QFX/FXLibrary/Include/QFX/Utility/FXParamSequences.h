// The sequence forms of the parameter model: stored keyframe sequences (step, linear,
// eased, each also cyclic), random bases (a value drawn from a range, or a random factor
// over an inner sequence) and runtime sequences (keys over a runtime value, times an
// optional child sequence).
//
// Stored keys: key times ascending (seconds); the values, and for the eased forms behind
// them the pairs of ease angles (start and end angle of key i at values[count + 2i] and
// [count + 2i + 1]; pi/4 is a straight segment). Keys made at run time come from the
// library's system heap; keys read from an image belong to the image.
#pragma once

#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"

namespace QFX {

// Helpers of the stored sequences (FXParamSequences.cpp).
namespace FXSequenceOps {
// The last key i with time >= times[i]; -1 below every key.
tl_int32 FindKey(const FXTick* times, tl_int32 count, FXTick time);
// The cyclic wrap: whole milliseconds modulo the last key time in whole milliseconds
// (sign of the dividend); no wrap with one key or a period of 0 ms.
FXTick Wrap(const FXTick* times, tl_int32 count, FXTick time);
// The eased fraction of a segment with start angle a and end angle b at fraction f.
tl_float32 Ease(tl_float32 a, tl_float32 b, tl_float32 f);
// Spherical interpolation of two rotations.
FXVector4 Slerp(const FXVector4& q0, const FXVector4& q1, tl_float32 f);
void* AllocateKeys(tl_size bytes, tl_size alignment);
void FreeKeys(void* block, tl_size bytes, tl_size alignment);
// Data words of a keyed record (count, times, the component of each value, for eased
// records the angles) at the cursor; the record gets the type and the data.
// The record gets the type and the cursor as its data; the count and the key times are
// written there (the caller appends the value columns).
void WriteKeyHeader(tl_int32 type, FXCurveRecord* record, tl_uint8** cursor, tl_int32 count, const FXTick* times);

inline tl_int32 Lerp(tl_int32 a, tl_int32 b, tl_float32 f) {
  return FXArith::Truncate((1.0 - static_cast<tl_float64>(f)) * a + static_cast<tl_float64>(f) * b);
}
inline tl_float32 Lerp(tl_float32 a, tl_float32 b, tl_float32 f) {
  return FXArith::Add(FXArith::Mul(FXArith::Sub(1.0f, f), a), FXArith::Mul(f, b));
}
inline FXColorRGBA Lerp(const FXColorRGBA& a, const FXColorRGBA& b, tl_float32 f) {
  FXColorRGBA r;
  for (tl_int32 c = 0; c < 4; ++c) {
    const tl_float32 x = FXValueOps::Component(a, c), y = FXValueOps::Component(b, c);
    FXValueOps::ComponentRef(r, c) = FXArith::Add(x, FXArith::Mul(f, FXArith::Sub(y, x)));
  }
  return r;
}
inline FXVector4 Lerp(const FXVector4& a, const FXVector4& b, tl_float32 f) {
  FXVector4 r;
  for (tl_int32 c = 0; c < 4; ++c) {
    const tl_float32 x = FXValueOps::Component(a, c), y = FXValueOps::Component(b, c);
    FXValueOps::ComponentRef(r, c) = FXArith::Add(x, FXArith::Mul(f, FXArith::Sub(y, x)));
  }
  return r;
}
inline FXPosDir Lerp(const FXPosDir& a, const FXPosDir& b, tl_float32 f) {
  FXPosDir r{};
  r.position = Lerp(a.position, b.position, f);
  r.rotation = Slerp(a.rotation, b.rotation, f);
  return r;
}
// Eased blend (1 - g) v0 + g v1; per component with each component's own angles.
inline tl_float32 EaseBlend(tl_float32 v0, tl_float32 v1, tl_float32 a, tl_float32 b, tl_float32 f) {
  const tl_float32 g = Ease(a, b, f);
  return Lerp(v0, v1, g);
}
template <class V>
V EaseBlend(const V& v0, const V& v1, const V& a, const V& b, tl_float32 f) {
  if constexpr (std::is_same_v<V, tl_float32>) {
    return EaseBlend(v0, v1, a, b, f);
  } else if constexpr (std::is_same_v<V, FXColorRGBA> || std::is_same_v<V, FXVector4>) {
    V r{};
    for (tl_int32 c = 0; c < 4; ++c) {
      FXValueOps::ComponentRef(r, c) =
          EaseBlend(FXValueOps::Component(v0, c), FXValueOps::Component(v1, c), FXValueOps::Component(a, c),
                    FXValueOps::Component(b, c), f);
    }
    return r;
  } else {
    return Lerp(v0, v1, f);
  }
}
// Larger (smaller) in every component for the 4-component kinds.
template <class V>
bool Above(const V& a, const V& b) {
  if constexpr (std::is_same_v<V, FXColorRGBA> || std::is_same_v<V, FXVector4>) {
    for (tl_int32 c = 0; c < 4; ++c) {
      if (!(FXValueOps::Component(a, c) > FXValueOps::Component(b, c))) return false;
    }
    return true;
  } else if constexpr (std::is_same_v<V, FXPosDir>) {
    (void)a;
    (void)b;
    return false;
  } else {
    return a > b;
  }
}
template <class V>
bool Below(const V& a, const V& b) {
  if constexpr (std::is_same_v<V, FXColorRGBA> || std::is_same_v<V, FXVector4>) {
    for (tl_int32 c = 0; c < 4; ++c) {
      if (!(FXValueOps::Component(a, c) < FXValueOps::Component(b, c))) return false;
    }
    return true;
  } else if constexpr (std::is_same_v<V, FXPosDir>) {
    (void)a;
    (void)b;
    return false;
  } else {
    return a < b;
  }
}
// Products of values: integers wrap, floats in the library's arithmetic, RGBA per
// component.
inline tl_int32 Multiply(tl_int32 a, tl_int32 b) { return FXArith::MulWrap(a, b); }
inline tl_float32 Multiply(tl_float32 a, tl_float32 b) { return FXArith::Mul(a, b); }
inline FXColorRGBA Multiply(const FXColorRGBA& a, const FXColorRGBA& b) {
  return {FXArith::Mul(a.r, b.r), FXArith::Mul(a.g, b.g), FXArith::Mul(a.b, b.b), FXArith::Mul(a.a, b.a)};
}
}  // namespace FXSequenceOps

// A stored keyframe sequence of a mode: 0 step, 1 linear, 2 step cyclic, 3 linear
// cyclic, 4 eased, 5 eased cyclic.
template <class Self, class Base, tl_int32 Mode>
class FXSequenceParamReal : public Base {
 public:
  typedef typename Base::ValueType V;
  typedef typename Base::ValueType ValueType;
  static constexpr tl_int32 kMode = Mode;
  static constexpr tl_int32 kValuesPerKey = Mode >= 4 ? 3 : 1;
  static constexpr bool kCyclic = Mode == 2 || Mode == 3 || Mode == 5;

  ~FXSequenceParamReal() override { FreeKeys(); }
  bool Release() override {
    FreeKeys();
    return true;
  }
  FXParam* Resolve(FXInstance*) override { return this; }
  FXParam* Clone(FXInstance* instance, TLKR::TLAllocator* allocator, tl_int32) override {
    Self* copy = new Self();
    if (!copy) return nullptr;
    if (!CopyKeysInto(copy, instance, allocator)) {
      delete copy;
      return nullptr;
    }
    return copy;
  }
  bool CopyTo(FXParam* target, TLKR::TLAllocator* allocator) override {
    if (!this->IsSameOrBaseClassOf(target)) return false;
    Self* t = static_cast<Self*>(target);
    if (t == this) return true;
    return CopyKeysInto(t, nullptr, allocator);
  }
  tl_uint32 GetCurveSize(tl_int32 component) const override {
    if constexpr (!FXValueOps::kCompiles<V>) {
      (void)component;
      return 0;
    } else {
      if (component < 0 || component >= FXValueOps::kComponents<V>) return 0;
      if (count > 1) return 4u + (Mode >= 4 ? 16u : 8u) * static_cast<tl_uint32>(count);
      return count == 1 && FXValueOps::Component(values[0], component) != 0.0f ? 4u : 0u;
    }
  }
  bool WriteCurve(FXInstance*, FXCurveRecord* record, tl_uint8** cursor, FXRuntimeCurves*,
                  tl_int32 component) override {
    if constexpr (!FXValueOps::kCompiles<V>) {
      (void)record;
      (void)cursor;
      (void)component;
      return false;
    } else {
      return WriteKeysAs(CurveType(), record, cursor, component);
    }
  }
  V Evaluate(FXInstance*, FXTick time) override {
    if (count <= 0) return V{};
    if constexpr (kCyclic) time = FXSequenceOps::Wrap(times, count, time);
    if constexpr (Mode >= 4) {
      return EvaluateEased(time);
    } else {
      return EvaluateKeys(time, Mode == 1 || Mode == 3);
    }
  }
  FXSequenceParamBase<V, Base::kDataType>* GetSequence(FXInstance*) override { return this; }
  bool IsConstant(FXInstance*) override { return count == 1; }
  bool IsStepOrLinear() const override { return Mode < 4; }
  bool TakesRandomFactor() const override { return true; }
  tl_int32 GetInterpolationMode(FXInstance*) override { return Mode; }
  V GetMaximum(FXInstance*) override { return Extreme(true); }
  V GetMinimum(FXInstance*) override { return Extreme(false); }
  tl_int32 GetKeyCount(FXInstance*) override { return count; }
  bool Resize(tl_int32 n, TLKR::TLAllocator*) override {
    FreeKeys();
    count = n < 0 ? 0 : n;
    if (count == 0) return true;
    times = static_cast<FXTick*>(FXSequenceOps::AllocateKeys(sizeof(FXTick) * count, 4));
    values = static_cast<V*>(FXSequenceOps::AllocateKeys(sizeof(V) * kValuesPerKey * count, alignof(V)));
    owned_ = times || values;
    capacity_ = count;
    if (!times || !values) {
      FreeKeys();
      count = 0;
      return false;
    }
    for (tl_int32 i = 0; i < count; ++i) times[i] = 0.0f;
    for (tl_int32 i = 0; i < count * kValuesPerKey; ++i) new (static_cast<void*>(values + i)) V{};
    return true;
  }

  // Key i: its time and value (position and rotation for PosDir); false outside the keys.
  bool GetKey(FXInstance*, tl_int32 i, FXTick* time, V* value) const {
    if (i < 0 || i >= count) return false;
    if (time) *time = times[i];
    if (value) FXValueOps::Assign(*value, values[i]);
    return true;
  }
  bool SetKey(tl_int32 i, FXTick time, const V& value) {
    if (i < 0 || i >= count) return false;
    times[i] = time;
    FXValueOps::Assign(values[i], value);
    return true;
  }
  // The ease angles of key i (eased forms only).
  bool GetAngles(tl_int32 i, V* start, V* end) const {
    if (Mode < 4 || i < 0 || i >= count) return false;
    *start = values[count + 2 * i];
    *end = values[count + 2 * i + 1];
    return true;
  }
  bool SetAngles(tl_int32 i, const V& start, const V& end) {
    if (Mode < 4 || i < 0 || i >= count) return false;
    values[count + 2 * i] = start;
    values[count + 2 * i + 1] = end;
    return true;
  }
  // The keys at a time without the cyclic wrap, step or linear.
  V EvaluateKeys(FXTick time, bool linear) const {
    if (count <= 0) return V{};
    const tl_int32 i = FXSequenceOps::FindKey(times, count, time);
    if (i < 0) return values[0];
    if (!linear || i + 1 >= count) return values[i];
    const tl_float32 span = FXArith::Sub(times[i + 1], times[i]);
    if (span == 0.0f) return values[i];
    const tl_float32 f = FXArith::Div(FXArith::Sub(time, times[i]), span);
    return FXSequenceOps::Lerp(values[i], values[i + 1], f);
  }
  // The keyed record of a type with this sequence's data (count > 1), or the constant or
  // zero record.
  bool WriteKeysAs(tl_int32 type, FXCurveRecord* record, tl_uint8** cursor, tl_int32 component) const {
    if constexpr (!FXValueOps::kCompiles<V>) {
      (void)type;
      (void)record;
      (void)cursor;
      (void)component;
      return false;
    } else {
      if (!record || !cursor || !*cursor) return false;
      if (component < 0 || component >= FXValueOps::kComponents<V>) return false;
      if (count <= 1) {
        return FXWriteConstantOrZero(record, cursor,
                                     count == 1 ? FXValueOps::Component(values[0], component) : 0.0f);
      }
      const bool eased = type == 8 || type == 20;
      return WriteColumns(type, eased, record, cursor, component);
    }
  }

  FXTick* times = nullptr;
  V* values = nullptr;
  tl_int32 count = 0;

 protected:
  static constexpr tl_int32 CurveType() {
    return Mode == 0 ? 0 : Mode == 1 ? 4 : Mode == 2 ? 12 : Mode == 3 ? 16 : Mode == 4 ? 8 : 20;
  }
  void FreeKeys() {
    if (owned_) {
      FXSequenceOps::FreeKeys(times, sizeof(FXTick) * capacity_, 4);
      FXSequenceOps::FreeKeys(values, sizeof(V) * kValuesPerKey * capacity_, alignof(V));
      times = nullptr;
      values = nullptr;
    }
    owned_ = false;
    capacity_ = 0;
  }
  // Resizes the target to this count (read through the instance) and copies the keys
  // from the last to the first, with the ease angles.
  bool CopyKeysInto(Self* target, FXInstance* instance, TLKR::TLAllocator* allocator) {
    (void)instance;
    const tl_int32 n = count;
    if (!target->Resize(n, allocator)) return false;
    for (tl_int32 i = n - 1; i >= 0; --i) {
      target->times[i] = times[i];
      target->values[i] = values[i];
      if constexpr (Mode >= 4) {
        target->values[n + 2 * i] = values[count + 2 * i];
        target->values[n + 2 * i + 1] = values[count + 2 * i + 1];
      }
    }
    return true;
  }

 private:
  V EvaluateEased(FXTick time) const {
    if (times[0] >= time) return values[0];
    if (time >= times[count - 1]) return values[count - 1];
    tl_int32 d = 0;
    while (d + 1 < count - 1 && !(times[d + 1] >= time)) ++d;
    const tl_float32 f =
        FXArith::Div(FXArith::Sub(time, times[d]), FXArith::Sub(times[d + 1], times[d]));
    return FXSequenceOps::EaseBlend(values[d], values[d + 1], values[count + 2 * d], values[count + 2 * d + 1], f);
  }
  V Extreme(bool largest) const {
    if (count <= 0) return V{};
    V best = values[0];
    for (tl_int32 i = 1; i < count; ++i) {
      if (largest ? FXSequenceOps::Above(values[i], best) : FXSequenceOps::Below(values[i], best)) best = values[i];
    }
    return best;
  }

 protected:
  bool WriteColumns(tl_int32 type, bool eased, FXCurveRecord* record, tl_uint8** cursor, tl_int32 component) const;

 private:
  bool owned_ = false;
  tl_int32 capacity_ = 0;
};

// Writes count, times, the values' component and for eased records the angles' component
// straight to the cursor.
template <class Self, class Base, tl_int32 Mode>
bool FXSequenceParamReal<Self, Base, Mode>::WriteColumns(tl_int32 type, bool eased, FXCurveRecord* record,
                                                          tl_uint8** cursor, tl_int32 component) const {
  if constexpr (!FXValueOps::kCompiles<V>) {
    (void)type;
    (void)eased;
    (void)record;
    (void)cursor;
    (void)component;
    return false;
  } else {
    tl_uint8* at = *cursor;
    FXSequenceOps::WriteKeyHeader(type, record, &at, count, times);
    auto put = [&at](tl_float32 v) {
      std::memcpy(at, &v, 4);
      at += 4;
    };
    for (tl_int32 i = 0; i < count; ++i) put(FXValueOps::Component(values[i], component));
    if (eased && Mode >= 4) {
      for (tl_int32 i = 0; i < count; ++i) put(FXValueOps::Component(values[count + 2 * i], component));
      for (tl_int32 i = 0; i < count; ++i) put(FXValueOps::Component(values[count + 2 * i + 1], component));
    }
    *cursor = at;
    return true;
  }
}

namespace FXSequenceOps {
// The curve types a random factor can raise (0, 4, 8, 12, 16, 20, 24); 28 stays; any
// other type is a panic "invalid type." (the random-factor conversion).
bool RaiseByRandomFactor(FXCurveRecord* record);
tl_int32 CurveTypeOf(const FXCurveRecord* record);
void SetCurveType(FXCurveRecord* record, tl_int32 type);
void AppendWord(tl_uint8** cursor, tl_uint32 word);
void AppendFloat(tl_uint8** cursor, tl_float32 value);
// Takes the trailing data word back off (the cursor moves back 4 bytes).
tl_uint32 TakeLastWord(tl_uint8** cursor);

// Random draws of the value kinds from the shared generator.
inline tl_int32 DrawInt(tl_int32 lo, tl_int32 hi) {
  if (lo > hi) {
    const tl_int32 t = lo;
    lo = hi;
    hi = t;
  }
  return QfxRandom.RangeInt(lo, hi);
}
inline tl_float32 DrawFloat(tl_float32 lo, tl_float32 hi) { return QfxRandom.RangeFloat(lo, hi); }
}  // namespace FXSequenceOps

// A value drawn anew from [minimum, maximum] at every evaluation (per component for
// RGBA, each only when its ends differ). Compiles to the random-range record 25.
template <class Self, class Base>
class FXSequenceParamRandomSingleBase : public Base {
 public:
  typedef typename Base::ValueType V;
  bool Release() override { return true; }
  FXParam* Resolve(FXInstance*) override { return this; }
  FXParam* Clone(FXInstance*, TLKR::TLAllocator*, tl_int32) override {
    Self* copy = new Self();
    if (copy) {
      copy->minimum = minimum;
      copy->maximum = maximum;
    }
    return copy;
  }
  bool CopyTo(FXParam* target, TLKR::TLAllocator*) override {
    if (!this->IsSameOrBaseClassOf(target)) return false;
    static_cast<Self*>(target)->minimum = minimum;
    static_cast<Self*>(target)->maximum = maximum;
    return true;
  }
  tl_uint32 GetCurveSize(tl_int32 component) const override {
    if (!ValidComponent(component)) return 0;
    const tl_float32 lo = FXValueOps::Component(minimum, component), hi = FXValueOps::Component(maximum, component);
    if (lo != hi) return 12;
    return lo != 0.0f ? 4 : 0;
  }
  bool WriteCurve(FXInstance*, FXCurveRecord* record, tl_uint8** cursor, FXRuntimeCurves*,
                  tl_int32 component) override {
    if (!record || !cursor || !*cursor || !ValidComponent(component)) return false;
    const tl_float32 lo = FXValueOps::Component(minimum, component), hi = FXValueOps::Component(maximum, component);
    if (lo == hi) return FXWriteConstantOrZero(record, cursor, lo);
    FXWriteConstantOrZero(record, cursor, 1.0f);
    FXSequenceOps::SetCurveType(record, 25);
    FXSequenceOps::AppendFloat(cursor, lo);
    FXSequenceOps::AppendFloat(cursor, FXArith::Sub(hi, lo));
    return true;
  }
  V Evaluate(FXInstance*, FXTick) override {
    if constexpr (std::is_same_v<V, tl_int32>) {
      return minimum == maximum ? minimum : FXSequenceOps::DrawInt(minimum, maximum);
    } else if constexpr (std::is_same_v<V, tl_float32>) {
      return minimum == maximum ? minimum : FXSequenceOps::DrawFloat(minimum, maximum);
    } else {
      V v = minimum;
      for (tl_int32 c = 0; c < 4; ++c) {
        const tl_float32 lo = FXValueOps::Component(minimum, c), hi = FXValueOps::Component(maximum, c);
        if (lo != hi) FXValueOps::ComponentRef(v, c) = FXSequenceOps::DrawFloat(lo, hi);
      }
      return v;
    }
  }
  FXSequenceParamBase<V, Base::kDataType>* GetSequence(FXInstance*) override { return this; }
  bool IsConstant(FXInstance*) override {
    for (tl_int32 c = 0; c < FXValueOps::kComponents<V>; ++c) {
      if (FXValueOps::Component(minimum, c) != FXValueOps::Component(maximum, c)) return false;
    }
    return true;
  }
  tl_int32 GetInterpolationMode(FXInstance*) override { return 0; }
  V GetMaximum(FXInstance*) override { return maximum; }
  V GetMinimum(FXInstance*) override { return minimum; }
  tl_int32 GetKeyCount(FXInstance*) override { return 1; }
  tl_uint32 GetModifierCurveSize(FXParam* target, tl_int32 component) const override {
    const tl_uint32 s = target ? target->GetCurveSize(component) : 0;
    if (s == 0 || !ValidComponent(component)) return s;
    return FXValueOps::Component(minimum, component) != FXValueOps::Component(maximum, component) ? s + 8 : s;
  }
  // The target's curve times a random factor in [minimum, maximum]: the type raised by
  // one and the pair (minimum, maximum - minimum) appended, placed before the trailing
  // index word of the external-factor forms. A target curve that carries a random factor
  // already cannot take a second one: false.
  bool WriteModifierCurve(FXInstance* instance, FXCurveRecord* record, tl_uint8** cursor, FXRuntimeCurves* runtime,
                          FXParam* target, tl_int32 component) override {
    if (!target || !record || !cursor || !target->WriteCurve(instance, record, cursor, runtime, component)) {
      return false;
    }
    if (!ValidComponent(component)) return true;
    const tl_float32 lo = FXValueOps::Component(minimum, component), hi = FXValueOps::Component(maximum, component);
    const tl_int32 type = FXSequenceOps::CurveTypeOf(record);
    if (lo == hi || type == 28) return true;
    if (type < 0 || type > 28 || (type & 1) != 0) return false;
    const tl_int32 raised = type + 1;
    FXSequenceOps::SetCurveType(record, raised);
    const bool trailing = raised % 4 == 3;
    const tl_uint32 word = trailing ? FXSequenceOps::TakeLastWord(cursor) : 0;
    FXSequenceOps::AppendFloat(cursor, lo);
    FXSequenceOps::AppendFloat(cursor, FXArith::Sub(hi, lo));
    if (trailing) FXSequenceOps::AppendWord(cursor, word);
    return true;
  }

  V minimum{};
  V maximum{};

 private:
  static bool ValidComponent(tl_int32 c) { return c >= 0 && c < FXValueOps::kComponents<V>; }
};

// An inner sequence times a random factor in [1 - r, 1 + r] (RGBA: one range per
// component). Owns the inner sequence (a stored keyframe sequence or a reference; the
// image loader refuses random and runtime forms there).
template <class Self, class Base, class R>
class FXSequenceParamRandomSequenceBase : public Base {
 public:
  typedef typename Base::ValueType V;
  ~FXSequenceParamRandomSequenceBase() override { Release(); }
  bool Release() override {
    // An image's objects go one by one: the inner one is not this object's to touch.
    if (inner && !this->IsFromImage()) {
      inner->Release();
      FXParam::Delete(inner);
    }
    inner = nullptr;
    return true;
  }
  FXParam* Resolve(FXInstance*) override { return this; }
  FXParam* Clone(FXInstance* instance, TLKR::TLAllocator* allocator, tl_int32 flag) override {
    FXParam* innerClone = inner ? inner->Clone(instance, allocator, flag) : nullptr;
    if (!innerClone) return nullptr;
    // An inner reference may resolve to a random or runtime form, which the factor
    // cannot take: no clone then.
    const bool fits = innerClone->GetDataType() == Base::kDataType &&
                      static_cast<Base*>(innerClone)->TakesRandomFactor();
    Self* copy = fits ? new Self() : nullptr;
    if (!copy) {
      FXParam::Delete(innerClone);
      return nullptr;
    }
    copy->inner = static_cast<Base*>(innerClone);
    copy->range = range;
    return copy;
  }
  bool CopyTo(FXParam* target, TLKR::TLAllocator* allocator) override {
    if (!this->IsSameOrBaseClassOf(target)) return false;
    Self* t = static_cast<Self*>(target);
    if (t == this) return true;
    if (!inner || !t->inner || !inner->CopyTo(t->inner, allocator)) return false;
    t->range = range;
    return true;
  }
  tl_uint32 GetCurveSize(tl_int32 component) const override {
    if (!inner || !ValidComponent(component)) return 0;
    const tl_uint32 s = inner->GetCurveSize(InnerComponent(component));
    if (s == 0) return 0;
    return Range(component) != 0.0f ? s + 8 : s;
  }
  bool WriteCurve(FXInstance* instance, FXCurveRecord* record, tl_uint8** cursor, FXRuntimeCurves* runtime,
                  tl_int32 component) override {
    if (!inner || !record || !cursor || !ValidComponent(component)) return false;
    if (!inner->WriteCurve(instance, record, cursor, runtime, InnerComponent(component))) return false;
    const tl_float32 r = Range(component);
    if (r == 0.0f) return true;
    if (FXSequenceOps::CurveTypeOf(record) == 28) return true;
    if (!FXSequenceOps::RaiseByRandomFactor(record)) return false;
    FXSequenceOps::AppendFloat(cursor, FXArith::Sub(1.0f, r));
    FXSequenceOps::AppendFloat(cursor, FXArith::Mul(2.0f, r));
    return true;
  }
  V Evaluate(FXInstance* instance, FXTick time) override {
    FXForwardGuard guard;
    if (!guard || !inner) return V{};
    const V v = inner->Evaluate(instance, time);
    if constexpr (std::is_same_v<V, tl_int32>) {
      const tl_int32 lo = FXArith::Truncate(static_cast<tl_float64>(FXArith::Mul(static_cast<tl_float32>(v),
                                                                                  FXArith::Sub(1.0f, range))));
      const tl_int32 hi = FXArith::Truncate(static_cast<tl_float64>(FXArith::Mul(static_cast<tl_float32>(v),
                                                                                  FXArith::Add(1.0f, range))));
      return range != 0.0f ? FXSequenceOps::DrawInt(lo, hi) : lo;
    } else if constexpr (std::is_same_v<V, tl_float32>) {
      if (range == 0.0f) return v;
      return FXArith::Mul(v, FXArith::Add(1.0f, FXSequenceOps::DrawFloat(-range, range)));
    } else {
      V out = v;
      for (tl_int32 c = 0; c < 4; ++c) {
        const tl_float32 r = FXValueOps::Component(range, c);
        const tl_float32 factor = r != 0.0f ? FXArith::Add(1.0f, FXSequenceOps::DrawFloat(-r, r)) : 1.0f;
        FXValueOps::ComponentRef(out, c) = FXArith::Mul(FXValueOps::Component(v, c), factor);
      }
      return out;
    }
  }
  FXSequenceParamBase<V, Base::kDataType>* GetSequence(FXInstance*) override { return this; }
  bool IsConstant(FXInstance* instance) override {
    for (tl_int32 c = 0; c < FXValueOps::kComponents<V>; ++c) {
      if (Range(c) != 0.0f) return false;
    }
    FXForwardGuard guard;
    return !guard || !inner || inner->IsConstant(instance);
  }
  tl_int32 GetInterpolationMode(FXInstance* instance) override {
    FXForwardGuard guard;
    return guard && inner ? inner->GetInterpolationMode(instance) : 0;
  }
  V GetMaximum(FXInstance* instance) override { return Extreme(instance, true); }
  V GetMinimum(FXInstance* instance) override { return Extreme(instance, false); }
  tl_int32 GetKeyCount(FXInstance* instance) override {
    FXForwardGuard guard;
    return guard && inner ? inner->GetKeyCount(instance) : 0;
  }

  Base* inner = nullptr;
  R range{};

 private:
  static bool ValidComponent(tl_int32 c) { return c >= 0 && c < FXValueOps::kComponents<V>; }
  static tl_int32 InnerComponent(tl_int32 c) { return FXValueOps::kComponents<V> == 1 ? 0 : c; }
  tl_float32 Range(tl_int32 c) const { return FXValueOps::Component(range, c); }
  V Extreme(FXInstance* instance, bool largest) {
    FXForwardGuard guard;
    if (!guard || !inner) return V{};
    const V v = largest ? inner->GetMaximum(instance) : inner->GetMinimum(instance);
    if constexpr (std::is_same_v<V, FXColorRGBA>) {
      return v;
    } else {
      const tl_float32 a = range < 0.0f ? -range : range;
      const tl_float32 factor = largest ? FXArith::Add(1.0f, a) : FXArith::Sub(1.0f, a);
      if constexpr (std::is_same_v<V, tl_int32>) {
        return FXArith::Truncate(static_cast<tl_float64>(FXArith::Mul(static_cast<tl_float32>(v), factor)));
      } else {
        return FXArith::Mul(v, factor);
      }
    }
  }
};

// A keyframe sequence over a runtime value (the manager's float slot of the id, else the
// override of the instance's draw record, else 0) read as seconds, step or linear by its
// stored class, times an optional child sequence evaluated at the real time. Compiles to
// a runtime curve (type 4 over the runtime value, listed with the id) and a main record
// whose external index is that runtime curve.
template <class Self, class Real, bool Linear>
class FXSequenceParamRuntime : public Real {
 public:
  typedef typename Real::ValueType V;
  typedef FXSequenceParamBase<V, Real::kDataType> Kind;
  ~FXSequenceParamRuntime() override { ReleaseChild(); }
  bool Release() override {
    ReleaseChild();
    return Real::Release();
  }
  FXParam* Clone(FXInstance* instance, TLKR::TLAllocator* allocator, tl_int32 flag) override {
    Self* copy = new Self();
    if (!copy) return nullptr;
    Kind* childClone = nullptr;
    if (child) {
      FXForwardGuard guard;
      FXParam* made = guard ? child->Clone(instance, allocator, flag) : nullptr;
      if (made && made->GetDataType() == Real::kDataType) {
        childClone = static_cast<Kind*>(made);
      } else {
        FXParam::Delete(made);
      }
    }
    if (!copy->Setup(childClone, id, this->count, allocator)) {
      delete copy;
      return nullptr;
    }
    for (tl_int32 i = this->count - 1; i >= 0; --i) {
      FXTick t = 0.0f;
      V v{};
      this->GetKey(instance, i, &t, &v);
      copy->SetKey(i, t, v);
    }
    return copy;
  }
  bool CopyTo(FXParam* target, TLKR::TLAllocator* allocator) override {
    if (!target || target->GetRuntimeClass() != this->GetRuntimeClass()) return false;
    Self* t = static_cast<Self*>(target);
    if (t == this) return true;
    if (!child) {
      t->ReleaseChild();
    } else if (!t->child || !child->CopyTo(t->child, allocator)) {
      return false;
    }
    t->id = id;
    return this->CopyKeysInto(t, nullptr, allocator);
  }
  tl_uint32 GetCurveSize(tl_int32 component) const override {
    if (!child) return 8;
    const tl_uint32 s = child->GetCurveSize(component);
    return s == 0 ? 0 : s + 4;
  }
  bool WriteCurve(FXInstance* instance, FXCurveRecord* record, tl_uint8** cursor, FXRuntimeCurves* runtime,
                  tl_int32 component) override;
  V Evaluate(FXInstance* instance, FXTick time) override {
    V v = this->EvaluateKeys(FXGetRuntimeValue(instance, id), Linear);
    if (child) {
      FXForwardGuard guard;
      if (!guard) return V{};
      v = FXSequenceOps::Multiply(v, child->Evaluate(instance, time));
    }
    return v;
  }
  bool IsConstant(FXInstance*) override { return false; }
  bool IsStepOrLinear() const override { return false; }
  bool TakesRandomFactor() const override { return false; }
  tl_int32 GetInterpolationMode(FXInstance*) override { return Linear ? 1 : 0; }
  V GetMaximum(FXInstance* instance) override { return Extreme(instance, true); }
  V GetMinimum(FXInstance* instance) override { return Extreme(instance, false); }
  tl_uint32 GetRuntimeCurveSize(tl_int32* counter) const override {
    if (counter) ++*counter;
    return 4u + 8u * static_cast<tl_uint32>(this->count < 0 ? 0 : this->count);
  }
  // 24: the child and id, then key storage for count keys.
  virtual bool Setup(Kind* newChild, tl_int32 newId, tl_int32 n, TLKR::TLAllocator* allocator) {
    id = newId;
    child = newChild;
    return this->Resize(n, allocator);
  }

  tl_int32 id = 0;
  Kind* child = nullptr;

 private:
  void ReleaseChild() {
    if (child && !this->IsFromImage()) {
      child->Release();
      FXParam::Delete(child);
    }
    child = nullptr;
  }
  V Extreme(FXInstance* instance, bool largest) {
    const V kmax = Real::GetMaximum(instance), kmin = Real::GetMinimum(instance);
    if constexpr (std::is_same_v<V, FXColorRGBA>) {
      return largest ? kmax : kmin;
    } else {
      if (!child) return largest ? kmax : kmin;
      FXForwardGuard guard;
      if (!guard) return V{};
      const V cmax = child->GetMaximum(instance), cmin = child->GetMinimum(instance);
      const V p[4] = {FXSequenceOps::Multiply(kmax, cmax), FXSequenceOps::Multiply(kmax, cmin),
                      FXSequenceOps::Multiply(kmin, cmax), FXSequenceOps::Multiply(kmin, cmin)};
      V best = p[0];
      for (const V& x : p) best = largest ? (x > best ? x : best) : (x < best ? x : best);
      return best;
    }
  }
};

// Runtime curves of a compiled block (FXCurveRecord.h) are filled by runtime sequences.
// Takes the next runtime curve for an id: its index (the counter, then advanced); false
// when the block has no room for it.
bool FXReserveRuntimeCurve(FXRuntimeCurves* runtime, tl_int32 id, tl_int32* index);
FXCurveRecord* FXRuntimeRecord(FXRuntimeCurves* runtime, tl_int32 index);
tl_uint8** FXRuntimeCursor(FXRuntimeCurves* runtime);

template <class Self, class Real, bool Linear>
bool FXSequenceParamRuntime<Self, Real, Linear>::WriteCurve(FXInstance* instance, FXCurveRecord* record,
                                                            tl_uint8** cursor, FXRuntimeCurves* runtime,
                                                            tl_int32 component) {
  if (!record || !cursor || !*cursor || !runtime || this->count < 1) return false;
  if (component < 0 || component >= FXValueOps::kComponents<V>) return false;
  // 1. The runtime curve: linear over the runtime value whatever the class.
  tl_int32 index = -1;
  if (!FXReserveRuntimeCurve(runtime, id, &index)) return false;
  FXCurveRecord* runtimeRecord = FXRuntimeRecord(runtime, index);
  if (!this->WriteColumns(4, false, runtimeRecord, FXRuntimeCursor(runtime), component)) return false;
  // 2. The main record: the child's curve, or the constant 1.0, with an external factor.
  if (child) {
    FXForwardGuard guard;
    if (!guard || !child->WriteCurve(instance, record, cursor, runtime, component)) return false;
    const tl_int32 type = FXSequenceOps::CurveTypeOf(record);
    if (type == 28) return true;
    // A curve that has an external factor already cannot take this one.
    if (type < 0 || type > 27 || type % 4 >= 2) return false;
    FXSequenceOps::SetCurveType(record, type + 2);
  } else {
    FXWriteConstantOrZero(record, cursor, 1.0f);
    FXSequenceOps::SetCurveType(record, 26);
  }
  // 3. The index of the runtime curve as the external index.
  FXSequenceOps::AppendWord(cursor, static_cast<tl_uint32>(index));
  return true;
}

}  // namespace QFX
