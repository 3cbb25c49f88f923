// The value families: constants, references, arrays, keyframe sequences, runtime
// sequences, random bases, the shared generator and the expression nodes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/RecordingAdapter.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace {

using namespace QFX;

tl_float32 Word(const tl_uint8* at) {
  tl_float32 f;
  std::memcpy(&f, at, 4);
  return f;
}

// A compile target: one record and room for its data.
struct Compiled {
  FXCurveRecord record{-1, nullptr};
  alignas(16) tl_uint8 data[512] = {};
  tl_uint8* cursor = data;
  tl_int32 ids[8] = {};
  FXCurveRecord records[8] = {};
  alignas(16) tl_uint8 runtimeData[512] = {};
  FXRuntimeCurves runtime{ids, records, 8, runtimeData, 0};
  bool Write(FXParam* p, tl_int32 component = 0) { return p->WriteCurve(nullptr, &record, &cursor, &runtime, component); }
  tl_uint32 Written() const { return static_cast<tl_uint32>(cursor - data); }
  tl_float32 At(tl_uint32 word) const { return Word(data + 4 * word); }
  tl_uint32 WordAt(tl_uint32 word) const {
    tl_uint32 w;
    std::memcpy(&w, data + 4 * word, 4);
    return w;
  }
};

template <class S, class V>
S* MakeSequence(std::initializer_list<std::pair<tl_float32, V>> keys) {
  S* s = new S();
  EXPECT_TRUE(s->Resize(static_cast<tl_int32>(keys.size()), nullptr));
  tl_int32 i = 0;
  for (const auto& k : keys) s->SetKey(i++, k.first, k.second);
  return s;
}

class Values : public qfxtest::StartedLibrary {
 protected:
  void TearDown() override {
    for (FXParam* p : made) FXParam::Delete(p);
    made.clear();
    qfxtest::StartedLibrary::TearDown();
  }
  template <class T>
  T* Keep(T* p) {
    made.push_back(p);
    return p;
  }
  std::vector<FXParam*> made;
};

TEST_F(Values, ConstantsCompileCopyAndKeepTheUnusedPosDirBytes) {
  Compiled zero;
  FXIntParamReal* i0 = Keep(new FXIntParamReal());
  EXPECT_EQ(0u, i0->GetCurveSize(0));
  EXPECT_TRUE(zero.Write(i0));
  EXPECT_EQ(28, zero.record.type);
  EXPECT_EQ(nullptr, zero.record.data);
  EXPECT_EQ(0u, zero.Written());
  Compiled five;
  FXIntParamReal* i5 = Keep(new FXIntParamReal());
  i5->value = 5;
  EXPECT_EQ(4u, i5->GetCurveSize(0));
  EXPECT_TRUE(five.Write(i5));
  EXPECT_EQ(24, five.record.type);
  EXPECT_EQ(5.0f, five.At(0));
  EXPECT_EQ(4u, five.Written());
  // RGBA per component.
  FXRGBAParamReal* c = Keep(new FXRGBAParamReal());
  c->value = {1.0f, 0.0f, 0.5f, 0.0f};
  const tl_int32 types[4] = {24, 28, 24, 28};
  for (tl_int32 k = 0; k < 4; ++k) {
    Compiled out;
    EXPECT_TRUE(out.Write(c, k));
    EXPECT_EQ(types[k], out.record.type) << k;
    EXPECT_EQ(c->GetCurveSize(k), out.Written()) << k;
  }
  // Pos does not compile; a Float does not copy into an Int.
  FXPosParamReal* pos = Keep(new FXPosParamReal());
  pos->value = {1, 2, 3, 4};
  Compiled none;
  EXPECT_EQ(0u, pos->GetCurveSize(0));
  EXPECT_FALSE(none.Write(pos));
  FXFloatParamReal* f = Keep(new FXFloatParamReal());
  f->value = 2.5f;
  EXPECT_FALSE(f->CopyTo(i5, nullptr));
  EXPECT_EQ(5, i5->value);
  // A PosDir copy takes position and rotation and leaves the 16 bytes between them.
  FXPosDirParamReal* a = Keep(new FXPosDirParamReal());
  FXPosDirParamReal* b = Keep(new FXPosDirParamReal());
  a->value.position = {1, 2, 3, 1};
  a->value.unused = {9, 9, 9, 9};
  a->value.rotation = {0, 0, 0, 1};
  b->value.unused = {7, 7, 7, 7};
  EXPECT_TRUE(a->CopyTo(b, nullptr));
  EXPECT_EQ(3.0f, b->value.position.z);
  EXPECT_EQ(1.0f, b->value.rotation.w);
  EXPECT_EQ(7.0f, b->value.unused.x);
  EXPECT_EQ(7.0f, b->value.unused.w);
}

