/*
 * Keeps item values in memory within a byte budget and moves them out and back on demand. Require
 * asks MakeRoom for space, MakeRoom walks the registry calling Evict, and Load then brings the
 * wanted value in. They share m_used, the running byte total, which must stay in step with the
 * size recorded in each item's management info.
 */
#include "Source/LibBin/LibBinItemManager.h"

#include "Source/LibBin/LibBinChunk.h"
#include "Source/LibBin/LibBinStream.h"
#include "Source/LibBin/LibBinSwapStore.h"

namespace QVLibBin {

CItemManager::CItemManager(tl_int32 budget, CSwapStore* store, tl_uint32 buckets, bool readOnly)
    : m_registry(buckets), m_readOnly(readOnly), m_budget(budget), m_store(store) {}

CItemManager::~CItemManager() = default;

bool CItemManager::Register(CItem* item, CItemManagementInfo* info) { return m_registry.Insert(item, info); }

bool CItemManager::Unregister(const CItem* item) { return m_registry.Remove(item); }

bool CItemManager::Require(CItem* item, CItemManagementInfo* info, tl_int32 extra) {
  if (!item->IsManageable()) return true;
  if (item->GetState() == 0) extra += info->GetSize();
  // The result is not used: the budget is a target, and Load goes ahead even when too little could
  // be evicted.
  MakeRoom(extra, item);
  return Load(item, info);
}

bool CItemManager::MakeRoom(tl_int32 extra, const CItem* keep) {
  // Widened to 64 bits so the sum cannot overflow. With 80 used, 30 extra and a budget of 100, 110
  // does not fit.
  const auto fits = [&] { return static_cast<tl_int64>(m_used) + extra <= m_budget; };
  // m_busy is set while Evict writes an item, so a request made during that write cannot start
  // another eviction.
  if (m_busy || fits()) return true;
  for (tl_int32 k = m_registry.GetCount() - 1; k >= 0; --k) {
    const void* key = nullptr;
    CItemManagementInfo* info = nullptr;
    if (!m_registry.GetAt(k, &key, &info) || key == keep) continue;
    Evict(const_cast<CItem*>(static_cast<const CItem*>(key)), info);
    if (fits()) return true;
  }
  return false;
}

bool CItemManager::Evict(CItem* item, CItemManagementInfo* info) {
  if (item->GetState() == 0 || !item->IsManageable()) return true;
  if (info->IsDirty()) {
    // A changed value that cannot be stored stays in memory.
    if (m_store == nullptr) return false;
    if (!m_store->Contains(item) && !m_store->Reserve(item)) return false;
    CStream* stream = m_store->Open(item);
    if (stream == nullptr) return false;
    m_busy = true;
    const bool written = item->WriteBody(stream, false);
    m_busy = false;
    m_store->Release(item);
    if (!written) return false;
    info->SetDirty(false);
  }
  item->Unload(false);
  // Subtract the recorded size, which is what was charged, before the next line replaces it.
  m_used -= info->GetSize();
  info->SetSize(static_cast<tl_int32>(item->GetSize()));
  return true;
}

bool CItemManager::Load(CItem* item, CItemManagementInfo* info) {
  if (item->GetState() == 1) return true;
  // The store comes first because its copy holds changes that the document stream lacks.
  if (m_store != nullptr && m_store->Contains(item)) {
    CStream* stream = m_store->Open(item);
    if (stream == nullptr) return false;
    item->Read(stream, info->GetChunk(), false);
    m_store->Release(item);
  } else if (m_source != nullptr && info->HasPosition()) {
    m_source->Seek(info->GetPosition(), 0);
    CChunk* owner = info->GetChunk();
    item->Read(m_source, owner, owner != nullptr && owner->IsBigEndian());
  } else {
    item->Clear();
    info->SetSize(static_cast<tl_int32>(item->GetSize()));
  }
  m_used += info->GetSize();
  return true;
}

void CItemManager::NoteModified(CItem* item, CItemManagementInfo* info) {
  if (!item->IsManageable() || m_readOnly) return;
  const tl_int32 size = static_cast<tl_int32>(item->GetSize());
  // Charge only the difference: growing from 10 to 16 adds 6.
  m_used += size - info->GetSize();
  info->SetSize(size);
  if (!info->IsDirty()) info->SetDirty(true);
}

void CItemManager::RecordPosition(CItem* item, CItemManagementInfo* info) {
  if (item->IsManageable()) info->SetPosition(m_source->Tell());
}

void CItemManager::SetSourceStream(CStream* stream) {
  if (m_source != stream) m_source = stream;
}

}  // namespace QVLibBin
