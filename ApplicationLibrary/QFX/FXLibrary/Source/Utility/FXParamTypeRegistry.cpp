/*
 * Holds a constant table that describes each stored parameter type by its code and, where the
 * class can be built, carries the functions that build and fill it. A loader can look up a row by
 * code or name, ask FXStoredFieldOffset where a field lies in the stored bytes, construct the
 * object through the row's operations and pass the decoded fields to the matching setter. The
 * setters work on untyped pointers and do no checks, so the object must be of the row's class.
 * Which setters a class receives is decided at compile time by the members it has.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamTypeRegistry.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"

namespace QFX {

namespace {

typedef FXStoredLayout L;
typedef FXStoredValue V;

typedef FXParamClassOps ClassOps;

// The memory must be large enough and aligned for T, since placement new allocates nothing. The
// returned pointer is the one to pass as object to the other operations of the same row.
template <class T>
void* Construct(void* memory) {
  return static_cast<void*>(new (memory) T());
}
// Ends the object's life but leaves its memory to whoever supplied it.
template <class T>
void Destroy(void* object) {
  static_cast<T*>(object)->~T();
}
// Goes from void* to T first and then to the base, because the base part may sit at another
// address inside the object. Casting the untyped pointer straight to FXParam could give a wrong
// address. Classes that are not parameters answer null.
template <class T>
FXParam* AsParam(void* object) {
  if constexpr (std::is_base_of_v<FXParam, T>) {
    return static_cast<T*>(object);
  } else {
    (void)object;
    return nullptr;
  }
}
// Same route as AsParam, for classes derived from FXCreatableEffect.
template <class T>
FXCreatableEffect* AsEffect(void* object) {
  if constexpr (std::is_base_of_v<FXCreatableEffect, T>) {
    return static_cast<T*>(object);
  } else {
    (void)object;
    return nullptr;
  }
}
// Copies the raw bits, so one function serves ints, floats and vectors. The size comes from the
// member itself, and words must hold at least that much: 4 bytes for a one-word value, 16 for a
// four-word one.
template <class T>
void SetWords(void* object, const tl_uint32* words) {
  std::memcpy(static_cast<void*>(&static_cast<T*>(object)->value), words, sizeof(static_cast<T*>(object)->value));
}
// Stores the pointer without copying the elements, so they must outlive their use by the object
// and really be of the type the class declares. Nothing here frees an array that was set before.
template <class T>
void SetArray(void* object, void* elements, tl_int32 count) {
  T* o = static_cast<T*>(object);
  o->elements = static_cast<decltype(o->elements)>(elements);
  o->count = count;
}
// times and values are kept as given, like the elements in SetArray. The one count describes both,
// so the two arrays must have been built for the same number of keys.
template <class T>
void SetSequence(void* object, tl_float32* times, void* values, tl_int32 count) {
  T* o = static_cast<T*>(object);
  o->times = times;
  o->values = static_cast<decltype(o->values)>(values);
  o->count = count;
}
template <class T>
void SetRef(void* object, tl_uint16 kind, tl_uint16 index, tl_int32 levels) {
  T* o = static_cast<T*>(object);
  o->referenceKind = kind;
  o->index = index;
  // levels exists in some reference classes only; for the others the argument is dropped without
  // notice.
  if constexpr (requires { o->levels; }) {
    o->levels = levels;
  } else {
    (void)levels;
  }
}
// Stores both parameter sets by pointer; neither is copied.
template <class T>
void SetDefinition(void* object, tl_int32 id, FXParamSet* overrides, FXParamSet* second) {
  T* o = static_cast<T*>(object);
  o->id = id;
  o->overrides = overrides;
  o->second = second;
}

// Each bound is copied with the size of its own member, so both inputs must supply a full value:
// one word for a scalar range, four for a colour range.
template <class T>
void SetRandom(void* object, const tl_uint32* minimum, const tl_uint32* maximum) {
  T* o = static_cast<T*>(object);
  std::memcpy(static_cast<void*>(&o->minimum), minimum, sizeof(o->minimum));
  std::memcpy(static_cast<void*>(&o->maximum), maximum, sizeof(o->maximum));
}
// The inner parameter is cast down without a check. The caller must first make sure that its data
// type fits what the class expects, or later calls through inner are undefined.
template <class T>
void SetRandomSequence(void* object, FXParam* inner, const tl_uint32* range) {
  T* o = static_cast<T*>(object);
  o->inner = static_cast<decltype(o->inner)>(inner);
  std::memcpy(static_cast<void*>(&o->range), range, sizeof(o->range));
}
// child is cast down unchecked as well, under the same condition as inner in SetRandomSequence.
template <class T>
void SetRuntime(void* object, tl_int32 id, FXParam* child) {
  T* o = static_cast<T*>(object);
  o->id = id;
  o->child = static_cast<decltype(o->child)>(child);
}
// Null tells the caller that the class is not an expression node and cannot serve as an operand.
template <class T>
FXEvaluatableNode* AsNode(void* object) {
  if constexpr (std::is_base_of_v<FXEvaluatableNode, T>) {
    return static_cast<T*>(object);
  } else {
    (void)object;
    return nullptr;
  }
}
// A class with a single operand takes it from left and ignores right. The casts to the operand's
// type are unchecked, so the result type of each node has to be compared with the operand type in
// the table beforehand.
template <class T>
void SetOperands(void* object, FXEvaluatableNode* left, FXEvaluatableNode* right) {
  T* o = static_cast<T*>(object);
  if constexpr (requires { o->operand; }) {
    o->operand = static_cast<decltype(o->operand)>(left);
    (void)right;
  } else {
    o->left = static_cast<decltype(o->left)>(left);
    o->right = static_cast<decltype(o->right)>(right);
  }
}

// Leaves the decoding to the class, which knows how many words it reads; words must hold that
// many.
template <class T>
void SetNodeWords(void* object, const tl_uint32* words) {
  static_cast<T*>(object)->SetStoredFields(words);
}

// The entries are positional and must follow the field order of FXParamClassOps. Setters start as
// null and are filled in by Ops, while the conversions are present for all classes and return null
// where they do not apply.
template <class T>
constexpr ClassOps BaseOps() {
  return ClassOps{&Construct<T>, &Destroy<T>, static_cast<tl_uint32>(sizeof(T)),
                  &AsParam<T>,   &AsEffect<T>, nullptr,
                  nullptr,       nullptr,     nullptr,
                  nullptr,       nullptr,     nullptr,
                  nullptr,       &AsNode<T>,  nullptr,
                  nullptr};
}
// Adds a setter for each member name the class exposes: one with elements gets setArray, one with
// times gets setSequence. The tests are independent, so a class may receive several. Renaming such
// a member, or making it private, raises no error here but leaves its setter null.
template <class T>
constexpr ClassOps Ops() {
  ClassOps ops = BaseOps<T>();
  if constexpr (requires(T * o) { o->value; }) ops.setWords = &SetWords<T>;
  if constexpr (requires(T * o) { o->elements; }) ops.setArray = &SetArray<T>;
  if constexpr (requires(T * o) { o->times; }) ops.setSequence = &SetSequence<T>;
  if constexpr (requires(T * o) { o->referenceKind; }) ops.setRef = &SetRef<T>;
  if constexpr (requires(T * o) { o->overrides; }) ops.setDefinition = &SetDefinition<T>;
  if constexpr (requires(T * o) { o->minimum; }) ops.setRandom = &SetRandom<T>;
  if constexpr (requires(T * o) { o->inner; }) ops.setRandomSequence = &SetRandomSequence<T>;
  if constexpr (requires(T * o) { o->child; }) ops.setRuntime = &SetRuntime<T>;
  // Binary and unary nodes share one setter, which tells them apart by itself.
  if constexpr (requires(T * o) { o->left; } || requires(T * o) { o->operand; }) ops.setOperands = &SetOperands<T>;
  if constexpr (requires(T * o, const tl_uint32* w) { o->SetStoredFields(w); }) ops.setNodeWords = &SetNodeWords<T>;
  return ops;
}
// The null construct entry is what marks a row as not constructible for FXGetParamClassOps.
constexpr ClassOps kNoOps = {nullptr, nullptr, 0,       nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Keeps the description apart from the operations, so that a type without operations can still be
// looked up by code or name.
struct Row {
  FXParamClassInfo info;
  ClassOps ops;
};

// Fills the result and operand types of rows that are not expression nodes.
#define N0 FXNodeType::kNone, FXNodeType::kNone
// The sizes in these macros are those of the stored form, in which a pointer field takes 4 bytes;
// the size in memory comes from sizeof in BaseOps and may differ. Here the value follows at offset
// 4, making 8 bytes. #cls turns the class name into the text that FXFindParamClassInfo compares.
#define SCALAR(code, cls, dt, v) \
  { {code, #cls, dt, 8, L::kScalar, v, 1, 1, N0}, Ops<cls>() }
// The four floats start at 16, so the stored size is 16 + 16 = 32.
#define VECTOR(code, cls, dt) \
  { {code, #cls, dt, 32, L::kVector, V::kFloat, 4, 1, N0}, Ops<cls>() }
// Id at 4, then the two parameter sets at 8 and 12, make 16 bytes.
#define DEFINITION(code, cls, dt) \
  { {code, #cls, dt, 16, L::kDefinition, V::kNone, 0, 1, N0}, Ops<cls>() }
// w is the number of words in one element. The 12 bytes cover only the object with its pointer and
// count, not the elements.
#define ARRAY(code, cls, dt, v, w) \
  { {code, #cls, dt, 12, L::kArray, v, w, 1, N0}, Ops<cls>() }
// k is 3 in the rows of cubic sequences and 1 in the other sequence rows.
#define SEQ(code, cls, dt, v, w, k) \
  { {code, #cls, dt, 16, L::kSequence, v, w, k, N0}, Ops<cls>() }
// Kind and index are 16 bits each, at 4 and 6, which gives 8 bytes.
#define REF(code, cls, dt) \
  { {code, #cls, dt, 8, L::kRef, V::kNone, 0, 1, N0}, Ops<cls>() }
// Adds the levels word at 8 to the fields of a plain reference.
#define PREF(code, cls, dt) \
  { {code, #cls, dt, 12, L::kParentRef, V::kNone, 0, 1, N0}, Ops<cls>() }
// size depends on the value width: one-word bounds at 4 and 8 end at 12, and four-word bounds at
// 16 and 32 end at 48.
#define RSINGLE(code, cls, dt, v, w, size) \
  { {code, #cls, dt, size, L::kRandomSingle, v, w, 1, N0}, Ops<cls>() }
// With one word the inner pointer is at 4 and the range at 8, 12 bytes in all. With four words the
// range moves to 16 and ends at 32.
#define RSEQ(code, cls, dt, w, size) \
  { {code, #cls, dt, size, L::kRandomSequence, V::kFloat, w, 1, N0}, Ops<cls>() }
// Begins like a sequence and adds two words at 16 and 20, hence 24 bytes.
#define RUNTIME(code, cls, dt, v, w) \
  { {code, #cls, dt, 24, L::kRuntime, v, w, 1, N0}, Ops<cls>() }
// Nodes are not parameters, so their data type is 0. result is what the node yields and operand
// what it takes: a float comparison takes kFloat and yields kInt. For a template the looked-up
// name includes the argument, as in FXEvaluatableConstant<tl_float32>.
#define NODE(code, cls, layout, size, v, result, operand) \
  { {code, #cls, 0, size, layout, v, 1, 1, result, operand}, Ops<cls>() }
// For a type that can be described but not built. The name is passed as a string because no class
// is instantiated.
#define NOLOADER(code, name, dt, size) \
  { {code, name, dt, size, L::kNone, V::kNone, 0, 1, N0}, kNoOps }

// A row's position is its type code, so a new type goes at the index equal to its code and
// kFXParamTypeCount grows with it. The lookups below index straight into the table.
constexpr Row kRows[kFXParamTypeCount] = {
    {{0, "FXParamPlaceholder", 0, 4, L::kPlaceholder, V::kNone, 0, 1, N0}, Ops<FXParamPlaceholder>()},
    SCALAR(1, FXIntParamReal, kFXDataInt, V::kInt),
    ARRAY(2, FXIntArrayParamReal, kFXDataIntArray, V::kInt, 1),
    SEQ(3, FXIntSequenceParamReal, kFXDataIntSequence, V::kInt, 1, 1),
    SEQ(4, FXIntCyclicSequenceParamReal, kFXDataIntSequence, V::kInt, 1, 1),
    SEQ(5, FXIntLinearSequenceParamReal, kFXDataIntSequence, V::kInt, 1, 1),
    SEQ(6, FXIntLinearCyclicSequenceParamReal, kFXDataIntSequence, V::kInt, 1, 1),
    SCALAR(7, FXFloatParamReal, kFXDataFloat, V::kFloat),
    ARRAY(8, FXFloatArrayParamReal, kFXDataFloatArray, V::kFloat, 1),
    SEQ(9, FXFloatSequenceParamReal, kFXDataFloatSequence, V::kFloat, 1, 1),
    SEQ(10, FXFloatCyclicSequenceParamReal, kFXDataFloatSequence, V::kFloat, 1, 1),
    SEQ(11, FXFloatLinearSequenceParamReal, kFXDataFloatSequence, V::kFloat, 1, 1),
    SEQ(12, FXFloatLinearCyclicSequenceParamReal, kFXDataFloatSequence, V::kFloat, 1, 1),
    SEQ(13, FXFloatCubicSequenceParamReal, kFXDataFloatSequence, V::kFloat, 1, 3),
    SEQ(14, FXFloatCubicCyclicSequenceParamReal, kFXDataFloatSequence, V::kFloat, 1, 3),
    VECTOR(15, FXRGBAParamReal, kFXDataRGBA),
    ARRAY(16, FXRGBAArrayParamReal, kFXDataRGBAArray, V::kFloat, 4),
    SEQ(17, FXRGBASequenceParamReal, kFXDataRGBASequence, V::kFloat, 4, 1),
    SEQ(18, FXRGBACyclicSequenceParamReal, kFXDataRGBASequence, V::kFloat, 4, 1),
    SEQ(19, FXRGBALinearSequenceParamReal, kFXDataRGBASequence, V::kFloat, 4, 1),
    SEQ(20, FXRGBALinearCyclicSequenceParamReal, kFXDataRGBASequence, V::kFloat, 4, 1),
    SEQ(21, FXRGBACubicSequenceParamReal, kFXDataRGBASequence, V::kFloat, 4, 3),
    SEQ(22, FXRGBACubicCyclicSequenceParamReal, kFXDataRGBASequence, V::kFloat, 4, 3),
    VECTOR(23, FXPosParamReal, kFXDataPos),
    ARRAY(24, FXPosArrayParamReal, kFXDataPosArray, V::kFloat, 4),
    SEQ(25, FXPosSequenceParamReal, kFXDataPosSequence, V::kFloat, 4, 1),
    SEQ(26, FXPosCyclicSequenceParamReal, kFXDataPosSequence, V::kFloat, 4, 1),
    SEQ(27, FXPosLinearSequenceParamReal, kFXDataPosSequence, V::kFloat, 4, 1),
    SEQ(28, FXPosLinearCyclicSequenceParamReal, kFXDataPosSequence, V::kFloat, 4, 1),
    SEQ(29, FXPosCubicSequenceParamReal, kFXDataPosSequence, V::kFloat, 4, 3),
    SEQ(30, FXPosCubicCyclicSequenceParamReal, kFXDataPosSequence, V::kFloat, 4, 3),
    {{31, "FXPosDirParamReal", kFXDataPosDir, 64, L::kPosDir, V::kFloat, 12, 1, N0}, Ops<FXPosDirParamReal>()},
    ARRAY(32, FXPosDirArrayParamReal, kFXDataPosDirArray, V::kFloat, 12),
    SEQ(33, FXPosDirSequenceParamReal, kFXDataPosDirSequence, V::kFloat, 12, 1),
    SEQ(34, FXPosDirCyclicSequenceParamReal, kFXDataPosDirSequence, V::kFloat, 12, 1),
    SEQ(35, FXPosDirLinearSequenceParamReal, kFXDataPosDirSequence, V::kFloat, 12, 1),
    SEQ(36, FXPosDirLinearCyclicSequenceParamReal, kFXDataPosDirSequence, V::kFloat, 12, 1),
    DEFINITION(37, FXEffectParamReal, kFXDataEffect),
    DEFINITION(38, FXActionParamReal, kFXDataAction),
    DEFINITION(39, FXCallbackParamReal, kFXDataCallback),
    SCALAR(40, FXBillboardParamReal, kFXDataBillboard, V::kWord),
    SCALAR(41, FXRenderModelParamReal, kFXDataRenderModel, V::kWord),
    SCALAR(42, FXInstanceParamReal, kFXDataInstance, V::kWord),
    SCALAR(43, FXElementParamReal, kFXDataElement, V::kWord),
    REF(44, FXIntParamRef, kFXDataInt),
    REF(45, FXIntArrayParamRef, kFXDataIntArray),
    REF(46, FXIntSequenceParamRef, kFXDataIntSequence),
    REF(47, FXFloatParamRef, kFXDataFloat),
    REF(48, FXFloatArrayParamRef, kFXDataFloatArray),
    REF(49, FXFloatSequenceParamRef, kFXDataFloatSequence),
    REF(50, FXRGBAParamRef, kFXDataRGBA),
    REF(51, FXRGBAArrayParamRef, kFXDataRGBAArray),
    REF(52, FXRGBASequenceParamRef, kFXDataRGBASequence),
    REF(53, FXPosParamRef, kFXDataPos),
    REF(54, FXPosArrayParamRef, kFXDataPosArray),
    REF(55, FXPosSequenceParamRef, kFXDataPosSequence),
    REF(56, FXPosDirParamRef, kFXDataPosDir),
    REF(57, FXPosDirArrayParamRef, kFXDataPosDirArray),
    REF(58, FXPosDirSequenceParamRef, kFXDataPosDirSequence),
    REF(59, FXEffectParamRef, kFXDataEffect),
    REF(60, FXActionParamRef, kFXDataAction),
    REF(61, FXCallbackParamRef, kFXDataCallback),
    REF(62, FXBillboardParamRef, kFXDataBillboard),
    REF(63, FXRenderModelParamRef, kFXDataRenderModel),
    REF(64, FXInstanceParamRef, kFXDataInstance),
    REF(65, FXElementParamRef, kFXDataElement),
    REF(66, FXSoundParamRef, kFXDataSound),
    REF(67, FXAnimationParamRef, kFXDataAnimation),
    SCALAR(68, FXSoundParamReal, kFXDataSound, V::kWord),
    SCALAR(69, FXAnimationParamReal, kFXDataAnimation, V::kWord),
    SCALAR(70, FXTickParamReal, kFXDataTick, V::kFloat),
    REF(71, FXTickParamRef, kFXDataTick),
    PREF(72, FXIntParamParentRef, kFXDataInt),
    PREF(73, FXFloatParamParentRef, kFXDataFloat),
    PREF(74, FXRGBAParamParentRef, kFXDataRGBA),
    PREF(75, FXBillboardParamParentRef, kFXDataBillboard),
    PREF(76, FXSoundParamParentRef, kFXDataSound),
    PREF(77, FXRenderModelParamParentRef, kFXDataRenderModel),
    PREF(78, FXTickParamParentRef, kFXDataTick),
    RSINGLE(79, FXIntSequenceParamRandomSingleBase, kFXDataIntSequence, V::kInt, 1, 12),
    RSEQ(80, FXIntSequenceParamRandomSequenceBase, kFXDataIntSequence, 1, 12),
    RSINGLE(81, FXFloatSequenceParamRandomSingleBase, kFXDataFloatSequence, V::kFloat, 1, 12),
    RSEQ(82, FXFloatSequenceParamRandomSequenceBase, kFXDataFloatSequence, 1, 12),
    RSINGLE(83, FXRGBASequenceParamRandomSingleBase, kFXDataRGBASequence, V::kFloat, 4, 48),
    RSEQ(84, FXRGBASequenceParamRandomSequenceBase, kFXDataRGBASequence, 4, 32),
    RSINGLE(85, FXTickSequenceParamRandomSingleBase, kFXDataTickSequence, V::kFloat, 1, 12),
    RSEQ(86, FXTickSequenceParamRandomSequenceBase, kFXDataTickSequence, 1, 12),
    REF(87, FXTickSequenceParamRef, kFXDataTickSequence),
    RUNTIME(88, FXIntSequenceParamRuntime, kFXDataIntSequence, V::kInt, 1),
    RUNTIME(89, FXIntLinearSequenceParamRuntime, kFXDataIntSequence, V::kInt, 1),
    RUNTIME(90, FXFloatSequenceParamRuntime, kFXDataFloatSequence, V::kFloat, 1),
    RUNTIME(91, FXFloatLinearSequenceParamRuntime, kFXDataFloatSequence, V::kFloat, 1),
    RUNTIME(92, FXRGBASequenceParamRuntime, kFXDataRGBASequence, V::kFloat, 4),
    RUNTIME(93, FXRGBALinearSequenceParamRuntime, kFXDataRGBASequence, V::kFloat, 4),
    RUNTIME(94, FXTickSequenceParamRuntime, kFXDataTickSequence, V::kFloat, 1),
    RUNTIME(95, FXTickLinearSequenceParamRuntime, kFXDataTickSequence, V::kFloat, 1),
    NODE(96, FXEvaluatableConstant<tl_float32>, L::kNodeConstant, 8, V::kFloat, FXNodeType::kFloat, FXNodeType::kNone),
    NODE(97, FXEvaluatableCurrentTick<tl_float32>, L::kNodeLeaf, 4, V::kNone, FXNodeType::kFloat, FXNodeType::kNone),
    NODE(98, FXEvaluatableTotalTick<tl_float32>, L::kNodeLeaf, 4, V::kNone, FXNodeType::kFloat, FXNodeType::kNone),
    NODE(99, FXEvaluatableFloatReference, L::kNodeRef, 8, V::kNone, FXNodeType::kFloat, FXNodeType::kNone),
    NODE(100, FXEvaluatableTickToSecondReference, L::kNodeRef, 8, V::kNone, FXNodeType::kFloat, FXNodeType::kNone),
    NODE(101, FXEvaluatableOperatorAdd<tl_float32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kFloat, FXNodeType::kFloat),
    NODE(102, FXEvaluatableOperatorSub<tl_float32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kFloat, FXNodeType::kFloat),
    NODE(103, FXEvaluatableOperatorMul<tl_float32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kFloat, FXNodeType::kFloat),
    NODE(104, FXEvaluatableOperatorDiv<tl_float32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kFloat, FXNodeType::kFloat),
    NODE(105, FXEvaluatableOperatorGE<tl_float32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kFloat),
    NODE(106, FXEvaluatableOperatorGT<tl_float32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kFloat),
    NODE(107, FXEvaluatableOperatorLE<tl_float32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kFloat),
    NODE(108, FXEvaluatableOperatorLT<tl_float32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kFloat),
    NODE(109, FXEvaluatableOperatorEQ<tl_float32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kFloat),
    NODE(110, FXEvaluatableOperatorNE<tl_float32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kFloat),
    NODE(111, FXEvaluatableConstant<tl_int32>, L::kNodeConstant, 8, V::kInt, FXNodeType::kInt, FXNodeType::kNone),
    NODE(112, FXEvaluatableCurrentTick<tl_int32>, L::kNodeLeaf, 4, V::kNone, FXNodeType::kInt, FXNodeType::kNone),
    NODE(113, FXEvaluatableTotalTick<tl_int32>, L::kNodeLeaf, 4, V::kNone, FXNodeType::kInt, FXNodeType::kNone),
    NODE(114, FXEvaluatableIntReference, L::kNodeRef, 8, V::kNone, FXNodeType::kInt, FXNodeType::kNone),
    NODE(115, FXEvaluatableTickToMillisecondReference, L::kNodeRef, 8, V::kNone, FXNodeType::kInt, FXNodeType::kNone),
    NODE(116, FXEvaluatableOperatorAdd<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(117, FXEvaluatableOperatorSub<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(118, FXEvaluatableOperatorMul<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(119, FXEvaluatableOperatorDiv<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(120, FXEvaluatableOperatorGE<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(121, FXEvaluatableOperatorGT<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(122, FXEvaluatableOperatorLE<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(123, FXEvaluatableOperatorLT<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(124, FXEvaluatableOperatorEQ<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(125, FXEvaluatableOperatorNE<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(126, FXEvaluatableOperatorAnd<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(127, FXEvaluatableOperatorOr<tl_int32>, L::kNodeBinary, 12, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(128, FXEvaluatableOperatorNot, L::kNodeUnary, 8, V::kNone, FXNodeType::kInt, FXNodeType::kInt),
    NODE(129, FXEvaluatableChildExists, L::kNodeLeaf, 4, V::kNone, FXNodeType::kInt, FXNodeType::kNone),
    NODE(130, FXEvaluatableParentExists, L::kNodeLeaf, 4, V::kNone, FXNodeType::kInt, FXNodeType::kNone),
    NODE(131, FXEvaluatableDistanceFromCamera, L::kNodeLeaf, 4, V::kNone, FXNodeType::kInt, FXNodeType::kNone),
    NODE(132, FXEvaluatableEmittersStopped, L::kNodeLeaf, 4, V::kNone, FXNodeType::kInt, FXNodeType::kNone),
    {{133, "FXObjectType", 0, 96, L::kObjectType, V::kNone, 0, 1, N0}, Ops<FXObjectType>()},
    NOLOADER(134, "FXObjectTypeCollection", 0, 0),
    {{135, "FXCreatableEffectInvalid", 0, 8, L::kInvalid, V::kNone, 0, 1, N0}, Ops<FXCreatableEffectInvalid>()},
    NODE(136, FXEvaluatableEndParticle, L::kNodeLeaf, 4, V::kNone, FXNodeType::kInt, FXNodeType::kNone),
    NODE(137, FXEvaluatableEndSystemEffect, L::kNodeEndSystemEffect, 16, V::kWord, FXNodeType::kInt, FXNodeType::kNone),
    NODE(138, FXEvaluatableCheckLevel, L::kNodeLevel, 8, V::kWord, FXNodeType::kInt, FXNodeType::kNone),
    NODE(139, FXEvaluatableResetLevelSingle, L::kNodeLevel, 8, V::kWord, FXNodeType::kInt, FXNodeType::kNone),
    NODE(140, FXEvaluatableResetLevel, L::kNodeLevelRange, 12, V::kWord, FXNodeType::kInt, FXNodeType::kNone),
};

#undef SCALAR
#undef VECTOR
#undef DEFINITION
#undef ARRAY
#undef SEQ
#undef REF
#undef PREF
#undef NOLOADER
#undef RSINGLE
#undef RSEQ
#undef RUNTIME
#undef NODE
#undef N0

// Runs at compile time. It also catches a table that is too short, since missing rows are
// zero-filled and their code 0 differs from their index.
constexpr bool RowsInCodeOrder() {
  for (tl_int32 i = 0; i < kFXParamTypeCount; ++i) {
    if (kRows[i].info.code != i) return false;
  }
  return true;
}
static_assert(RowsInCodeOrder(), "the table is indexed by type code");

}  // namespace

// Unlike FXGetParamClassOps, this also answers for rows without operations. The pointer refers to
// the constant table and stays valid for the whole run.
const FXParamClassInfo* FXGetParamClassInfo(tl_int32 code) {
  return code >= 0 && code < kFXParamTypeCount ? &kRows[code].info : nullptr;
}

// Compares names exactly, including case, one row after another. Unknown and null names give null.
const FXParamClassInfo* FXFindParamClassInfo(const char* name) {
  if (!name) return nullptr;
  for (const Row& row : kRows) {
    if (std::strcmp(row.info.name, name) == 0) return &row.info;
  }
  return nullptr;
}

// Gives the byte position of a field in the stored object, or -1 if the layout has no such field.
// The positions must agree with the stored sizes in the table: a definition's last field at 12
// plus 4 bytes gives its size of 16.
tl_int32 FXStoredFieldOffset(const FXParamClassInfo* info, FXStoredField field) {
  if (!info) return -1;
  typedef FXStoredField F;
  // Four-word values are placed on 16-byte boundaries, which moves the bounds and ranges of the
  // random layouts. Code 79 has its minimum at 4 and maximum at 8; code 83 has them at 16 and 32.
  const bool wide = info->valueWords == 4;
  switch (info->layout) {
    case L::kScalar:
    case L::kNodeConstant:
      return field == F::kValue ? 4 : -1;
    case L::kVector:
      return field == F::kValue ? 16 : -1;
    case L::kPosDir:
      return field == F::kValue ? 16 : field == F::kRotation ? 48 : -1;
    case L::kDefinition:
      return field == F::kId ? 4 : field == F::kOverrides ? 8 : field == F::kSecond ? 12 : -1;
    case L::kArray:
      return field == F::kElements ? 4 : field == F::kCount ? 8 : -1;
    // Both layouts share the first three fields; the two extra ones answer -1 for a plain
    // sequence.
    case L::kSequence:
    case L::kRuntime:
      if (field == F::kTimes) return 4;
      if (field == F::kValues) return 8;
      if (field == F::kCount) return 12;
      if (info->layout == L::kRuntime && field == F::kRuntimeKey) return 16;
      if (info->layout == L::kRuntime && field == F::kMultiplier) return 20;
      return -1;
    // The three reference layouts agree on kind and index, and only a parent reference has levels.
    case L::kRef:
    case L::kParentRef:
    case L::kNodeRef:
      if (field == F::kKind) return 4;
      if (field == F::kIndex) return 6;
      return info->layout == L::kParentRef && field == F::kLevels ? 8 : -1;
    case L::kRandomSingle:
      return field == F::kMinimum ? (wide ? 16 : 4) : field == F::kMaximum ? (wide ? 32 : 8) : -1;
    case L::kRandomSequence:
      return field == F::kInner ? 4 : field == F::kRange ? (wide ? 16 : 8) : -1;
    case L::kNodeBinary:
      return field == F::kLeft ? 4 : field == F::kRight ? 8 : -1;
    case L::kNodeUnary:
      return field == F::kOperand ? 4 : -1;
    case L::kNodeLevel:
      return field == F::kLevel ? 4 : -1;
    case L::kNodeLevelRange:
      return field == F::kLow ? 4 : field == F::kHigh ? 8 : -1;
    case L::kNodeEndSystemEffect:
      return field == F::kEndScope ? 4 : field == F::kEndIndex ? 8 : field == F::kFlagIndex ? 12 : -1;
    // Placeholders, leaf nodes, the object type, the invalid effect and types without a layout end
    // here, since no single field of theirs is described.
    default:
      return -1;
  }
}

// Null means the code is out of range or the type cannot be constructed, as with code 134. Even in
// a returned entry a setter is null when the class lacks the matching members, so it has to be
// tested before the call.
const FXParamClassOps* FXGetParamClassOps(tl_int32 code) {
  if (code < 0 || code >= kFXParamTypeCount || !kRows[code].ops.construct) return nullptr;
  return &kRows[code].ops;
}

}  // namespace QFX
