// A recording adapter for the manager tests: it keeps instances and draw records on the
// library's instance heap, loads resources from a table of definitions, and logs every
// operation the manager makes by slot number (with the update it happened in).
#pragma once

#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"

namespace qfxtest {

// Sits directly behind the FXInstance in the same heap block, so freeing the instance frees it
// too; ids follow the order of successful allocations.
struct Host {
  tl_int32 id;
  tl_int32 advances;
};

// The subject is kept as an address to compare and is not read through, so an entry stays usable
// after its instance is freed. A later object may get the same address and then match as well.
struct Call {
  tl_int32 slot;
  tl_int32 update;
  const void* subject;
};

class ManagerRecorder : public QFX::FXAdapter {
 public:
  // A default entry gives the same answer as a resource that is not in the table: the load fails
  // and a retry is allowed.
  struct Load {
    QFX::FXCreatableEffect* entry = nullptr;  // null: the load fails
    bool retry = true;
  };

  ~ManagerRecorder() override {}

  std::vector<Call> calls;
  std::map<const void*, Load> loads;
  // Calls logged before the first UpdateRoots carry 0, and those of the first update carry 1.
  tl_int32 update = 0;
  tl_int32 nextId = 0;
  bool failAllocation = false;
  bool failDrawRecord = false;
  // Both live counts rise only after a successful allocation, so zero at the end of a test means
  // everything was handed back.
  tl_int32 liveBlocks = 0;
  tl_int32 liveRecords = 0;

  tl_int32 Count(tl_int32 slot, const void* subject = nullptr) const {
    tl_int32 n = 0;
    for (const Call& c : calls) n += c.slot == slot && (!subject || c.subject == subject) ? 1 : 0;
    return n;
  }
  // The update in which the subject got the slot, or -1.
  tl_int32 UpdateOf(tl_int32 slot, const void* subject) const {
    // Searches from the oldest call, so a repeated operation reports its first update.
    for (const Call& c : calls) {
      if (c.slot == slot && c.subject == subject) return c.update;
    }
    return -1;
  }

  void Log(tl_int32 slot, const void* subject) { calls.push_back(Call{slot, update, subject}); }

  void UpdateRoots(tl_float32, QFX::FXInstanceGroup* first, QFX::FXManager*) override {
    ++update;
    Log(1, first);
  }
  // Time follows the update count at 30 updates a second: after 45 updates it is 1.5.
  tl_float32 GetCurrentTime() override { return static_cast<tl_float32>(update) / 30.0f; }
  bool LoadResource(TLKR::TLAllocator*, const void* resource, QFX::FXCreatableEffect** entry, bool* retry) override {
    Log(8, resource);
    auto it = loads.find(resource);
    if (it == loads.end() || !it->second.entry) {
      *retry = it == loads.end() ? true : it->second.retry;
      return false;
    }
    *entry = it->second.entry;
    return true;
  }
  bool ReleaseResource(const void* key) override {
    Log(9, key);
    return true;
  }
  // Rounds the sum up to a multiple of 16, for example 200 to 208. Allocate and Free must be given
  // this same size.
  static constexpr tl_size kBlock = (sizeof(QFX::FXInstance) + sizeof(Host) + 15) / 16 * 16;
  bool AllocateInstance(void*, bool, bool, QFX::FXObjectType*, QFX::FXInstance** instance, void** host) override {
    // Logged before the failure checks, so refused attempts count too; the subject is null because
    // no instance exists yet.
    Log(10, nullptr);
    if (failAllocation) return false;
    void* block = QFX::FXGetInstanceHeap()->Allocate(kBlock, 16);
    if (!block) return false;
    // The host is built first because the instance's constructor takes its address.
    Host* h = new (static_cast<tl_uint8*>(block) + sizeof(QFX::FXInstance)) Host{nextId++, 0};
    *instance = new (block) QFX::FXInstance(h);
    *host = h;
    ++liveBlocks;
    return true;
  }
  void ReleaseInstance(QFX::FXInstance* instance, bool, bool) override {
    Log(11, instance);
    instance->~FXInstance();
    // A released instance read again would look alive and queued.
    std::memset(static_cast<void*>(instance), 0xFF, kBlock);
    QFX::FXGetInstanceHeap()->Free(instance, kBlock, 16);
    --liveBlocks;
  }
  void BindInstance(void* host, const QFX::FXInstanceCreateNotice*, QFX::FXInstance*, QFX::FXInstanceGroup*) override {
    Log(12, host);
  }
  bool UpdateHost(void* host, QFX::FXManager*, tl_float32) override {
    ++static_cast<Host*>(host)->advances;
    return true;
  }
  void OnInstanceDeleted(void* host) override { Log(14, host); }
  void HideInstance(void* host) override { Log(16, host); }
  void ShowInstance(void* host) override { Log(17, host); }
  QFX::FXInstanceGroup* CreateSharedDrawRecord(QFX::FXManager*) override {
    Log(27, nullptr);
    if (failDrawRecord) return nullptr;
    void* block = QFX::FXGetInstanceHeap()->Allocate(sizeof(QFX::FXInstanceGroup), 16);
    if (!block) return nullptr;
    ++liveRecords;
    return new (block) QFX::FXInstanceGroup();
  }
  void ReleaseSharedDrawRecord(QFX::FXInstanceGroup* record) override {
    Log(28, record);
    // The record was built with placement new, so its destructor is called by hand before the
    // memory is freed.
    record->~FXInstanceGroup();
    QFX::FXGetInstanceHeap()->Free(record, sizeof(QFX::FXInstanceGroup), 16);
    --liveRecords;
  }
};

}  // namespace qfxtest
