// The families of value items. Each kind (LibBinItemKinds.inc) is a class of one
// family that adds only its kind code and Clone. Scalars and vectors keep their value
// in the item; arrays, texts and two-dimensional arrays keep blocks from the library
// allocator and may be left in the stream by a lazy read (state 0, shape only).
#pragma once

#include <cstring>

#include "Source/LibBin/LibBinAllocator.h"
#include "Source/LibBin/LibBinChunk.h"
#include "Source/LibBin/LibBinTransfer.h"

namespace QVLibBin {

// ---- one value ----
template <class T>
class CGenericItem : public CItem {
 public:
  tl_uint32 GetSize() const override { return sizeof(T); }
  bool IsManageable() const override { return false; }
  // Each kind is one class, so equal kind codes are what make the static_cast below valid. The
  // state is copied after Reset(false), which would set it back to 1.
  bool CopyFrom(const CItem* item) override {
    if (item == nullptr || item->GetKind() != GetKind()) return false;
    Reset(false);
    m_state = item->GetState();
    m_value = static_cast<const CGenericItem*>(item)->m_value;
    return true;
  }
  bool Equals(const CItem* item) const override {
    // Integers by value, floats as numbers (NaN never equal, +0 equal to -0).
    return item != nullptr && item->GetKind() == GetKind() && m_value == static_cast<const CGenericItem*>(item)->m_value;
  }
  bool Read(CStream* stream, CChunk*, bool swap) override {
    Reset(false);
    return ReadElements(stream, &m_value, 1, sizeof(T), swap);
  }
  // Reads the value at once. Reset(false) sets state 1 and this family has no Unload of its own,
  // so WriteBody needs no check for a value left in the stream.
  bool ReadLazy(CStream* stream, CChunk* owner, bool swap) override { return Read(stream, owner, swap); }
  bool WriteBody(CStream* stream, bool swap) override { return WriteElements(stream, &m_value, 1, sizeof(T), swap); }

  T GetValue() const { return m_value; }
  void SetValue(T value) { m_value = value; }
  bool IsValid() const { return true; }

 protected:
  T m_value{};
};

// ---- N values in a block ----
template <class T, int N>
class CPackedItem : public CItem {
 public:
  // The block is made once and kept for the item's life. If the allocation fails, m_block stays
  // null and the item can only be destroyed: the other methods use the block without a test.
  // Whoever constructs an item must therefore check IsValid, as ItemClone::NewItem does.
  CPackedItem() : m_block(AllocateArray<T>(N)) {
    if (m_block != nullptr) std::memset(m_block, 0, sizeof(T) * N);
  }
  ~CPackedItem() override { FreeBlock(m_block); }
  tl_uint32 GetSize() const override { return sizeof(T) * N; }
  bool IsManageable() const override { return false; }
  bool CopyFrom(const CItem* item) override {
    if (item == nullptr || item->GetKind() != GetKind()) return false;
    Reset(false);
    m_state = item->GetState();
    // The values are copied into this item's own block, so the two items never share storage.
    std::memcpy(m_block, static_cast<const CPackedItem*>(item)->m_block, sizeof(T) * N);
    return true;
  }
  bool Equals(const CItem* item) const override {
    // The value bytes, floats too: +0 and -0 differ here.
    return item != nullptr && item->GetKind() == GetKind() &&
           std::memcmp(m_block, static_cast<const CPackedItem*>(item)->m_block, sizeof(T) * N) == 0;
  }
  bool Read(CStream* stream, CChunk*, bool swap) override {
    Reset(false);
    if (!ReadElements(stream, m_block, N, sizeof(T), swap)) return false;
    m_state = 1;
    return true;
  }
  bool ReadLazy(CStream* stream, CChunk* owner, bool swap) override { return Read(stream, owner, swap); }
  // No count is written, since N follows from the kind. Three 4-byte values take 12 bytes here.
  bool WriteBody(CStream* stream, bool swap) override { return WriteElements(stream, m_block, N, sizeof(T), swap); }

  static constexpr int kComponents = N;
  // The index is not checked; it must lie from 0 to N - 1.
  T Get(int i) const { return m_block[i]; }
  void Set(int i, T value) { m_block[i] = value; }
  T* GetData() { return m_block; }
  bool IsValid() const { return m_block != nullptr; }