TEST_F(Values, ArraysCloneFromTheLastIndexAndLayTheirVectorBlocks) {
  qfxtest::TestHeap elements;
  FXIntArrayParamReal* ints = Keep(new FXIntArrayParamReal());
  ASSERT_TRUE(ints->Allocate(3, elements.Get()));
  for (tl_int32 i = 0; i < 3; ++i) ints->SetElement(nullptr, i, 10 + i);
  // A reference clones what it names into a stored array of the same elements.
  FXParam* clone = ints->Clone(nullptr, elements.Get(), 1);
  ASSERT_NE(nullptr, clone);
  Keep(clone);
  EXPECT_EQ(FXIntArrayParamReal::GetRuntimeClassStatic(), clone->GetRuntimeClass());
  auto* copy = static_cast<FXIntArrayParamReal*>(clone);
  ASSERT_EQ(3, copy->count);
  EXPECT_EQ(12, copy->GetElement(nullptr, 2));
  EXPECT_EQ(0, copy->GetElement(nullptr, 3));  // outside: the default
  EXPECT_FALSE(copy->SetElement(nullptr, -1, 4));
  // RGBA: 4 x 16 + 16 bytes, elements 16 bytes in, the start and the count before them.
  FXRGBAArrayParamReal* colours = Keep(new FXRGBAArrayParamReal());
  const tl_uint32 before = elements.InUse();
  ASSERT_TRUE(colours->Allocate(4, elements.Get()));
  EXPECT_EQ(before + 1, elements.InUse());
  const tl_uint8* first = reinterpret_cast<const tl_uint8*>(colours->elements);
  void* start = nullptr;
  std::memcpy(&start, first - sizeof(void*), sizeof(void*));
  tl_int32 stored = 0;
  std::memcpy(&stored, first - sizeof(void*) - 4, 4);
  EXPECT_EQ(first - 16, static_cast<const tl_uint8*>(start));
  EXPECT_EQ(4, stored);
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(first) % 16);
  // CopyTo gives new storage of the source's count; the old goes back first.
  FXRGBAArrayParamReal* two = Keep(new FXRGBAArrayParamReal());
  ASSERT_TRUE(two->Allocate(2, elements.Get()));
  two->SetElement(nullptr, 1, {0.5f, 0.5f, 0.5f, 1.0f});
  EXPECT_TRUE(two->CopyTo(colours, elements.Get()));
  EXPECT_EQ(2, colours->count);
  EXPECT_EQ(0.5f, colours->GetElement(nullptr, 1).r);
  // Released storage goes back to its heap.
  for (FXParam* p : made) p->Release();
  EXPECT_EQ(0u, elements.InUse());
}

