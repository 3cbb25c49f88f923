// The chunk container. A document is a tree of chunks: a 16-byte header (endian word,
// size, kind, item count) followed by typed items, each one kind byte and a body. A
// chunk carries its own byte order. Chunk classes may declare a fixed schema (items
// their constructor adds); reading fills the schema items and creates every other
// item from its kind byte. The library reports true or false only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/LibBin/LibBinVector.h"

namespace QVLibBin {

class CStream;
class CChunk;
class CItemManager;

// Positions not recorded.
constexpr tl_int32 kNoPosition = -2;
// The deepest nesting of chunks a read accepts below its root.
constexpr tl_int32 kMaxChunkDepth = 128;

class CItem {
 public:
  CItem() = default;
  CItem(const CItem&) = delete;
  CItem& operator=(const CItem&) = delete;

  virtual tl_uint8 GetKind() const = 0;
  // Bytes of the value in memory.
  virtual tl_uint32 GetSize() const = 0;
  void Clear() { Reset(false); }
  virtual bool IsManageable() const { return true; }
  // From an item of the same kind; false (nothing copied) for another kind.
  virtual bool CopyFrom(const CItem* item) = 0;
  virtual void EnsurePresent() {}
  // A new empty item of the same kind (null without memory).
  virtual CItem* Clone() const = 0;
  virtual ~CItem();
  virtual void Unload(bool deep) { (void)deep; }
  virtual bool Equals(const CItem* item) const { (void)item; return false; }
  virtual bool Read(CStream* stream, CChunk* owner, bool swap);
  virtual bool ReadLazy(CStream* stream, CChunk* owner, bool swap);
  virtual bool WriteHead(CStream* stream, bool swap);
  virtual bool WriteBody(CStream* stream, bool swap);
  virtual void Reset(bool keep) {
    if (!keep) m_state = 1;
  }
  virtual bool HoldsChunks() const { return false; }

  bool WriteKind(CStream* stream) const;
  bool Write(CStream* stream, bool swap);
  CItem* Duplicate() const;

  // 1: the value is in memory; 0: it was left in the stream (a lazy read).
  tl_uint8 GetState() const { return m_state; }
  tl_int32 GetReferenceCount() const { return m_referenceCount; }

 protected:
  friend class CChunk;
  tl_uint8 m_state = 1;
  tl_int32 m_referenceCount = 0;
};

class CChunk {
 public:
  CChunk() = default;
  explicit CChunk(tl_uint32 kind) : m_kind(kind) {}
  CChunk(const CChunk&) = delete;
  CChunk& operator=(const CChunk&) = delete;

  virtual ~CChunk();
  // Replaces the whole content from the stream; on failure the chunk is reset.
  virtual bool Read(CStream* stream);
  // Brings one lazily read item's value in from the stream.
  virtual bool LoadItem(tl_int32 index, CStream* stream);
  virtual void Reset();
  virtual void InheritManager(CChunk* parent) { (void)parent; }
  // The chunk object for a nested chunk of the given kind (null without memory).
  virtual CChunk* CreateChunk(tl_uint32 kind);
  virtual void ReleaseItem(tl_int32 index);

  // Appends an item (its reference count grows) and counts it as a schema item. In a
  // chunk with a fixed schema the schema items belong to the chunk class (members or
  // objects it frees itself); every other item is the library's once added.
  bool AddItem(CItem* item);
  void RemoveItem(tl_int32 index);
  tl_int32 GetItemCount() const;
  CItem* GetItem(tl_int32 index) const;
  tl_int32 GetListLength() const { return m_items.GetCount(); }

  void SetKind(tl_uint32 kind) { m_kind = kind; }
  tl_uint32 GetKind() const { return m_kind; }
  void SetBigEndian(bool flag) { m_bigEndian = flag; }
  bool IsBigEndian() const { return m_bigEndian; }
  bool HasFixedSchema() const { return m_fixedSchema; }
  tl_int32 GetFixedCount() const { return m_fixedCount; }
  tl_int32 GetFileCount() const { return m_fileCount; }

  static bool ReadHeader(CStream* stream, tl_uint32* kind, bool* bigEndian, tl_int32* count);
  bool SetUp(tl_uint32 kind, bool bigEndian, tl_int32 count);
  bool ReadItems(CStream* stream);
  bool ReadItemsLazy(CStream* stream);

  bool Write(CStream* stream);
  bool WriteHeader(CStream* stream);
  bool WriteItem(tl_int32 index, CStream* stream, bool recordBody);
  bool PatchHeader(CStream* stream);

