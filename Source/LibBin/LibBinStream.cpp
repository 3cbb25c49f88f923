#include "Source/LibBin/LibBinStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/Win32/Win32CFile.h"
#include "Source/LibBin/LibBinAllocator.h"

namespace QVLibBin {
namespace {

constexpr tl_int32 kCopyBlock = 1024;

}  // namespace

// ---- CStream ----

CStream::~CStream() = default;
tl_int32 CStream::Read(void*, tl_int32) { return 0; }
tl_int32 CStream::Write(const void*, tl_int32) { return 0; }
bool CStream::Seek(tl_int32, tl_int32) { return false; }
tl_int32 CStream::Tell() { return 0; }
void CStream::Close() {}
bool CStream::IsOpen() { return false; }
void CStream::SetSize(tl_int32) {}

tl_int32 CStream::GetSize() {
  const tl_int32 remembered = Tell();
  Seek(0, 2);
  const tl_int32 size = Tell();
  Seek(remembered, 0);
  return size;
}

bool CStream::CopyFrom(CStream* source) {
  const tl_int32 remembered = source->Tell();
  const tl_int32 n = source->GetSize();
  source->Seek(0, 0);
  SetSize(n);
  Seek(0, 0);
  bool ok = true;
  unsigned char buffer[kCopyBlock];
  for (tl_int32 done = 0; done < n; done += kCopyBlock) {
    const tl_int32 block = std::min(kCopyBlock, n - done);
    const tl_int32 read = source->Read(buffer, block);
    const tl_int32 written = Write(buffer, std::max(read, 0));
    ok = ok && read == block && written == block;
  }
  source->Seek(remembered, 0);
  Seek(0, 0);
  return ok;
}

// ---- CMemoryStream ----

CMemoryStream::~CMemoryStream() {
  if (IsOpen()) Close();
}

bool CMemoryStream::Open(void* block, tl_int32 size) {
  if (IsOpen()) Close();
  m_begin = static_cast<unsigned char*>(block);
  m_cursor = 0;
  m_length = size < 0 ? 0 : size;
  m_growthStep = 0;
  m_ownsBlock = false;
  return true;
}

bool CMemoryStream::Grow(tl_int32 bytes) {
  if (m_growthStep <= 0 || bytes <= 0) return false;
  const tl_int64 add = static_cast<tl_int64>(m_growthStep) * ((bytes + static_cast<tl_int64>(m_growthStep) - 1) / m_growthStep);
  const tl_int64 length = m_length + add;
  if (length > 0x7FFFFFFF) return false;
  unsigned char* block = AllocateArray<unsigned char>(length);
  if (block == nullptr) return false;
  if (m_length > 0) std::memcpy(block, m_begin, static_cast<tl_size>(m_length));
  std::memset(block + m_length, 0, static_cast<tl_size>(add));
  if (m_ownsBlock) FreeBlock(m_begin);
  m_begin = block;
  m_ownsBlock = true;
  m_length = static_cast<tl_int32>(length);
  return true;
}

tl_int32 CMemoryStream::Read(void* buffer, tl_int32 n) {
  // A cursor before the block transfers nothing (no byte outside the block is read).
  if (n < 0 || m_cursor < 0 || m_begin == nullptr) return 0;
  const tl_int32 remaining = m_length - m_cursor;
  if (remaining < n && !(m_growthStep > 0 && Grow(n - remaining))) n = remaining;
  if (n > 0) std::memcpy(buffer, m_begin + m_cursor, static_cast<tl_size>(n));
  Seek(n, 1);
  return n > 0 ? n : 0;
}

tl_int32 CMemoryStream::Write(const void* buffer, tl_int32 n) {
  if (n < 0 || m_cursor < 0 || m_begin == nullptr) return 0;
  const tl_int32 remaining = m_length - m_cursor;
  if (remaining < n && !(m_growthStep > 0 && Grow(n - remaining))) n = remaining;
  if (n > 0) std::memcpy(m_begin + m_cursor, buffer, static_cast<tl_size>(n));
  Seek(n, 1);
  return n > 0 ? n : 0;
}

bool CMemoryStream::Seek(tl_int32 offset, tl_int32 origin) {
  // Positions wrap as the 32-bit pointer arithmetic of the format's origin did.
  const auto wrap = [](tl_int64 v) { return static_cast<tl_int32>(static_cast<tl_uint32>(v)); };
  switch (origin) {
    case 0: m_cursor = offset; break;
    case 1: m_cursor = wrap(static_cast<tl_int64>(m_cursor) + offset); break;
    case 2: m_cursor = wrap(static_cast<tl_int64>(m_length) + offset); break;
    default: break;
  }
  return true;
}

void CMemoryStream::Close() {
  if (m_ownsBlock) FreeBlock(m_begin);
  m_begin = nullptr;
  m_cursor = 0;
  m_length = 0;
  m_ownsBlock = false;
}

void CMemoryStream::SetSize(tl_int32 n) {
  if (n > m_length) {
    Grow(n - m_length);  // a fixed stream keeps its length
  } else if (n >= 0) {
    m_length = n;
    if (Tell() >= n) Seek(0, 2);
  }
}

// ---- CFileStream ----

CFileStream::CFileStream(tl_int32 bufferSize) : m_bufferSize(bufferSize < 1 ? 1 : bufferSize) {}

CFileStream::~CFileStream() = default;

tl_int32 CFileStream::Lead() const { return static_cast<tl_int32>(0.2 * m_bufferSize); }

bool CFileStream::OpenWith(const char* path, const char* mode, bool privateFile) {
  // The path may be this stream's own.
  const CFString name(path);
  if (IsOpen()) Close();
  path = name.GetText();
  std::FILE* file = privateFile ? Win32ReopenFileA(path, mode) : Win32OpenFileA(path, mode);
  if (file == nullptr) {
    m_errorNumber = errno;
    return false;
  }
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || size > 0x7FFFFFFF || std::fseek(file, 0, SEEK_SET) != 0) {
    m_errorNumber = size > 0x7FFFFFFF ? EFBIG : errno;
    std::fclose(file);
    return false;
  }
  m_file = file;
  m_ownsFile = true;
  m_path.Assign(path);
  m_position = 0;
  m_length = static_cast<tl_int32>(size);
  m_dirty = false;
  m_windowLength = 0;
  m_windowStart = 0;
  return true;
}

