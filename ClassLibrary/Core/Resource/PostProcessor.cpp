/*
 * Decrypts and inflates file chunks on one worker thread, fed through two queues that each have
 * their own lock. Run moves the queued tasks into local lists and works through them in order. A
 * transfer's first chunk carries the destination and claims a work slot, later chunks find that
 * slot by key and transfer number, and the last chunk or an end marker gives it back. Results go
 * out through the transfer's error and state words, followed where needed by a Step call on its
 * task. Initialize has to run before any push, since it creates the queues.
 */
#include "ClassLibrary/Core/Resource/PostProcessor.h"

#include "ClassLibrary/Core/Cipher/TLCipher.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Resource/ProgressSignal.h"
#include "ClassLibrary/Core/Resource/TransferTask.h"
#include "ClassLibrary/Core/Resource/TransferWorkBufferPool.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace TLRSD {

namespace {

const char kPostSource[] = "ClassLibrary/Core/Resource/Source/PostProcessor";

// Other threads poll these words, so the write is an atomic exchange; a null pointer means nobody
// is listening.
void SetTaskWord(volatile tl_int32* word, tl_int32 value) {
  if (word) TLInterlockedExchange(word, value);
}

void CallBack(TransferTask* task) {
  if (task) task->Step();
}

}  // namespace

PostProcessor::PostProcessor() {}

PostProcessor::~PostProcessor() {
  Shutdown();
  for (DecryptWork& work : decryptWorks_) DestroyDecryptObjects(&work);
}

// Can be called again: the queues and the thread are created only where they do not exist yet.
bool PostProcessor::Initialize(TLKR::TLAllocator* heap) {
  if (!heap) return false;
  heap_ = heap;
  for (DecompressWork& work : decompressWorks_) {
    work.utility.GetStream().SetAllocator(heap);
    work.key = nullptr;
  }
  if (!decryptQueue_) {
    decryptQueue_ = new (8, heap) DecryptList(heap);
    if (!decryptQueue_) return false;
    decryptQueue_->reserve(16);
  }
  if (!decompressQueue_) {
    decompressQueue_ = new (8, heap) DecompressList(heap);
    if (!decompressQueue_) return false;
    decompressQueue_->reserve(32);
  }
  signal_.Set(true);
  if (!thread_) {
    TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
    const tl_int32 group = properties->GetInt(u"Core.Resource.PostProcessorWorkGroup", 0);
    const tl_int32 temporary = properties->GetInt(u"Core.Resource.PostProcessorTempHeapSize", 0);
    thread_ = new (4, TLGetSystemHeap()) TLKR::TLThread(this, 8192, group, "Core.Res.PostProcessor", temporary);
    if (!thread_) return false;
    // Set before Start, or Run could find 0 in its loop condition and return at once.
    TLInterlockedExchange(&running_, 1);
    thread_->Start();
  }
  const tl_int32 once = TLSY::TLGetRuntime()->GetSystemProperties()->GetInt(u"Core.Resource.OnceReadSize", 0x10000);
  // A setting of zero or less falls back to 65536 bytes, so the decrypt loop never asks for an
  // empty read because of it.
  onceReadSize_ = once > 0 ? static_cast<tl_uint32>(once) : 0x10000;
  return true;
}

bool PostProcessor::Shutdown() {
  if (thread_) {
    // The flag goes down before the signal goes up, so a woken thread sees that it has to stop.
    // The wait must end before the queues are deleted, because Run still uses them.
    TLInterlockedExchange(&running_, 0);
    signal_.Set(true);
    thread_->Wait(-1);
    TLDeleteToHeap(thread_, TLGetSystemHeap());
    thread_ = nullptr;
  }
  if (decryptQueue_) {
    TLDelete(decryptQueue_);
    decryptQueue_ = nullptr;
  }
  if (decompressQueue_) {
    TLDelete(decompressQueue_);
    decompressQueue_ = nullptr;
  }
  for (DecompressWork& work : decompressWorks_) {
    work.utility.Close();
    work.in.Close();
    work.key = nullptr;
  }
  for (DecryptWork& work : decryptWorks_) {
    DestroyDecryptObjects(&work);
    work.in.Close();
    work.key = nullptr;
  }
  return true;
}

bool PostProcessor::PushDecryptTask(const DecryptTask& task) {
  TLScopedLock lock(decryptLock_);
  if (!task.key) TLPanic(kPostSource, __LINE__, "Decrypt task path is NULL");
  // The state is written before the task is queued and under the lock, so it cannot overwrite a
  // later state set by the worker. An end marker leaves the word alone, as the transfer already
  // has its result.
  if (!task.end) SetTaskWord(task.state, kTransferDecryptQueued);
  decryptQueue_->push_back(task);
  signal_.Set(true);
  return true;
}

