// Regions of one base stream handed out as streams of their own. A sub-stream starts
// at position 0, moves to a larger region when a write outgrows its capacity and
// gives its region back (first fit for later regions) when it is closed.
#pragma once

#include "Source/LibBin/LibBinStream.h"
#include "Source/LibBin/LibBinVector.h"

namespace QVLibBin {

class CSubStream;

class CSubStreamManager {
 public:
  CSubStreamManager() = default;
  CSubStreamManager(const CSubStreamManager&) = delete;
  CSubStreamManager& operator=(const CSubStreamManager&) = delete;
  // Frees its lists only: neither the sub-streams nor the base stream are closed.
  virtual ~CSubStreamManager();

  void SetBaseStream(CStream* stream);
  // An empty sub-stream over a fresh region of the given capacity; null when no
  // memory is left for it.
  CSubStream* CreateSubStream(tl_int32 capacity);

  struct Region {
    tl_int32 start;
    tl_int32 logicalEnd;
    tl_int32 regionEnd;
  };
  bool AllocateRegion(tl_int32 size, tl_int32 capacity, Region* region);
  bool RelocateRegion(tl_int32 oldStart, tl_int32 oldRegionEnd, tl_int32 newSize, Region* region);
  void ReleaseSubStream(CSubStream* stream, tl_int32 start, tl_int32 regionEnd);

  tl_int32 GetUsedEnd() const { return m_usedEnd; }
  tl_int32 GetFreeRegionCount() const { return m_freeStarts.GetCount(); }
  tl_int32 GetSubStreamCount() const { return m_subStreams.GetCount(); }

 private:
  CStream* m_base = nullptr;
  tl_int32 m_usedEnd = 0;
  CVector<tl_int32> m_freeStarts;
  CVector<tl_int32> m_freeEnds;
  CVector<CSubStream*> m_subStreams;
};

class CSubStream : public CStream {
 public:
  CSubStream(CSubStreamManager* manager, CStream* base, tl_int32 start, tl_int32 capacity);

  tl_int32 Read(void* buffer, tl_int32 size) override;
  tl_int32 Write(const void* buffer, tl_int32 size) override;
  bool Seek(tl_int32 offset, tl_int32 origin) override;
  tl_int32 Tell() override { return m_position - m_regionStart; }
  // Returns the region and destroys this sub-stream: it must not be used afterwards.
  void Close() override;
  bool IsOpen() override { return m_base != nullptr; }
  tl_int32 GetSize() override { return m_logicalEnd - m_regionStart; }
  void SetSize(tl_int32 size) override;

  tl_int32 GetRegionStart() const { return m_regionStart; }
  tl_int32 GetCapacity() const { return m_regionEnd - m_regionStart; }

 private:
  bool Relocate(tl_int32 newSize);

  CSubStreamManager* m_manager;
  CStream* m_base;
  tl_int32 m_regionStart;
  tl_int32 m_logicalEnd;
  tl_int32 m_position;
  tl_int32 m_regionEnd;
};

}  // namespace QVLibBin