 protected:
  T* m_block;
};

// ---- a counted run of values ----
template <class T>
class CArrayItem : public CItem {
 public:
  ~CArrayItem() override { FreeBlock(m_data); }
  // Taken from m_count, not m_used, so a value left in the stream still reports its full size.
  tl_uint32 GetSize() const override { return static_cast<tl_uint32>(m_count) * sizeof(T); }
  bool CopyFrom(const CItem* item) override {
    if (item == nullptr || item->GetKind() != GetKind()) return false;
    const CArrayItem* other = static_cast<const CArrayItem*>(item);
    Reset(false);
    m_state = other->m_state;
    m_count = other->m_count;
    // Sized by the used length, not the count. A text of 3 has 4 elements in use, so its
    // terminator is copied too. A source left in the stream has 0 in use and passes on just its
    // count and state.
    if (!GrowBuffer(other->m_used)) return false;
    if (other->m_used > 0) std::memcpy(m_data, other->m_data, sizeof(T) * static_cast<tl_size>(other->m_used));
    return true;
  }
  // Drops the value but keeps the count. The block is kept as well, so a later read of the same
  // length needs no allocation. Reset(true) leaves the state alone, hence the assignment after it.
  void Unload(bool) override {
    Reset(true);
    m_state = 0;
  }
  bool Equals(const CItem* item) const override {
    if (item == nullptr || item->GetKind() != GetKind()) return false;
    const CArrayItem* other = static_cast<const CArrayItem*>(item);
    // With the same count, the used lengths still differ when one value is loaded and the other is
    // not: 4 and 4 against 4 and 0. Two values left in the stream have no elements to compare, so
    // they are equal if their counts are.
    if (m_count != other->m_count || m_used != other->m_used) return false;
    for (tl_int32 i = 0; i < m_used; ++i) {
      if (!(m_data[i] == other->m_data[i])) return false;
    }
    return true;
  }
  bool Read(CStream* stream, CChunk*, bool swap) override {
    Reset(false);
    tl_int32 count = 0;
    if (!ReadCount(stream, swap, sizeof(T), &count)) return false;
    // The count must be set before ResizeBuffer, which takes its size from m_count. That call is
    // virtual: for a count of 3, an array gets 3 elements and a text 4. ReadElements then fills
    // the first 3 and leaves the terminator in place.
    m_count = count;
    if (!ResizeBuffer()) return false;
    if (!ReadElements(stream, m_data, count, sizeof(T), swap)) return false;
    m_state = 1;
    return true;
  }
  bool ReadLazy(CStream* stream, CChunk*, bool swap) override {
    Reset(false);
    tl_int32 count = 0;
    // The values are skipped so that the stream stands at whatever follows this item. Count and
    // state change after the skip has succeeded; on failure the item stays empty with state 1.
    if (!ReadCount(stream, swap, sizeof(T), &count) || !SkipElements(stream, count, sizeof(T))) return false;
    m_count = count;
    m_state = 0;
    return true;
  }
  bool WriteBody(CStream* stream, bool swap) override {
    // A value left in the stream is loaded before it is written.
    if (m_state == 0 || m_used < m_count) return false;
    // Writes the count and then that many elements. A text's terminator lies past the count and is
    // not written.
    return WriteU32(stream, static_cast<tl_uint32>(m_count), swap) && WriteElements(stream, m_data, m_count, sizeof(T), swap);
  }
  // With keep, the count survives as the shape of an absent value; without it the item becomes
  // empty. Either way the block and its capacity stay for reuse.
  void Reset(bool keep) override {
    m_used = 0;
    CItem::Reset(keep);
    if (!keep) m_count = 0;
  }

