// The paging manager of a chunk tree. Manageable items (arrays, texts and
// two-dimensional items) register with it and ask it before their value is used; it
// keeps the values present within a byte budget, evicting others when it must. An
// evicted value that was changed goes to the swap store; an unchanged one is read
// again from the document stream at its recorded position, so that stream has to
// stay open and unchanged while the tree is managed. Single-threaded: the thread
// that owns the tree uses its manager.
#pragma once

#include "Source/LibBin/LibBinPointerMap.h"

namespace QVLibBin {

class CItem;
class CItemManagementInfo;
class CStream;
class CSwapStore;

class CItemManager {
 public:
  // store may be null: changed values then cannot leave memory.
  CItemManager(tl_int32 budget, CSwapStore* store, tl_uint32 buckets = 256, bool readOnly = false);
  CItemManager(const CItemManager&) = delete;
  CItemManager& operator=(const CItemManager&) = delete;
  ~CItemManager();

  bool Register(CItem* item, CItemManagementInfo* info);
  bool Unregister(const CItem* item);
  // Makes the value present, evicting others when the budget asks for it.
  bool Require(CItem* item, CItemManagementInfo* info, tl_int32 extra);
  bool MakeRoom(tl_int32 extra, const CItem* keep);
  bool Evict(CItem* item, CItemManagementInfo* info);
  bool Load(CItem* item, CItemManagementInfo* info);
  void NoteModified(CItem* item, CItemManagementInfo* info);
  void RecordPosition(CItem* item, CItemManagementInfo* info);
  void SetSourceStream(CStream* stream);

  CStream* GetSourceStream() const { return m_source; }
  CSwapStore* GetSwapStore() const { return m_store; }
  tl_int32 GetUsedBytes() const { return m_used; }
  tl_int32 GetBudgetBytes() const { return m_budget; }
  tl_int32 GetCount() const { return m_registry.GetCount(); }
  bool IsRegistered(const CItem* item) const { return m_registry.Find(item, nullptr); }

 private:
  CPointerMap<CItemManagementInfo*> m_registry;
  bool m_readOnly;
  tl_int32 m_used = 0;
  tl_int32 m_budget;
  CSwapStore* m_store;
  CStream* m_source = nullptr;
  bool m_busy = false;
};

}  // namespace QVLibBin