TEST_F(Values, SequencesCompileEvaluateWrapAndInterpolate) {
  // Three keys: linear 4 + 8 x 3, eased 4 + 16 x 3; the cursor moves by exactly that.
  auto* linear = Keep(MakeSequence<FXFloatLinearSequenceParamReal, tl_float32>({{0, 0}, {1, 2}, {2, 3}}));
  auto* eased = Keep(MakeSequence<FXFloatCubicSequenceParamReal, tl_float32>({{0, 0}, {1, 2}, {2, 3}}));
  for (tl_int32 i = 0; i < 3; ++i) eased->SetAngles(i, 0.7853981852531433f, 0.7853981852531433f);
  EXPECT_EQ(28u, linear->GetCurveSize(0));
  EXPECT_EQ(52u, eased->GetCurveSize(0));
  Compiled l, e;
  ASSERT_TRUE(l.Write(linear));
  ASSERT_TRUE(e.Write(eased));
  EXPECT_EQ(4, l.record.type);
  EXPECT_EQ(28u, l.Written());
  EXPECT_EQ(8, e.record.type);
  EXPECT_EQ(52u, e.Written());
  // Eased data: values, then start and end angles; pi/4 on both ends is linear.
  EXPECT_EQ(3u, e.WordAt(0));
  EXPECT_EQ(2.0f, e.At(5));
  EXPECT_FLOAT_EQ(0.7853982f, e.At(7));
  EXPECT_NEAR(1.0f, eased->Evaluate(nullptr, 0.5f), 1e-6f);
  // The compiled record evaluates like the sequence.
  const tl_float32 t = 1.5f;
  EXPECT_EQ(linear->Evaluate(nullptr, t), EvaluateCurve(&t, &l.record, nullptr, nullptr));
  // Cyclic keys 0, 0.5 and 1 s.
  auto* cyclic = Keep(MakeSequence<FXFloatLinearCyclicSequenceParamReal, tl_float32>({{0, 0}, {0.5f, 1}, {1, 2}}));
  EXPECT_EQ(cyclic->Evaluate(nullptr, 0.25f), cyclic->Evaluate(nullptr, 1.25f));
  EXPECT_EQ(cyclic->Evaluate(nullptr, 0.0f), cyclic->Evaluate(nullptr, 2.0f));
  EXPECT_EQ(0.0f, cyclic->Evaluate(nullptr, -0.25f));  // stays before the first key
  // A last key that rounds to 0 ms has no period: no wrap, no division by zero.
  auto* flat = Keep(MakeSequence<FXFloatCyclicSequenceParamReal, tl_float32>({{0, 1}, {0.0004f, 2}}));
  EXPECT_EQ(2.0f, flat->Evaluate(nullptr, 5.0f));
  EXPECT_EQ(1.0f, flat->Evaluate(nullptr, -1.0f));
  // Linear Int truncates toward zero.
  auto* up = Keep(MakeSequence<FXIntLinearSequenceParamReal, tl_int32>({{0, 0}, {1, 3}}));
  auto* down = Keep(MakeSequence<FXIntLinearSequenceParamReal, tl_int32>({{0, 0}, {1, -3}}));
  EXPECT_EQ(1, up->Evaluate(nullptr, 0.5f));
  EXPECT_EQ(-1, down->Evaluate(nullptr, 0.5f));
  // Step at a key takes the key; one key is constant and compiles to 24.
  auto* step = Keep(MakeSequence<FXFloatSequenceParamReal, tl_float32>({{0, 1}, {10, 2}}));
  EXPECT_EQ(2.0f, step->Evaluate(nullptr, 10.0f));
  EXPECT_EQ(1.0f, step->Evaluate(nullptr, -1.0f));
  auto* one = Keep(MakeSequence<FXFloatSequenceParamReal, tl_float32>({{0, 3}}));
  EXPECT_TRUE(one->IsConstant(nullptr));
  Compiled c;
  ASSERT_TRUE(c.Write(one));
  EXPECT_EQ(24, c.record.type);
  // RGBA maximum: only a key larger in every component replaces the running value.
  auto* rgba = Keep(MakeSequence<FXRGBASequenceParamReal, FXColorRGBA>({{0, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}}));
  EXPECT_EQ(1.0f, rgba->GetMaximum(nullptr).r);
  EXPECT_EQ(0.0f, rgba->GetMaximum(nullptr).g);
  // Cloned and copied eased sequences evaluate like the source; copies need the class.
  FXParam* clone = Keep(eased->Clone(nullptr, nullptr, 0));
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(eased->Evaluate(nullptr, 1.3f), static_cast<FXFloatSequenceParam*>(clone)->Evaluate(nullptr, 1.3f));
  EXPECT_FALSE(step->CopyTo(linear, nullptr));
}

class Instances : public Values {
 protected:
  void SetUp() override {
    Values::SetUp();
    manager = new FXManager();
    ASSERT_TRUE(manager->Initialize(&adapter, heap.Get(), 20, 1000, 10, 20));
  }
  void TearDown() override {
    manager->Finalize();
    delete manager;
    for (FXObjectType* d : definitions) delete d;
    Values::TearDown();
  }
  FXObjectType* Define(const void* resource, std::vector<FXParam*> parameters, tl_int32 localValues = 0) {
    FXObjectType* d = new FXObjectType();
    d->resourceKey = resource;
    d->parameters.Allocate(nullptr, static_cast<tl_int32>(parameters.size()), 0);
    for (std::size_t i = 0; i < parameters.size(); ++i) d->parameters.params[i] = parameters[i];
    if (localValues > 0) {
      d->localValues.Allocate(nullptr, localValues, 0);
      for (tl_int32 i = 0; i < localValues; ++i) {
        FXIntParamReal* v = new FXIntParamReal();
        v->value = 100 + i;
        d->localValues.params[i] = v;
      }
    }
    definitions.push_back(d);
    adapter.loads[resource].entry = d;
    return d;
  }
  FXInstance* Make(const void* resource, FXInstance* parent = nullptr) {
    return manager->SetUpEffectInstance(resource, nullptr, nullptr, nullptr, parent, false, 0, 0, false, false, 0,
                                        nullptr, nullptr, 0);
  }
  template <class R>
  R* Ref(tl_uint16 kind, tl_uint16 index) {
    R* r = new R();
    r->referenceKind = kind;
    r->index = index;
    return Keep(r);
  }

