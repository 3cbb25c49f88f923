// The disk device: files and folders of the local file system through Win32 handles,
// for plain Windows paths, drive-letter paths and the mount names "title" and
// "install" (the program's folder) and "temp" (the temporary folder). A path on one
// of these mounts never reaches above the mount's folder.
#pragma once

#include "ClassLibrary/Core/IO/TLFileDevice.h"
#include "Platform/Win32/Win32File.h"

namespace TLIO {
namespace win32 {

// Win32 error -> status code.
tl_int32 MapWin32Error(DWORD error);

class MicrosoftDiskFileEnumeratorSPI : public TLFileEnumeratorSPI {
 public:
  bool FindFirst(const tl_wchar* directory, TLFileSearchHandle* handle, TLWString& name) override;
  void Close(TLFileSearchHandle* handle) override;
  bool FindNext(TLFileSearchHandle handle, TLWString& name) override;
  DWORD GetLastWin32Error() const { return lastError_; }

 private:
  bool Skip(HANDLE handle, WIN32_FIND_DATAW* data, bool first, TLWString& name);
  DWORD lastError_ = 0;
};

class MicrosoftDiskFileDevice : public TLFileDevice {
 public:
  TLFileOperator* CreateOperator(TLWString& path, const tl_wchar* unexpanded, void* owner, TLKR::TLAllocator* heap,
                                 bool flag) override;
  TLFileEnumeratorSPI* GetEnumeratorSPI() override { return &spi_; }
  // The medium of the path's drive; undetermined, with nothing copied, for a path
  // longer than MAX_PATH.
  tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) override;

  // The full Windows path of a path the device serves; false for a path it refuses.
  static bool ResolvePath(TLWString& path);
  static bool MakeFullPath(TLWString& path);
  // Creates a fresh empty temporary file and gives its path.
  static bool MakeTempFileName(TLWString& path);

 private:
  MicrosoftDiskFileEnumeratorSPI spi_;
};

class MicrosoftDiskFileOperator : public TLFileOperator {
 public:
  enum : tl_uint8 {
    kReadOnly = 0x1,
    kInfoFetched = 0x2,
    kEndOfFile = 0x4,
    kUnbuffered = 0x8,
    kPending = 0x10,
    kEnumerating = 0x20,
  };

  MicrosoftDiskFileOperator(const tl_wchar* path, TLFileDevice* device, void* owner, TLKR::TLAllocator* heap);
  ~MicrosoftDiskFileOperator() override;

  bool CopyFrom(const TLFileOperator& other) override;
  bool Reset() override;
  TLFileOperator* Clone() override;
  void CreateEnumerator(TLFileEnumerator& enumerator) override;
  bool IsFile() override;
  bool IsWritable() override;
  TLDateTime GetLastAccessTime() override;
  TLDateTime GetLastWriteTime() override;
  tl_int64 GetSize() override;
  tl_uint32 GetRemaining() override;
  tl_int32 GetMaxTransferSize() override { return 2147483647; }
  void Truncate() override;
  bool IsEof() override { return (state_ & kEndOfFile) != 0; }
  bool IsDirectory() override;
  bool IsOpen() final { return handle_ != nullptr; }
  bool Open(tl_uint32 mode) override;
  bool Close() override;
  bool SetReadOnly(bool readOnly) override;
  bool Seek(bool bounded, tl_int64 offset, tl_int32 origin) override;
  tl_int64 Tell() override { return static_cast<tl_int64>(position_); }
  tl_int32 Read(void* buffer, tl_int32 count) override;
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  tl_uint32 GetBufferAlignment() override;
  tl_uint32 GetSizeAlignment() override { return GetBufferAlignment(); }
  bool ReadAsync(void* buffer, tl_int32 count) override;
  bool WriteAsync(const void* buffer, tl_int32 count) override;
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  tl_uint32 GetOpenMode() override { return openMode_; }
  bool Delete() override;
  bool Exists() override;
  bool IsVerified() override;
  bool Rename(const tl_wchar* newName) override;
  bool RenameNarrow(const char* newName) override;
  bool CreateDirectory() override;
  bool BeginEnumeration() override;
  bool NextEntry(TLWString& out) override;
  void EndEnumeration() override;