bool PostProcessor::PushDecompressTask(const DecompressTask& task) {
  TLScopedLock lock(decompressLock_);
  if (!task.key) TLPanic(kPostSource, __LINE__, "Decompressor task path is NULL");
  if (!task.end) SetTaskWord(task.state, kTransferDecompressQueued);
  decompressQueue_->push_back(task);
  signal_.Set(true);
  return true;
}

// Each lock is held only while copying, so loaders can go on pushing during the slow work.
// Appending keeps the order of the pushes, which the chunks of a transfer depend on.
void PostProcessor::TakePendingTasks(DecryptList& decrypts, DecompressList& decompresses) {
  {
    TLScopedLock lock(decryptLock_);
    for (const DecryptTask& task : *decryptQueue_) decrypts.push_back(task);
    decryptQueue_->clear();
  }
  {
    TLScopedLock lock(decompressLock_);
    for (const DecompressTask& task : *decompressQueue_) decompresses.push_back(task);
    decompressQueue_->clear();
  }
}

void PostProcessor::Run(TLKR::TLThreadMessageQueue*) {
  DecryptList decrypts(heap_);
  DecompressList decompresses(heap_);
  while (TLInterlockedRead(&running_)) {
    TakePendingTasks(decrypts, decompresses);
    if (!decrypts.empty() || !decompresses.empty()) {
      // Both lists are worked off before new tasks are taken, decryption first.
      for (const DecryptTask& task : decrypts) ProcessDecryptTask(task);
      for (const DecompressTask& task : decompresses) ProcessDecompressTask(task);
      decrypts.clear();
      decompresses.clear();
      if (ProgressSignal* signal = __atomic_load_n(&progress_, __ATOMIC_SEQ_CST)) signal->Notify();
      continue;
    }
    // The queues are checked again with both locks held before the signal is cleared. A push sets
    // the signal under its lock, so it is either seen by this check or sets the signal after the
    // clear; without the locks its wake-up could be lost and the thread would sleep on a full
    // queue.
    decryptLock_.Lock(TLKR::kTLInfinite);
    decompressLock_.Lock(TLKR::kTLInfinite);
    if (!decryptQueue_->empty() || !decompressQueue_->empty()) {
      decompressLock_.Unlock();
      decryptLock_.Unlock();
      continue;
    }
    signal_.Set(false);
    decompressLock_.Unlock();
    decryptLock_.Unlock();
    // Shutdown may have set the signal just before it was cleared above. It lowers running_ first,
    // so this read catches that case; a later signal stays set and ends the wait.
    if (!TLInterlockedRead(&running_)) break;
    signal_.Lock(TLKR::kTLInfinite);
  }
}

// ---- decompression ----

PostProcessor::DecompressWork* PostProcessor::AcquireDecompressWork(const void* key, tl_uint64 transfer) {
  if (!key) TLPanic(kPostSource, __LINE__, "Decompressor task path is NULL");
  for (DecompressWork& work : decompressWorks_) {
    // A null key marks a free slot. When all slots are taken the result is null, which the caller
    // treats as a logic error.
    if (work.key) continue;
    if (work.in.IsOpen()) TLPanic(kPostSource, __LINE__, "Logical error. vIn is open in illegal state.");
    if (work.utility.IsOpen()) TLPanic(kPostSource, __LINE__, "Logical error. utility is open in illegal state.");
    work.key = key;
    work.transfer = transfer;
    return &work;
  }
  return nullptr;
}

// Keys are compared as pointers, and the transfer number tells apart two transfers that share a
// key.
PostProcessor::DecompressWork* PostProcessor::FindDecompressWork(const void* key, tl_uint64 transfer) {
  if (!key) TLPanic(kPostSource, __LINE__, "Decompressor task path is NULL");
  for (DecompressWork& work : decompressWorks_) {
    if (work.key == key && work.transfer == transfer) return &work;
  }
  return nullptr;
}

void PostProcessor::ReleaseDecompressWork(DecompressWork* work) {
  if (!work) TLPanic(kPostSource, __LINE__, "invalid parameter on pUnit");
  // Returns the inflater and the input to the closed state that the next claim of this slot checks
  // for; clearing the key then frees the slot.
  work->utility.DecompressionStreamReset();
  work->in.Close();
  work->key = nullptr;
  work->transfer = 0;
}

