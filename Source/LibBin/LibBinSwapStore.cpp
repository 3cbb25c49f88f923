/*
 * Keeps swapped-out values in temporary files. Reserve gives an item a sub-stream of the shared
 * file, Open hands out its stream at position 0, and Release checks the size reached, passing a
 * large value to MoveToOwnFile. An item is recorded in m_subStreamMap or, once moved, in
 * m_fileMap, and lookups try both. m_openCount counts the values that hold the shared file open:
 * the first one reopens it and the last one to move out closes it.
 */
#include "Source/LibBin/LibBinSwapStore.h"

#include <string>

#include "Platform/Win32/Win32CFile.h"
#include "Source/LibBin/LibBinStream.h"
#include "Source/LibBin/LibBinSubStream.h"

namespace QVLibBin {
namespace {

constexpr tl_int32 kSharedWindow = 0x8000;
constexpr tl_int32 kOwnWindow = 8192;
constexpr tl_int32 kSubStreamCapacity = 128;
constexpr tl_int32 kLargestShared = 1024;
constexpr int kAttempts = 10;

// Takes null. The path is copied out before Delete because the file object holds it, and a file
// that never got a path has no name to remove.
void DestroyFile(CFileStream* file) {
  if (file == nullptr) return;
  file->Close();
  const CFString path = file->GetPath();
  if (path.GetLength() > 0) Win32RemoveFileA(path.GetText());
  Delete(file);
}

}  // namespace

CItemManagementInfo::~CItemManagementInfo() = default;

CSwapStore::CSwapStore(const char* directory, const char* prefix, tl_uint32 buckets)
    : m_fileMap(buckets), m_subStreamMap(buckets), m_directory(directory != nullptr ? directory : ""),
      m_prefix(prefix != nullptr ? prefix : "") {}

CSwapStore::~CSwapStore() {
  for (tl_int32 i = 0; i < m_fileMap.GetCount(); ++i) {
    CFileStream* file = nullptr;
    if (m_fileMap.GetAt(i, nullptr, &file)) DestroyFile(file);
  }
  // Closing a sub-stream destroys it; the regions go with the shared file.
  while (m_subStreamMap.GetCount() > 0) {
    // The entry leaves the map before Close destroys the stream, so the map never holds a dead
    // pointer. Removal shrinks the map, hence index 0 in each round.
    const void* key = nullptr;
    CSubStream* stream = nullptr;
    m_subStreamMap.GetAt(0, &key, &stream);
    m_subStreamMap.Remove(key);
    if (stream != nullptr && stream->IsOpen()) stream->Close();
  }
  // The manager goes only after the loop, since each Close gives its region back to it.
  Delete(m_subStreams);
  DestroyFile(m_sharedFile);
}

bool CSwapStore::CreateTemporary(CFileStream* file) {
  const char* directory = m_directory.GetLength() > 0 ? m_directory.GetText() : nullptr;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name;
    if (!Win32CreateTempFileA(directory, m_prefix.GetText(), &name)) return false;
    if (file->OpenPrivate(name.c_str(), true)) return true;
    Win32RemoveFileA(name.c_str());
  }
  return false;
}

bool CSwapStore::CreateSharedFile() {
  m_sharedFile = New<CFileStream>(kSharedWindow);
  if (m_sharedFile != nullptr && CreateTemporary(m_sharedFile)) {
    m_subStreams = New<CSubStreamManager>();
    if (m_subStreams != nullptr) {
      m_subStreams->SetBaseStream(m_sharedFile);
      // The new file stays closed until a value needs it; Reserve reopens it by its path when
      // m_openCount is 0.
      m_sharedFile->Close();
      m_openCount = 0;
      return true;
    }
  }
  // Leaves both pointers null, so the next Reserve starts again with a new file.
  DestroyFile(m_sharedFile);
  m_sharedFile = nullptr;
  return false;
}

bool CSwapStore::Contains(const CItem* item) const {
  return m_fileMap.Find(item, nullptr) || m_subStreamMap.Find(item, nullptr);
}

CFileStream* CSwapStore::GetOwnFile(const CItem* item) const {
  CFileStream* file = nullptr;
  return m_fileMap.Find(item, &file) ? file : nullptr;
}

CSubStream* CSwapStore::GetSubStream(const CItem* item) const {
  CSubStream* stream = nullptr;
  return m_subStreamMap.Find(item, &stream) ? stream : nullptr;
}

// A second call for the same item returns early and is not counted again. The 128 bytes are only a
// starting capacity, as a longer write moves the sub-stream to a larger region.
bool CSwapStore::Reserve(const CItem* item) {
  if (Contains(item)) return true;
  if (m_subStreams == nullptr && !CreateSharedFile()) return false;
  CSubStream* stream = m_subStreams->CreateSubStream(kSubStreamCapacity);
  if (stream == nullptr) return false;
  if (!m_subStreamMap.Insert(item, stream)) {
    stream->Close();
    return false;
  }
  if (m_openCount == 0 && !m_sharedFile->OpenPrivate(m_sharedFile->GetPath().GetText(), false)) return false;
  ++m_openCount;
  return true;
}

CStream* CSwapStore::Open(const CItem* item) {
  CFileStream* file = nullptr;
  if (m_fileMap.Find(item, &file)) return file->OpenPrivate(file->GetPath().GetText(), false) ? file : nullptr;
  CSubStream* stream = nullptr;
  if (m_subStreamMap.Find(item, &stream)) {
    // A sub-stream over a shared file that could not be reopened holds nothing.
    if (!m_sharedFile->IsOpen()) return nullptr;
    stream->Seek(0, 0);
    return stream;
  }
  return nullptr;
}

bool CSwapStore::Release(const CItem* item) {
  CFileStream* file = nullptr;
  if (m_fileMap.Find(item, &file)) {
    file->Close();
    return true;
  }
  CSubStream* stream = nullptr;
  if (m_subStreamMap.Find(item, &stream)) {
    // A value of exactly 1024 bytes stays shared and one of 1025 moves. A small value keeps its
    // sub-stream and its place in m_openCount.
    if (stream->GetSize() > kLargestShared) return MoveToOwnFile(stream);
    return true;
  }
  return false;
}

bool CSwapStore::MoveToOwnFile(CSubStream* stream) {
  CFileStream* file = New<CFileStream>(kOwnWindow);
  if (file == nullptr) return false;
  if (!CreateTemporary(file)) {
    Delete(file);
    return false;
  }
  const bool copied = file->CopyFrom(stream);
  file->Close();
  // Only the stream is passed in, so its key is found by searching the map by value.
  const void* owner = nullptr;
  for (tl_int32 i = m_subStreamMap.GetCount() - 1; i >= 0 && owner == nullptr; --i) {
    const void* key = nullptr;
    CSubStream* candidate = nullptr;
    if (m_subStreamMap.GetAt(i, &key, &candidate) && candidate == stream) owner = key;
  }
  // The value stays where it is when it could not be copied or recorded.
  if (!copied || owner == nullptr || !m_fileMap.Insert(owner, file)) {
    DestroyFile(file);
    return false;
  }
  // Runs only once m_fileMap holds the copy, so a failure above loses nothing. Close destroys the
  // stream, so the entry is then removed by key.
  if (stream->IsOpen()) stream->Close();
  m_subStreamMap.Remove(owner);
  if (--m_openCount == 0) m_sharedFile->Close();
  return true;
}

}  // namespace QVLibBin
