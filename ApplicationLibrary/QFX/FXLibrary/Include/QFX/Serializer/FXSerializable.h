// The serializable binders of effect definition files. A binder owns nothing of the
// definition: it is bound to the definition being built (the owner) and to the member it
// moves (the target), and its two Serialize forms move that member to an output archive
// or fill it from an input archive. Both forms run one list of steps; a step that makes
// sense in one direction only asks the archive (IsSaving). A read that cannot accept the
// data leaves through the archive's read error (status 7).
//
// Every binder class is registered by name with a creator and two reflected "_Serialize"
// methods (input and output archive).
#pragma once

#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace TLKR {
class TLAllocator;
}
namespace TLSZ {
class TLArchive;
class TLIArchive;
class TLOArchive;
}  // namespace TLSZ

namespace QFX {

class FXCreatableEffect;
class FXEffectAction;
class FXEffectState;
class FXEffectStateArray;
class FXEffectTrigger;
class FXObjectType;
class FXParam;
class FXParamSet;
template <class T>
class FXEvaluatable;
struct FXColorRGBA;
struct FXPosDir;
struct FXVector4;

// The deepest nesting of embedded and referenced objects a file may have.
constexpr tl_int32 kFXMostSerializedDepth = 64;

// The common interface of the binders.
class FXSerializable {
 public:
  virtual ::TLRF::TLRuntimeClass* GetRuntimeClass() const = 0;
  virtual void GetVersion(tl_uint32* version) const = 0;
  virtual void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) = 0;
  virtual void Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) = 0;
  virtual ~FXSerializable();
};

// Archive operations of the binders.
// Reading: the object framed under the binder's class name (its stored version goes to
// the input form). Fails past kFXMostSerializedDepth nested objects.
void FXReadObjectByValue(TLSZ::TLIArchive& archive, FXSerializable& binder);
void FXWriteObjectByValue(TLSZ::TLOArchive& archive, FXSerializable& binder);
// Moves one value in the archive's direction; a short read fails the load.
void FXMoveValue(TLSZ::TLArchive& archive, tl_int32& value);
void FXMoveValue(TLSZ::TLArchive& archive, tl_uint32& value);
void FXMoveValue(TLSZ::TLArchive& archive, tl_float32& value);
void FXMoveValue(TLSZ::TLArchive& archive, bool& value);
// Fails the load when a count read from the file promises more elements than the bytes
// left could hold (each element takes at least minBytes).
void FXCheckCountAgainstInput(TLSZ::TLArchive& archive, tl_int64 count, tl_uint32 minBytes);

// The debugger's resource list (0 kind 1, 1 kind 2, 2 kind 6, 3 kind 4) of a definition's
// resource block, with its count; null for an empty list or no block.
const tl_uint32* FXGetResourceList(const void* block, tl_int32 list, tl_uint32* count);

// Binds (owner, target): the shape of every binder but the effect's.
template <class Target>
class FXSerializableBinder : public FXSerializable {
 public:
  bool Bind(FXObjectType* newOwner, Target* newTarget) {
    owner = newOwner;
    target = newTarget;
    return true;
  }
  void Unbind() {
    owner = nullptr;
    target = nullptr;
  }

  FXObjectType* owner = nullptr;
  Target* target = nullptr;
};

// One effect definition: kind 0 an FXObjectType, 1 an FXObjectTypeCollection, 2 none.
// Reading creates the definition and fills it; the binder does not own it.
class FXSerializableEffect : public FXSerializable {
 public:
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  FXSerializableEffect() = default;
  // Kind 2 for null, 1 for a collection (or a class derived from it), else 0.
  explicit FXSerializableEffect(FXCreatableEffect* definition);
  void GetVersion(tl_uint32* version) const override;
  void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;

  static constexpr tl_uint32 kVersion = 5;
  static constexpr tl_uint32 kOldestVersion = 5;

