// The game archive device: one BHD5 header and data file pair served as a read-only
// device. The whole header is read at mount time; a path is found by the hash of its
// part after the colon (its bucket is hash modulo the bucket count, and the first entry
// of that bucket with the same hash is the file). Every operator reads its entry's byte
// range from the data file through the device's one shared data stream.
//
// BHD5 header (little-endian, offsets from the start of the header file):
//   0 "BHD5", 4 0xFF, 5..11 not read, 12 u32 header file size, 16 u32 bucket count,
//   20 u32 bucket table offset; bucket records {u32 entry count, u32 first entry offset};
//   entry records {u32 path hash, u32 size, u64 offset in the data file}.
// A header whose tables lie outside the file, or whose size or bucket count cannot be
// used, is refused: the mount fails and nothing stays allocated or mounted.
#pragma once

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"

namespace TLIO {

// The hash of the path's characters after its first colon; false for a path without one.
bool TLBinder5PathHash(const tl_wchar* path, tl_uint32* hash);

class TLBinder5FileDevice : public TLFileDevice {
 public:
  static constexpr tl_uint32 kHeaderFixedSize = 24;

  explicit TLBinder5FileDevice(TLKR::TLAllocator* heap);
  ~TLBinder5FileDevice() override;

  TLFileOperator* CreateOperator(TLWString& path, const tl_wchar* unexpanded, void* owner, TLKR::TLAllocator* heap,
                                 bool flag) override;
  TLFileEnumeratorSPI* GetEnumeratorSPI() override { return nullptr; }
  // The medium kind of the data file, whatever path is asked about.
  tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) override;

  // Opens the data file and binds the shared data stream to it.
  bool OpenData(const tl_wchar* dataPath);
  // Reads and checks the whole header from the stream; false leaves no header.
  bool ReadHeader(TLInputStream& stream);
  bool Contains(const tl_wchar* path);
  // The number of entries whose byte range ends past the data file's end (their reads
  // cannot be served; a data file cut short shows here). 0 without a header.
  tl_uint32 CountEntriesPastData();
  // Finds the first entry of the path's bucket with the path's hash.
  bool FindEntry(const tl_wchar* path, tl_uint64* offset, tl_uint32* size);
  // Reads count bytes at the data-file offset: bytes read or -1, and the data stream's status.
  tl_int32 ReadAt(tl_uint64 offset, void* buffer, tl_int32 count, tl_int32* status);

  TLKR::TLAllocator* GetHeap() const { return heap_; }
  TLFileHandle& GetDataFile() { return dataFile_; }
  tl_uint32 GetBucketCount() const { return bucketCount_; }

 private:
  void FreeHeader();

  TLKR::TLAllocator* heap_;
  TLFileHandle dataFile_;
  TLFileInputStream dataStream_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> readLock_;
  // The header file from byte 24 to its end.
  tl_uint8* header_ = nullptr;
  tl_uint32 headerSize_ = 0;
  tl_uint32 bucketCount_ = 0;
  // Offset of the bucket table in the header file.
  tl_uint32 bucketTable_ = 0;
};

class TLBinder5FileOperator : public TLFileOperator {
 public:
  TLBinder5FileOperator(const tl_wchar* path, TLBinder5FileDevice* device, void* owner, TLKR::TLAllocator* heap,
                        tl_uint64 dataOffset, tl_uint32 size, tl_uint32 position);
  ~TLBinder5FileOperator() override;

  TLFileOperator* Clone() override;
  void CreateEnumerator(TLFileEnumerator& enumerator) override;
  bool IsFile() override { return true; }
  bool IsWritable() override { return false; }
  TLDateTime GetLastAccessTime() override;
  TLDateTime GetLastWriteTime() override;
  tl_int64 GetSize() override { return size_; }
  tl_uint32 GetRemaining() override { return position_ < size_ ? size_ - position_ : 0; }
  tl_int32 GetMaxTransferSize() override;
  void Truncate() override;
  bool IsEof() override { return position_ == size_; }
  bool IsDirectory() override { return false; }
  bool IsOpen() override { return true; }
  bool Open(tl_uint32 mode) override;
  bool Close() override { return true; }
  bool SetReadOnly(bool readOnly) override;
  bool Seek(bool bounded, tl_int64 offset, tl_int32 origin) override;
  tl_int64 Tell() override { return position_; }
  tl_int32 Read(void* buffer, tl_int32 count) override;
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  tl_uint32 GetBufferAlignment() override;
  tl_uint32 GetSizeAlignment() override;
  bool ReadAsync(void* buffer, tl_int32 count) override;
  bool WriteAsync(const void* buffer, tl_int32 count) override;
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override;
  tl_uint32 GetOpenMode() override { return 1; }
  bool Delete() override;
  bool Exists() override { return true; }
  bool IsVerified() override;
  bool Rename(const tl_wchar* newName) override;
  bool RenameNarrow(const char* newName) override;
  bool CreateDirectory() override;
  bool BeginEnumeration() override;
  bool NextEntry(TLWString& out) override;
  void EndEnumeration() override;

  tl_uint64 GetDataOffset() const { return dataOffset_; }

 private:
  TLBinder5FileDevice* Device() const { return static_cast<TLBinder5FileDevice*>(device_); }

  tl_uint64 dataOffset_;
  tl_uint32 size_;
  tl_uint32 position_;
};

}  // namespace TLIO

// Mounts the header and data file pair under the mount name as an owned device on the
// heap (the default heap when null). False leaves nothing mounted and nothing allocated.
bool TLMountBinder5Archive(const tl_wchar* mountName, const tl_wchar* headerPath, const tl_wchar* dataPath,
                           TLKR::TLAllocator* heap);

// The game's four archives, "dvdbnd0" to "dvdbnd3" from "dvdroot:/dvdbndN.bhd5" and
// "dvdroot:/dvdbndN.bdt", mounted in that order; the results are not looked at.
void MountGameArchives(TLKR::TLAllocator* heap);
