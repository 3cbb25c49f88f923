// Fuzz harness: bytes from outside loaded as a container through the whole loading path:
// a load-event queue, the transfer task manager, both file loaders (the file sits on a
// device the engine reads as a fixed disk and on one it reads as an optical disc), the
// container interpreter and the post-processor. The first byte picks small settings:
// bit 0 the device, bit 1 a request range that cuts the file in two, bit 2 a plain
// (not container) load of the same bytes next to it. Every load must end: with event 1
// and exactly the size its header gives, or with a negative event; then every info, task
// and post-processor work is back. A delivered container must hold what the same bytes
// give when decompressed from memory in one piece (never bytes no decompression wrote).
// Bits 3 and 4 pick the loaders' chunk size (65536, 4096, 512 or 97 bytes), so that
// chunk boundaries fall everywhere.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "ClassLibrary/Core/Compression/TLSimpleDecompressionUtility.h"
#include "ClassLibrary/Core/IO/TLFileDevice.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/TLTransferTaskPool.h"
#include "ClassLibrary/Core/Resource/TransferTaskManager.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace {

const tl_uint32 kInfos = 64;

// One file in memory, the input, readable by any number of operators.
class InputDevice : public TLIO::TLFileDevice {
 public:
  explicit InputDevice(tl_int32 medium) : medium_(medium) {}
  TLIO::TLFileOperator* CreateOperator(TLIO::TLWString& path, const tl_wchar*, void* owner, TLKR::TLAllocator* heap,
                                       bool) override;
  tl_int32 QueryStatus(const tl_wchar*, tl_uint32) override { return medium_; }
  void SetBytes(const std::uint8_t* data, std::size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    bytes_.assign(reinterpret_cast<const char*>(data), size);
  }
  std::string GetBytes() {
    std::lock_guard<std::mutex> hold(lock_);
    return bytes_;
  }

 private:
  tl_int32 medium_;
  std::mutex lock_;
  std::string bytes_;
};

class InputOperator : public TLIO::TLFileOperator {
 public:
  InputOperator(const tl_wchar* path, InputDevice* device, void* owner, TLKR::TLAllocator* heap)
      : TLFileOperator(path, device, owner, heap), device_(device) {}
  bool Exists() override { return true; }
  bool IsFile() override { return true; }
  bool IsOpen() override { return open_; }
  bool Open(tl_uint32) override {
    data_ = device_->GetBytes();
    position_ = 0;
    open_ = true;
    return SetLastError(0), true;
  }
  bool Close() override {
    open_ = false;
    return SetLastError(0), true;
  }
  tl_int64 GetSize() override { return static_cast<tl_int64>(data_.size()); }
  tl_uint32 GetRemaining() override { return static_cast<tl_uint32>(data_.size() - position_); }
  bool IsEof() override { return position_ == data_.size(); }
  bool Seek(bool, tl_int64 offset, tl_int32 origin) override {
    const tl_int64 base = origin == 2 ? static_cast<tl_int64>(data_.size()) : origin == 1 ? position_ : 0;
    if (base + offset < 0 || base + offset > static_cast<tl_int64>(data_.size())) return SetLastError(-1), false;
    position_ = static_cast<std::size_t>(base + offset);
    return SetLastError(0), true;
  }
  tl_int64 Tell() override { return static_cast<tl_int64>(position_); }
  tl_int32 Read(void* buffer, tl_int32 count) override {
    const std::size_t n = std::min(static_cast<std::size_t>(count), data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    SetLastError(0);
    return static_cast<tl_int32>(n);
  }

 private:
  InputDevice* device_;
  std::string data_;
  std::size_t position_ = 0;
  bool open_ = false;
};

TLIO::TLFileOperator* InputDevice::CreateOperator(TLIO::TLWString& path, const tl_wchar*, void* owner,
                                                  TLKR::TLAllocator* heap, bool) {
  return new (8, heap ? heap : TLGetDefaultHeap()) InputOperator(path.c_str(), this, owner, heap);
}

InputDevice& Fixed() {
  static InputDevice device(TLIO::kTLMediumFixedDisk);
  return device;
}

InputDevice& Optical() {
  static InputDevice device(TLIO::kTLMediumOpticalDisc);
  return device;
}

// The machinery is set up for each input and shut down after it: no input sees another's
// state, and every shutdown must return.
void SetUp(std::uint8_t settings) {
  static const char16_t* const kChunkSizes[] = {u"65536", u"4096", u"512", u"97"};
  TLSY::TLGetRuntime()->GetSystemProperties()->Set(u"Core.Resource.OnceReadSize", kChunkSizes[(settings >> 3) & 3]);
  if (!TLMountFileDevice(u"fz", &Fixed(), false) || !TLMountFileDevice(u"fo", &Optical(), false) ||
      !TLResourceManager::Setup(TLGetDefaultHeap(), 0, 0, kInfos, 16, 4)) {
    std::abort();
  }
}

void TearDown() {
  if (!TLResourceManager::Shutdown()) std::abort();
  TLSY::TLGetRuntime()->GetSystemProperties()->Set(u"Core.Resource.OnceReadSize", u"65536");
  TLUnmountFileDevice(u"fz");
  TLUnmountFileDevice(u"fo");
}

tl_uint32 BigEndian32(const std::uint8_t* at) {
  return (tl_uint32(at[0]) << 24) | (tl_uint32(at[1]) << 16) | (tl_uint32(at[2]) << 8) | tl_uint32(at[3]);
}

struct Load {
  TLResourceFileHandle handle;
  tl_int32 code = 0;
  bool container = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  SetUp(data[0]);
  const std::uint8_t settings = data[0];
  const std::uint8_t* body = data + 1;
  const std::size_t length = size - 1;
  InputDevice& device = (settings & 1) ? Optical() : Fixed();
  device.SetBytes(body, length);
  const char16_t* path = (settings & 1) ? u"fo:/input.dcx" : u"fz:/input.dcx";

