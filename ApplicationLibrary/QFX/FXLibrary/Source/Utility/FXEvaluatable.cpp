/*
 * Implements the nodes that effect conditions and values are computed from, and the factory that
 * makes them from stored codes. A node's Evaluate reads parameters, times, child and parent state
 * or the camera distance through the instance and manager it is given, and gives an integer or a
 * float. Missing objects and parameters of the wrong type mostly fall back to zero.
 * FXCreateSerializableNode looks up a class by its codes, then allocates and constructs the node.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamTypeRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "Math/MathTypes.h"
#include "Math/Vector.h"

namespace QFX {

// Nodes use the library's own heap with 16-byte alignment, and being noexcept it makes a failed
// new yield null. The matching delete must pass the same size and alignment.
void* FXEvaluatableNode::operator new(std::size_t size) noexcept { return QfxAlloc(size, 16); }
void FXEvaluatableNode::operator delete(void* block, std::size_t size) noexcept { QfxFree(block, size, 16); }

tl_float32 FXEvaluatableInstanceTime(FXInstance* instance, bool total) {
  if (!instance) return 0.0f;
  return total ? instance->GetTotalTime() : instance->GetStateTime();
}

tl_int32 FXToMillisecondsInt(tl_float32 seconds) {
  return FXArith::TruncateOrIndefinite(FXArith::ToMilliseconds(seconds));
}

// Distance in whole units with the fraction cut off, so 9.9 counts as 9. Without an instance,
// manager or camera it is 0, which the level tests below read as being right at the camera.
tl_int32 FXCameraDistance(FXInstance* instance, FXManager* manager) {
  if (!instance || !manager) return 0;
  const tl_float32* camera = manager->GetCameraMatrix();
  if (!camera) return 0;
  const Mtx34& world = instance->GetWorldMatrix();
  // The camera position is the matrix's fourth row, the instance's its fourth column.
  const Vec4 cameraPosition = {camera[12], camera[13], camera[14], camera[15]};
  // The fourth component has no effect, because the length is taken over x, y and z.
  const Vec4 position = {world.m[0][3], world.m[1][3], world.m[2][3], 0.0f};
  Vec4 difference;
  cameraPosition.Vec4SubtractTo(&difference, &position);
  Vec4 length;
  Vec3Length(&length, &difference);
  return FXArith::TruncateOrIndefinite(static_cast<tl_float64>(length.x));
}

// The data type is checked before the cast; an absent parameter or one of another type reads as 0.
tl_int32 FXEvaluatableIntAt(FXInstance* instance, tl_uint16 scope, tl_int16 index) {
  FXParam* p = FXFindInstanceParam(instance, scope, index);
  return p && p->GetDataType() == kFXDataInt ? static_cast<FXIntParam*>(p)->GetValue(instance) : 0;
}

tl_int32 FXEvaluatableTickMillisecondsAt(FXInstance* instance, tl_uint16 scope, tl_int16 index) {
  FXParam* p = FXFindInstanceParam(instance, scope, index);
  const tl_float32 seconds = p && p->GetDataType() == kFXDataTick ? static_cast<FXTickParam*>(p)->GetValue(instance)
                                                                   : 0.0f;
  return FXToMillisecondsInt(seconds);
}

namespace {

// The low 16 bits of a stored word as a scope and as an index.
tl_uint16 Scope(tl_uint32 word) { return static_cast<tl_uint16>(word & 0xFFFFu); }
// The signed cast keeps negative indices: a stored 0xFFFF becomes -1.
tl_int16 Index(tl_uint32 word) { return static_cast<tl_int16>(static_cast<tl_uint16>(word & 0xFFFFu)); }

}  // namespace

// The cast depends on Target returning null or a parameter of the requested data type. The other
// reference nodes follow the same pattern.
tl_float32 FXEvaluatableFloatReference::Evaluate(FXInstance* instance, FXManager*) {
  FXParam* p = Target(instance, kFXDataFloat);
  return p ? static_cast<FXFloatParam*>(p)->GetValue(instance) : 0.0f;
}

tl_int32 FXEvaluatableIntReference::Evaluate(FXInstance* instance, FXManager*) {
  FXParam* p = Target(instance, kFXDataInt);
  return p ? static_cast<FXIntParam*>(p)->GetValue(instance) : 0;
}

// Ticks already give their value in seconds, so no conversion is needed here, unlike in the
// millisecond version below.
tl_float32 FXEvaluatableTickToSecondReference::Evaluate(FXInstance* instance, FXManager*) {
  FXParam* p = Target(instance, kFXDataTick);
  return p ? static_cast<FXTickParam*>(p)->GetValue(instance) : 0.0f;
}

tl_int32 FXEvaluatableTickToMillisecondReference::Evaluate(FXInstance* instance, FXManager*) {
  FXParam* p = Target(instance, kFXDataTick);
  return p ? FXToMillisecondsInt(static_cast<FXTickParam*>(p)->GetValue(instance)) : 0;
}

// The node owns its operand unless it is part of an image, in which case the operand is not a
// separate heap block to delete.
FXEvaluatableOperatorNot::~FXEvaluatableOperatorNot() {
  if (!IsFromImage()) delete operand;
}

// Returns the number of children, not just 0 or 1, so test it against zero.
tl_int32 FXEvaluatableChildExists::Evaluate(FXInstance* instance, FXManager*) {
  return instance ? instance->GetChildCount() : 0;
}

tl_int32 FXEvaluatableParentExists::Evaluate(FXInstance* instance, FXManager*) {
  return instance && !instance->GetParentChanged() ? 1 : 0;
}

// With no adapter or instance there is nothing left to wait for, so the emitters count as stopped.
tl_int32 FXEvaluatableEmittersStopped::Evaluate(FXInstance* instance, FXManager* manager) {
  FXAdapter* adapter = manager ? manager->GetAdapter() : nullptr;
  if (!adapter || !instance) return 1;
  return adapter->AreEmittersRunning(instance->GetHost()) ? 0 : 1;
}

// A particle without children ends at once; one that still has children ends when its parent has
// changed.
tl_int32 FXEvaluatableEndParticle::Evaluate(FXInstance* instance, FXManager*) {
  if (!instance) return 0;
  if (!instance->GetFirstChild()) return 1;
  return instance->GetParentChanged() ? 1 : 0;
}

// Ends when the total time reaches the end time, or on a parent change if the flag parameter
// permits it. An end of 2000 ms is met at 2500 ms. A negative end switches the time test off,
// while a missing one reads as 0 and is met at once.
tl_int32 FXEvaluatableEndSystemEffect::Evaluate(FXInstance* instance, FXManager*) {
  const tl_int32 end = FXEvaluatableTickMillisecondsAt(instance, Scope(endScope), Index(endIndex));
  const tl_int32 permission = FXEvaluatableIntAt(instance, 1, Index(flagIndex));
  const tl_int32 total = FXToMillisecondsInt(FXEvaluatableInstanceTime(instance, true));
  if (total >= end && end >= 0) return 1;
  return permission != 0 && instance && instance->GetParentChanged() ? 1 : 0;
}

// Strict, like its counterpart below: at a distance equal to the level neither test holds, so an
// effect on the border does not flip between the two.
tl_int32 FXEvaluatableCheckLevel::Evaluate(FXInstance* instance, FXManager* manager) {
  const tl_int32 level = FXEvaluatableIntAt(instance, 1, Index(levelIndex));
  return FXCameraDistance(instance, manager) < level ? 1 : 0;
}

tl_int32 FXEvaluatableResetLevelSingle::Evaluate(FXInstance* instance, FXManager* manager) {
  const tl_int32 level = FXEvaluatableIntAt(instance, 1, Index(levelIndex));
  return FXCameraDistance(instance, manager) > level ? 1 : 0;
}

// True outside the band from low to high; a distance equal to either limit still counts as inside.
tl_int32 FXEvaluatableResetLevel::Evaluate(FXInstance* instance, FXManager* manager) {
  const tl_int32 low = FXEvaluatableIntAt(instance, 1, Index(lowIndex));
  const tl_int32 high = FXEvaluatableIntAt(instance, 1, Index(highIndex));
  const tl_int32 distance = FXCameraDistance(instance, manager);
  return distance < low || distance > high ? 1 : 0;
}

namespace {

// Maps a node code and an operand code to an index in the parameter class registry.
struct CodePair {
  tl_int32 node;
  tl_int32 operand;
  tl_int32 classIndex;
};

// The pairs an integer slot accepts.
constexpr CodePair kIntPairs[] = {
    {1, 3, 111},  {2, 3, 114},  {3, 3, 115},  {4, 3, 112},  {5, 3, 113},  {8, 1, 126},  {9, 1, 127},
    {10, 1, 120}, {11, 1, 121}, {12, 1, 122}, {13, 1, 123}, {14, 1, 124}, {15, 1, 125}, {10, 2, 105},
    {11, 2, 106}, {12, 2, 107}, {13, 2, 108}, {14, 2, 109}, {15, 2, 110}, {16, 1, 116}, {17, 1, 117},
    {18, 1, 118}, {19, 1, 119}, {20, 1, 128}, {21, 3, 129}, {22, 3, 130}, {23, 3, 131}, {24, 3, 132},
};
// The pairs a float slot accepts.
constexpr CodePair kFloatPairs[] = {
    {1, 3, 96}, {2, 3, 99}, {3, 3, 100}, {6, 3, 97}, {7, 3, 98}, {16, 2, 101}, {17, 2, 102}, {18, 2, 103}, {19, 2, 104},
};

}  // namespace

// The slot kind has to be known because the tables overlap: node 1 with operand 3 is class 111 in
// an integer slot but 96 in a float slot. A pair not listed gives -1.
tl_int32 FXFindNodeClassIndex(bool floatSlot, tl_int32 nodeCode, tl_int32 operandCode) {
  const CodePair* begin = floatSlot ? kFloatPairs : kIntPairs;
  const CodePair* end = floatSlot ? kFloatPairs + sizeof(kFloatPairs) / sizeof(kFloatPairs[0])
                                  : kIntPairs + sizeof(kIntPairs) / sizeof(kIntPairs[0]);
  for (const CodePair* at = begin; at != end; ++at) {
    if (at->node == nodeCode && at->operand == operandCode) return at->classIndex;
  }
  return -1;
}

FXEvaluatableNode* FXCreateSerializableNode(bool floatSlot, tl_int32 nodeCode, tl_int32 operandCode) {
  const tl_int32 index = FXFindNodeClassIndex(floatSlot, nodeCode, operandCode);
  const FXParamClassOps* ops = index >= 0 ? FXGetParamClassOps(index) : nullptr;
  // Tested before allocating, so a class that is unknown or not a node leaves no memory to give
  // back.
  if (!ops || !ops->asNode) return nullptr;
  // The node's own size: delete gives the block back with it.
  void* memory = QfxAlloc(ops->nativeSize, 16);
  if (!memory) return nullptr;
  // The node is built in place in the block, and asNode turns the constructed object into the base
  // pointer that the caller then owns.
  return ops->asNode(ops->construct(memory));
}

}  // namespace QFX
