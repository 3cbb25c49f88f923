// A file device that serves the entries of one BND4 archive as files: mounted as "name",
// the path "name:/dir/file.ext" opens the entry "dir\file.ext". The device owns the
// archive reader over the header block, an operator creator that knows where the entry
// data lives, the cipher key given at mount, the enumerator SPI, and one data-read
// thread that performs its operators' asynchronous reads.
//
// Modes: 0 blocks in memory (the caller's, told their sizes); 1 a BND4 file (its header
// block is the file's first bytes); 3 a ".bhd" header file (read whole) and the ".bdt"
// data file beside it; 4 a header block in memory and a data file named by path.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/IO/Binder/TLBinder4Archive.h"
#include "ClassLibrary/Core/IO/TLFileDevice.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLSharedFileSource.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLKR {
class TLThread;
}

namespace TLIO {

class TLBinder4DataReadTaskManager;
class TLBinder4FileEnumeratorSPI;
class TLBinder4FileOperator;

class TLBinder4FileDevice : public TLFileDevice {
 public:
  enum : tl_uint32 { kModeMemory = 0, kModeFile = 1, kModeHeaderFile = 3, kModeDataFile = 4 };

  class OperatorCreaterBase {
   public:
    OperatorCreaterBase(TLKR::TLAllocator* heap, const TLUT::TLVector<tl_uint8>* key) : heap_(heap), key_(key) {}
    virtual ~OperatorCreaterBase() {}
    virtual TLBinder4FileOperator* Create(const TLWString& path, TLBinder4FileDevice* device, void* owner,
                                          TLKR::TLAllocator* heap, TLBinder4Archive* archive) = 0;
    virtual tl_int32 QueryStatus(const tl_wchar*, tl_uint32) { return kTLMediumFixedDisk; }

   protected:
    const void* KeyAddress() const { return key_ && !key_->empty() ? key_->data() : nullptr; }
    tl_uint32 KeyLength() const { return key_ ? static_cast<tl_uint32>(key_->size()) : 0; }
    TLKR::TLAllocator* heap_;
    const TLUT::TLVector<tl_uint8>* key_;
  };

  class MemoryOperatorCreater : public OperatorCreaterBase {
   public:
    MemoryOperatorCreater(TLKR::TLAllocator* heap, const TLUT::TLVector<tl_uint8>* key, const void* data,
                          tl_uint64 size)
        : OperatorCreaterBase(heap, key), data_(data), size_(size) {}
    TLBinder4FileOperator* Create(const TLWString& path, TLBinder4FileDevice* device, void* owner,
                                  TLKR::TLAllocator* heap, TLBinder4Archive* archive) override;
    tl_uint64 GetSize() const { return size_; }

   private:
    const void* data_;
    tl_uint64 size_;
  };

  class FileOperatorCreater : public OperatorCreaterBase {
   public:
    FileOperatorCreater(TLKR::TLAllocator* heap, const TLUT::TLVector<tl_uint8>* key, const tl_wchar* dataPath);
    ~FileOperatorCreater() override;
    TLBinder4FileOperator* Create(const TLWString& path, TLBinder4FileDevice* device, void* owner,
                                  TLKR::TLAllocator* heap, TLBinder4Archive* archive) override;
    tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) override;
    const TLWString& GetDataPath() const { return dataPath_; }

   protected:
    // The data file opened once for every operator of the device, read by offset; opened
    // at the first operator, and tried again while it cannot be (such an operator opens
    // the path itself and fails as it would).
    TLSharedFileSource* SharedDataFile();

    TLWString dataPath_;

   private:
    // Set once, under the lock; once set it is read without the lock.
    TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> sharedLock_;
    std::atomic<TLSharedFileSource*> shared_{nullptr};
  };

  class FileStreamOperatorCreater : public FileOperatorCreater {
   public:
    FileStreamOperatorCreater(TLKR::TLAllocator* heap, const TLUT::TLVector<tl_uint8>* key, const tl_wchar* dataPath);
    ~FileStreamOperatorCreater() override;
    TLBinder4FileOperator* Create(const TLWString& path, TLBinder4FileDevice* device, void* owner,
                                  TLKR::TLAllocator* heap, TLBinder4Archive* archive) override;
    tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) override;

   private:
    TLFileHandle file_;
    TLFileInputStream stream_;
  };

  // Mode 0: header block and data in one block of size bytes.
  TLBinder4FileDevice(const void* image, tl_uint64 size, const TLBinderMountOptions* options);
  // Mode 0: a header block and a separate data block, each with its size.
  TLBinder4FileDevice(const void* header, tl_uint64 headerSize, const void* data, tl_uint64 dataSize,
                      const TLBinderMountOptions* options);
  // Modes 1 and 3: a BND4 file, or a ".bhd" header file with its ".bdt" data file.
  TLBinder4FileDevice(const tl_wchar* path, const TLBinderMountOptions* options);
  // Mode 4: a header block in memory and the path of its data file.
  TLBinder4FileDevice(const void* header, tl_uint64 headerSize, const tl_wchar* dataPath,
                      const TLBinderMountOptions* options);
  // Stops and joins the data-read thread before anything it uses is freed.
  ~TLBinder4FileDevice() override;

  TLFileOperator* CreateOperator(TLWString& path, const tl_wchar* unexpanded, void* owner, TLKR::TLAllocator* heap,
                                 bool flag) override;
  TLFileEnumeratorSPI* GetEnumeratorSPI() override;
  tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) override;

  // An operator's retirer: takes back an operator of the device that its handle is done
  // with, kept whole or as its block for the device's next operator (false: not taken).
  static bool TakeBack(TLFileOperator* op);
  TLSpareOperatorBlock& GetSpareBlock() { return spare_; }

  tl_uint32 GetMode() const { return mode_; }
  TLBinder4Archive& GetArchive() { return archive_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  OperatorCreaterBase* GetOperatorCreater() const { return creator_; }
  TLBinder4DataReadTaskManager* GetTaskManager() const { return taskManager_; }
  TLKR::TLThread* GetThread() const { return thread_; }
  const TLUT::TLVector<tl_uint8>& GetKey() const { return key_; }
  const TLWString& GetDataPath() const { return dataPath_; }

 private:
  void ChooseHeap(const TLBinderMountOptions* options);
  bool LoadHeaderBlock(const tl_wchar* path, tl_uint64* size);
  void SetUpFile(const TLBinderMountOptions* options);
  void SetUpMemory(const void* data, tl_uint64 size, const TLBinderMountOptions* options);
  void SetUpCommon(const TLBinderMountOptions* options);
  void StartDataReadThread(bool synchronous);

  TLKR::TLAllocator* heap_ = nullptr;
  tl_uint32 mode_ = kModeMemory;
  TLBinder4Archive archive_;
  tl_uint8* headerBlock_ = nullptr;
  OperatorCreaterBase* creator_ = nullptr;
  TLBinder4DataReadTaskManager* taskManager_ = nullptr;
  TLKR::TLThread* thread_ = nullptr;
  TLUT::TLVector<tl_uint8> key_;
  TLBinder4FileEnumeratorSPI* enumeratorSPI_ = nullptr;
  TLWString dataPath_;
  TLSpareOperatorBlock spare_;
};

}  // namespace TLIO
