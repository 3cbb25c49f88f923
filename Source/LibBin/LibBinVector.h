// The chunk library's growable array of plain values (pointers and positions):
// data, capacity and count, its block from the library allocator. Growth reports
// failure instead of throwing.
#pragma once

#include <cstring>
#include <type_traits>

#include "Source/LibBin/LibBinAllocator.h"

namespace QVLibBin {

template <class T>
class CVector {
  static_assert(std::is_trivially_copyable_v<T>, "plain values only");

 public:
  CVector() = default;
  CVector(const CVector&) = delete;
  CVector& operator=(const CVector&) = delete;
  ~CVector() { FreeBlock(m_data); }

  tl_int32 GetCount() const { return m_count; }
  T& operator[](tl_int32 i) { return m_data[i]; }
  const T& operator[](tl_int32 i) const { return m_data[i]; }

  // Room for at least n entries (capacity grows by half again, at least to n).
  bool Reserve(tl_int64 n) {
    if (n <= m_capacity) return true;
    if (n > 0x7FFFFFFF) return false;
    tl_int64 capacity = m_capacity + m_capacity / 2;
    if (capacity < n) capacity = n;
    if (capacity > 0x7FFFFFFF) capacity = 0x7FFFFFFF;
    T* data = AllocateArray<T>(capacity);
    if (data == nullptr) return false;
    if (m_count > 0) std::memcpy(data, m_data, sizeof(T) * static_cast<tl_size>(m_count));
    FreeBlock(m_data);
    m_data = data;
    m_capacity = static_cast<tl_int32>(capacity);
    return true;
  }

  // n copies of fill at index at (0 <= at <= count); the later entries move up.
  bool Insert(tl_int32 at, tl_int32 n, T fill) {
    if (n <= 0) return n == 0;
    if (!Reserve(static_cast<tl_int64>(m_count) + n)) return false;
    std::memmove(m_data + at + n, m_data + at, sizeof(T) * static_cast<tl_size>(m_count - at));
    for (tl_int32 i = 0; i < n; ++i) m_data[at + i] = fill;
    m_count += n;
    return true;
  }

  bool PushBack(T value) { return Insert(m_count, 1, value); }

  void Erase(tl_int32 at) {
    std::memmove(m_data + at, m_data + at + 1, sizeof(T) * static_cast<tl_size>(m_count - at - 1));
    --m_count;
  }

  void Clear() { m_count = 0; }

 private:
  T* m_data = nullptr;
  tl_int32 m_capacity = 0;
  tl_int32 m_count = 0;
};

}  // namespace QVLibBin
