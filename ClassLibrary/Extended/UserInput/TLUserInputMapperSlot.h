// Mapper slots: one numbered layer of a device, a stack of mapper-set instances. The
// top instance is what the slot contributes each frame; a pushed set hides the one
// below until it is popped, and the whole slot can be suspended. An instance holds,
// for each entry of its set, one extension per setting of the entry's traits,
// created by class on the slot's heap. Every access goes through the owning device,
// which holds its lock.
#pragma once

#include <deque>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputFwd.h"

namespace TLUID {

template <class Policy>
class UserInputMapperSlot {
 public:
  typedef TLUI::TLUserInputMapperSet<Policy> MapperSet;
  typedef TLUT::TLVector<UserInputExtension*> ExtensionList;

  // One pushed set: its entries' extensions, entry by entry.
  struct Instance {
    MapperSet* set;
    ExtensionList* entries;  // count vectors
    tl_int32 count;
  };

  explicit UserInputMapperSlot(TLKR::TLAllocator* heap);
  // Destroys every instance, top first.
  virtual ~UserInputMapperSlot();
  UserInputMapperSlot(const UserInputMapperSlot&) = delete;
  UserInputMapperSlot& operator=(const UserInputMapperSlot&) = delete;

  // With resetCurrent, the top instance forgets its state first (entries that keep
  // their state excepted); then an instance of set goes on top.
  void Push(MapperSet* set, bool resetCurrent);
  // False when the stack is empty or set is given and is not the top's set.
  bool Pop(MapperSet* set);
  void Suspend(bool resetCurrent);
  // No lower bound: a resume without a suspend makes the count negative.
  void Resume() { --suspendCount_; }
  // Runs the top instance unless the slot is suspended.
  void UpdateSlot(InputDeviceImpl* device, float elapsed);

  tl_int32 GetSuspendCount() const { return suspendCount_; }
  tl_int32 GetDepth() const { return static_cast<tl_int32>(stack_.size()); }
  // The top instance, or null.
  const Instance* GetTop() const { return stack_.empty() ? nullptr : stack_.back(); }

 private:
  Instance* BuildInstance(MapperSet* set);
  void DestroyInstance(Instance* instance);
  void ResetInstance(Instance* instance, bool force);

  TLKR::TLAllocator* heap_;
  std::deque<Instance*, TLKR::TLStdAllocator<Instance*>> stack_;  // bottom first
  tl_int32 suspendCount_;
};

extern template class UserInputMapperSlot<TLKR::TLMultiThreadingPolicy>;

}  // namespace TLUID
