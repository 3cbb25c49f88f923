#include "ApplicationLibrary/Vellacord_fmod/VCHash.h"

#include <cstring>

#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"

namespace TLVC {

VCHash::~VCHash() { Release(); }

void VCHash::Release() {
  if (nodes_) TLDeallocate(nodes_);
  nodes_ = nullptr;
}

bool VCHash::Create(tl_uint32 n) {
  TLScopedLock hold(lock_);
  if (n == 0) return false;
  Release();
  capacity_ = n < 3 ? 3 : n;
  count_ = 0;
  buckets_ = capacity_ / 3;
  cursor_ = buckets_;
  nodes_ = static_cast<Node*>(TLAllocate(sizeof(Node) * capacity_, 8, VCRuntime::GetInstance()->GetObjectHeap()));
  if (!nodes_) {
    // Without nodes there are no buckets: every lookup answers "absent".
    buckets_ = capacity_ = cursor_ = 0;
    return false;
  }
  for (tl_uint32 i = 0; i < capacity_; ++i) nodes_[i] = Node{nullptr, nullptr, nullptr, -1};
  return true;
}

tl_uint32 VCHash::HashLocked(const char* name) const {
  tl_uint32 h = 0;
  for (const char* p = name; *p; ++p) {
    h = (h * 256u + static_cast<tl_uint32>(static_cast<tl_int32>(static_cast<signed char>(*p)))) % buckets_;
  }
  return h;
}

tl_uint32 VCHash::Hash(const char* name) {
  TLScopedLock hold(lock_);
  return buckets_ ? HashLocked(name) : 0;
}

bool VCHash::Insert(const char* name, tl_int32 value) {
  TLScopedLock hold(lock_);
  if (!name || buckets_ == 0 || count_ >= capacity_) return false;
  Node* head = &nodes_[HashLocked(name)];
  Node* entry = nullptr;
  if (!head->key) {
    entry = head;
  } else {
    int order = std::strcmp(head->key, name);
    if (order == 0) return false;
    // The next free node from the cursor on, wrapping to 0 once.
    bool wrapped = false;
    while (!entry) {
      if (cursor_ >= capacity_) {
        if (wrapped) return false;
        wrapped = true;
        cursor_ = 0;
      }
      Node* candidate = &nodes_[cursor_++];
      if (!candidate->key) entry = candidate;
    }
    if (order < 0) {
      Node* last = head;
      while (last->greater) last = last->greater;
      last->greater = entry;
      entry->smaller = last;
    } else {
      Node* last = head;
      while (last->smaller) last = last->smaller;
      last->smaller = entry;
      entry->greater = last;
    }
  }
  entry->key = name;
  entry->value = value;
  ++count_;
  return true;
}

tl_uint32 VCHash::Find(const char* name) {
  TLScopedLock hold(lock_);
  if (!name || buckets_ == 0) return kNotFound;
  Node* head = &nodes_[HashLocked(name)];
  if (!head->key) return kNotFound;
  int order = std::strcmp(head->key, name);
  if (order == 0) return static_cast<tl_uint32>(head->value);
  for (Node* n = order < 0 ? head->greater : head->smaller; n; n = order < 0 ? n->greater : n->smaller) {
    if (std::strcmp(n->key, name) == 0) return static_cast<tl_uint32>(n->value);
  }
  return kNotFound;
}

}  // namespace TLVC