  qfxtest::ManagerRecorder adapter;
  FXManager* manager = nullptr;
  std::vector<FXObjectType*> definitions;
};

const char kA[16] = "effect a";
const char kB[16] = "effect b";

TEST_F(Instances, ReferencesResolveThroughTheInstanceAndItsAncestors) {
  FXIntParamReal* three = new FXIntParamReal();
  three->value = 33;
  FXFloatParamReal* shared = new FXFloatParamReal();
  shared->value = 1.5f;
  Define(kA, {new FXIntParamReal(), new FXIntParamReal(), shared, three}, 3);
  FXInstance* root = Make(kA);
  ASSERT_NE(nullptr, root);
  FXInstance* child = Make(kA, root);
  ASSERT_NE(nullptr, child);
  // Kind 2 index 3: the definition's parameter 3; kind 3 with three attachments.
  EXPECT_EQ(33, Ref<FXIntParamRef>(2, 3)->GetValue(root));
  EXPECT_EQ(102, Ref<FXIntParamRef>(3, 2)->GetValue(root));
  // Indices outside the tables and other kinds answer the default.
  EXPECT_EQ(0, Ref<FXIntParamRef>(2, 9)->GetValue(root));
  EXPECT_EQ(0, Ref<FXIntParamRef>(3, 0xFFFF)->GetValue(root));
  EXPECT_EQ(0, Ref<FXIntParamRef>(7, 0)->GetValue(root));
  // A reference to a parameter of another kind has no target.
  EXPECT_EQ(0, Ref<FXIntParamRef>(2, 2)->GetValue(root));
  // SetValue through one Float reference is seen by another.
  Ref<FXFloatParamRef>(2, 2)->SetValue(root, 4.0f);
  EXPECT_EQ(4.0f, Ref<FXFloatParamRef>(2, 2)->GetValue(child));
  // ParentRef: levels 1 from the child reads the root; levels 2 runs out: the defaults.
  auto* up = Keep(new FXIntParamParentRef());
  up->referenceKind = 3;
  up->index = 0;
  up->levels = 1;
  EXPECT_EQ(100, up->GetValue(child));
  up->levels = 2;
  EXPECT_EQ(0, up->GetValue(child));
  auto* colour = Keep(new FXRGBAParamParentRef());
  colour->levels = 2;
  const FXColorRGBA white = colour->GetValue(child);
  EXPECT_EQ(1.0f, white.r);
  EXPECT_EQ(1.0f, white.a);
  // A clone of a reference is a stored value.
  FXParam* clone = Keep(Ref<FXIntParamRef>(2, 3)->Clone(root, nullptr, 0x101));
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(0, clone->GetReferenceKind());
  EXPECT_EQ(33, static_cast<FXIntParam*>(clone)->GetValue(nullptr));
  // A reference curve is nothing even over a constant.
  EXPECT_EQ(0u, Ref<FXIntParamRef>(2, 3)->GetCurveSize(0));
}

// An Int array that notes the order its elements are read in.
struct NotingArray : FXIntArrayParamReal {
  tl_int32 Get(tl_int32 i) { return FXIntArrayParamReal::GetElement(nullptr, i); }
  tl_int32 GetElement(FXInstance* instance, tl_int32 index) override {
    order.push_back(index);
    return FXIntArrayParamReal::GetElement(instance, index);
  }
  std::vector<tl_int32> order;
};

TEST_F(Instances, ArrayReferencesCloneFromTheLastIndexAndWriteThroughTheTarget) {
  NotingArray* target = new NotingArray();
  ASSERT_TRUE(target->Allocate(3, nullptr));
  for (tl_int32 i = 0; i < 3; ++i) target->SetElement(nullptr, i, 5 * (i + 1));
  Define(kA, {target});
  FXInstance* i = Make(kA);
  ASSERT_NE(nullptr, i);
  auto* ref = Ref<FXIntArrayParamRef>(2, 0);
  EXPECT_EQ(3, ref->GetCount(i));
  FXParam* clone = Keep(ref->Clone(i, nullptr, 0));
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(FXIntArrayParamReal::GetRuntimeClassStatic(), clone->GetRuntimeClass());
  EXPECT_EQ((std::vector<tl_int32>{2, 1, 0}), target->order);
  EXPECT_EQ(15, static_cast<FXIntArrayParamReal*>(clone)->elements[2]);
  // Writing through the reference changes the named array; outside it nothing changes.
  EXPECT_TRUE(ref->SetElement(i, 1, 42));
  EXPECT_EQ(42, target->Get(1));
  EXPECT_FALSE(ref->SetElement(i, 3, 1));
  EXPECT_EQ(0, ref->GetElement(i, -1));
}

