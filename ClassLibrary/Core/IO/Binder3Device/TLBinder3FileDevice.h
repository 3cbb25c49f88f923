// A file device that serves the entries of one BND3 archive as files: mounted as "name",
// the path "name:/dir/file.ext" opens the entry "dir\file.ext". The device owns the
// archive reader over the header image, an operator creator that knows where the entry
// data lives, and the enumerator SPI that lists directories through the path tree.
//
// Storage kinds: 0 header and data images in memory; 1 a combined BND3 file (the device
// reads its header part); 2 a combined image in memory; 3 a ".bhd" header file (read
// whole) and its ".bdt" data file beside it; 4 a header image in memory and a data file
// named by path or held open by the caller. Images in memory stay the caller's; the
// device is told their sizes and reads nothing outside them.
//
// Mount options: bit 0 set up a path tree (loaded from the "<stem>.bnd3fat" file beside
// an archive file when there is one, else built from the header), bit 1 keep the data
// file open for the device's life.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/IO/TLFileDevice.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLSharedFileSource.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLIO {

class TLBinder3FileEnumeratorSPI;

// Cuts "mount:rest" at the colons: the mount name and the in-archive path (from the
// second token to the end, "/" turned into "\", one leading "\" removed unless the
// archive's names are rooted). False when nothing follows the mount name.
bool SplitBinderPath(const tl_wchar* path, const TLBinder3Archive& archive, TLWString* mountName,
                     TLWString* entryPath);
// SplitBinderPath's cut, in place: the mount name's start and end and the rest after the
// run of ':' that follows it (its slashes not yet turned). False where SplitBinderPath is.
bool CutBinderPath(const tl_wchar* path, const tl_wchar** name, const tl_wchar** nameEnd, const tl_wchar** rest);

class TLBinder3FileDevice : public TLFileDevice {
 public:
  enum : tl_int32 {
    kStorageSplitImages = 0,
    kStorageCombinedFile = 1,
    kStorageCombinedImage = 2,
    kStorageHeaderFile = 3,
    kStorageDataFile = 4,
  };

  class OperatorCreaterBase {
   public:
    explicit OperatorCreaterBase(TLKR::TLAllocator* heap) : heap_(heap) {}
    virtual ~OperatorCreaterBase() {}
    virtual TLFileOperator* CreateOperator(const TLWString& path, TLBinder3FileDevice* device, void* owner,
                                           TLKR::TLAllocator* heap, TLBinder3Archive* archive) = 0;
    virtual tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) = 0;