  // Takes another disk operator's open state (handle included); false when this
  // operator is open.
  virtual bool CopyState(const MicrosoftDiskFileOperator& other);
  // Binds a closed operator to another path (option B false) or only to new option
  // bits, and forgets everything it knew of its file; false while open.
  virtual bool Rebind(const TLWString& path, tl_uint32 optionA);
  virtual bool Rebind(const tl_wchar* path, tl_uint32 optionA);
  virtual bool Rebind(tl_uint32 optionA);

  tl_uint8 GetStateBits() const { return state_; }

  // Whether ReadAt serves this operator: open, and buffered.
  bool CanReadAt() const { return handle_ != nullptr && !(state_ & kUnbuffered); }
  // Reads count bytes at the offset as Read would from there, in one positioned read,
  // leaving the operator's own position and end state alone: *reachedEnd tells whether
  // the read found the end of the file (the end state Read would leave). The status is
  // the operator's, as after Read.
  tl_int32 ReadAt(tl_int64 offset, void* buffer, tl_int32 count, bool* reachedEnd);
  // The handle ReadAt reads through (null while closed).
  HANDLE GetReadHandle() const { return handle_; }
  // The transfer of one ReadAt attempt through a buffered handle: false when the read
  // failed (the Win32 error is the thread's), else *got is the bytes read (-1 for none)
  // and *reachedEnd is set for a short read, which ends at the file's end.
  static bool ReadAtHandle(HANDLE handle, tl_int64 offset, void* buffer, tl_int32 count, tl_int32* got,
                           bool* reachedEnd) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(static_cast<tl_uint64>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<tl_uint64>(offset) >> 32);
    DWORD done = 0;
    if (!ReadFile(handle, buffer, static_cast<DWORD>(count), &done, &at)) return false;
    *got = static_cast<tl_int32>(done);
    if (done < static_cast<DWORD>(count)) {
      *reachedEnd = true;
      if (done == 0) *got = -1;
    }
    return true;
  }

 private:
  // 0 or the Win32 error of fetching the file information.
  DWORD FetchAttributes(bool force);
  bool OpenOnce(tl_uint32 mode);
  bool SeekOnce(bool bounded, tl_int64 offset, tl_int32 origin);
  tl_int32 ReadOnce(void* buffer, tl_int32 count);
  tl_int32 ReadAtOnce(tl_int64 offset, void* buffer, tl_int32 count, bool* reachedEnd);
  tl_int32 WriteOnce(const void* buffer, tl_int32 count);
  bool ReadAsyncOnce(void* buffer, tl_int32 count);
  bool WriteAsyncOnce(const void* buffer, tl_int32 count);
  bool GetAsyncResultOnce(tl_uint32* outstanding, tl_uint32* transferred);
  bool ExistsOnce();
  void ForgetFile();
  tl_uint64 CachedSize() const;
  TLDateTime ToDateTime(const FILETIME& time);

  HANDLE handle_ = nullptr;
  tl_uint8 state_ = 0;
  BY_HANDLE_FILE_INFORMATION info_ = {};
  tl_uint64 position_ = 0;
  OVERLAPPED overlapped_ = {};
  tl_uint32 pendingSize_ = 0;
  tl_uint32 completed_ = 0;
  tl_uint32 openMode_ = 0;
};

// The device on the system heap; null when the allocation fails.
TLFileDevice* CreateMicrosoftDiskFileDevice();
// Panics for null.
void DestroyMicrosoftDiskFileDevice(TLFileDevice* device);

}  // namespace win32
}  // namespace TLIO
