// One background load from the client to the loaders and back: the request that says
// what to load, the resource info that is the shared record of the load (its state,
// its bytes, who still refers to it) and the client's counted handle on the info.
//
// Every mutable field of an info except its reference count and load state is guarded
// by one process-wide recursive lock, the global resource lock. The manager's table
// lock, when needed as well, is always taken first.
#pragma once

#include <list>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLAtomicValue.h"
#include "ClassLibrary/Core/Stream/TLIOTypes.h"

class TLInterpreterFactory;
class TLResourceInfo;
class TLResourceFileLoadEventQueue;
class TLResourceStreamLoadEventQueue;

namespace TLKR {
class TLPlainLightMutex;
}

// The identity of a loaded resource: the name text of its table entry, the low 32
// bits of the request's offsets and its info.
struct TLResourceIdentity {
  const tl_wchar* name = nullptr;
  tl_uint32 begin = 0;
  tl_uint32 end = 0;
  TLResourceInfo* info = nullptr;
};

// Kind bits of a request (0xFF counts as none).
enum : tl_uint8 {
  kTLResourceKindReadKind = 0x01,
  kTLResourceKindNoPatch = 0x02,
  kTLResourceKindDataNotOwned = 0x04,
  kTLResourceKindNoCache = 0x08,
  kTLResourceKindContainer = 0x80,
  kTLResourceKindPlain = 0xFF,
};

typedef void (*TLResourceLoaderCallback)(void* userData);

class TLResourceRequest {
 public:
  typedef std::vector<tl_uint8, TLKR::TLStdAllocator<tl_uint8>> Bytes;

  TLResourceRequest();
  TLResourceRequest(const tl_wchar* path, void* userData);
  TLResourceRequest(const char* path, void* userData);
  TLResourceRequest(const TLResourceRequest& other);
  TLResourceRequest& operator=(const TLResourceRequest& other);
  // The texts and the key material are taken over, not copied; the other request is
  // left empty.
  TLResourceRequest(TLResourceRequest&& other);
  TLResourceRequest& operator=(TLResourceRequest&& other);
  virtual ~TLResourceRequest();
  virtual bool IsValid() const = 0;

  void SetCipherParameters(const tl_wchar* cipherName, const tl_wchar* keyGeneratorName, const void* keyMaterial,
                           tl_uint32 size);
  // False when no key material was given.
  bool GetCipherParameters(const tl_wchar** cipherName, const tl_wchar** keyGeneratorName, const void** keyMaterial,
                           tl_uint32* size) const;

  tl_int64 begin = 0;
  tl_int64 end = 0;
  tl_uint32 outputSize = 0;
  void* userData = nullptr;
  TLKR::TLAllocator* dataAllocator = nullptr;
  TLInterpreterFactory* interpreterFactory = nullptr;
  tl_uint32 dataAlignment = 0;
  tl_uint8 kind = kTLResourceKindPlain;
  tl_uint8 options = 0;
  TLIO::TLWString path;
  TLResourceIdentity identity;
  TLIO::TLWString cipherName;
  TLIO::TLWString keyGeneratorName;
  Bytes keyMaterial;
  tl_uint32 keyMaterialSize = 0;
  TLResourceLoaderCallback loaderCallback = nullptr;

 private:
  // Every field but the texts and the key material, which a copy copies and a move takes.
  void CopyValues(const TLResourceRequest& other);
};

class TLResourceFileRequest : public TLResourceRequest {
 public:
  using TLResourceRequest::TLResourceRequest;
  bool IsValid() const override { return !path.empty(); }
};

class TLResourceStreamRequest : public TLResourceRequest {
 public:
  using TLResourceRequest::TLResourceRequest;
  bool IsValid() const override { return !path.empty(); }
  tl_uint8 loop = 0;
};

// The global resource lock.
TLKR::TLPlainLightMutex& TLGetResourceLock();

class TLResourceInfo {
 public:
  enum : tl_uint8 {
    kLoaded = 0x01,
    kReleaseAfterUse = 0x02,
    kReleased = 0x10,
    kDataNotOwned = 0x20,
    kTransferFinished = 0x40,
    kClientReleased = 0x80,
  };
  enum : tl_int32 { kIdle = 0, kLoading = 1, kComplete = 2 };
  struct OutputBuffer {
    void* data;
    tl_uint32 size;
  };

  // The output-buffer list lives on the heap.
  explicit TLResourceInfo(TLKR::TLAllocator* heap);
  ~TLResourceInfo();
  TLResourceInfo(const TLResourceInfo&) = delete;
  TLResourceInfo& operator=(const TLResourceInfo&) = delete;

