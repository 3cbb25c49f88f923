// The chunk library's streams: the interface, a window onto a block of memory and a
// buffered read/write stream over a C library file with one sliding window.
// Positions, sizes and offsets are signed 32-bit byte counts.
#pragma once

#include <cstdio>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/LibBin/LibBinString.h"

namespace QVLibBin {

class CStream {
 public:
  CStream() = default;
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;
  virtual ~CStream();
  // Bytes transferred.
  virtual tl_int32 Read(void* buffer, tl_int32 size);
  virtual tl_int32 Write(const void* buffer, tl_int32 size);
  // origin 0 from the start, 1 from the current position, 2 from the end.
  virtual bool Seek(tl_int32 offset, tl_int32 origin);
  virtual tl_int32 Tell();
  virtual void Close();
  virtual bool IsOpen();
  virtual tl_int32 GetSize();
  virtual void SetSize(tl_int32 size);
  // Makes this stream a copy of the whole source, in blocks of 1024 bytes; both end
  // where they started (the source) or at 0 (this one).
  virtual bool CopyFrom(CStream* source);

  // The C library's error number of the last failed open (0 when none failed).
  tl_int32 GetErrorNumber() const { return m_errorNumber; }

 protected:
  tl_int32 m_errorNumber = 0;
};

class CMemoryStream : public CStream {
 public:
  CMemoryStream() = default;
  ~CMemoryStream() override;

  // A fixed stream over a block it does not own. Always true.
  bool Open(void* block, tl_int32 size);
  // Bytes by which the stream grows when a transfer passes its end (0: fixed). A
  // stream that grows copies its block into one of its own; it never frees a block
  // it was given.
  void SetGrowthStep(tl_int32 step) { m_growthStep = step < 0 ? 0 : step; }
  const unsigned char* GetData() const { return m_begin; }

  tl_int32 Read(void* buffer, tl_int32 size) override;
  tl_int32 Write(const void* buffer, tl_int32 size) override;
  bool Seek(tl_int32 offset, tl_int32 origin) override;
  tl_int32 Tell() override { return m_cursor; }
  void Close() override;
  bool IsOpen() override { return m_begin != nullptr; }
  void SetSize(tl_int32 size) override;

 private:
  bool Grow(tl_int32 bytes);

  unsigned char* m_begin = nullptr;
  tl_int32 m_cursor = 0;  // the cursor as an offset from begin
  tl_int32 m_length = 0;
  tl_int32 m_growthStep = 0;
  bool m_ownsBlock = false;
};

class CFileStream : public CStream {
 public:
  // bufferSize: the largest transfer per pass (at least 1); the window holds it and a
  // fifth of it more, before the position that loaded it.
  explicit CFileStream(tl_int32 bufferSize);
  // Releases the path only: owners Close first.
  ~CFileStream() override;

  // An existing file, for reading and writing.
  bool Open(const char* path);
  // A new or emptied file, for reading and writing.
  bool Create(const char* path);
  // An existing file of the user's own, opened without following a link at its name
  // (temporary files); emptied when asked.
  bool OpenPrivate(const char* path, bool empty);
  CFString GetPath() const { return m_path; }

  tl_int32 Read(void* buffer, tl_int32 size) override;
  tl_int32 Write(const void* buffer, tl_int32 size) override;
  bool Seek(tl_int32 offset, tl_int32 origin) override;
  tl_int32 Tell() override { return m_position; }
  void Close() override;
  bool IsOpen() override { return m_file != nullptr; }
  tl_int32 GetSize() override { return m_length; }
  // The file becomes exactly size bytes long.
  void SetSize(tl_int32 size) override;

  tl_int32 GetWindowStart() const { return m_windowStart; }
  tl_int32 GetWindowLength() const { return m_windowLength; }

 private:
  bool OpenWith(const char* path, const char* mode, bool privateFile = false);
  tl_int32 Lead() const;
  bool FlushWindow();
  bool LoadWindow(tl_int32 position);

  std::FILE* m_file = nullptr;
  bool m_ownsFile = false;
  CFString m_path;
  tl_int32 m_position = 0;
  tl_int32 m_length = 0;
  bool m_dirty = false;
  tl_int32 m_windowLength = 0;
  tl_int32 m_windowStart = 0;
  tl_int32 m_bufferSize;
  unsigned char* m_window = nullptr;
};

}  // namespace QVLibBin
