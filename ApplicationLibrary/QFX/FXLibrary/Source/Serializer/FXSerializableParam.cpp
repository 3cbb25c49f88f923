// The parameter binder and its conversions: one table row per kind names the runtime
// class, its data type and its form; each form is one template over the class (and the
// primitive of its values), run in the archive's direction.
#include <cstring>
#include <new>
#include <type_traits>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"

namespace QFX {

namespace {

// One switch for the whole process, read when a parameter of the instance kind turns up in
// RefuseParamInstanceId.
bool g_paramPanicOnInstanceIds = false;

// The smallest embedded object: a name index and a version.
constexpr tl_uint32 kLeastParamObjectBytes = 6;

typedef FXSerializablePrimitive<FXPrimitiveInt> ParamPrimInt;
typedef FXSerializablePrimitive<FXPrimitiveFloat> ParamPrimFloat;
typedef FXSerializablePrimitive<FXPrimitiveColor> ParamPrimColor;
typedef FXSerializablePrimitive<FXPrimitivePosDistinct> ParamPrimPos;
typedef FXSerializablePrimitive<FXPrimitivePosDir> ParamPrimPosDir;
typedef FXSerializablePrimitive<FXPrimitiveTick> ParamPrimTick;

// Moves one value through a primitive binder bound to it.
template <class Prim>
void MoveParamPrimitive(TLSZ::TLArchive& archive, typename Prim::Value& value) {
  // Each value becomes an embedded object with its own name and version, which is why the count
  // checks below reckon in kLeastParamObjectBytes for each value.
  Prim binder;
  binder.Bind(&value);
  FXMoveObjectByValue(archive, binder);
}

// The creation step: a new object of the class in the slot before anything is read;
// when writing, the object the slot holds (which the kind was taken from).
template <class C>
C* CreateParam(FXSerializableParam& binder, TLSZ::TLArchive& archive) {
  // The cast is unchecked. It holds because the writer picks the table row by the exact runtime
  // class of this same object.
  if (archive.IsSaving()) return static_cast<C*>(*binder.target);
  C* made = new C();
  *binder.target = made;
  if (!made) archive.RaiseReadError();
  return made;
}

// A count read from the file: never negative, and no more elements than the bytes left
// could hold.
void CheckParamCount(TLSZ::TLArchive& archive, tl_int32 count, tl_uint32 minBytes) {
  // When writing, the count comes from the object itself, so there is nothing to check against.
  if (archive.IsSaving()) return;
  if (count < 0) archive.RaiseReadError();
  // With 60 bytes left and at least 12 for each element, a count of 5 passes and 6 raises.
  FXCheckCountAgainstInput(archive, count, minBytes);
}

// ---- the old tangent layout ----

constexpr tl_float32 kParamTangentScale = 2.071068f;
constexpr tl_float32 kParamQuarterPi = 0.7853982f;
constexpr tl_float32 kParamHalfPi = 1.5707964f;

// t and the end the angle runs to from pi/4 (pi/2 below 0, 0 otherwise).
tl_float32 ParamTangentFraction(tl_float32 x, tl_float32* end) {
  // Both branches give a t of 0 or more, as a negative x is divided by the negated scale. Thus
  // -2.071068 gives t = 1 with end pi/2, and 2.071068 gives t = 1 with end 0.
  if (x < 0.0f) {
    *end = kParamHalfPi;
    return static_cast<tl_float32>(static_cast<tl_float64>(x) / -kParamTangentScale);
  }
  *end = 0.0f;
  return static_cast<tl_float32>(static_cast<tl_float64>(x) / kParamTangentScale);
}

// Straight interpolation from pi/4 to end, without clamping. For x = 1.035534, t is 0.5 and end is
// 0, which gives pi/8, about 0.3927; a t above 1 runs past end.
tl_float32 ParamAngleAt(tl_float32 t, tl_float32 end) {
  return static_cast<tl_float32>(kParamQuarterPi + (static_cast<tl_float64>(end) - kParamQuarterPi) * t);
}

// Single floats take the public function, whose formula equals ParamAngleAt algebraically but is
// evaluated in another order. Merging the two could change the last bit of loaded angles.
void ParamToAngle(tl_float32& v) { v = FXTangentValueToAngle(v); }
template <class V>
void ParamToAngle(V& v) {
  // Only the first component counts: its angle is copied to all four, and the other stored
  // components are dropped.
  tl_float32 end = 0.0f;
  const tl_float32 t = ParamTangentFraction(FXValueOps::Component(v, 0), &end);
  const tl_float32 angle = ParamAngleAt(t, end);
  for (tl_int32 c = 0; c < 4; ++c) FXValueOps::ComponentRef(v, c) = angle;
}

// ---- the forms ----

template <class C, class Prim>
void MoveParamValue(FXSerializableParam& binder, TLSZ::TLArchive& archive, tl_uint32) {
  C* p = CreateParam<C>(binder, archive);
  MoveParamPrimitive<Prim>(archive, p->value);
}

template <class C, class Prim>
void MoveParamArray(FXSerializableParam& binder, TLSZ::TLArchive& archive, tl_uint32) {
  C* p = CreateParam<C>(binder, archive);
  // An object without an element array is written as count 0, even if its count field says
  // otherwise.
  tl_int32 count = p->elements ? p->count : 0;
  FXMoveValue(archive, count);
  if (!archive.IsSaving()) {
    p->Release();
    // Must stand between reading the count and Allocate, so that a damaged count is refused before
    // memory is requested.
    CheckParamCount(archive, count, kLeastParamObjectBytes);
    if (!p->Allocate(count, archive.GetAllocator())) archive.RaiseReadError();
  }
  for (tl_int32 i = 0; i < count; ++i) MoveParamPrimitive<Prim>(archive, p->elements[i]);
}

// The keys of a real or runtime sequence; tangents only for the eased classes.
template <class C, class Prim>
void MoveParamKeys(C* p, TLSZ::TLArchive& archive, tl_uint32 version) {
  // The values array holds count key values first, then a start and end tangent for each key when
  // the class is eased. With 3 keys, values 0 to 2 are the keys, and the tangent pairs sit at 3
  // and 4, 5 and 6, and 7 and 8.
  tl_int32 count = p->times ? p->count : 0;
  FXMoveValue(archive, count);
  if (!archive.IsSaving()) {
    p->Release();
    // A key takes at least its time and its value.
    CheckParamCount(archive, count, 2 * kLeastParamObjectBytes);
    if (!p->Resize(count, archive.GetAllocator())) archive.RaiseReadError();
  }
  // Fixed at compile time, so classes of other modes contain no tangent code and move just times
  // and values.
  constexpr bool cubic = C::kMode == 4 || C::kMode == 5;
  for (tl_int32 i = 0; i < count; ++i) {
    // Times and values alternate in the file although they are separate arrays in memory.
    MoveParamPrimitive<ParamPrimTick>(archive, p->times[i]);
    MoveParamPrimitive<Prim>(archive, p->values[i]);
    if constexpr (cubic) {
      // From version 2 on, both tangents of a key are stored and are taken as they stand, without
      // conversion to an angle.
      if (version >= 2) {
        MoveParamPrimitive<Prim>(archive, p->values[count + 2 * i]);
        MoveParamPrimitive<Prim>(archive, p->values[count + 2 * i + 1]);
      } else {
        // One tangent value a key: its angle is the key's start and the previous key's end.
        MoveParamPrimitive<Prim>(archive, p->values[count + 2 * i]);
        // Converted in place right after reading, so the copy below already carries the angle.
        ParamToAngle(p->values[count + 2 * i]);
        // With 3 keys and i = 1, the angle in values[5] is copied to values[4], the end of key 0.
        // The guard matters: for i = 0 the index would be count - 1, which is the last key's
        // value.
        if (i >= 1) p->values[count + 2 * i - 1] = p->values[count + 2 * i];
      }
    }
  }
}

template <class C, class Prim>
void MoveParamSequence(FXSerializableParam& binder, TLSZ::TLArchive& archive, tl_uint32 version) {
  C* p = CreateParam<C>(binder, archive);
  MoveParamKeys<C, Prim>(p, archive, version);
}

// The parameter list of an Effect, Action or Callback.
template <class C>
void MoveParamListParam(FXSerializableParam& binder, TLSZ::TLArchive& archive, tl_uint32) {
  C* p = CreateParam<C>(binder, archive);
  // The id is signed in the object and unsigned in the file; the casts carry the same 32 bits both
  // ways.
  tl_uint32 id = static_cast<tl_uint32>(p->id);
  FXMoveValue(archive, id);
  // Stands in for a missing list when writing, so the file holds a list object in either case and
  // the reader need not tell the cases apart.
  FXParamSet empty;
  FXSerializableParamList list;
  if (archive.IsSaving()) {
    // An effect whose list was emptied when it was read has none: an empty one is written.
    list.Bind(binder.owner, p->overrides ? p->overrides : &empty);
    FXMoveObjectByValue(archive, list);
    return;
  }
  FXParamSet* made = new FXParamSet();
  if (!made) archive.RaiseReadError();
  // Releases what the parameter held before the new set takes its place; the reverse order would
  // hand the new set to Release.
  p->Release();
  p->id = static_cast<tl_int32>(id);
  // Attached before its entries are read, so a raise during the list leaves the set with the
  // parameter.
  p->overrides = made;
  p->second = nullptr;
  list.Bind(binder.owner, made);
  FXMoveObjectByValue(archive, list);
  // The binder has to let go first, because the set it points to may be deleted in the next step.
  list.Unbind();
  // An effect with no overrides keeps a null pointer in place of an empty set, while actions and
  // callbacks keep theirs. The writing branch above allows for the null.
  if (p->GetDataType() == kFXDataEffect && made->count == 0) {
    delete made;
    p->overrides = nullptr;
  }
  // The action information provider prepares the data of Effect and Action lists.
  if (p->GetDataType() != kFXDataCallback && p->overrides && p->id != 0) {
    p->overrides->CreateHandler(p->GetDataType(), p->id, archive.GetAllocator());
  }
}

template <class C>
void MoveParamId(FXSerializableParam& binder, TLSZ::TLArchive& archive, tl_uint32) {
  // The id is moved straight into the parameter's body, without the embedded object that
  // MoveParamPrimitive would put around it.
  C* p = CreateParam<C>(binder, archive);
  FXMoveValue(archive, p->value);
}

// A reference's kind and index: 16 bits each in the object, 32 in the file.
template <class C>
void MoveParamRefFields(C* p, TLSZ::TLArchive& archive, tl_uint32* type, tl_int32* index) {
  *type = p->referenceKind;
  *index = static_cast<tl_int16>(p->index);
  // Both outputs were filled from the object just before, so writing stores them and reading
  // overwrites them. Storing the results back is left to the caller.
  FXMoveValue(archive, *type);
  FXMoveValue(archive, *index);
}

template <class C>
void MoveParamRef(FXSerializableParam& binder, TLSZ::TLArchive& archive, tl_uint32) {
  C* p = CreateParam<C>(binder, archive);
  if (!archive.IsSaving()) p->Release();
  tl_uint32 type = 0;
  tl_int32 index = 0;
  MoveParamRefFields(p, archive, &type, &index);
  // Writing stops here and does not modify the reference. When reading, the masks below cut both
  // fields to 16 bits, so a stored -1 becomes index 0xFFFF.
  if (archive.IsSaving()) return;
  p->referenceKind = static_cast<tl_uint16>(type & 0xFFFFu);
  p->index = static_cast<tl_uint16>(static_cast<tl_uint32>(index) & 0xFFFFu);
}

template <class C>
void MoveParamParentRef(FXSerializableParam& binder, TLSZ::TLArchive& archive, tl_uint32) {
  C* p = CreateParam<C>(binder, archive);
  if (!archive.IsSaving()) p->Release();
  tl_uint32 type = 0;
  tl_int32 index = 0;
  MoveParamRefFields(p, archive, &type, &index);
  // A parent reference has the layout of a plain reference followed by a level count, kept at its
  // full 32 bits.
  tl_uint32 levels = p->levels;
  FXMoveValue(archive, levels);
  if (archive.IsSaving()) return;
  // Set takes a signed index, so after masking the value is cast to 16 bits signed: a stored
  // 0xFFFF or -1 arrives as -1.
  p->Set(static_cast<tl_uint16>(type & 0xFFFFu), static_cast<tl_int16>(static_cast<tl_uint32>(index) & 0xFFFFu),
         levels);
}

template <class C, class Prim>
void MoveParamRandomRange(FXSerializableParam& binder, TLSZ::TLArchive& archive, tl_uint32) {
  C* p = CreateParam<C>(binder, archive);
  // Two embedded values, minimum first; the bounds are taken as stored and are not compared.
  MoveParamPrimitive<Prim>(archive, p->minimum);
  MoveParamPrimitive<Prim>(archive, p->maximum);
}

// A nested parameter read into a slot of its own: released unless it is taken.
struct NestedParamSlot {
  FXParam* param = nullptr;
  NestedParamSlot() = default;
  // Copying is barred because two slots holding the same parameter would both release it.
  NestedParamSlot(const NestedParamSlot&) = delete;
  NestedParamSlot& operator=(const NestedParamSlot&) = delete;
  ~NestedParamSlot() {
    if (!param) return;
    // Release drops what the parameter holds, and Delete then frees the parameter itself, so the
    // order matters.
    param->Release();
    FXParam::Delete(param);
  }
  FXParam* Take() {
    FXParam* taken = param;
    // Clearing the pointer turns the destructor into a no-op, which is what passes ownership to
    // the caller.
    param = nullptr;
    return taken;
  }
};

// Moves a nested parameter of the data type. Reading: a nested parameter of another data
// type fails the load (the slot takes only sequences of its own kind).
template <class Slot>
void MoveNestedParam(FXSerializableParam& binder, TLSZ::TLArchive& archive, Slot*& slot, tl_int32 dataType) {
  FXSerializableParam inner;
  if (archive.IsSaving()) {
    // Bind needs the address of a base-class pointer, and a pointer to a Slot pointer does not
    // convert to that, so a local of the base type is used.
    FXParam* held = slot;
    // An empty slot has no kind to write, so it fails here; callers with an optional nested
    // parameter must store a presence flag and skip the call.
    if (!held) archive.RaiseReadError();
    inner.Bind(binder.owner, &held);
    FXMoveObjectByValue(archive, inner);
    return;
  }
  NestedParamSlot nested;
  inner.Bind(binder.owner, &nested.param);
  FXMoveObjectByValue(archive, inner);
  // Detaches the binder from the local slot before the parameter is moved out of it.
  inner.Unbind();
  // Has to precede the static_cast below, which trusts the data type. If the raise unwinds the
  // stack, nested still owns the parameter and frees it.
  if (!nested.param || nested.param->GetDataType() != dataType) archive.RaiseReadError();
  slot = static_cast<Slot*>(nested.Take());
}

template <class C, class RangePrim>
void MoveParamRandomSequence(FXSerializableParam& binder, TLSZ::TLArchive& archive, tl_uint32) {
  C* p = CreateParam<C>(binder, archive);
  if (!archive.IsSaving()) p->Release();
  MoveNestedParam(binder, archive, p->inner, C::kDataType);
  // The range has its own primitive, which need not match the sequence: the integer and tick rows,
  // 80 and 86, use a float range, while the colour row, 84, uses a colour.
  MoveParamPrimitive<RangePrim>(archive, p->range);
}

template <class C, class Prim>
void MoveParamRuntimeSequence(FXSerializableParam& binder, TLSZ::TLArchive& archive, tl_uint32 version) {
  C* p = CreateParam<C>(binder, archive);
  if (!archive.IsSaving()) p->Release();
  // The keys come before the child because MoveParamKeys calls Release on the parameter when
  // reading, which has to happen before a child is attached.
  MoveParamKeys<C, Prim>(p, archive, version);
  tl_uint32 word = static_cast<tl_uint32>(p->id);
  FXMoveValue(archive, word);
  p->id = static_cast<tl_int32>(word);
  // Stored as a flag so that the reader knows whether a nested parameter follows; without a child,
  // nothing comes after it.
  bool hasChild = p->child != nullptr;
  FXMoveValue(archive, hasChild);
  if (hasChild) MoveNestedParam(binder, archive, p->child, C::kDataType);
}

// ---- the kind table ----

typedef void (*ParamMoveFunc)(FXSerializableParam& binder, TLSZ::TLArchive& archive, tl_uint32 version);

// Ties a stored kind to its description, its class and its mover. The class is held as a function,
// so it is looked up on use and not while the table is being set up.
struct ParamKindRow {
  FXParamKindInfo info;
  ::TLRF::TLRuntimeClass* (*runtimeClass)();
  ParamMoveFunc move;
};


// The class name is also turned into the info's name string. Movers with two template arguments
// are passed in parentheses, because the preprocessor would otherwise split them at the comma.
#define QFX_KIND(kind, form, Class, func) \
  { {kind, form, Class::kDataType, #Class}, &Class::GetRuntimeClassStatic, &func }
#define VALUE(kind, Class, Prim) QFX_KIND(kind, FXParamForm::kValue, Class, (MoveParamValue<Class, Prim>))
#define ARRAY(kind, Class, Prim) QFX_KIND(kind, FXParamForm::kArray, Class, (MoveParamArray<Class, Prim>))
#define SEQUENCE(kind, Class, Prim) QFX_KIND(kind, FXParamForm::kSequence, Class, (MoveParamSequence<Class, Prim>))
#define PARAMLIST(kind, Class) QFX_KIND(kind, FXParamForm::kParamList, Class, MoveParamListParam<Class>)
#define ID(kind, Class) QFX_KIND(kind, FXParamForm::kId, Class, MoveParamId<Class>)
#define REF(kind, Class) QFX_KIND(kind, FXParamForm::kRef, Class, MoveParamRef<Class>)
#define PARENTREF(kind, Class) QFX_KIND(kind, FXParamForm::kParentRef, Class, MoveParamParentRef<Class>)
#define RANGE(kind, Class, Prim) QFX_KIND(kind, FXParamForm::kRandomRange, Class, (MoveParamRandomRange<Class, Prim>))
#define RANDOMSEQ(kind, Class, Prim) QFX_KIND(kind, FXParamForm::kRandomSequence, Class, (MoveParamRandomSequence<Class, Prim>))
#define RUNTIME(kind, Class, Prim) QFX_KIND(kind, FXParamForm::kRuntimeSequence, Class, (MoveParamRuntimeSequence<Class, Prim>))

// Rows must stay in ascending kind order with 42 as the one gap, since FindParamKindRow computes
// the position from the kind. The kind numbers are stored in files, so changing one makes existing
// data load as another class.
const ParamKindRow kParamKinds[] = {
    VALUE(1, FXIntParamReal, ParamPrimInt),
    ARRAY(2, FXIntArrayParamReal, ParamPrimInt),
    SEQUENCE(3, FXIntSequenceParamReal, ParamPrimInt),
    SEQUENCE(4, FXIntCyclicSequenceParamReal, ParamPrimInt),
    SEQUENCE(5, FXIntLinearSequenceParamReal, ParamPrimInt),
    SEQUENCE(6, FXIntLinearCyclicSequenceParamReal, ParamPrimInt),
    VALUE(7, FXFloatParamReal, ParamPrimFloat),
    ARRAY(8, FXFloatArrayParamReal, ParamPrimFloat),
    SEQUENCE(9, FXFloatSequenceParamReal, ParamPrimFloat),
    SEQUENCE(10, FXFloatCyclicSequenceParamReal, ParamPrimFloat),
    SEQUENCE(11, FXFloatLinearSequenceParamReal, ParamPrimFloat),
    SEQUENCE(12, FXFloatLinearCyclicSequenceParamReal, ParamPrimFloat),
    SEQUENCE(13, FXFloatCubicSequenceParamReal, ParamPrimFloat),
    SEQUENCE(14, FXFloatCubicCyclicSequenceParamReal, ParamPrimFloat),
    VALUE(15, FXRGBAParamReal, ParamPrimColor),
    ARRAY(16, FXRGBAArrayParamReal, ParamPrimColor),
    SEQUENCE(17, FXRGBASequenceParamReal, ParamPrimColor),
    SEQUENCE(18, FXRGBACyclicSequenceParamReal, ParamPrimColor),
    SEQUENCE(19, FXRGBALinearSequenceParamReal, ParamPrimColor),
    SEQUENCE(20, FXRGBALinearCyclicSequenceParamReal, ParamPrimColor),
    SEQUENCE(21, FXRGBACubicSequenceParamReal, ParamPrimColor),
    SEQUENCE(22, FXRGBACubicCyclicSequenceParamReal, ParamPrimColor),
    VALUE(23, FXPosParamReal, ParamPrimPos),
    ARRAY(24, FXPosArrayParamReal, ParamPrimPos),
    SEQUENCE(25, FXPosSequenceParamReal, ParamPrimPos),
    SEQUENCE(26, FXPosCyclicSequenceParamReal, ParamPrimPos),
    SEQUENCE(27, FXPosLinearSequenceParamReal, ParamPrimPos),
    SEQUENCE(28, FXPosLinearCyclicSequenceParamReal, ParamPrimPos),
    SEQUENCE(29, FXPosCubicSequenceParamReal, ParamPrimPos),
    SEQUENCE(30, FXPosCubicCyclicSequenceParamReal, ParamPrimPos),
    VALUE(31, FXPosDirParamReal, ParamPrimPosDir),
    ARRAY(32, FXPosDirArrayParamReal, ParamPrimPosDir),
    SEQUENCE(33, FXPosDirSequenceParamReal, ParamPrimPosDir),
    SEQUENCE(34, FXPosDirCyclicSequenceParamReal, ParamPrimPosDir),
    SEQUENCE(35, FXPosDirLinearSequenceParamReal, ParamPrimPosDir),
    SEQUENCE(36, FXPosDirLinearCyclicSequenceParamReal, ParamPrimPosDir),
    PARAMLIST(37, FXEffectParamReal),
    PARAMLIST(38, FXActionParamReal),
    PARAMLIST(39, FXCallbackParamReal),
    ID(40, FXBillboardParamReal),
    ID(41, FXRenderModelParamReal),
    ID(43, FXElementParamReal),
    REF(44, FXIntParamRef),
    REF(45, FXIntArrayParamRef),
    REF(46, FXIntSequenceParamRef),
    REF(47, FXFloatParamRef),
    REF(48, FXFloatArrayParamRef),
    REF(49, FXFloatSequenceParamRef),
    REF(50, FXRGBAParamRef),
    REF(51, FXRGBAArrayParamRef),
    REF(52, FXRGBASequenceParamRef),
    REF(53, FXPosParamRef),
    REF(54, FXPosArrayParamRef),
    REF(55, FXPosSequenceParamRef),
    REF(56, FXPosDirParamRef),
    REF(57, FXPosDirArrayParamRef),
    REF(58, FXPosDirSequenceParamRef),
    REF(59, FXEffectParamRef),
    REF(60, FXActionParamRef),
    REF(61, FXCallbackParamRef),
    REF(62, FXBillboardParamRef),
    REF(63, FXRenderModelParamRef),
    REF(64, FXInstanceParamRef),
    REF(65, FXElementParamRef),
    REF(66, FXSoundParamRef),
    REF(67, FXAnimationParamRef),
    ID(68, FXSoundParamReal),
    ID(69, FXAnimationParamReal),
    VALUE(70, FXTickParamReal, ParamPrimTick),
    REF(71, FXTickParamRef),
    PARENTREF(72, FXIntParamParentRef),
    PARENTREF(73, FXFloatParamParentRef),
    PARENTREF(74, FXRGBAParamParentRef),
    PARENTREF(75, FXBillboardParamParentRef),
    PARENTREF(76, FXSoundParamParentRef),
    PARENTREF(77, FXRenderModelParamParentRef),
    PARENTREF(78, FXTickParamParentRef),
    RANGE(79, FXIntSequenceParamRandomSingleBase, ParamPrimInt),
    RANDOMSEQ(80, FXIntSequenceParamRandomSequenceBase, ParamPrimFloat),
    RANGE(81, FXFloatSequenceParamRandomSingleBase, ParamPrimFloat),
    RANDOMSEQ(82, FXFloatSequenceParamRandomSequenceBase, ParamPrimFloat),
    RANGE(83, FXRGBASequenceParamRandomSingleBase, ParamPrimColor),
    RANDOMSEQ(84, FXRGBASequenceParamRandomSequenceBase, ParamPrimColor),
    RANGE(85, FXTickSequenceParamRandomSingleBase, ParamPrimTick),
    RANDOMSEQ(86, FXTickSequenceParamRandomSequenceBase, ParamPrimFloat),
    REF(87, FXTickSequenceParamRef),
    RUNTIME(88, FXIntSequenceParamRuntime, ParamPrimInt),
    RUNTIME(89, FXIntLinearSequenceParamRuntime, ParamPrimInt),
    RUNTIME(90, FXFloatSequenceParamRuntime, ParamPrimFloat),
    RUNTIME(91, FXFloatLinearSequenceParamRuntime, ParamPrimFloat),
    RUNTIME(92, FXRGBASequenceParamRuntime, ParamPrimColor),
    RUNTIME(93, FXRGBALinearSequenceParamRuntime, ParamPrimColor),
    RUNTIME(94, FXTickSequenceParamRuntime, ParamPrimTick),
    RUNTIME(95, FXTickLinearSequenceParamRuntime, ParamPrimTick),
};

#undef QFX_KIND
#undef VALUE
#undef ARRAY
#undef SEQUENCE
#undef PARAMLIST
#undef ID
#undef REF
#undef PARENTREF
#undef RANGE
#undef RANDOMSEQ
#undef RUNTIME

constexpr tl_size kParamKindCount = sizeof(kParamKinds) / sizeof(kParamKinds[0]);
// Catches a missing or surplus row but not two swapped ones; those show up in the kind comparison
// at the end of FindParamKindRow.
static_assert(kParamKindCount == 94, "every kind 1-95 but the instance id");

const ParamKindRow* FindParamKindRow(tl_uint32 kind) {
  // Kind 41 is found at index 40, and 43 at index 41 because 42 has no row. Kind 0, the instance
  // kind and kinds above kLastKind give null.
  if (kind == 0 || kind > FXSerializableParam::kLastKind || kind == FXSerializableParam::kInstanceKind) return nullptr;
  // Rows in code order; the instance id's gap shifts the later ones by one.
  const ParamKindRow* row = &kParamKinds[kind < FXSerializableParam::kInstanceKind ? kind - 1 : kind - 2];
  return row->info.kind == kind ? row : nullptr;
}

const ParamKindRow* FindParamKindRowOf(const FXParam* param) {
  if (!param) return nullptr;
  ::TLRF::TLRuntimeClass* cls = param->GetRuntimeClass();
  // Walks the table for an exact class match. A class derived from a listed one is not accepted,
  // which keeps the casts in CreateParam valid.
  for (const ParamKindRow& row : kParamKinds) {
    if (row.runtimeClass() == cls) return &row;
  }
  return nullptr;
}

void RefuseParamInstanceId(TLSZ::TLArchive& archive) {
  if (g_paramPanicOnInstanceIds) {
    // The message says that instance ids are generated at run time and so should not be
    // serialized. The switch adds this panic; the trace and the read error follow whether it is on
    // or off.
    TLPanic("ApplicationLibrary\\QFX\\FXLibrary\\Include\\QFX/Serializer/FXSerializableParam", 290,
            "インスタンスIDはランタイムで生成されるので、シリアライズするはずはない");
  }
  TLTrace("FXSerializableParam: an instance id (kind 42) in an effect file; the file is refused");
  archive.RaiseReadError();
}

}  // namespace

void FXMoveObjectByValue(TLSZ::TLArchive& archive, FXSerializable& binder) {
  // The archive's direction decides the cast, so movers written once for both directions can embed
  // objects without knowing which way they run.
  if (archive.IsSaving()) {
    FXWriteObjectByValue(static_cast<TLSZ::TLOArchive&>(archive), binder);
  } else {
    FXReadObjectByValue(static_cast<TLSZ::TLIArchive&>(archive), binder);
  }
}

// An x of 0 gives pi/4, 2.071068 gives about 0, and -2.071068 gives about pi/2. Larger magnitudes
// are not clamped, so 4.142136 gives about -pi/4.
tl_float32 FXTangentValueToAngle(tl_float32 x) {
  tl_float32 end = 0.0f;
  const tl_float32 t = ParamTangentFraction(x, &end);
  if (x < 0.0f) {
    return static_cast<tl_float32>((1.0 - t) * static_cast<tl_float64>(kParamQuarterPi) +
                                   static_cast<tl_float64>(t) * kParamHalfPi);
  }
  return static_cast<tl_float32>((1.0 - t) * static_cast<tl_float64>(kParamQuarterPi));
}

// The result points into the constant table, so it stays valid and must not be freed; it is null
// for a kind without a row.
const FXParamKindInfo* FXFindParamKind(tl_uint32 kind) {
  const ParamKindRow* row = FindParamKindRow(kind);
  return row ? &row->info : nullptr;
}

// Returns 0 for null and for classes outside the table, which is unambiguous because no row uses
// kind 0.
tl_uint32 FXParamKindOf(const FXParam* param) {
  const ParamKindRow* row = FindParamKindRowOf(param);
  return row ? row->info.kind : 0;
}

void FXSetSerializerPanicsOnInstanceIds(bool enabled) { g_paramPanicOnInstanceIds = enabled; }
bool FXSerializerPanicsOnInstanceIds() { return g_paramPanicOnInstanceIds; }

::TLRF::TLRuntimeClass* FXSerializableParam::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<FXSerializableParam>();
}
::TLRF::TLRuntimeClass* FXSerializableParam::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

void FXSerializableParam::GetVersion(tl_uint32* version) const {
  if (version) *version = kVersion;
}

void FXSerializableParam::Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) {
  tl_uint32 type = 0;
  // The kind precedes the body because it selects the class to create and the layout to read.
  FXMoveValue(archive, type);
  // Tested before the lookup, which would return null for this kind too, so that the load fails
  // with its own trace message.
  if (type == kInstanceKind) RefuseParamInstanceId(archive);
  const ParamKindRow* row = FindParamKindRow(type);
  if (!row || !target) archive.RaiseReadError();
  // The version is that of this parameter object; the key movers use it to choose between the two
  // tangent layouts.
  row->move(*this, archive, version);
}

void FXSerializableParam::Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) {
  // A class without a kind (or an empty slot) has no stored form.
  const ParamKindRow* row = target ? FindParamKindRowOf(*target) : nullptr;
  // A failed save is reported through the same call as a failed read, and the lines below rely on
  // it not returning.
  if (!row) archive.RaiseReadError();
  tl_uint32 type = row->info.kind;
  // Goes through a local copy because FXMoveValue takes a modifiable reference and the table is
  // constant.
  FXMoveValue(archive, type);
  row->move(*this, archive, version);
}

}  // namespace QFX
