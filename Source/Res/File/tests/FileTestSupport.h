// The file manager's tests: a scripted pipeline (requests are recorded, their bytes and
// result events are delivered when the test says so), a timer the test moves by hand,
// and a capsule kind that counts what happens to it. The engine resource manager is set
// up for each test so that handles carry real resource infos.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Source/Res/File/FileMan.h"

namespace filetest {

using namespace NS_ZARN;

struct Request {
  std::u16string path;
  tl_uint8 kind;
  void* owner;
  TLKR::TLAllocator* heap;
  TLResourceLoaderCallback callback;
};

class ScriptedPort : public FileLoadPort {
 public:
  void Request(TLResourceFileHandle& out, const TLResourceFileRequest& request) override {
    requests.push_back({std::u16string(request.path.c_str(), request.path.size()), request.kind, request.userData,
                        request.dataAllocator, request.loaderCallback});
    if (refuse) return;
    TLResourceFileRequest copy(request);
    TLResourceInfo* info = TLResourceManagerImpl::GetInstance()->AcquireResourceInfo(copy);
    if (!info) return;
    out = TLResourceFileHandle(info);
  }
  void Update() override { ++updates; }
  bool PeekEvent(void** owner, tl_int32* code) override {
    if (events.empty()) return false;
    *owner = events.front().first;
    *code = events.front().second;
    return true;
  }
  void PopEvent() override { events.pop_front(); }

  // Gives the capsule's request its bytes and posts the event.
  void Deliver(FileCap* capsule, const std::string& bytes, tl_int32 code = 1) {
    TLResourceInfo* info = capsule->GetHandle().GetInfo();
    ASSERT_NE(nullptr, info);
    if (!bytes.empty()) {
      void* copy = TLAllocate(bytes.size(), 16, TLGetDefaultHeap());
      std::memcpy(copy, bytes.data(), bytes.size());
      info->SetData(copy);
      info->SetSize(static_cast<tl_uint32>(bytes.size()));
    }
    TLResourceManagerImpl::GetInstance()->OnTransferFinished(info);
    info->MarkComplete(code == 1 || code == 5);
    events.emplace_back(capsule, code);
  }
  void Post(FileCap* capsule, tl_int32 code) { events.emplace_back(capsule, code); }

  std::vector<filetest::Request> requests;
  std::deque<std::pair<void*, tl_int32>> events;
  bool refuse = false;
  int updates = 0;
};

// Moves only when told (or by `step` on every read).
class ManualTimer : public TLSY::TLTimer {
 public:
  tl_int64 GetFrequency() override { return frequency; }
  tl_int64 GetCounter() override {
    const tl_int64 value = now;
    now += step;
    return value;
  }
  tl_float32 GetSeconds() override { return static_cast<tl_float32>(now) / static_cast<tl_float32>(frequency); }
  tl_int64 frequency = 30000;  // 1000 ticks a frame
  tl_int64 now = 1000000;
  tl_int64 step = 0;
};

// A kind that counts its calls; NeedsMoreTime answers true `moreTime` times.
class CountingCap : public FileCap {
 public:
  explicit CountingCap(int* deaths = nullptr) : deaths_(deaths) {}
  ~CountingCap() override {
    if (deaths_) ++*deaths_;
  }
  void OnLoaded() override {
    ++loads;
    const void* data = LockLoadedData();
    if (data) seen.assign(static_cast<const char*>(data), GetLoadedSize());
    GetHandle().Unlock();
  }
  void OnLoadFromMemory(const void* data, tl_uint32 size) override {
    ++memoryLoads;
    seen.assign(static_cast<const char*>(data), size);
  }
  void OnRelease() override {
    if (releases_) ++*releases_;
  }
  bool NeedsMoreTime() override {
    ++questions;
    if (moreTime > 0) {
      --moreTime;
      return true;
    }
    return false;
  }
  bool IsReadyToComplete() override { return ready; }
  void CountReleasesIn(int* releases) { releases_ = releases; }

  int loads = 0;
  int memoryLoads = 0;
  int questions = 0;
  int moreTime = 0;
  bool ready = true;
  std::string seen;

 private:
  int* deaths_;
  int* releases_ = nullptr;
};

class FileManFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TLDestroyFileDeviceManager();
    ASSERT_TRUE(TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 256, 256, 10));
    ASSERT_TRUE(FileMan::CreateWithPort(&port_));
    man_ = FileMan::GetInstance();
    man_->SetTimer(&timer_);
  }
  void TearDown() override {
    // Whatever a test left queued is drained like at shutdown (the scripted pipeline
    // answers an abandoned request at once).
    for (FileCap* loading : LoadingCapsules()) port_.Post(loading, -256);
    FileMan::Shutdown();
    EXPECT_EQ(nullptr, FileMan::GetInstance());
    EXPECT_TRUE(TLResourceManager::Shutdown());
    TLDestroyFileDeviceManager();
  }
  std::vector<FileCap*> LoadingCapsules() {
    std::vector<FileCap*> out;
    if (!man_) return out;
    for (tl_int32 q = 0; q < FileMan::kQueueCount; ++q) {
      FileManLoadQueue* queue = man_->GetQueue(q);
      for (tl_uint32 i = 0; i < queue->GetCount(); ++i) {
        if (queue->At(i)->GetState() == FileCap::kLoading) out.push_back(queue->At(i));
      }
    }
    return out;
  }
  CountingCap* NewCap(int queue = 0, FileCapWaitLink* link = nullptr, int* deaths = nullptr) {
    CountingCap* cap = new (ResGetHeap()) CountingCap(deaths);
    cap->SetQueueIndex(queue);
    cap->SetPendingLink(link);
    return cap;
  }
  CountingCap* Register(const tl_wchar* name, int queue = 0, FileCapWaitLink* link = nullptr, int* deaths = nullptr) {
    return static_cast<CountingCap*>(man_->RegisterFileCap(name, NewCap(queue, link, deaths)));
  }

  ScriptedPort port_;
  ManualTimer timer_;
  FileMan* man_ = nullptr;
};

}  // namespace filetest