  TLResourceManagerImpl* manager = TLResourceManagerImpl::GetInstance();
  TLResourceFileLoadEventQueue* queue = TLResourceManager::CreateFileLoadEventQueue();
  if (!queue) std::abort();
  Load loads[2];
  const int count = (settings & 4) ? 2 : 1;
  for (int i = 0; i < count; ++i) {
    TLResourceFileRequest request(path, &loads[i]);
    loads[i].container = i == 0;
    request.kind = i == 0 ? 0x83 : 3;
    if (settings & 2) request.end = static_cast<tl_int64>(length / 2);
    queue->RequestFile(loads[i].handle, request);
    if (!loads[i].handle.IsValid()) std::abort();
  }
  if (!queue->Submit()) std::abort();
  // Every load ends, within a generous bound (the sanitizers slow everything down).
  int ended = 0;
  for (int wait = 0; ended < count; ++wait) {
    if (wait > 200000) {
      std::fprintf(stderr, "a load did not end\n");
      std::abort();
    }
    TLResourceFileLoadEvent event;
    while (queue->PeekEvent(event)) {
      Load* load = static_cast<Load*>(event.userData);
      if (load && (event.code == 1 || (event.code < 0 && event.code != -247))) {
        if (load->code != 0) std::abort();  // one final event per load
        load->code = event.code;
        ++ended;
      }
      queue->PopEvent();
    }
    if (ended < count) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  for (Load& load : loads) {
    if (!load.handle.IsValid() || load.code != 1) continue;
    const tl_uint32 got = load.handle.GetSize();
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(load.handle.Get(TLResourceHandle::kGetIfLoaded));
    if (!bytes) std::abort();
    if (load.container) {
      // A delivered container has the uncompressed size its header gives (when it
      // gives one).
      const bool dcx = length >= 0x20 && std::memcmp(body, "DCX", 4) == 0;
      const bool dcp = length >= 0x28 && std::memcmp(body, "DCP", 4) == 0;
      const tl_uint32 promised = dcx ? BigEndian32(body + 0x1C) : dcp ? BigEndian32(body + 0x24) : 0;
      if (!dcx && !dcp) std::abort();
      if (promised != 0 && got != promised) std::abort();
      // The bytes the transfer read (a DCX the request's range, a bare DCP the extent
      // its header gives, which the one-piece reading finds itself), decompressed anew.
      const std::size_t span = dcx && (settings & 2) && length / 2 != 0 ? length / 2 : length;
      std::string again(got, '\0');
      TLCM::TLSimpleDecompressionUtility utility(TLGetDefaultHeap());
      if (!utility.OpenMemoryToBuffer(body, static_cast<tl_uint32>(span), &again[0], got, nullptr)) std::abort();
      if (utility.Process(0) != 1) std::abort();
      if (std::memcmp(again.data(), bytes, got) != 0) std::abort();
    } else {
      const std::size_t expected = (settings & 2) && length / 2 != 0 ? length / 2 : length;
      if (got != expected || std::memcmp(bytes, body, got) != 0) std::abort();
    }
    volatile std::uint8_t sum = 0;
    for (tl_uint32 i = 0; i < got; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    load.handle.Unlock();
  }
  for (Load& load : loads) load.handle.Release();
  TLDelete(queue);
  // Nothing of the loads is left behind.
  TLTransferTaskPool* pool = manager->GetFileTaskPool();
  if (manager->CountFreeInfos() != kInfos) std::abort();
  if (pool->CountFree() != pool->CountBlocks() * TLTransferTaskPool::kTasksPerBlock) std::abort();
  TLRSD::PostProcessor* post = manager->GetTransferTaskManager()->GetPostProcessor();
  for (int wait = 0; post->CountBusyDecompressWorks() != 0; ++wait) {
    if (wait > 100000) std::abort();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  TearDown();
  return 0;
}