  // Sets a new length and gives up the old values: m_used is 0 by the time the buffer grows, so
  // nothing is carried into a larger block. A negative n counts as 0.
  virtual bool Resize(tl_int32 n) {
    Reset(false);
    m_count = n < 0 ? 0 : n;
    const bool ok = ResizeBuffer();
    m_state = 1;
    return ok;
  }
  // The buffer (from the library allocator, with its prefix) becomes the item's.
  virtual void Adopt(T* buffer, tl_int32 n) {
    Reset(false);
    m_count = n;
    FreeBlock(m_data);
    m_data = buffer;
    m_capacity = n;
    m_used = n;
  }
  virtual bool Assign(const T* data, tl_int32 n) {
    m_count = n < 0 ? 0 : n;
    if (!ResizeBuffer()) return false;
    // With a count of 0 the source is not touched, so data may then be null.
    if (m_count >= 1) std::memmove(m_data, data, sizeof(T) * static_cast<tl_size>(m_count));
    return true;
  }
  virtual void SetElement(tl_int32 index, T value) { m_data[index] = value; }
  // Clearing m_used first makes GrowBuffer skip its copy of the old values. The text family
  // overrides this to make room for the terminator, so code that sets m_count should size the
  // buffer through this call.
  virtual bool ResizeBuffer() {
    m_used = 0;
    return GrowBuffer(m_count);
  }

  tl_int32 GetCount() const { return m_count; }
  T GetElement(tl_int32 index) const { return m_data[index]; }
  const T* GetData() const { return m_data; }
  tl_int32 GetCapacity() const { return m_capacity; }
  tl_int32 GetUsedLength() const { return m_used; }
  bool IsValid() const { return true; }

 protected:
  // The used length becomes n; a larger block is exactly n long; blocks never shrink.
  bool GrowBuffer(tl_int64 n) {
    // With a capacity of 8, n = 5 keeps the block and n = 12 makes one of exactly 12. The new
    // block is obtained before the old one is freed, so a failed allocation leaves data, capacity
    // and used length as they were.
    if (n > m_capacity) {
      T* data = AllocateArray<T>(n);
      if (data == nullptr) return false;
      if (m_used > 0) std::memcpy(data, m_data, sizeof(T) * static_cast<tl_size>(m_used));
      FreeBlock(m_data);
      m_data = data;
      m_capacity = static_cast<tl_int32>(n);
    }
    m_used = static_cast<tl_int32>(n);
    return true;
  }

  T* m_data = nullptr;
  tl_int32 m_capacity = 0;
  tl_int32 m_used = 0;
  // The length of the value, whether loaded or not, while m_used says how much of the buffer is
  // filled. For a count of 5, a loaded array uses 5, a loaded text 6 and a value left in the
  // stream 0.
  tl_int32 m_count = 0;
};

// ---- a text or byte string: the buffer holds a terminator after the count ----
template <class T>
class CGenericStringItem : public CArrayItem<T> {
  using Base = CArrayItem<T>;

 public:
  tl_uint32 GetSize() const override { return static_cast<tl_uint32>(this->m_count) + 1; }
  bool ResizeBuffer() override {
    this->m_used = 0;
    // The addition is done in 64 bits, since one more than the largest tl_int32 would overflow.
    if (!this->GrowBuffer(static_cast<tl_int64>(this->m_count) + 1)) return false;
    this->m_data[this->m_count] = 0;
    return true;
  }
  // The text, zero-terminated ("" before any value).
  const T* GetText() const {
    static const T kEmpty[1] = {0};
    // A used length above the count means that the terminator is in the buffer. After Unload the
    // count stays but the used length is 0, so the empty text is returned instead of old buffer
    // contents.
    return (this->m_data != nullptr && this->m_used > this->m_count) ? this->m_data : kEmpty;
  }
};

// ---- rows of values, each its own block; a row may have a length and no data ----
template <class T>
class CArray2D {
 public:
  CArray2D() = default;
  CArray2D(const CArray2D&) = delete;
  CArray2D& operator=(const CArray2D&) = delete;
  virtual ~CArray2D() {
    // Must come first: it reads m_data to free each row's block.
    RemoveAll();
    FreeBlock(m_lengths);
    FreeBlock(m_allocated);
    FreeBlock(m_data);
  }

  tl_int32 GetRowCount() const { return m_rowCount; }
  tl_int32 GetRowCapacity() const { return m_rowCapacity; }
  tl_int32 GetRowLength(tl_int32 i) const { return m_lengths[i]; }
  tl_int32 GetRowAllocated(tl_int32 i) const { return m_allocated[i]; }
  T* GetRowData(tl_int32 i) const { return m_data[i]; }

