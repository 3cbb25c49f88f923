// Typed views of chunk-valued schema items. They add nothing to the file format: a
// chunk wrapper keeps a typed pointer slot of its owning chunk up to date with the
// chunk it holds, and the array wrappers hand their chunks out typed. A chunk of
// another class than the view expects is never handed out as that class (null).
// The manager fields of every wrapper stay null until a paging manager attaches.
#pragma once

#include "Source/LibBin/LibBinItems.h"

namespace QVLibBin {

class CItemManagementInfo;

template <class B>
class CManagerClient : public B {
 public:
  CItemManager* GetManager() const { return m_manager; }
  CItemManagementInfo* GetManagementInfo() const { return m_info; }

 protected:
  CItemManager* m_manager = nullptr;
  CItemManagementInfo* m_info = nullptr;
};

template <class T, class B = CL_ITEM_CHUNK>
class CChunkItemWrapper : public CManagerClient<B> {
 public:
  explicit CChunkItemWrapper(T** slot = nullptr) : m_slot(slot) {}
  void SetSlot(T** slot) {
    m_slot = slot;
    Store();
  }
  void SetChunk(CChunk* chunk) override {
    B::SetChunk(chunk);
    Store();
  }
  void Reset(bool keep) override {
    B::Reset(keep);
    Store();
  }
  T* GetTypedChunk() const { return dynamic_cast<T*>(this->GetChunk()); }

 private:
  void Store() {
    if (m_slot != nullptr) *m_slot = GetTypedChunk();
  }

  T** m_slot;
};

template <class T>
using CL_ITEM_CHUNK_WRAPPER = CChunkItemWrapper<T, CL_ITEM_CHUNK>;

template <class T, class B = CL_ITEM_CHUNK_ARRAY_VARIABLE>
class CChunkArrayItemWrapper : public CManagerClient<B> {
 public:
  T* GetTypedChunk(tl_int32 index) const { return dynamic_cast<T*>(this->GetChunk(index)); }
};

template <class T>
using CL_ITEM_CHUNK_ARRAY_VARIABLE_WRAPPER = CChunkArrayItemWrapper<T, CL_ITEM_CHUNK_ARRAY_VARIABLE>;

template <class B = CL_ITEM_ANYCHUNK>
class CAnyChunkItemWrapper : public CManagerClient<B> {};

}  // namespace QVLibBin
