// Effect definitions and parameter sets. The effects manager keeps one FXCreatableEffect
// per loaded effect resource: an FXObjectType, the definition instances are made from,
// or an FXCreatableEffectInvalid, which remembers a resource that failed to load. A
// definition holds two parameter sets; every Effect, Action or Callback parameter owns
// an override set, and a caller's options are one.
#pragma once

#include <cstddef>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectStateArray.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXInstance;
class FXManager;
class FXObjectType;
class FXParam;
class FXParamSet;

// An emitter, movement, appearance or parameter block that a set owns once it is bound
// to it (FXParamSet::BindTo): the part knows the set, and clearing the set deletes the
// part (through the heap that owns it).
class FXClusterPart {
 public:
  virtual ~FXClusterPart();
  // The flat parameter block the part holds (its first word the type code); null for an
  // emitter, movement or appearance object.
  virtual const void* GetBlock() const { return nullptr; }
  FXParamSet* boundSet = nullptr;
};

// The prepared data of an action, made for its set once when the action is loaded (what
// the manager's provider calls the set's handler); deleted through the heap that owns it.
// The kind tells the prepared records apart (-1 for none of them).
class FXActionData {
 public:
  virtual ~FXActionData();
  tl_int32 kind = -1;
};

// The process-wide maker of action handlers (FXGetActionHandlerProvider), the action
// information provider: 1 prepares the data of a library action, 2 of a game action;
// 3 and 4 tell whether instances running the action need draw or movement storage.
class FXActionHandlerProvider {
 public:
  // 0
  virtual ~FXActionHandlerProvider();
  // 1
  virtual FXActionData* CreateActionHandler(TLKR::TLAllocator* heap, tl_int32 id, FXParamSet* set);
  // 2
  virtual FXActionData* CreateEffectHandler(TLKR::TLAllocator* heap, tl_int32 id, FXParamSet* set);
  // 3
  virtual bool GetFlagA(tl_int32 actionId);
  // 4
  virtual bool GetFlagB(tl_int32 actionId);
  // 5
  virtual void GetDefaultFlags(bool* first, bool* second);
};

class FXParamSet {
 public:
  FXParamSet() = default;
  FXParamSet(const FXParamSet&) = delete;
  FXParamSet& operator=(const FXParamSet&) = delete;
  ~FXParamSet();

  // count = headCount + tailCount; the entries are zeroed. A failed allocation keeps the
  // earlier count and answers false.
  bool Allocate(TLKR::TLAllocator* heap, tl_int32 headCount, tl_int32 tailCount);
  // Releases and deletes every entry from the last to the first, frees the array, the
  // bound object and the handler; true.
  bool Clear();
  bool IsValid() const { return params != nullptr; }
  // A deep copy: every entry cloned for the context (flag 1).
  bool CopyFrom(TLKR::TLAllocator* heap, FXInstance* context, const FXParamSet& source);
  // flagA and flagB from the set's actions (a reference to an action ends the walk).
  void RefreshFlags();
  // A handler from the provider for data type 23 (Action) or 22 (Effect).
  bool CreateHandler(tl_int32 dataType, tl_int32 id, TLKR::TLAllocator* heap);
  void SetHandler(FXActionData* newHandler);
  // Keeps the tail entries and hands the set to the owner; true.
  bool BindTo(FXClusterPart* owner);
  // Keeps every entry and takes the primitive (a parameter block built from the entries)
  // as the set's bound object; an earlier one is deleted.
  void BindPrimitive(FXClusterPart* primitive);
  // The flat block of the bound primitive, or null.
  const void* GetPrimitive() const { return boundObject ? boundObject->GetBlock() : nullptr; }
  // Builds the emitter, movement and appearance the set's actions name. In place (the
  // sets of a loaded effect image) each part becomes its action's primitive and the
  // override sets keep their entries as loaded; otherwise the sets are bound to their parts.
  bool CreateClusterParts(TLKR::TLAllocator* heap, bool inPlace = false);
  tl_int32 GetTailCount() const { return count - headCount; }
  FXParam* GetParam(tl_int32 index) const { return index >= 0 && index < count ? params[index] : nullptr; }

  // Sets are 24-byte objects of the system heap.
  static void* operator new(std::size_t size) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* block, std::size_t size) noexcept;
  static void operator delete(void*, void*) noexcept {}

  FXParam** params = nullptr;
  tl_int32 count = 0;
  tl_int32 headCount = 0;
  tl_uint8 flagA = 0;
  tl_uint8 flagB = 0;
  tl_uint8 refreshed = 0;
  // Set by the effect-image loader: the array and the entries belong to the image.
  tl_uint8 fromImage = 0;
  FXClusterPart* boundObject = nullptr;
  FXActionData* handler = nullptr;

 private:
  void FreeArray();
  void Accumulate(tl_int32 depth);
  tl_int32 allocated_ = 0;  // entries of the array as allocated
};

