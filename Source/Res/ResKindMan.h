// The manager shape that most resource kinds share: one instance, made and deleted by
// the resource start-up, holding the name table of its kind; load is the get-or-create
// of ResLoad, find takes no reference, release applies the release rule of ResRelease.
//
// A kind's manager derives from ResKindMan<Man, Cap> and names its own operations
// (LoadMsb, FindMsb, ReleaseMsb ...) over LoadCap, FindCap and ReleaseCap.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Res/ResCap.h"

namespace NS_ZARN {

template <class Man, class Cap>
class ResKindMan {
 public:
  ResKindMan(const ResKindMan&) = delete;
  ResKindMan& operator=(const ResKindMan&) = delete;
  // Frees the bucket array; capsules still in the table are their owners' to release.
  virtual ~ResKindMan() {}

  static Man* GetInstance() { return instance_; }
  // Makes the one instance with a table of `buckets` chains (true when it exists
  // already); false when the manager or its table cannot be made.
  static bool CreateInstance(tl_uint32 buckets) {
    if (instance_) return true;
    void* memory = TLAllocate(sizeof(Man), alignof(Man), ResGetHeap());
    if (!memory) return false;
    Man* man = new (memory) Man();
    if (!man->table_.Init(buckets, ResGetHeap(), ResGetHeap())) {
      TLDelete(man);
      return false;
    }
    instance_ = man;
    return true;
  }
  static void DestroyInstance() {
    Man* man = instance_;
    instance_ = nullptr;
    TLDelete(man);
  }

  const ResNameHashTable& GetTable() const { return table_; }
  ResNameHashTable& GetTable() { return table_; }

 protected:
  ResKindMan() {}

  template <class Parse>
  Cap* LoadCap(const tl_wchar* name, Parse&& parse) {
    return ResLoad<Cap>(table_, name, parse);
  }
  Cap* FindCap(const tl_wchar* name) const { return static_cast<Cap*>(table_.Find(name)); }
  // True when the capsule was destroyed.
  bool ReleaseCap(Cap* capsule) { return ResRelease(table_, capsule); }

  ResNameHashTable table_;

 private:
  static inline Man* instance_ = nullptr;
};

}  // namespace NS_ZARN