TEST_F(Values, AnIntRandomFactorOverANegativeValueOrdersItsBounds) {
  auto* factor = Keep(new FXIntSequenceParamRandomSequenceBase());
  factor->inner = MakeSequence<FXIntSequenceParamReal, tl_int32>({{0, -10}});
  factor->range = 0.5f;
  for (tl_int32 k = 0; k < 50; ++k) {
    const tl_int32 v = factor->Evaluate(nullptr, 0.0f);
    EXPECT_GE(v, -15);
    EXPECT_LE(v, -5);
  }
  // Over 10: integers in [5, 15].
  static_cast<FXIntSequenceParamReal*>(factor->inner)->SetKey(0, 0.0f, 10);
  for (tl_int32 k = 0; k < 50; ++k) {
    const tl_int32 v = factor->Evaluate(nullptr, 0.0f);
    EXPECT_GE(v, 5);
    EXPECT_LE(v, 15);
  }
}

TEST_F(Instances, ARandomFactorOverAReferenceClonesOnlyOverKeyframes) {
  auto* runtime = new FXFloatSequenceParamRuntime();
  ASSERT_TRUE(runtime->Setup(nullptr, 1, 1, nullptr));
  Define(kA, {MakeSequence<FXFloatLinearSequenceParamReal, tl_float32>({{0, 1}, {1, 3}}), runtime});
  FXInstance* i = Make(kA);
  ASSERT_NE(nullptr, i);
  auto* overKeys = Keep(new FXFloatSequenceParamRandomSequenceBase());
  overKeys->inner = Ref<FXFloatSequenceParamRef>(2, 0);
  made.pop_back();  // the factor owns its inner reference
  overKeys->range = 0.5f;
  FXParam* clone = Keep(overKeys->Clone(i, nullptr, 0));
  ASSERT_NE(nullptr, clone);
  Compiled c;
  ASSERT_TRUE(c.Write(clone));
  EXPECT_EQ(5, c.record.type);
  // Over a runtime form the factor's curve could not be made: no clone, no panic.
  auto* overRuntime = Keep(new FXFloatSequenceParamRandomSequenceBase());
  overRuntime->inner = Ref<FXFloatSequenceParamRef>(2, 1);
  made.pop_back();
  overRuntime->range = 0.5f;
  EXPECT_EQ(nullptr, overRuntime->Clone(i, nullptr, 0));
}

TEST_F(Instances, ReferenceRingsEndInTheDefault) {
  // Parameter 0 names itself; 1 and 2 name each other; a runtime sequence's child names it.
  FXIntParamRef* self = new FXIntParamRef();
  self->referenceKind = 2;
  self->index = 0;
  FXFloatSequenceParamRef* ring = new FXFloatSequenceParamRef();
  ring->referenceKind = 2;
  ring->index = 2;
  auto* runtime = new FXFloatLinearSequenceParamRuntime();
  ASSERT_TRUE(runtime->Setup(nullptr, 1, 1, nullptr));
  runtime->SetKey(0, 0.0f, 2.0f);
  FXFloatSequenceParamRef* back = new FXFloatSequenceParamRef();
  back->referenceKind = 2;
  back->index = 2;
  runtime->child = back;
  Define(kA, {self, ring, runtime});
  FXInstance* i = Make(kA);
  ASSERT_NE(nullptr, i);
  EXPECT_EQ(0, self->GetValue(i));
  EXPECT_EQ(nullptr, self->Resolve(i));
  EXPECT_EQ(nullptr, self->Clone(i, nullptr, 0));
  // The ring is cut after a bounded number of forwarded calls.
  EXPECT_EQ(0.0f, runtime->Evaluate(i, 0.0f));
  // Cloning through the ring ends too: the innermost clone has no child.
  FXParam* clone = runtime->Clone(i, nullptr, 0);
  ASSERT_NE(nullptr, clone);
  FXParam::Delete(clone);
}

