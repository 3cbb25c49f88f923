// The VaRerez manager: the process-wide owner of what all machines share, the loaded
// project images (each with the heap it was loaded into and the debugger its machines
// get), the light loader with the image layouts, and the one evaluation stack every
// machine steps with. Also the register set behind a machine's registers and
// arguments, and the message type and queue each machine carries.
//
// Nothing here locks except the creation of the instance: loading, releasing and the
// shared evaluation stack are used from one thread at a time (the thread that steps
// the machines).
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezProjectImage.h"
#include "ApplicationLibrary/VaRerez/VaRerezValue.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLIO {
class TLInputStream;
}
namespace TLSL {
class TLSerializeLightLoader;
}

namespace VaRerez {

class VaRerezDebugger;
class VaRerezEvaluationStack;
struct VaRerezImageCheck;

namespace detail {

class VaRerezMachineImpl;

// A fixed set of values, each the integer 0 when built; values keep their type.
class VaRerezRegisterSet {
 public:
  // count values on the heap; a heap without the container capability panics "Tried
  // to create container with incompatible heap.".
  VaRerezRegisterSet(TLKR::TLAllocator* heap, tl_int32 count);
  virtual ~VaRerezRegisterSet() {}

  tl_int32 GetCount() const { return static_cast<tl_int32>(values_.size()); }
  // Assigns element index; an index outside the set does nothing.
  void Set(tl_int32 index, const VaRerezValue& value) {
    if (index >= 0 && index < GetCount()) values_[static_cast<tl_size>(index)] = value;
  }
  // A copy of element index; the integer 0 outside the set.
  VaRerezValue Get(tl_int32 index) const {
    return index >= 0 && index < GetCount() ? values_[static_cast<tl_size>(index)] : VaRerezValue();
  }

 private:
  TLUT::TLVector<VaRerezValue> values_;
};

}  // namespace detail

// A message: value 0 its id (an integer), values 1 to 5 the integer 0.
class VaRerezMessage {
 public:
  static constexpr tl_int32 kValueCount = 6;
  explicit VaRerezMessage(tl_int32 id = 0) { values_[0] = VaRerezValue(id); }
  virtual ~VaRerezMessage() {}
  VaRerezValue GetValue(tl_int32 i) const { return i >= 0 && i < kValueCount ? values_[i] : VaRerezValue(); }

 private:
  VaRerezValue values_[kValueCount];
};

// Every machine carries one, built empty; no operation of the runtime uses its messages.
class VaRerezMessageQueue {
 public:
  // count messages with id 0, on the heap (container-compatible).
  VaRerezMessageQueue(tl_int32 count, TLKR::TLAllocator* heap);
  virtual ~VaRerezMessageQueue() {}
  tl_int32 GetCount() const { return static_cast<tl_int32>(messages_.size()); }

 private:
  TLUT::TLVector<VaRerezMessage> messages_;
};

namespace detail {

class VaRerezManagerImpl {
 public:
  VaRerezManagerImpl() {}
  VaRerezManagerImpl(const VaRerezManagerImpl&) = delete;
  VaRerezManagerImpl& operator=(const VaRerezManagerImpl&) = delete;
  virtual ~VaRerezManagerImpl();

  // The instance, made on first use under the singleton lock; never destroyed.
  static VaRerezManagerImpl* GetInstance();

  // Loads one run-time project image from the stream into the heap: read by the light
  // loader, verified, converted to the native byte order when its byteOrderFlag is not
  // 1, and registered. None (nothing registered, nothing left allocated) when any step
  // refuses it; the check, when given, says why. The first call makes the loader and
  // the shared evaluation stack on the engine's default heap.
  static VaRerezProjectImage LoadProject(TLKR::TLAllocator* heap, TLIO::TLInputStream* stream,
                                         VaRerezImageCheck* check = nullptr);
  // Unregisters the image and frees it to its heap; an image that is not registered is
  // left alone. The machines made from it must be gone.
  static void ReleaseProject(const VaRerezProjectImage& image);
  // The first registered image (in load order) that has a map with the id, or none.
  static VaRerezProjectImage FindProjectWithMap(tl_int32 mapId);

  // The registered image whose maps hold the machine's map (by identity), or none.
  VaRerezProjectImage FindProjectOfMachine(const VaRerezMachineImpl* machine) const;
  // The shared evaluation stack (null before the first load).
  VaRerezEvaluationStack* GetEvaluationStack() const { return evaluationStack_; }
  // The shared evaluation stack, made on the engine's default heap when no load has
  // made it yet (machines over images read without the manager step with it too);
  // null only when the heap cannot supply it.
  static VaRerezEvaluationStack* GetSharedEvaluationStack();
  // The heap a registered image was loaded into, or null.
  TLKR::TLAllocator* GetProjectHeap(const VaRerezProjectImage& image) const;
  // The debugger every machine made from the image afterwards is attached to (kept
  // beside the image, not in it); setting it on an image that is not registered does
  // nothing.
  VaRerezDebugger* GetProjectDebugger(const VaRerezProjectImage& image) const;
  void SetProjectDebugger(const VaRerezProjectImage& image, VaRerezDebugger* debugger);
  tl_int32 GetProjectCount() const;
  TLSL::TLSerializeLightLoader* GetLoader() const { return loader_; }

  // For tests: frees every registered image, the list, the loader and the stack, and
  // returns the manager to its state before the first load.
  static void ResetForTesting();

 private:
  struct Entry {
    TLKR::TLAllocator* heap;
    tl_uint8* image;
    VaRerezDebugger* debugger;
  };
  typedef TLUT::TLVector<Entry> EntryList;

  void PrepareFirstLoad();
  const Entry* FindEntry(const VaRerezProjectImage& image) const;
  void Clear(bool freeImages);

  TLKR::TLAllocator* heap_ = nullptr;
  EntryList* projects_ = nullptr;
  TLSL::TLSerializeLightLoader* loader_ = nullptr;
  VaRerezEvaluationStack* evaluationStack_ = nullptr;
};

}  // namespace detail

}  // namespace VaRerez