  tl_uint32 kind = 2;
  FXCreatableEffect* definition = nullptr;
  // While its own members are being read (a reference to it then is a cycle).
  bool reading = false;
  // The collection whose entry list read it through a reference (null for the root).
  const void* readBy = nullptr;
  // Once a collection holds the definition (a run then leaves it to the collection).
  bool adopted = false;

 private:
  void ReadObjectType(TLSZ::TLIArchive& archive);
  void ReadCollection(TLSZ::TLIArchive& archive);
  void WriteObjectType(TLSZ::TLOArchive& archive);
  void WriteCollection(TLSZ::TLOArchive& archive);
};

class FXSerializableStateMap : public FXSerializableBinder<FXEffectStateArray> {
 public:
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  void GetVersion(tl_uint32* version) const override;
  void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;
};

class FXSerializableTrigger;

class FXSerializableState : public FXSerializableBinder<FXEffectState> {
 public:
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  FXSerializableState() = default;
  FXSerializableState(const FXSerializableState&) = delete;
  FXSerializableState& operator=(const FXSerializableState&) = delete;
  ~FXSerializableState() override;
  void GetVersion(tl_uint32* version) const override;
  void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;
  // Sets each trigger's target from the index its binder read (after the whole map) and
  // releases the trigger binders. A stored index outside the owner's states fails the load.
  void ResolveTriggers(TLSZ::TLArchive& archive);

 private:
  void MoveActionsAndTriggers(TLSZ::TLArchive& archive);
  void ReleaseTriggerBinders();

  // One binder per trigger (default heap), kept until the map's second pass.
  FXSerializableTrigger* triggerBinders_ = nullptr;
  tl_int32 triggerBinderCount_ = 0;
};

// A parameter list (the definition's parameter sets). Version 2 is written; version 1
// has no leading count (all parameters lead); version 3 adds the converted block: its
// byte size, then its bytes (none for size 0). A stored block is checked and becomes the
// list's bound block; a list of version 2 or older is converted (FXConvertParamList)
// after its parameters are read. A block that fails the check, or a conversion that
// fails, fails the load.
class FXSerializableParamList : public FXSerializableBinder<FXParamSet> {
 public:
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  void GetVersion(tl_uint32* version) const override;
  void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;

 private:
  void Move(TLSZ::TLArchive& archive, tl_uint32 version);
  void ReadStoredBlock(TLSZ::TLIArchive& archive);
};

// The conversion of a list read without a stored block: the blocks of the emitter,
// movement and appearance its actions name (and of a particle model appearance) are
// built and bound to those actions' lists, entries kept (FXParamSet::CreateClusterParts
// in place); false when a builder refuses the list.
bool FXConvertParamList(FXParamSet& list, TLKR::TLAllocator* heap);

// One parameter of a parameter list: a kind code (1-95 without 42) naming the runtime
// class, then the class's members by the kind's form. Reading creates the parameter in
// the bound slot before its members are read; writing takes the kind from the runtime
// class of the parameter in the slot (a class without a kind cannot be written).
class FXSerializableParam : public FXSerializableBinder<FXParam*> {
 public:
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  void GetVersion(tl_uint32* version) const override;
  void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;

  static constexpr tl_uint32 kVersion = 2;
  // The kind of an instance id, which is made at run time and never stored.
  static constexpr tl_uint32 kInstanceKind = 42;
  static constexpr tl_uint32 kLastKind = 95;
};

// The ten forms in which the kinds store their members.
enum class FXParamForm : tl_uint8 {
  kNone,
  kValue,
  kArray,
  kSequence,
  kParamList,
  kId,
  kRef,
  kParentRef,
  kRandomRange,
  kRandomSequence,
  kRuntimeSequence,
};

// The row of a parameter kind: its runtime class, the data type code that class answers
// and the form of its members. Null for 0, 42 and every code above 95.
struct FXParamKindInfo {
  tl_uint32 kind;
  FXParamForm form;
  tl_int32 dataType;
  const char* className;
};
const FXParamKindInfo* FXFindParamKind(tl_uint32 kind);
// The kind whose class is the parameter's own runtime class; 0 for null or a class
// without a kind.
tl_uint32 FXParamKindOf(const FXParam* param);