bool CFileStream::Open(const char* path) { return OpenWith(path, "r+b"); }
bool CFileStream::Create(const char* path) { return OpenWith(path, "w+b"); }
bool CFileStream::OpenPrivate(const char* path, bool empty) { return OpenWith(path, empty ? "w+b" : "r+b", true); }

bool CFileStream::FlushWindow() {
  if (m_window == nullptr || !m_dirty) return true;
  m_dirty = false;
  if (m_windowLength <= 0) return true;
  return std::fseek(m_file, m_windowStart, SEEK_SET) == 0 &&
         std::fwrite(m_window, 1, static_cast<tl_size>(m_windowLength), m_file) == static_cast<tl_size>(m_windowLength);
}

bool CFileStream::LoadWindow(tl_int32 position) {
  const tl_int32 start = std::max(0, position - Lead());
  const tl_int32 windowBytes = m_bufferSize + Lead();
  if (m_window == nullptr) {
    m_window = AllocateArray<unsigned char>(windowBytes);
    if (m_window == nullptr) return false;
  } else {
    FlushWindow();
  }
  tl_size read = 0;
  if (std::fseek(m_file, start, SEEK_SET) == 0) read = std::fread(m_window, 1, static_cast<tl_size>(windowBytes), m_file);
  m_windowLength = static_cast<tl_int32>(read);
  m_windowStart = start;
  return true;
}

tl_int32 CFileStream::Read(void* buffer, tl_int32 n) {
  // Nothing is read from before the file's start.
  if (m_file == nullptr || m_position < 0) return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  tl_int32 total = 0;
  while (n > 0) {
    tl_int32 chunk = std::min(n, m_bufferSize);
    if (m_window == nullptr || m_position < m_windowStart ||
        static_cast<tl_int64>(m_position) + chunk > static_cast<tl_int64>(m_windowStart) + m_windowLength) {
      if (!LoadWindow(m_position)) break;
    }
    bool last = false;
    if (static_cast<tl_int64>(m_windowStart) + m_windowLength < static_cast<tl_int64>(m_position) + chunk) {
      chunk = std::max(0, m_windowStart + m_windowLength - m_position);
      last = true;
    }
    if (chunk > 0) std::memcpy(out + total, m_window + (m_position - m_windowStart), static_cast<tl_size>(chunk));
    m_position += chunk;
    n -= chunk;
    total += chunk;
    if (last) break;
  }
  return total;
}

tl_int32 CFileStream::Write(const void* buffer, tl_int32 n) {
  if (m_file == nullptr || m_position < 0 || n < 0) return 0;
  if (static_cast<tl_int64>(m_position) + n > 0x7FFFFFFF) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  const tl_int32 requested = n;
  while (n > 0) {
    const tl_int32 chunk = std::min(n, m_bufferSize);
    if (m_window == nullptr || m_position < m_windowStart ||
        static_cast<tl_int64>(m_position) + chunk > static_cast<tl_int64>(m_windowStart) + m_bufferSize) {
      if (!LoadWindow(m_position)) return requested - n;
    }
    const tl_int32 offset = m_position - m_windowStart;
    if (offset > m_windowLength) {
      // Bytes between the window's end and a write past it read as zeros.
      std::memset(m_window + m_windowLength, 0, static_cast<tl_size>(offset - m_windowLength));
    }
    if (m_position + chunk > m_length) m_length = m_position + chunk;
    m_windowLength = std::max(m_windowLength, offset + chunk);
    std::memcpy(m_window + offset, in + (requested - n), static_cast<tl_size>(chunk));
    m_position += chunk;
    m_dirty = true;
    n -= chunk;
  }
  return requested;
}

bool CFileStream::Seek(tl_int32 offset, tl_int32 origin) {
  switch (origin) {
    case 0: m_position = offset; break;
    case 1: m_position = static_cast<tl_int32>(static_cast<tl_uint32>(static_cast<tl_int64>(m_position) + offset)); break;
    case 2: m_position = static_cast<tl_int32>(static_cast<tl_uint32>(static_cast<tl_int64>(m_length) + offset)); break;
    default: break;
  }
  return true;
}

void CFileStream::Close() {
  if (m_file != nullptr) {
    FlushWindow();
    if (m_ownsFile) {
      std::fclose(m_file);
    } else {
      std::fseek(m_file, m_position, SEEK_SET);
    }
  }
  m_dirty = false;
  m_file = nullptr;
  FreeBlock(m_window);
  m_window = nullptr;
  m_windowLength = 0;
  m_windowStart = 0;
}

void CFileStream::SetSize(tl_int32 n) {
  if (m_file == nullptr || n < 0) return;
  // Window bytes past the new end never reach the file.
  if (m_window != nullptr && m_windowStart + m_windowLength > n) m_windowLength = std::max(0, n - m_windowStart);
  FlushWindow();
  std::fflush(m_file);
  if (ftruncate(fileno(m_file), n) != 0) return;
  m_length = n;
  if (m_position > n) m_position = n;
}

}  // namespace QVLibBin