void PostProcessor::EndDecompression(DecompressWork* work, const DecompressTask& task) {
  ReleaseDecompressWork(work);
  // The error goes first: whoever sees the transfer done reads its error next.
  SetTaskWord(task.error, kTransferMediumChanged);
  SetTaskWord(task.state, kTransferDone);
}

void PostProcessor::ProcessDecompressTask(const DecompressTask& task) {
  RunDecompressTask(task);
  // The chunk is dropped: the task may retire from here on.
  if (task.task) task.task->DropHeldChunk();
}

void PostProcessor::RunDecompressTask(const DecompressTask& task) {
  if (task.end) {
    // The transfer ended early (a failed read, a stop): its work, if it still has one,
    // goes back without a word written; the task already knows its error.
    if (DecompressWork* work = FindDecompressWork(task.key, task.transfer)) ReleaseDecompressWork(work);
    TransferWorkBufferPool::Unref(task.holder);
    return;
  }
  DecompressWork* work = nullptr;
  // Only the first chunk has a destination, so this tells a new transfer from a continued one.
  if (task.destination) {
    work = AcquireDecompressWork(task.key, task.transfer);
    if (!work) TLPanic(kPostSource, __LINE__, "Logical error. pWork could not be allocated.");
    SetTaskWord(task.state, kTransferDecompressing);
    if (!work->in.Open(task.chunk, task.size)) TLPanic(kPostSource, __LINE__, "Logical error. m_vIn failed to open.");
    if (!work->utility.OpenStreamToBuffer(&work->in, task.destination, task.destinationSize, nullptr)) {
      // No container header at the front: the transfer ends with its error.
      TransferWorkBufferPool::Unref(task.holder);
      EndDecompression(work, task);
      return;
    }
  } else {
    work = FindDecompressWork(task.key, task.transfer);
    // The transfer already ended on an earlier damaged chunk and its slot is gone, so the rest of
    // its chunks only go back to the pool.
    if (!work) {
      TransferWorkBufferPool::Unref(task.holder);
      return;
    }
    if (!work->in.UpdateBuffer(task.chunk, task.size)) {
      TLPanic(kPostSource, __LINE__, "Logical error. m_vIn failed to update buffer.");
    }
  }
  // Process gives 0 when it needs more input, 1 when the container is complete, and other values
  // for damaged data. Three good chunks give 0, 0, 1; a 0 on the last chunk means the file was cut
  // short.
  const tl_int32 result = work->utility.Process(0);
  // The chunk is the input of Process, so its holder is let go only after the call.
  TransferWorkBufferPool::Unref(task.holder);
  if ((result != 0 && result != 1) || (result == 0 && task.last)) {
    // Damaged data, or a file that ends before its container does, ends its own
    // transfer; the other files go on.
    EndDecompression(work, task);
    return;
  }
  if (result == 1) {
    // The slot is freed before the done word is written, and Step comes last so that the task
    // finds the word already set.
    ReleaseDecompressWork(work);
    SetTaskWord(task.state, kTransferDone);
    CallBack(task.task);
  }
}

// ---- decryption ----

PostProcessor::DecryptWork* PostProcessor::AcquireDecryptWork(const void* key, tl_uint64 transfer) {
  if (!key) TLPanic(kPostSource, __LINE__, "Decrypt task path is NULL");
  for (DecryptWork& work : decryptWorks_) {
    if (work.key) continue;
    if (work.in.IsOpen()) TLPanic(kPostSource, __LINE__, "Logical error. vIn is open in illegal state.");
    work.key = key;
    work.transfer = transfer;
    work.failed = false;
    return &work;
  }
  return nullptr;
}

// A slot whose decryption failed keeps its key and is still found here.
PostProcessor::DecryptWork* PostProcessor::FindDecryptWork(const void* key, tl_uint64 transfer) {
  if (!key) TLPanic(kPostSource, __LINE__, "Decrypt task path is NULL");
  for (DecryptWork& work : decryptWorks_) {
    if (work.key == key && work.transfer == transfer) return &work;
  }
  return nullptr;
}

// The cipher and key objects stay until SetDecryptParam replaces them or Shutdown destroys them.
// The stream is closed before the input it reads from.
void PostProcessor::ReleaseDecryptWork(DecryptWork* work) {
  if (work->stream) work->stream->Close();
  work->in.Close();
  work->key = nullptr;
  work->transfer = 0;
  work->failed = false;
}

void PostProcessor::FailDecryption(DecryptWork* work, const DecryptTask& task) {
  // Bytes that cannot be deciphered end their own transfer: the error first, then the
  // state; the work stays with the transfer (its later chunks are dropped) until its
  // last chunk or its end marker.
  work->failed = true;
  if (work->stream) work->stream->Close();
  work->in.Close();
  SetTaskWord(task.error, kTransferFailed);
  SetTaskWord(task.state, kTransferDone);
}

