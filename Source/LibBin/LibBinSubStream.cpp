#include "Source/LibBin/LibBinSubStream.h"

#include <algorithm>

namespace QVLibBin {
namespace {

constexpr tl_int32 kRelocateBlock = 1024;

}  // namespace

CSubStreamManager::~CSubStreamManager() = default;

void CSubStreamManager::SetBaseStream(CStream* stream) {
  m_base = stream;
  m_usedEnd = 0;
}

bool CSubStreamManager::AllocateRegion(tl_int32 size, tl_int32 capacity, Region* region) {
  if (capacity < 0 || size < 0) return false;
  tl_int32 start = -1;
  for (tl_int32 i = 0; i < m_freeStarts.GetCount(); ++i) {
    if (m_freeEnds[i] - m_freeStarts[i] < capacity) continue;
    start = m_freeStarts[i];
    if (start + capacity == m_freeEnds[i]) {
      m_freeStarts.Erase(i);
      m_freeEnds.Erase(i);
    } else {
      m_freeStarts[i] = start + capacity;
    }
    break;
  }
  if (start < 0) {
    if (static_cast<tl_int64>(m_usedEnd) + capacity > 0x7FFFFFFF) return false;
    start = m_usedEnd;
    m_usedEnd += capacity;
  }
  region->start = start;
  region->logicalEnd = start + size;
  region->regionEnd = start + capacity;
  return true;
}

CSubStream* CSubStreamManager::CreateSubStream(tl_int32 capacity) {
  if (!m_subStreams.Reserve(static_cast<tl_int64>(m_subStreams.GetCount()) + 1)) return nullptr;
  Region region;
  if (!AllocateRegion(0, capacity, &region)) return nullptr;
  CSubStream* stream = New<CSubStream>(this, m_base, region.start, capacity);
  if (stream == nullptr) {
    m_freeStarts.PushBack(region.start);
    m_freeEnds.PushBack(region.regionEnd);
    return nullptr;
  }
  m_subStreams.PushBack(stream);
  return stream;
}

bool CSubStreamManager::RelocateRegion(tl_int32 oldStart, tl_int32 oldRegionEnd, tl_int32 newSize, Region* region) {
  const tl_int32 remembered = m_base->Tell();
  if (!AllocateRegion(newSize, newSize, region)) return false;
  const tl_int32 capacity = oldRegionEnd - oldStart;
  unsigned char buffer[kRelocateBlock];
  tl_int32 copied = 0;
  bool ok = true;
  while (copied < capacity) {
    const tl_int32 piece = std::min(kRelocateBlock, capacity - copied);
    ok = ok && m_base->Seek(oldStart + copied, 0);
    const tl_int32 read = m_base->Read(buffer, piece);
    if (read <= 0) break;
    ok = ok && m_base->Seek(region->start + copied, 0);
    m_base->Write(buffer, read);
    copied += read;
  }
  if (copied < capacity) return false;
  return m_base->Seek(remembered, 0) && ok;
}

void CSubStreamManager::ReleaseSubStream(CSubStream* stream, tl_int32 start, tl_int32 regionEnd) {
  for (tl_int32 i = m_subStreams.GetCount() - 1; i >= 0; --i) {
    if (m_subStreams[i] != stream) continue;
    Delete(stream);
    m_subStreams.Erase(i);
    break;
  }
  // The free lists had room reserved for this region when it was handed out, or grow.
  if (m_freeStarts.PushBack(start) && !m_freeEnds.PushBack(regionEnd)) m_freeStarts.Erase(m_freeStarts.GetCount() - 1);
}

CSubStream::CSubStream(CSubStreamManager* manager, CStream* base, tl_int32 start, tl_int32 capacity)
    : m_manager(manager),
      m_base(base),
      m_regionStart(start),
      m_logicalEnd(start),
      m_position(start),
      m_regionEnd(start + capacity) {}

tl_int32 CSubStream::Read(void* buffer, tl_int32 n) {
  // Nothing outside the region is read: not past the logical end, not before the start.
  if (m_base == nullptr || n <= 0 || m_position < m_regionStart || m_position >= m_logicalEnd) return 0;
  const tl_int32 remembered = m_base->Tell();
  m_base->Seek(m_position, 0);
  const tl_int32 read = m_base->Read(buffer, std::min(n, m_logicalEnd - m_position));
  m_position += std::max(read, 0);
  m_base->Seek(remembered, 0);
  return std::max(read, 0);
}

bool CSubStream::Relocate(tl_int32 newSize) {
  CSubStreamManager::Region region{-1, -1, -1};
  const bool ok = m_manager->RelocateRegion(m_regionStart, m_regionEnd, newSize, &region);
  if (region.start < 0) return false;
  m_position += region.start - m_regionStart;
  m_regionStart = region.start;
  m_logicalEnd = region.logicalEnd;
  m_regionEnd = region.regionEnd;
  return ok;
}

tl_int32 CSubStream::Write(const void* buffer, tl_int32 n) {
  if (m_base == nullptr || n <= 0 || m_position < m_regionStart) return 0;
  if (static_cast<tl_int64>(m_position) + n > 0x7FFFFFFF) return 0;
  const tl_int32 remembered = m_base->Tell();
  if (m_position + n > m_logicalEnd) {
    if (m_position + n > m_regionEnd) {
      if (m_manager != nullptr) {
        Relocate(m_position + n - m_regionStart);
        if (m_position + n > m_regionEnd) return 0;  // no region could be had
      } else {
        n = std::max(0, m_regionEnd - m_position);
        m_logicalEnd = m_regionEnd;
        if (n == 0) return 0;
      }
    } else {
      m_logicalEnd = m_position + n;
    }
  }
  m_base->Seek(m_position, 0);
  const tl_int32 written = std::max(m_base->Write(buffer, n), 0);
  m_position += written;
  m_base->Seek(remembered, 0);
  return written;
}

bool CSubStream::Seek(tl_int32 offset, tl_int32 origin) {
  switch (origin) {
    case 0: m_position = m_regionStart + offset; break;
    case 1: m_position += offset; break;
    case 2: m_position = m_logicalEnd + offset; break;
    default: break;
  }
  return true;
}

void CSubStream::SetSize(tl_int32 n) {
  if (n < 0) return;
  const tl_int32 remembered = Tell();
  if (n > m_regionEnd - m_regionStart) {
    if (m_manager == nullptr || !Relocate(n)) {
      if (n > m_regionEnd - m_regionStart) return;
    }
  }
  m_logicalEnd = m_regionStart + n;
  if (remembered > n) {
    Seek(0, 2);
  } else {
    Seek(remembered, 0);
  }
}

void CSubStream::Close() {
  CSubStreamManager* manager = m_manager;
  m_manager = nullptr;
  m_base = nullptr;
  if (manager != nullptr) manager->ReleaseSubStream(this, m_regionStart, m_regionEnd);
}

}  // namespace QVLibBin