  // A deep copy through CreateChunk (null without memory).
  CChunk* Duplicate();
  bool Equals(const CChunk* other) const;
  bool Differs(const CChunk* other) const { return !Equals(other); }
  void UnloadAll(bool deep);

  tl_int32 GetHeaderPosition() const { return m_headerPosition; }
  tl_int32 GetEndPosition() const { return m_endPosition; }
  tl_int32 GetItemPosition(tl_int32 index) const { return m_itemPositions[index]; }
  tl_int32 GetBodyPosition(tl_int32 index) const { return m_bodyPositions[index]; }

  // Nesting below the root of the read that made this chunk.
  tl_int32 GetDepth() const { return m_depth; }
  // A nested chunk made for this one during a read; false when too deep.
  bool AdoptDepth(CChunk* child) const;

 protected:
  void SetFixedSchema(bool flag) { m_fixedSchema = flag; }
  bool IsSchemaSlot(tl_int32 index) const { return m_fixedSchema && index < m_fixedCount; }

 private:
  bool ReadItem(tl_int32 index, CStream* stream, bool lazy);
  bool AppendSlot(CItem* item, tl_int32 itemPosition, tl_int32 bodyPosition);
  void DropItem(tl_int32 index);

  CVector<CItem*> m_items;
  bool m_fixedSchema = false;
  tl_uint32 m_kind = 0;
  bool m_bigEndian = false;
  tl_int32 m_headerPosition = kNoPosition;
  tl_int32 m_endPosition = kNoPosition;
  CVector<tl_int32> m_itemPositions;
  CVector<tl_int32> m_bodyPositions;
  tl_int32 m_fixedCount = 0;
  tl_int32 m_fileCount = 0;
  tl_int32 m_depth = 0;
};

class CChunkExt : public CChunk {
 public:
  CChunkExt() = default;
  explicit CChunkExt(tl_uint32 kind) : CChunk(kind) {}
  ~CChunkExt() override;
  bool Read(CStream* stream) override;
  void InheritManager(CChunk* parent) override;
  CChunk* CreateChunk(tl_uint32 kind) override;
  void ReleaseItem(tl_int32 index) override;
  virtual void SetManager(CItemManager* manager);
  virtual void ClearManager();

  CItemManager* GetManager() const { return m_manager; }

 private:
  CItemManager* m_manager = nullptr;
};

// A value of one nested chunk (owned).
class CChunkItem : public CItem {
 public:
  ~CChunkItem() override;
  tl_uint32 GetSize() const override { return 0; }
  bool IsManageable() const override { return false; }
  bool CopyFrom(const CItem* item) override;
  void Unload(bool deep) override;
  bool Equals(const CItem* item) const override;
  bool Read(CStream* stream, CChunk* owner, bool swap) override;
  bool ReadLazy(CStream* stream, CChunk* owner, bool swap) override;
  bool WriteHead(CStream* stream, bool swap) override;
  bool WriteBody(CStream* stream, bool swap) override;
  void Reset(bool keep) override;
  bool HoldsChunks() const override { return true; }
  // Deletes the chunk held before.
  virtual void SetChunk(CChunk* chunk);

  CChunk* GetChunk() const { return m_chunk; }
  bool IsValid() const { return true; }

 private:
  bool ReadWith(CStream* stream, CChunk* owner, bool lazy);

  CChunk* m_chunk = nullptr;
};

// A value of a counted run of nested chunks (owned).
class CChunkArrayItem : public CItem {
 public:
  ~CChunkArrayItem() override;
  tl_uint32 GetSize() const override { return 0; }
  bool IsManageable() const override { return false; }
  bool CopyFrom(const CItem* item) override;
  void Unload(bool deep) override;
  bool Equals(const CItem* item) const override;
  bool Read(CStream* stream, CChunk* owner, bool swap) override;
  bool ReadLazy(CStream* stream, CChunk* owner, bool swap) override;
  bool WriteHead(CStream* stream, bool swap) override;
  bool WriteBody(CStream* stream, bool swap) override;
  void Reset(bool keep) override;
  bool HoldsChunks() const override { return true; }

  tl_int32 GetCount() const { return m_chunks.GetCount(); }
  CChunk* GetChunk(tl_int32 index) const { return m_chunks[index]; }
  // Deletes every chunk, then holds n empty entries.
  bool SetCount(tl_int32 n);
  // Deletes the chunk held at index, then holds the new one.
  void SetChunk(tl_int32 index, CChunk* chunk);
  bool IsValid() const { return true; }

 private:
  bool ReadWith(CStream* stream, CChunk* owner, bool swap, bool lazy);
  void DeleteChunks();

  CVector<CChunk*> m_chunks;
};

}  // namespace QVLibBin