class FXCreatableEffect {
 public:
  // 0
  virtual ~FXCreatableEffect();
  // 1
  TL_DECLARE_RUNTIME_CLASS();
  // 2: nothing in the base.
  virtual void ReleaseRuntimeData();
  // 3: the definition, or null.
  virtual FXObjectType* GetObjectType(FXManager* manager) = 0;

  // The loaded resource data the entry was made from (the manager's sort key).
  const void* resourceKey = nullptr;
  // The number the definition was stored under (0 when none was read).
  tl_uint32 effectId = 0;
  // Set by the effect-image loader: the object belongs to the image.
  tl_uint8 fromImage = 0;
};

class FXCreatableEffectInvalid : public FXCreatableEffect {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  void ReleaseRuntimeData() override;
  FXObjectType* GetObjectType(FXManager* manager) override;
};

class FXObjectType : public FXCreatableEffect {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ~FXObjectType() override;
  // Frees blockC only.
  void ReleaseRuntimeData() override;
  FXObjectType* GetObjectType(FXManager* manager) override;
  // Flag bits 1 and 2 from the state items and the parameters, drawSet from the first
  // stored Action with id 119; sets bit 3.
  void ComputeFlags();
  // Gives the instance one FXIntParamReal per local value, each holding the value its
  // entry answers; false when the values cannot be placed.
  bool CreateLocalValues(TLKR::TLAllocator* heap, FXInstance* instance);

  // The states: the array, the target of the first firing trigger of a state (null when
  // none fires), and the running of a state's actions.
  FXEffectStateArray* GetStateArray() { return &stateArray; }
  const FXEffectState* CheckTriggers(FXManager* manager, FXInstance* instance, const FXEffectState* state) const {
    return stateArray.CheckTriggers(manager, instance, state);
  }
  void RunActions(FXManager* manager, FXInstance* instance, const FXEffectState* state) const {
    stateArray.RunActions(manager, instance, state);
  }

  bool GetFlagA() const { return (flags & kFlagA) != 0; }
  bool GetFlagB() const { return (flags & kFlagB) != 0; }

  static constexpr tl_uint32 kFlagA = 1u << 1;
  static constexpr tl_uint32 kFlagB = 1u << 2;
  static constexpr tl_uint32 kFlagsComputed = 1u << 3;
  static constexpr tl_int32 kDrawSetActionId = 119;

  // Definitions made at run time come from the system heap.
  static void* operator new(std::size_t size) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* block, std::size_t size) noexcept;
  static void operator delete(void*, void*) noexcept {}

  tl_int32 groupIndex = 0;
  // Whether the definition's actions may emit (create effects through a context).
  tl_uint8 emissionEnabled = 1;
  // Owned data blocks of the effects serializer (freed by address): the status flag ids
  // (blockA, statusFlagIdCount values), the status flag value types (blockB) and the
  // debugger's resource lists (blockC).
  void* blockA = nullptr;
  void* blockB = nullptr;
  void* blockC = nullptr;
  tl_uint32 statusFlagIdCount = 0;
  tl_uint32 statusFlagTypeCount = 0;
  FXParamSet* drawSet = nullptr;
  tl_uint32 flags = 0;
  static constexpr tl_uint32 kFlagRelative = 1u << 0;
  static constexpr tl_uint32 kFlagLoop = 1u << 4;
  FXParamSet localValues;
  FXParamSet parameters;
  // The states (FXEffectState.h); an instance starts in state 0. Released with the
  // definition unless the definition belongs to an effect image.
  FXEffectStateArray stateArray;
};

// Alternative definitions: each creation picks the entry that the manager's user slot
// named by the selector gives (entry 0 when that is past the entries). The collection
// owns its entries (an entry listed more than once is deleted once) and their array,
// which lives on the heap it was read with (freed by address).
class FXObjectTypeCollection : public FXCreatableEffect {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  FXObjectTypeCollection() = default;
  ~FXObjectTypeCollection() override;
  void ReleaseRuntimeData() override;
  // The chosen entry as it is stored (null without entries).
  FXCreatableEffect* SelectEntry(const FXManager* manager) const;
  // The chosen entry's own definition (a collection entry chooses again).
  FXObjectType* GetObjectType(FXManager* manager) override;

  static void* operator new(std::size_t size) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* block, std::size_t size) noexcept;
  static void operator delete(void*, void*) noexcept {}

  tl_uint32 selector = 0;
  FXCreatableEffect** entries = nullptr;
  tl_uint32 entryCount = 0;
};

}  // namespace QFX
