// The post-processor: a thread that decrypts or decompresses the chunks the loaders
// read, while the file is still being read. Each chunk comes as a window of memory
// (in a work buffer or in the destination itself); one work per file in progress
// (three for decryption, three for decompression) reads across the chunks through a
// memory-window stream and writes into the transfer's destination. The transfer's
// state word tells the task how far it got: 5 or 6 queued, 9 decrypting,
// 10 decompressing, 11 finished; the error word receives 16 when a container cannot
// be decompressed or ends before its stream does, 17 when an enciphered file cannot be
// deciphered.
//
// A work belongs to one transfer (its path and its transfer number): a pooled task that
// serves a new transfer never meets the work of its last one. Every chunk handed over
// for a task is dropped with the task's DropHeldChunk, after the last use of the task; a
// transfer that ends early sends an end marker, which gives its work back.
#pragma once

#include "ClassLibrary/Core/Compression/TLSimpleDecompressionUtility.h"
#include "ClassLibrary/Core/Kernel/Sync/TLConditionSignal.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Resource/VirtualMemoryInputStream.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLCR {
class TLDecryptionStream;
class TLCipherKey;
}  // namespace TLCR

namespace TLRSD {

class ProgressSignal;
class TransferTask;
struct TransferWorkBufferSlot;

class PostProcessor : public TLKR::TLRunnable {
 public:
  enum : tl_int32 { kWorkCount = 3 };

  struct DecompressTask {
    const tl_uint8* chunk;
    TransferWorkBufferSlot* holder;  // null when the chunk lies in the destination
    const void* key;                 // the file's identity: the address of its path
    tl_uint32 size;
    tl_uint8* destination;  // first chunk only
    tl_uint32 destinationSize;
    volatile tl_int32* state;
    volatile tl_int32* error;
    TransferTask* task;
    tl_uint64 transfer = 0;  // the transfer's number (0 for callers without a task)
    tl_uint8 last = 0;       // the file's last chunk: a stream not finished by it is cut short
    tl_uint8 end = 0;        // no chunk: the transfer ended early, its work goes back
  };

  struct DecryptTask {
    const tl_uint8* chunk;
    TransferWorkBufferSlot* holder;
    const void* key;
    tl_uint32 size;
    tl_uint8* destination;  // first chunk only
    tl_uint32 capacity;
    tl_uint32 uncompressedSize;  // carried, not used
    volatile tl_int32* state;
    const tl_wchar* cipherName;
    const tl_wchar* keyGeneratorName;
    const void* keyBytes;
    tl_uint32 keyLength;
    volatile tl_int32* error;  // not written here
    TransferTask* task;
    tl_uint8 last;
    tl_uint64 transfer = 0;
    tl_uint8 end = 0;  // no chunk: the transfer ended early, its work goes back
  };

  PostProcessor();
  ~PostProcessor() override;
  PostProcessor(const PostProcessor&) = delete;
  PostProcessor& operator=(const PostProcessor&) = delete;

  bool Initialize(TLKR::TLAllocator* heap);
  bool Shutdown();
  bool PushDecryptTask(const DecryptTask& task);
  bool PushDecompressTask(const DecompressTask& task);
  void Run(TLKR::TLThreadMessageQueue* queue) override;

  // One task, on the calling thread (the post-processor's own, normally).
  void ProcessDecompressTask(const DecompressTask& task);
  void ProcessDecryptTask(const DecryptTask& task);
  // Files in progress of each kind.
  tl_int32 CountBusyDecompressWorks() const;
  tl_int32 CountBusyDecryptWorks() const;

  // The event set after every batch of chunks processed (the transfer task manager's
  // throttle wait ends there). Null sets nothing.
  void SetProgressSignal(ProgressSignal* signal) { __atomic_store_n(&progress_, signal, __ATOMIC_SEQ_CST); }

 private:
  ProgressSignal* progress_ = nullptr;
  struct DecryptWork {
    TLCR::TLDecryptionStream* stream = nullptr;
    TLCR::TLCipherKey* keyObject = nullptr;
    const void* key = nullptr;
    tl_uint8* destination = nullptr;
    tl_uint32 capacity = 0;
    tl_uint32 written = 0;
    VirtualMemoryInputStream in;
    tl_uint64 transfer = 0;
    bool failed = false;  // later chunks are dropped until the last one
  };
  struct DecompressWork {
    TLCM::TLSimpleDecompressionUtility utility;
    VirtualMemoryInputStream in;
    const void* key = nullptr;
    tl_uint64 transfer = 0;
  };
  typedef TLUT::TLVector<DecryptTask> DecryptList;
  typedef TLUT::TLVector<DecompressTask> DecompressList;

  DecompressWork* AcquireDecompressWork(const void* key, tl_uint64 transfer);
  DecompressWork* FindDecompressWork(const void* key, tl_uint64 transfer);
  void ReleaseDecompressWork(DecompressWork* work);
  void EndDecompression(DecompressWork* work, const DecompressTask& task);
  void RunDecompressTask(const DecompressTask& task);
  DecryptWork* AcquireDecryptWork(const void* key, tl_uint64 transfer);
  DecryptWork* FindDecryptWork(const void* key, tl_uint64 transfer);
  void ReleaseDecryptWork(DecryptWork* work);
  void FailDecryption(DecryptWork* work, const DecryptTask& task);
  void RunDecryptTask(const DecryptTask& task);
  void SetDecryptParam(DecryptWork* work, const DecryptTask& task);
  void DestroyDecryptObjects(DecryptWork* work);
  void TakePendingTasks(DecryptList& decrypts, DecompressList& decompresses);

  TLKR::TLAllocator* heap_ = nullptr;
  TLKR::TLThread* thread_ = nullptr;
  volatile tl_int32 running_ = 0;
  DecryptWork decryptWorks_[kWorkCount];
  DecompressWork decompressWorks_[kWorkCount];
  DecryptList* decryptQueue_ = nullptr;
  DecompressList* decompressQueue_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainConditionSignal> signal_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> decryptLock_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> decompressLock_;
  tl_uint32 onceReadSize_ = 0x10000;
};

}  // namespace TLRSD
