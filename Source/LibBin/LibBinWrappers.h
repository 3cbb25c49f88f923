// Typed views of chunk-valued schema items. They add nothing to the file format: a
// chunk wrapper keeps a typed pointer slot of its owning chunk up to date with the
// chunk it holds, and the array wrappers hand their chunks out typed. A chunk of
// another class than the view expects is never handed out as that class (null).
// Every wrapper is a manager client: it stays unmanaged (and its value always present)
// until a paging manager attaches.
#pragma once

#include "Source/LibBin/LibBinItemManager.h"
#include "Source/LibBin/LibBinItems.h"
#include "Source/LibBin/LibBinSwapStore.h"

namespace QVLibBin {

template <class B>
class CManagerClient : public B {
 public:
  CManagerClient() = default;
  ~CManagerClient() override {
    if (m_manager != nullptr) m_manager->Unregister(this);
    Delete(m_info);
  }

  void EnsurePresent() override {
    if (m_manager != nullptr) m_manager->Require(this, m_info, 0);
  }
  bool Read(CStream* stream, CChunk* owner, bool swap) override {
    if (m_manager != nullptr && m_manager->GetSourceStream() == stream) m_manager->RecordPosition(this, m_info);
    return B::Read(stream, owner, swap);
  }
  bool WriteBody(CStream* stream, bool swap) override {
    if (m_manager != nullptr) m_manager->Require(this, m_info, 0);
    return B::WriteBody(stream, swap);
  }

  // Registers with the manager (null: unmanaged) under a new management record.
  // Chunk wrappers then hand the manager on to the chunks they hold.
  virtual void Attach(CChunk* owner, CItemManager* manager) {
    if (m_manager != nullptr) m_manager->Unregister(this);
    Delete(m_info);
    m_info = nullptr;
    m_manager = manager;
    if (manager == nullptr) return;
    m_info = New<CItemManagementInfo>();
    if (m_info == nullptr) {
      m_manager = nullptr;
      return;
    }
    m_info->Init(owner);
    manager->Register(this, m_info);
  }

  // For readers of the value: present it (true when it is), and note a change.
  bool Require() { return m_manager == nullptr || m_manager->Require(this, m_info, 0); }
  void NoteModified() {
    if (m_manager != nullptr) m_manager->NoteModified(this, m_info);
  }

  CItemManager* GetManager() const { return m_manager; }
  CItemManagementInfo* GetManagementInfo() const { return m_info; }

 protected:
  CItemManager* m_manager = nullptr;
  CItemManagementInfo* m_info = nullptr;
};

// Hands a manager on to a chunk held by a wrapper (plain chunks take none).
inline void HandOnManager(CChunk* chunk, CItemManager* manager) {
  CChunkExt* ext = dynamic_cast<CChunkExt*>(chunk);
  if (ext == nullptr) return;
  if (manager != nullptr) {
    ext->SetManager(manager);
  } else {
    ext->ClearManager();
  }
}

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
  void Attach(CChunk* owner, CItemManager* manager) override {
    CManagerClient<B>::Attach(owner, manager);
    HandOnManager(this->GetChunk(), manager);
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
  void Attach(CChunk* owner, CItemManager* manager) override {
    CManagerClient<B>::Attach(owner, manager);
    for (tl_int32 i = 0; i < this->GetCount(); ++i) HandOnManager(this->GetChunk(i), manager);
  }
  T* GetTypedChunk(tl_int32 index) const { return dynamic_cast<T*>(this->GetChunk(index)); }
};

template <class T>
using CL_ITEM_CHUNK_ARRAY_VARIABLE_WRAPPER = CChunkArrayItemWrapper<T, CL_ITEM_CHUNK_ARRAY_VARIABLE>;

template <class B = CL_ITEM_ANYCHUNK>
class CAnyChunkItemWrapper : public CManagerClient<B> {
 public:
  void Attach(CChunk* owner, CItemManager* manager) override {
    CManagerClient<B>::Attach(owner, manager);
    for (tl_int32 i = 0; i < this->GetCount(); ++i) HandOnManager(this->GetChunk(i), manager);
  }
};

}  // namespace QVLibBin