void PostProcessor::DestroyDecryptObjects(DecryptWork* work) {
  // The stream was built on the key object, so it has to go first.
  if (work->stream) {
    TLDelete(work->stream);
    work->stream = nullptr;
  }
  if (work->keyObject) {
    TLDelete(work->keyObject);
    work->keyObject = nullptr;
  }
}

void PostProcessor::SetDecryptParam(DecryptWork* work, const DecryptTask& task) {
  // Every transfer gets a fresh key and stream, so nothing left in the slot by the previous one
  // carries over.
  DestroyDecryptObjects(work);
  work->keyObject = TLCR::CreateKeyByName(task.keyGeneratorName, task.keyBytes, task.keyLength, heap_);
  if (work->keyObject) work->stream = TLCR::CreateDecryptionStreamByName(task.cipherName, work->keyObject, heap_);
  if (!work->keyObject || !work->stream) TLPanic(kPostSource, __LINE__, "Logical error. SetDecryptParam is failed.");
}

void PostProcessor::ProcessDecryptTask(const DecryptTask& task) {
  RunDecryptTask(task);
  if (task.task) task.task->DropHeldChunk();
}

void PostProcessor::RunDecryptTask(const DecryptTask& task) {
  if (task.end) {
    if (DecryptWork* work = FindDecryptWork(task.key, task.transfer)) ReleaseDecryptWork(work);
    TransferWorkBufferPool::Unref(task.holder);
    return;
  }
  DecryptWork* work = nullptr;
  if (task.destination) {
    work = AcquireDecryptWork(task.key, task.transfer);
    if (!work) TLPanic(kPostSource, __LINE__, "Logical error. pWork could not be allocated.");
    SetTaskWord(task.state, kTransferDecrypting);
    if (!work->in.Open(task.chunk, task.size)) TLPanic(kPostSource, __LINE__, "Logical error. m_vIn failed to open.");
    SetDecryptParam(work, task);
    work->destination = task.destination;
    work->capacity = task.capacity;
    work->written = 0;
    if (!work->stream->Open(&work->in)) FailDecryption(work, task);
  } else {
    work = FindDecryptWork(task.key, task.transfer);
    // Unlike decompression, a missing slot is a logic error here, because a failed slot is kept
    // until the last chunk or the end marker.
    if (!work) TLPanic(kPostSource, __LINE__, "Logical error. pWork could not be found.");
    if (!work->failed && !work->in.UpdateBuffer(task.chunk, task.size)) {
      TLPanic(kPostSource, __LINE__, "Logical error. m_vIn failed to update buffer.");
    }
  }
  // Reads until the chunk gives no more, at most onceReadSize_ bytes at a time and never past the
  // destination. With a capacity of 150000 and a step of 65536, full reads ask for 65536, 65536
  // and 18928, and then for 0.
  while (!work->failed) {
    const tl_uint32 room = work->capacity - work->written;
    const tl_uint32 ask = room < onceReadSize_ ? room : onceReadSize_;
    const tl_int32 n = work->stream->Read(work->destination + work->written, static_cast<tl_int32>(ask));
    // Checked before the byte count, so that an error is not taken for the normal end of a chunk.
    if (work->stream->GetLastError() != 0) {
      FailDecryption(work, task);
      break;
    }
    if (n <= 0) break;
    work->written += static_cast<tl_uint32>(n);
  }
  TransferWorkBufferPool::Unref(task.holder);
  if (work->failed) {
    // The error and done words are already written; the last chunk only frees the slot.
    if (task.last) ReleaseDecryptWork(work);
    return;
  }
  if (task.last) {
    ReleaseDecryptWork(work);
    SetTaskWord(task.state, kTransferDone);
  }
  // Called after each chunk that decrypts, not just the last. Before the done word is set, the
  // task's loading handler finds the read unfinished and returns.
  CallBack(task.task);
}

// A slot waiting between two chunks of its transfer counts as busy too.
tl_int32 PostProcessor::CountBusyDecompressWorks() const {
  tl_int32 n = 0;
  for (const DecompressWork& work : decompressWorks_) n += work.key ? 1 : 0;
  return n;
}

// Includes slots whose decryption has failed, until their last chunk or end marker arrives.
tl_int32 PostProcessor::CountBusyDecryptWorks() const {
  tl_int32 n = 0;
  for (const DecryptWork& work : decryptWorks_) n += work.key ? 1 : 0;
  return n;
}

}  // namespace TLRSD