   protected:
    TLKR::TLAllocator* heap_;
  };

  // Entry data in a caller's block of the given size.
  class MemoryOperatorCreater : public OperatorCreaterBase {
   public:
    MemoryOperatorCreater(TLKR::TLAllocator* heap, const void* data, tl_uint32 size)
        : OperatorCreaterBase(heap), data_(data), size_(size) {}
    TLFileOperator* CreateOperator(const TLWString& path, TLBinder3FileDevice* device, void* owner,
                                   TLKR::TLAllocator* heap, TLBinder3Archive* archive) override;
    tl_int32 QueryStatus(const tl_wchar*, tl_uint32) override { return kTLMediumFixedDisk; }
    const void* GetData() const { return data_; }
    tl_uint32 GetSize() const { return size_; }

   private:
    const void* data_;
    tl_uint32 size_;
  };

  // Entry data in a file that each operator opens itself.
  class FileOperatorCreater : public OperatorCreaterBase {
   public:
    FileOperatorCreater(TLKR::TLAllocator* heap, const tl_wchar* dataPath);
    ~FileOperatorCreater() override;
    TLFileOperator* CreateOperator(const TLWString& path, TLBinder3FileDevice* device, void* owner,
                                   TLKR::TLAllocator* heap, TLBinder3Archive* archive) override;
    tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) override;
    const TLWString& GetDataPath() const { return dataPath_; }

   protected:
    // The data file opened once for the synchronous reads of every operator, read by
    // offset; opened at the first operator, and tried again while it cannot be (such an
    // operator opens the path itself and fails as it would).
    TLSharedFileSource* SharedDataFile();

    TLWString dataPath_;

   private:
    // Set once, under the lock; once set it is read without the lock.
    TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> sharedLock_;
    std::atomic<TLSharedFileSource*> shared_{nullptr};
  };

  // Entry data in a file opened once, at construction; each operator reads its own copy.
  class FileStreamOperatorCreater : public FileOperatorCreater {
   public:
    FileStreamOperatorCreater(TLKR::TLAllocator* heap, const tl_wchar* dataPath);
    ~FileStreamOperatorCreater() override;
    TLFileOperator* CreateOperator(const TLWString& path, TLBinder3FileDevice* device, void* owner,
                                   TLKR::TLAllocator* heap, TLBinder3Archive* archive) override;
    tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) override;

   private:
    TLFileHandle file_;
    TLFileInputStream stream_;
  };

  // Entry data in a file the caller holds open (not owned).
  class RefFileStreamOperatorCreater : public FileOperatorCreater {
   public:
    RefFileStreamOperatorCreater(TLKR::TLAllocator* heap, const tl_wchar* dataPath, TLFileHandle* file)
        : FileOperatorCreater(heap, dataPath), file_(file) {}
    TLFileOperator* CreateOperator(const TLWString& path, TLBinder3FileDevice* device, void* owner,
                                   TLKR::TLAllocator* heap, TLBinder3Archive* archive) override;
    tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) override;

   private:
    TLFileHandle* file_;
  };

  // Kind 2: a combined image of size bytes.
  TLBinder3FileDevice(void* image, tl_uint32 size, const TLBinderMountOptions* options, const void* treeImage,
                      tl_uint32 treeSize);
  // Kind 0: a header image and a data image.
  TLBinder3FileDevice(void* header, tl_uint32 headerSize, const void* data, tl_uint32 dataSize,
                      const TLBinderMountOptions* options, const void* treeImage, tl_uint32 treeSize);
  // Kind 4: a header image and the path of its data file.
  TLBinder3FileDevice(void* header, tl_uint32 headerSize, const tl_wchar* dataPath, const TLBinderMountOptions* options,
                      const void* treeImage, tl_uint32 treeSize);
  // Kind 4: a header image and the caller's open handle of its data file (not owned;
  // null: the data file is opened by path).
  TLBinder3FileDevice(void* header, tl_uint32 headerSize, const tl_wchar* dataPath, TLFileHandle* dataFile,
                      const TLBinderMountOptions* options, const void* treeImage, tl_uint32 treeSize);
  // Kinds 1 and 3: a BND3 file or a ".bhd" header file. A null cache heap: no existence
  // cache. A device whose header cannot be read serves nothing.
  TLBinder3FileDevice(const tl_wchar* path, const TLBinderMountOptions* options, const void* treeImage,
                      tl_uint32 treeSize, TLKR::TLAllocator* cacheHeap);
  ~TLBinder3FileDevice() override;

  // Rewrites "/" to "\" in the caller's path; null when the path is not in the archive.
  TLFileOperator* CreateOperator(TLWString& path, const tl_wchar* unexpanded, void* owner, TLKR::TLAllocator* heap,
                                 bool flag) override;
  TLFileEnumeratorSPI* GetEnumeratorSPI() override;
  tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) override;
  // The path (after its mount name and one separator) names a file or directory.
  bool ExistsFullPath(const tl_wchar* path, tl_uint32 flags);

  // An operator's retirer: takes back an operator of the device that its handle is done
  // with, kept whole or as its block for the device's next operator (false: not taken).
  static bool TakeBack(TLFileOperator* op);
  TLSpareOperatorBlock& GetSpareBlock() { return spare_; }

  tl_int32 GetStorageKind() const { return storageKind_; }
  TLBinder3Archive& GetArchive() { return archive_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  OperatorCreaterBase* GetOperatorCreater() const { return creator_; }
  const TLWString& GetDataPath() const { return dataPath_; }
  const TLWString& GetTreePath() const { return treePath_; }
  bool ReadsSynchronously() const { return synchronousReads_; }

 private:
  void ChooseHeap(const TLBinderMountOptions* options);
  bool ReadHeaderFile(const tl_wchar* path, tl_uint32* size);
  void SetUpFileForm(const TLBinderMountOptions* options, const void* treeImage, tl_uint32 treeSize,
                     TLFileHandle* callerFile);
  void SetUpMemoryForm(const void* data, tl_uint32 dataSize, const TLBinderMountOptions* options,
                       const void* treeImage, tl_uint32 treeSize);
  void SetUpPathTree(const void* treeImage, tl_uint32 treeSize);
  void CreateEnumeratorSPI();
  void DestroyCreater();

  TLKR::TLAllocator* heap_ = nullptr;
  bool synchronousReads_ = false;
  tl_int32 storageKind_;
  TLBinder3Archive archive_;
  tl_uint8* headerImage_ = nullptr;
  OperatorCreaterBase* creator_ = nullptr;
  TLBinder3FileEnumeratorSPI* enumeratorSPI_ = nullptr;
  TLWString dataPath_;
  TLWString treePath_;
  TLSpareOperatorBlock spare_;
};

}  // namespace TLIO