// A file naming the instance-id kind (42) fails the load with a trace. With the debug
// switch on, it raises the engine's fatal error instead (off at start).
void FXSetSerializerPanicsOnInstanceIds(bool enabled);
bool FXSerializerPanicsOnInstanceIds();

// The old tangent layout's value: the ease angle a tangent value x gives (pi/2 at
// -2.071068, pi/4 at 0, 0 at 2.071068), in single precision.
tl_float32 FXTangentValueToAngle(tl_float32 x);

// One node of an expression tree: a node code and an operand code (1 integer operands,
// 2 float operands, 3 none), then the node's members; operators store their right
// operand before their left one. A pair the class does not take fails the load.
template <class T>
class FXSerializableEvaluatable : public FXSerializableBinder<FXEvaluatable<T>*> {
 public:
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  void GetVersion(tl_uint32* version) const override;
  void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;
};

// One trigger of a state: the index of its target state in the owner's state map (-1
// when the target is none of them), then its condition (an integer tree). The target is
// set by ResolveTarget once the whole map has been read.
class FXSerializableTrigger : public FXSerializableBinder<FXEffectTrigger> {
 public:
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  void GetVersion(tl_uint32* version) const override;
  void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;
  // The index of the state in the owner's map, searched from the last; -1 for none.
  static tl_int32 FindStateIndex(FXObjectType* owner, const FXEffectState* state);
  // The trigger's target from the stored index; null when the index is outside the map.
  FXEffectState* ResolveTarget();

  tl_int32 stateIndex = -1;

 private:
  void Move(TLSZ::TLArchive& archive);
};

// One action of a state: its id, then its parameter list. Reading an action of an id
// other than 0 asks the action information provider for the list's prepared data.
class FXSerializableAction : public FXSerializableBinder<FXEffectAction> {
 public:
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  void GetVersion(tl_uint32* version) const override;
  void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;

 private:
  void Move(TLSZ::TLArchive& archive);
};

// Moves one embedded object in the archive's direction.
void FXMoveObjectByValue(TLSZ::TLArchive& archive, FXSerializable& binder);

// The value kinds of the primitives (FXTick is a float: it needs a tag of its own).
struct FXPrimitiveInt {};
struct FXPrimitiveFloat {};
struct FXPrimitivePosDistinct {};
struct FXPrimitivePosDir {};
struct FXPrimitiveTick {};
struct FXPrimitiveColor {};

template <class Kind>
struct FXPrimitiveValue;
template <>
struct FXPrimitiveValue<FXPrimitiveInt> {
  typedef tl_int32 Type;
};
template <>
struct FXPrimitiveValue<FXPrimitiveFloat> {
  typedef tl_float32 Type;
};
template <>
struct FXPrimitiveValue<FXPrimitivePosDistinct> {
  typedef FXVector4 Type;
};
template <>
struct FXPrimitiveValue<FXPrimitivePosDir> {
  typedef FXPosDir Type;
};
template <>
struct FXPrimitiveValue<FXPrimitiveTick> {
  typedef tl_float32 Type;
};
template <>
struct FXPrimitiveValue<FXPrimitiveColor> {
  typedef FXColorRGBA Type;
};

// One plain value as 32-bit archive values: an int, a float, a position (x, y, z; w reads
// as 0), a position with direction (position x, y, z, then the direction's four), a tick,
// a colour (r, g, b, a). Any stored version is read.
template <class Kind>
class FXSerializablePrimitive : public FXSerializable {
 public:
  typedef typename FXPrimitiveValue<Kind>::Type Value;
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  bool Bind(Value* newValue) {
    value = newValue;
    return true;
  }
  void GetVersion(tl_uint32* version) const override;
  void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  void Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) override;

  Value* value = nullptr;

 private:
  void Move(TLSZ::TLArchive& archive);
};

}  // namespace QFX