  void AddRef();
  void Release();
  tl_int32 GetReferenceCount();
  bool IsReferenced();
  void* Lock();
  void Unlock();
  void WaitUntilComplete();
  void MarkLoading();
  void MarkComplete(bool success);
  bool IsLoaded();
  tl_int32 GetLoadState();
  void SetData(void* data);
  void* GetData();
  void SetSize(tl_uint32 size);
  tl_uint32 GetSize();
  void SetKind(tl_uint8 kind);
  tl_uint8 GetKind();
  void SetIdentity(const TLResourceIdentity& identity);
  TLResourceIdentity GetIdentity();
  void SetReleaseAfterUse(bool on);
  void SetDataNotOwned(bool on);
  tl_uint8 GetFlags();
  // Sets flag bits under the global resource lock; returns the flags after.
  tl_uint8 SetFlags(tl_uint8 bits);
  tl_uint8 GetUseCount();
  void SetOwnerQueue(TLResourceFileLoadEventQueue* queue);
  TLResourceFileLoadEventQueue* GetOwnerQueue();
  void SetOutputBufferHost(TLResourceStreamLoadEventQueue* host);
  TLResourceStreamLoadEventQueue* GetOutputBufferHost();
  void PushOutputBuffer(void* data, tl_uint32 size);
  void PopOutputBuffer();
  bool GetFrontOutputBuffer(OutputBuffer* out);
  tl_uint32 CountOutputBuffers();
  // The front output buffer's data, else the data.
  void* GetCurrentData();
  // The size of the front output buffer, else the size.
  tl_uint32 GetCurrentSize();
  void ReleaseOutputBuffer();
  void Reset();
  // Raises the assertion "Resource is deleted where it is still referenced." (through
  // the assert event manager) while referenced, then empties the buffer list all the same.
  void Destroy();

 private:
  typedef std::list<OutputBuffer, TLKR::TLStdAllocator<OutputBuffer>> BufferList;
  void ReturnFrontBufferLocked();

  TLAtomicValue<tl_int32> refCount_;
  volatile tl_int32 loadState_ = kIdle;
  void* data_ = nullptr;
  tl_uint32 size_ = 0;
  tl_uint8 useCount_ = 0;
  tl_uint8 flags_ = 0;
  tl_uint8 kind_ = kTLResourceKindPlain;
  TLResourceIdentity identity_;
  TLResourceFileLoadEventQueue* ownerQueue_ = nullptr;
  TLResourceStreamLoadEventQueue* host_ = nullptr;
  BufferList buffers_;
};

class TLResourceHandle {
 public:
  enum : tl_int32 { kGetIfLoaded = 0, kGetWait = 1, kGetNoCheck = 2 };

  TLResourceHandle() {}
  explicit TLResourceHandle(TLResourceInfo* info);
  TLResourceHandle(const TLResourceHandle& other);
  TLResourceHandle& operator=(const TLResourceHandle& other) { return Assign(other); }
  virtual ~TLResourceHandle();
  virtual void Release() = 0;

  TLResourceHandle& Assign(const TLResourceHandle& other);
  bool IsValid() const { return info_ != nullptr; }
  bool HasData() const;
  void* Get(tl_int32 mode) const;
  void Unlock() const;
  tl_uint32 GetSize() const;
  tl_uint8 GetKind() const;
  TLResourceIdentity GetIdentity() const;
  TLResourceInfo* GetInfo() const { return info_; }
  bool operator==(const TLResourceHandle& other) const { return info_ == other.info_; }
  bool operator!=(const TLResourceHandle& other) const { return info_ != other.info_; }

 protected:
  void ReleaseInfo();
  TLResourceInfo* info_ = nullptr;
};

class TLResourceFileHandle : public TLResourceHandle {
 public:
  using TLResourceHandle::TLResourceHandle;
  TLResourceFileHandle() {}
  TLResourceFileHandle(const TLResourceFileHandle& other) : TLResourceHandle(other) {}
  TLResourceFileHandle& operator=(const TLResourceFileHandle& other) {
    Assign(other);
    return *this;
  }
  // A move hands the reference over: the info's count (a kernel mutex each time) is not
  // touched.
  TLResourceFileHandle(TLResourceFileHandle&& other) noexcept {
    info_ = other.info_;
    other.info_ = nullptr;
  }
  TLResourceFileHandle& operator=(TLResourceFileHandle&& other) {
    if (this != &other) {
      ReleaseInfo();
      info_ = other.info_;
      other.info_ = nullptr;
    }
    return *this;
  }
  ~TLResourceFileHandle() override;
  void Release() override;
};

class TLResourceStreamHandle : public TLResourceHandle {
 public:
  TLResourceStreamHandle() {}
  TLResourceStreamHandle(TLResourceInfo* info, TLResourceStreamLoadEventQueue* queue);
  TLResourceStreamHandle(const TLResourceStreamHandle& other);
  TLResourceStreamHandle& operator=(const TLResourceStreamHandle& other);
  ~TLResourceStreamHandle() override;
  void Release() override;
  void Pause();
  void Resume();
  void ReleaseFrontBuffer();
  void ReleaseAllBuffers();
  TLResourceStreamLoadEventQueue* GetQueue() const { return queue_; }

 private:
  TLResourceStreamLoadEventQueue* queue_ = nullptr;
};