  // Opens n empty rows before row at; at equal to the row count appends. Inserting 2 rows at 1
  // into 3 rows moves rows 1 and 2 to 3 and 4 and clears 1 and 2. Only lengths and pointers move;
  // the rows' blocks stay where they are.
  bool InsertRows(tl_int32 at, tl_int32 n) {
    if (n < 0 || at < 0 || at > m_rowCount) return false;
    if (n == 0) return true;  // nothing moves (an empty array has no storage to move)
    const tl_int64 count = static_cast<tl_int64>(m_rowCount) + n;
    if (count > 0x7FFFFFFF) return false;
    if (count > m_rowCapacity) {
      // With the step at 1, any n that gets here takes the second branch, so the capacity becomes
      // exactly the new row count.
      const tl_int64 capacity = n < m_growthStep ? m_rowCount + static_cast<tl_int64>(m_growthStep) : count;
      tl_int32* lengths = AllocateArray<tl_int32>(capacity);
      tl_int32* allocated = AllocateArray<tl_int32>(capacity);
      T** data = AllocateArray<T*>(capacity);
      // All three arrays must exist before any old one is freed, so on failure the rows are
      // unchanged.
      if (lengths == nullptr || allocated == nullptr || data == nullptr) {
        FreeBlock(lengths);
        FreeBlock(allocated);
        FreeBlock(data);
        return false;
      }
      CopyRows(lengths, allocated, data, 0, 0, at);
      CopyRows(lengths, allocated, data, at + n, at, m_rowCount - at);
      FreeBlock(m_lengths);
      FreeBlock(m_allocated);
      FreeBlock(m_data);
      m_lengths = lengths;
      m_allocated = allocated;
      m_data = data;
      m_rowCapacity = static_cast<tl_int32>(capacity);
    } else {
      const tl_size moved = static_cast<tl_size>(m_rowCount - at);
      // Source and target can overlap when rows shift within the same storage, hence memmove.
      std::memmove(m_lengths + at + n, m_lengths + at, moved * sizeof(tl_int32));
      std::memmove(m_allocated + at + n, m_allocated + at, moved * sizeof(tl_int32));
      std::memmove(m_data + at + n, m_data + at, moved * sizeof(T*));
    }
    // After a shift these slots still hold the pointers of the moved rows. Left there, the same
    // block would belong to two rows and be freed twice.
    for (tl_int32 i = at; i < at + n; ++i) {
      m_lengths[i] = 0;
      m_allocated[i] = 0;
      m_data[i] = nullptr;
    }
    m_rowCount = static_cast<tl_int32>(count);
    return true;
  }

  // Every row goes, with its data; the capacity stays.
  void RemoveAll() {
    for (tl_int32 i = 0; i < m_rowCount; ++i) {
      FreeBlock(m_data[i]);
      m_data[i] = nullptr;
    }
    m_rowCount = 0;
  }

  bool SetRow(tl_int32 i, const T* data, tl_int32 n) {
    if (n < 0) return false;
    if (data == nullptr) {  // a row without data stays without
      SetRowData(i, nullptr, n);
      return true;
    }
    // The pointer is tested as well as the size, because SetRowData records n as allocated even
    // for a row without data.
    if (m_allocated[i] < n || m_data[i] == nullptr) {
      T* block = AllocateArray<T>(n);
      if (block == nullptr) return false;
      FreeBlock(m_data[i]);
      m_data[i] = block;
      m_allocated[i] = n;
    }
    m_lengths[i] = n;
    if (n > 0) std::memcpy(m_data[i], data, sizeof(T) * static_cast<tl_size>(n));
    return true;
  }