TEST_F(Instances, RuntimeSequencesReadTheRuntimeValueAndCompileTwoCurves) {
  auto* runtime = Keep(new FXFloatLinearSequenceParamRuntime());
  ASSERT_TRUE(runtime->Setup(nullptr, 3, 2, nullptr));
  runtime->SetKey(0, 0.0f, 2.0f);
  runtime->SetKey(1, 1.0f, 4.0f);
  Define(kA, {});
  FXInstance* i = Make(kA);
  ASSERT_NE(nullptr, i);
  EXPECT_EQ(2.0f, runtime->Evaluate(i, 7.0f));  // no value for id 3
  manager->SetFloatSlot(3, 0.5f);
  EXPECT_EQ(3.0f, runtime->Evaluate(i, 7.0f));
  manager->SetFloatSlot(3, 2.0f);
  EXPECT_EQ(4.0f, runtime->Evaluate(i, 7.0f));
  // Without a child: the main curve is 26 with 1.0 and the runtime index; three in a row
  // get 0, 1 and 2, and a step and a linear one make the same runtime curve (type 4).
  auto* step = Keep(new FXFloatSequenceParamRuntime());
  ASSERT_TRUE(step->Setup(nullptr, 9, 2, nullptr));
  step->SetKey(0, 0.0f, 2.0f);
  step->SetKey(1, 1.0f, 4.0f);
  Compiled c;
  tl_int32 counter = 0;
  tl_uint32 runtimeBytes = 0;
  for (FXParam* p : {static_cast<FXParam*>(runtime), static_cast<FXParam*>(step), static_cast<FXParam*>(runtime)}) {
    runtimeBytes += static_cast<FXFloatSequenceParam*>(p)->GetRuntimeCurveSize(&counter);
    EXPECT_EQ(8u, p->GetCurveSize(0));
    const tl_uint32 before = c.Written();
    ASSERT_TRUE(p->WriteCurve(i, &c.record, &c.cursor, &c.runtime, 0));
    EXPECT_EQ(8u, c.Written() - before);
    EXPECT_EQ(26, c.record.type);
    EXPECT_EQ(1.0f, Word(reinterpret_cast<const tl_uint8*>(c.record.data)));
  }
  EXPECT_EQ(3, counter);
  EXPECT_EQ(3, c.runtime.counter);
  EXPECT_EQ(runtimeBytes, static_cast<tl_uint32>(c.runtime.cursor - c.runtimeData));
  EXPECT_EQ(0u, c.WordAt(1));
  EXPECT_EQ(1u, c.WordAt(3));
  EXPECT_EQ(2u, c.WordAt(5));
  EXPECT_EQ(3, c.ids[0]);
  EXPECT_EQ(9, c.ids[1]);
  EXPECT_EQ(4, c.records[0].type);
  EXPECT_EQ(4, c.records[1].type);
  EXPECT_EQ(0, std::memcmp(c.records[0].data + 1, c.records[1].data + 1, 16));
  // No room for a runtime curve: false.
  c.runtime.capacity = 3;
  EXPECT_FALSE(runtime->WriteCurve(i, &c.record, &c.cursor, &c.runtime, 0));
  // Bounds with a child: keys in [-1, 2] times a child in [3, 5].
  auto* wide = Keep(new FXFloatSequenceParamRuntime());
  ASSERT_TRUE(wide->Setup(MakeSequence<FXFloatSequenceParamReal, tl_float32>({{0, 3}, {1, 5}}), 1, 2, nullptr));
  wide->SetKey(0, 0.0f, -1.0f);
  wide->SetKey(1, 1.0f, 2.0f);
  EXPECT_EQ(10.0f, wide->GetMaximum(i));
  EXPECT_EQ(-5.0f, wide->GetMinimum(i));
}

