// A hash map from object addresses to plain values (pointers), as the paging manager
// and the swap store keep them: a fixed number of buckets, each two parallel vectors
// (keys and values). A key's bucket is its address shifted right by 4, modulo the
// bucket count. Insertion appends (an existing key has its value replaced), removal
// keeps the order of the rest, and a global index walks the buckets in order.
#pragma once

#include <cstdint>
#include <new>

#include "Source/LibBin/LibBinVector.h"

namespace QVLibBin {

template <class V>
class CPointerMap {
 public:
  explicit CPointerMap(tl_uint32 buckets) : m_bucketCount(buckets == 0 ? 1 : buckets) {}
  CPointerMap(const CPointerMap&) = delete;
  CPointerMap& operator=(const CPointerMap&) = delete;
  ~CPointerMap() {
    if (m_buckets == nullptr) return;
    for (tl_uint32 i = 0; i < m_bucketCount; ++i) m_buckets[i].~Bucket();
    Free(m_buckets);
  }

  tl_int32 GetCount() const { return m_count; }
  tl_uint32 GetBucketCount() const { return m_bucketCount; }

  bool Find(const void* key, V* value) const {
    if (m_buckets == nullptr) return false;
    const Bucket& bucket = m_buckets[BucketOf(key)];
    for (tl_int32 i = 0; i < bucket.keys.GetCount(); ++i) {
      if (bucket.keys[i] != key) continue;
      if (value != nullptr) *value = bucket.values[i];
      return true;
    }
    return false;
  }

  // False when no memory is left (the map unchanged).
  bool Insert(const void* key, V value) {
    if (!MakeBuckets()) return false;
    Bucket& bucket = m_buckets[BucketOf(key)];
    for (tl_int32 i = 0; i < bucket.keys.GetCount(); ++i) {
      if (bucket.keys[i] == key) {
        bucket.values[i] = value;
        return true;
      }
    }
    const tl_int64 wanted = static_cast<tl_int64>(bucket.keys.GetCount()) + 1;
    if (!bucket.keys.Reserve(wanted) || !bucket.values.Reserve(wanted)) return false;
    bucket.keys.PushBack(key);
    bucket.values.PushBack(value);
    ++m_count;
    return true;
  }

  bool Remove(const void* key) {
    if (m_buckets == nullptr) return false;
    Bucket& bucket = m_buckets[BucketOf(key)];
    for (tl_int32 i = 0; i < bucket.keys.GetCount(); ++i) {
      if (bucket.keys[i] != key) continue;
      bucket.keys.Erase(i);
      bucket.values.Erase(i);
      --m_count;
      return true;
    }
    return false;
  }

  // The entry at a global index (0 <= index < GetCount()).
  bool GetAt(tl_int32 index, const void** key, V* value) const {
    if (m_buckets == nullptr || index < 0) return false;
    for (tl_uint32 b = 0; b < m_bucketCount; ++b) {
      const Bucket& bucket = m_buckets[b];
      if (index < bucket.keys.GetCount()) {
        if (key != nullptr) *key = bucket.keys[index];
        if (value != nullptr) *value = bucket.values[index];
        return true;
      }
      index -= bucket.keys.GetCount();
    }
    return false;
  }

 private:
  struct Bucket {
    CVector<const void*> keys;
    CVector<V> values;
  };

  tl_uint32 BucketOf(const void* key) const {
    return static_cast<tl_uint32>((reinterpret_cast<std::uintptr_t>(key) >> 4) % m_bucketCount);
  }

  bool MakeBuckets() {
    if (m_buckets != nullptr) return true;
    void* memory = Allocate(sizeof(Bucket) * static_cast<tl_size>(m_bucketCount));
    if (memory == nullptr) return false;
    m_buckets = static_cast<Bucket*>(memory);
    for (tl_uint32 i = 0; i < m_bucketCount; ++i) ::new (&m_buckets[i]) Bucket();
    return true;
  }

  tl_int32 m_count = 0;
  tl_uint32 m_bucketCount;
  Bucket* m_buckets = nullptr;
};

}  // namespace QVLibBin