  // Keeps the values up to the shorter of the old and new lengths. Shortening changes just the
  // length and keeps the block. A row that has a length but no data counts as having no values, so
  // it gets a block even when its length stays the same.
  bool SetRowLength(tl_int32 i, tl_int32 n) {
    if (n < 0) return false;
    if (m_data[i] != nullptr && m_lengths[i] >= n) {
      m_lengths[i] = n;
      return true;
    }
    const tl_int32 existing = m_data[i] != nullptr ? m_lengths[i] : 0;
    const tl_int32 added = n - existing;
    if (m_data[i] == nullptr || m_allocated[i] < n) {
      // The extra room applies when fewer elements are added than the step. With the step at 1,
      // that is a row without data set to length 0: it gets a block of one element and so differs
      // from a row without data. A length of 5 gets exactly 5.
      const tl_int64 allocated = static_cast<tl_int64>(n) + (added < m_growthStep ? m_growthStep - added : 0);
      T* block = AllocateArray<T>(allocated);
      if (block == nullptr) return false;
      std::memset(block, 0, sizeof(T) * static_cast<tl_size>(allocated));
      if (existing > 0) std::memcpy(block, m_data[i], sizeof(T) * static_cast<tl_size>(existing));
      FreeBlock(m_data[i]);
      m_data[i] = block;
      m_allocated[i] = static_cast<tl_int32>(allocated);
    }
    m_lengths[i] = n;
    return true;
  }

  // The row takes over the block, which must come from the library allocator because FreeBlock
  // releases it. A null block with n above 0 records a length without data, the form a lazy read
  // leaves.
  void SetRowData(tl_int32 i, T* block, tl_int32 n) {
    FreeBlock(m_data[i]);
    m_data[i] = block;
    m_lengths[i] = n;
    m_allocated[i] = n;
  }

 private:
  void CopyRows(tl_int32* lengths, tl_int32* allocated, T** data, tl_int32 to, tl_int32 from, tl_int32 n) {
    if (n <= 0) return;
    std::memcpy(lengths + to, m_lengths + from, sizeof(tl_int32) * static_cast<tl_size>(n));
    std::memcpy(allocated + to, m_allocated + from, sizeof(tl_int32) * static_cast<tl_size>(n));
    std::memcpy(data + to, m_data + from, sizeof(T*) * static_cast<tl_size>(n));
  }

  tl_int32 m_growthStep = 1;
  tl_int32 m_rowCount = 0;
  tl_int32 m_rowCapacity = 0;
  tl_int32* m_lengths = nullptr;
  tl_int32* m_allocated = nullptr;
  T** m_data = nullptr;
};

// An item of rows, each with its own length. A value left in the stream keeps its rows and their
// lengths with null data, so its shape and size can be asked for before it is loaded.
template <class T>
class CArray2DItem : public CItem {
 public:
  tl_uint32 GetSize() const override {
    tl_uint32 total = 0;
    for (tl_int32 i = 0; i < m_array.GetRowCount(); ++i) total += static_cast<tl_uint32>(m_array.GetRowLength(i)) * sizeof(T);
    return total;
  }
  bool CopyFrom(const CItem* item) override {
    if (item == nullptr || item->GetKind() != GetKind()) return false;
    const CArray2DItem* other = static_cast<const CArray2DItem*>(item);
    Reset(false);
    m_state = other->m_state;
    const CArray2D<T>& from = other->m_array;
    if (!SetRowCount(from.GetRowCount())) return false;
    for (tl_int32 i = 0; i < from.GetRowCount(); ++i) {
      // A source row without data gives a row with the same length and no data, so copying an
      // unloaded item copies its shape.
      if (!m_array.SetRow(i, from.GetRowData(i), from.GetRowLength(i))) return false;
    }
    return true;
  }
  void Unload(bool) override {
    Reset(true);
    m_state = 0;
  }
  bool Equals(const CItem* item) const override {
    if (item == nullptr || item->GetKind() != GetKind()) return false;
    const CArray2D<T>& other = static_cast<const CArray2DItem*>(item)->m_array;
    if (m_array.GetRowCount() != other.GetRowCount()) return false;
    for (tl_int32 i = 0; i < m_array.GetRowCount(); ++i) {
      const tl_int32 length = m_array.GetRowLength(i);
      if (length != other.GetRowLength(i)) return false;
      const T* a = m_array.GetRowData(i);
      const T* b = other.GetRowData(i);
      // A row without data equals only another one without data and of the same length. Two
      // unloaded items are thus equal when their shapes match.
      if (a == nullptr || b == nullptr) {
        if (a != b) return false;
        continue;
      }
      for (tl_int32 k = 0; k < length; ++k) {
        if (!(a[k] == b[k])) return false;
      }
    }
    return true;
  }
  bool Read(CStream* stream, CChunk*, bool swap) override { return ReadRows(stream, swap, false); }
  bool ReadLazy(CStream* stream, CChunk*, bool swap) override { return ReadRows(stream, swap, true); }
  bool WriteBody(CStream* stream, bool swap) override {
    if (m_state == 0) return false;
    if (!WriteU32(stream, static_cast<tl_uint32>(m_array.GetRowCount()), swap)) return false;
    for (tl_int32 i = 0; i < m_array.GetRowCount(); ++i) {
      const tl_int32 length = m_array.GetRowLength(i);
      // An empty row may lack data and is written as a length of 0. A row with a length but no
      // data has nothing to write, so the call fails before writing that length; the row count and
      // earlier rows are already in the stream.
      if (length > 0 && m_array.GetRowData(i) == nullptr) return false;
      if (!WriteU32(stream, static_cast<tl_uint32>(length), swap) ||
          !WriteElements(stream, m_array.GetRowData(i), length, sizeof(T), swap)) {
        return false;
      }
    }
    return true;
  }
  void Reset(bool keep) override {
    if (keep) {
      // Frees each row's block but keeps its length. CArrayItem differs here: it holds on to its
      // block.
      for (tl_int32 i = 0; i < m_array.GetRowCount(); ++i) m_array.SetRowData(i, nullptr, m_array.GetRowLength(i));
    } else {
      m_array.RemoveAll();
    }
    CItem::Reset(keep);
  }