TEST_F(Values, RandomBasesDrawFromTheSharedGeneratorAndCompileRandomForms) {
  auto* ints = Keep(new FXIntSequenceParamRandomSingleBase());
  ints->minimum = 1;
  ints->maximum = 4;
  Compiled c;
  EXPECT_EQ(12u, ints->GetCurveSize(0));
  ASSERT_TRUE(c.Write(ints));
  EXPECT_EQ(25, c.record.type);
  EXPECT_EQ(1.0f, c.At(0));
  EXPECT_EQ(1.0f, c.At(1));
  EXPECT_EQ(3.0f, c.At(2));
  for (tl_int32 k = 0; k < 50; ++k) {
    const tl_int32 v = ints->Evaluate(nullptr, 0.0f);
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 4);
  }
  // Bounds the wrong way round are ordered.
  ints->minimum = 4;
  ints->maximum = 1;
  for (tl_int32 k = 0; k < 20; ++k) EXPECT_GE(ints->Evaluate(nullptr, 0.0f), 1);
  EXPECT_EQ(0, ints->GetInterpolationMode(nullptr));
  // A random factor r 0.1 over a linear inner curve: type 5 with 0.9 and 0.2 appended.
  auto* factor = Keep(new FXFloatSequenceParamRandomSequenceBase());
  factor->inner = MakeSequence<FXFloatLinearSequenceParamReal, tl_float32>({{0, 2}, {1, 2}});
  factor->range = 0.1f;
  Compiled f;
  EXPECT_EQ(factor->inner->GetCurveSize(0) + 8, factor->GetCurveSize(0));
  ASSERT_TRUE(f.Write(factor));
  EXPECT_EQ(5, f.record.type);
  EXPECT_EQ(factor->GetCurveSize(0), f.Written());
  EXPECT_FLOAT_EQ(0.9f, f.At(5));
  EXPECT_FLOAT_EQ(0.2f, f.At(6));
  EXPECT_EQ(1, factor->GetInterpolationMode(nullptr));
  EXPECT_FLOAT_EQ(2.2f, factor->GetMaximum(nullptr));
  for (tl_int32 k = 0; k < 50; ++k) {
    const tl_float32 v = factor->Evaluate(nullptr, 0.5f);
    EXPECT_GE(v, 1.8f - 1e-6f);
    EXPECT_LE(v, 2.2f + 1e-6f);
  }
  // Under a random factor a curve with a factor already cannot be raised: the panic.
  auto* nested = Keep(new FXFloatSequenceParamRandomSequenceBase());
  auto* inner = new FXFloatSequenceParamRandomSingleBase();
  inner->minimum = 1.0f;
  inner->maximum = 2.0f;
  nested->inner = inner;
  nested->range = 0.5f;
  Compiled n;
  EXPECT_EQ("invalid type.", gwtest::PanicText([&] { n.Write(nested); }));
  // A single base as a modifier of a 26 target puts its pair before the trailing word.
  auto* runtime = Keep(new FXFloatSequenceParamRuntime());
  ASSERT_TRUE(runtime->Setup(nullptr, 4, 1, nullptr));
  auto* modifier = Keep(new FXFloatSequenceParamRandomSingleBase());
  modifier->minimum = 0.5f;
  modifier->maximum = 1.5f;
  Compiled m;
  EXPECT_EQ(16u, modifier->GetModifierCurveSize(runtime, 0));
  ASSERT_TRUE(modifier->WriteModifierCurve(nullptr, &m.record, &m.cursor, &m.runtime, runtime, 0));
  EXPECT_EQ(27, m.record.type);
  EXPECT_EQ(0.5f, m.At(1));
  EXPECT_EQ(1.0f, m.At(2));
  EXPECT_EQ(0u, m.WordAt(3));
  EXPECT_EQ(16u, m.Written());
}

TEST(FXRandom, SeedingAndDrawsFollowTheGenerator) {
  // Seed 0: the high halves of 11, 11 x 0x5DEECE66D + 11, ...
  FXRandom zero(0);
  tl_uint32 state[4];
  zero.GetState(state);
  tl_uint64 s = 0;
  for (tl_uint32 k = 0; k < 4; ++k) {
    s = s * 0x5DEECE66DULL + 11u;
    EXPECT_EQ(static_cast<tl_uint32>(s >> 32), state[k]);
  }
  // The shared generator's seed gives the same draws in every run.
  FXRandom a(123456789), b(123456789);
  for (tl_int32 k = 0; k < 8; ++k) EXPECT_EQ(a.NextUInt(), b.NextUInt());
  EXPECT_EQ(123456789, QfxRandom.GetSeed());
  // A span that wraps to 0 gives the draw itself; floats stay in [0, 1].
  FXRandom c(5), d(5);
  EXPECT_EQ(static_cast<tl_int32>(d.NextUInt()), c.RangeInt(std::numeric_limits<tl_int32>::min(),
                                                             std::numeric_limits<tl_int32>::max()));
  for (tl_int32 k = 0; k < 100; ++k) {
    const tl_float32 u = c.NextFloat01();
    EXPECT_GE(u, 0.0f);
    EXPECT_LE(u, 1.0f);
  }
  // The timer seed can be given by a test.
  QfxSetTimerSeedSource([]() -> tl_uint32 { return 77; });
  EXPECT_EQ(77u, QfxTimerSeed());
  QfxSetTimerSeedSource(nullptr);
}

