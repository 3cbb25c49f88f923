// The item swap store of the paging manager and the record the manager keeps for
// every registered item. A changed value that leaves memory is written to the store
// as the item's body in host byte order at position 0 of a stream of its own: small
// values share one temporary file, carved into sub-streams; a value whose stream has
// grown beyond 1024 bytes at a release moves to a temporary file of its own.
//
// Temporary files are made exclusively (mode 0600, never through an existing name or
// a link) in the store's folder (the per-user temporary folder when none is given),
// reopened without following links, and removed when the store ends.
#pragma once

#include "Source/LibBin/LibBinPointerMap.h"
#include "Source/LibBin/LibBinString.h"

namespace QVLibBin {

class CChunk;
class CItem;
class CStream;
class CFileStream;
class CSubStream;
class CSubStreamManager;

class CItemManagementInfo {
 public:
  CItemManagementInfo() = default;
  CItemManagementInfo(const CItemManagementInfo&) = delete;
  CItemManagementInfo& operator=(const CItemManagementInfo&) = delete;
  virtual ~CItemManagementInfo();

  void Init(CChunk* chunk) {
    m_dirty = 0;
    m_chunk = chunk;
  }
  CChunk* GetChunk() const { return m_chunk; }
  bool IsDirty() const { return m_dirty != 0; }
  void SetDirty(bool flag) { m_dirty = flag ? 1 : 0; }
  tl_int32 GetSize() const { return m_size; }
  void SetSize(tl_int32 size) { m_size = size; }
  tl_int32 GetPosition() const { return m_position; }
  void SetPosition(tl_int32 position) { m_position = position; }
  bool HasPosition() const { return m_position != -1; }

 private:
  CChunk* m_chunk = nullptr;
  tl_uint8 m_dirty = 0;
  tl_int32 m_size = 0;
  tl_int32 m_position = -1;
};

class CSwapStore {
 public:
  // directory: a narrow Windows path, or null or "" for the per-user temporary folder.
  CSwapStore(const char* directory, const char* prefix, tl_uint32 buckets = 64);
  CSwapStore(const CSwapStore&) = delete;
  CSwapStore& operator=(const CSwapStore&) = delete;
  // Closes and removes every file of the store.
  ~CSwapStore();

  bool Contains(const CItem* item) const;
  // Makes sure the item has a stream in the store.
  bool Reserve(const CItem* item);
  // The item's stream at position 0, or null.
  CStream* Open(const CItem* item);
  // Ends one use of the item's stream.
  bool Release(const CItem* item);

  tl_int32 GetOpenCount() const { return m_openCount; }
  CFileStream* GetSharedFile() const { return m_sharedFile; }
  CSubStreamManager* GetSubStreamManager() const { return m_subStreams; }
  // The item's own file (null while it lives in the shared file).
  CFileStream* GetOwnFile(const CItem* item) const;
  CSubStream* GetSubStream(const CItem* item) const;

 private:
  bool CreateSharedFile();
  bool MoveToOwnFile(CSubStream* stream);
  // Up to 10 attempts at a new temporary file opened by file; false at once when no
  // name can be had.
  bool CreateTemporary(CFileStream* file);

  CPointerMap<CFileStream*> m_fileMap;
  CPointerMap<CSubStream*> m_subStreamMap;
  CSubStreamManager* m_subStreams = nullptr;
  CFileStream* m_sharedFile = nullptr;
  tl_int32 m_openCount = 0;
  CFString m_directory;
  CFString m_prefix;
};

}  // namespace QVLibBin