  // Every row goes, then n rows without data and of length 0.
  bool SetRowCount(tl_int32 n) {
    m_array.RemoveAll();
    return m_array.InsertRows(0, n);
  }
  tl_int32 GetRowCount() const { return m_array.GetRowCount(); }
  tl_int32 GetRowLength(tl_int32 i) const { return m_array.GetRowLength(i); }
  T* GetRowData(tl_int32 i) const { return m_array.GetRowData(i); }
  CArray2D<T>& GetArray() { return m_array; }
  bool IsValid() const { return true; }

 private:
  bool ReadRows(CStream* stream, bool swap, bool lazy) {
    Reset(false);
    tl_int32 rows = 0;
    // Every row takes at least its length.
    if (!ReadCount(stream, swap, 4, &rows) || !SetRowCount(rows)) return false;
    // Even a lazy read walks all rows, since each length stands just before its values. For rows
    // of 2 and 3 four-byte values it reads a length, skips 8 bytes, reads a length and skips 12.
    for (tl_int32 i = 0; i < rows; ++i) {
      tl_int32 length = 0;
      if (!ReadCount(stream, swap, sizeof(T), &length)) return false;
      if (lazy) {
        m_array.SetRowData(i, nullptr, length);
        if (!SkipElements(stream, length, sizeof(T))) return false;
      } else if (!m_array.SetRowLength(i, length) || !ReadElements(stream, m_array.GetRowData(i), length, sizeof(T), swap)) {
        return false;
      }
    }
    // Set once all rows are through. After a failure the state is still the 1 from Reset(false),
    // and the rows handled so far remain.
    m_state = lazy ? 0 : 1;
    return true;
  }

  CArray2D<T> m_array;
};

// Rows of vectors: N belongs to the kind alone; a row may hold any number of values.
template <class T, int N>
class CPackedArrayItem : public CArray2DItem<T> {
 public:
  // Row lengths count single values, not vectors: with N = 3, a row of length 6 holds two vectors.
  static constexpr int kComponents = N;
};

// Rows of strings, each with its terminating 0.
template <class T>
class CGenericStringArrayItem : public CArray2DItem<T> {
 public:
  // Counts one terminator for each row, even for a row stored with length 0. Rows of lengths 4 and
  // 0 give 3 + 1 and 0 + 1, so 5.
  tl_uint32 GetSize() const override {
    tl_uint32 total = 0;
    for (tl_int32 i = 0; i < this->GetRowCount(); ++i) total += static_cast<tl_uint32>(GetStringLength(i)) + 1;
    return total;
  }
  tl_int32 GetStringLength(tl_int32 i) const {
    const tl_int32 length = this->GetRowLength(i);
    // The stored length includes the terminator, so 4 means a text of 3. A length of 0 is kept
    // apart, as it would otherwise give -1.
    return length == 0 ? 0 : length - 1;
  }
};

}  // namespace QVLibBin