TEST_F(Values, ExpressionNodesEvaluate) {
  auto constant = [](tl_int32 v) {
    auto* n = new FXEvaluatableConstant<tl_int32>();
    n->value = v;
    return n;
  };
  auto fconstant = [](tl_float32 v) {
    auto* n = new FXEvaluatableConstant<tl_float32>();
    n->value = v;
    return n;
  };
  // Div int32: truncation, no trap for 0 or INT_MIN / -1; arithmetic wraps.
  struct {
    tl_int32 l, r, div, add, mul;
  } ints[] = {
      {-7, 2, -3, -5, -14},
      {5, 0, 0, 5, 0},
      {std::numeric_limits<tl_int32>::min(), -1, std::numeric_limits<tl_int32>::min(),
       std::numeric_limits<tl_int32>::max(), std::numeric_limits<tl_int32>::min()},
  };
  for (const auto& c : ints) {
    FXEvaluatableOperatorDiv<tl_int32> div;
    div.left = constant(c.l);
    div.right = constant(c.r);
    EXPECT_EQ(c.div, div.Evaluate(nullptr, nullptr)) << c.l << "/" << c.r;
    FXEvaluatableOperatorAdd<tl_int32> add;
    add.left = constant(c.l);
    add.right = constant(c.r);
    EXPECT_EQ(c.add, add.Evaluate(nullptr, nullptr));
    FXEvaluatableOperatorMul<tl_int32> mul;
    mul.left = constant(c.l);
    mul.right = constant(c.r);
    EXPECT_EQ(c.mul, mul.Evaluate(nullptr, nullptr));
  }
  FXEvaluatableOperatorSub<tl_float32> sub;
  sub.left = fconstant(5.0f);
  sub.right = fconstant(2.0f);
  EXPECT_EQ(3.0f, sub.Evaluate(nullptr, nullptr));
  // Comparisons with a non-number: EQ 0, NE 1, the orderings 0.
  const tl_float32 nan = std::numeric_limits<tl_float32>::quiet_NaN();
  FXEvaluatableOperatorEQ<tl_float32> eq;
  eq.left = fconstant(nan);
  eq.right = fconstant(1.0f);
  EXPECT_EQ(0, eq.Evaluate(nullptr, nullptr));
  FXEvaluatableOperatorNE<tl_float32> ne;
  ne.left = fconstant(nan);
  ne.right = fconstant(nan);
  EXPECT_EQ(1, ne.Evaluate(nullptr, nullptr));
  FXEvaluatableOperatorGE<tl_float32> ge;
  ge.left = fconstant(nan);
  ge.right = fconstant(0.0f);
  EXPECT_EQ(0, ge.Evaluate(nullptr, nullptr));
  // And with left 0 never evaluates its right operand; Or with left 3 neither.
  struct Counting : FXEvaluatable<tl_int32> {
    ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return nullptr; }
    tl_int32 Evaluate(FXInstance*, FXManager*) override { return ++calls; }
    tl_int32 calls = 0;
  };
  Counting* right = new (QfxAlloc(sizeof(Counting), 16)) Counting();
  FXEvaluatableOperatorAnd<tl_int32> a;
  a.left = constant(0);
  a.right = right;
  EXPECT_EQ(0, a.Evaluate(nullptr, nullptr));
  EXPECT_EQ(0, right->calls);
  FXEvaluatableOperatorOr<tl_int32> o;
  o.left = constant(3);
  EXPECT_EQ(1, o.Evaluate(nullptr, nullptr));
  FXEvaluatableOperatorNot no;
  no.operand = constant(0);
  EXPECT_EQ(1, no.Evaluate(nullptr, nullptr));
}

TEST_F(Instances, TimeAndTreeNodesReadTheInstance) {
  Define(kB, {});
  FXInstance* root = Make(kB);
  ASSERT_NE(nullptr, root);
  for (tl_int32 k = 0; k < 3; ++k) ASSERT_NE(nullptr, Make(kB, root));
  FXEvaluatableChildExists children;
  EXPECT_EQ(3, children.Evaluate(root, nullptr));
  FXEvaluatableParentExists parent;
  EXPECT_EQ(1, parent.Evaluate(root, nullptr));
  FXEvaluatableCurrentTick<tl_int32> ms;
  root->SetStateTime(1.2345f);
  EXPECT_EQ(1235, ms.Evaluate(root, nullptr));
  root->SetStateTime(-0.0005f);
  EXPECT_EQ(-1, ms.Evaluate(root, nullptr));
  FXEvaluatableCurrentTick<tl_float32> seconds;
  EXPECT_EQ(-0.0005f, seconds.Evaluate(root, nullptr));
}

}  // namespace
