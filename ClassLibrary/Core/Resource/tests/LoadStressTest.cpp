// Many clients at once over one pack of good, damaged and truncated containers and plain
// files, read through both loaders: handles dropped at random points, the loaders stopped
// at a random point. Every completed load has its exact bytes, every bad entry ends with
// a negative event, nothing a held handle refers to goes away, Shutdown returns and
// every info, task and work comes back.
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/TLTransferTaskPool.h"
#include "ClassLibrary/Core/Resource/TransferTaskManager.h"
#include "ClassLibrary/Core/Resource/tests/FaultDevice.h"
#include "ClassLibrary/Core/Resource/tests/ResourceTestSupport.h"
#include "tools/dcxwrite/DcxWriter.h"

namespace loadstresstest {

using rsdtest::FaultDevice;

enum class Kind { kGoodContainer, kGoodPlain, kDamaged, kTruncated };

// One entry of the pack: its range and, for a good one, the bytes a load delivers.
struct Entry {
  Kind kind;
  tl_int64 begin, end;
  std::string bytes;
  bool Good() const { return kind == Kind::kGoodContainer || kind == Kind::kGoodPlain; }
};

struct Pack {
  std::string file;
  std::vector<Entry> entries;
};

Pack MakePack(tl_uint32 seed) {
  Pack pack;
  std::mt19937 random(seed);
  const Kind kinds[] = {Kind::kGoodContainer, Kind::kGoodPlain, Kind::kDamaged, Kind::kTruncated};
  for (int i = 0; i < 24; ++i) {
    const Kind kind = kinds[i % 4];
    const size_t size = 2000 + random() % 90000;
    // Half text (compresses well), half noise (hardly at all): one chunk or several.
    const std::string payload =
        (i / 4) % 2 ? rsdtest::TextBytes(size, random()) : rsdtest::NoiseBytes(size, random());
    Entry entry{kind, 0, 0, {}};
    std::string stored;
    if (kind == Kind::kGoodPlain) {
      stored = payload;
      entry.bytes = payload;
    } else {
      GWTools::ContainerOptions options;
      std::vector<tl_uint8> out;
      std::string error;
      EXPECT_TRUE(GWTools::WriteContainer(options, payload.data(), payload.size(), &out, &error)) << error;
      stored.assign(out.begin(), out.end());
      if (kind == Kind::kGoodContainer) entry.bytes = payload;
      if (kind == Kind::kDamaged) {
        for (size_t at = 100; at < stored.size() && at < 160; ++at) stored[at] = static_cast<char>(0xFF);
      }
    }
    pack.file += rsdtest::TextBytes(16 + random() % 200, random());  // filler between entries
    entry.begin = static_cast<tl_int64>(pack.file.size());
    pack.file += stored;
    entry.end = static_cast<tl_int64>(pack.file.size());
    // A truncated container: its range ends before its data does.
    if (kind == Kind::kTruncated) entry.end -= static_cast<tl_int64>(1 + stored.size() / 3);
    pack.entries.push_back(entry);
  }
  pack.file += rsdtest::TextBytes(300, seed);
  return pack;
}

// One request of a client: its entry, its handle while kept, and its events.
struct Load {
  const Entry* entry = nullptr;
  TLResourceFileHandle handle;
  std::vector<tl_int32> codes;
  bool dropped = false;
  bool Final() const {
    return !codes.empty() && (codes.back() == 1 || (codes.back() < 0 && codes.back() != -247));
  }
};

class LoadStressTest : public rsdtest::ScratchTest {
 protected:
  void SetUp() override {
    rsdtest::ScratchTest::SetUp();
    ASSERT_TRUE(TLMountFileDevice(u"gd", &optical_, false));
    ASSERT_TRUE(TLMountFileDevice(u"hd", &fixed_, false));
  }
  void TearDown() override {
    TLUnmountFileDevice(u"gd");
    TLUnmountFileDevice(u"hd");
    rsdtest::ScratchTest::TearDown();
  }

  FaultDevice optical_{TLIO::kTLMediumOpticalDisc};
  FaultDevice fixed_{TLIO::kTLMediumFixedDisk};
};

// Runs one client's requests on its own queue; false (with a failure) when a batch of
// loads did not end in time.
bool RunClient(TLResourceFileLoadEventQueue* queue, const Pack& pack, tl_uint32 seed, int requests,
               const std::atomic<bool>& terminated, std::atomic<int>& finished,
               std::vector<std::unique_ptr<Load>>& loads) {
  std::mt19937 random(seed);
  std::vector<Load*> kept;
  auto drain = [&] {
    TLResourceFileLoadEvent event;
    while (queue->PeekEvent(event)) {
      Load* load = static_cast<Load*>(event.userData);
      if (load) load->codes.push_back(event.code);
      queue->PopEvent();
    }
  };
  for (int done = 0; done < requests;) {
    const int batch = std::min(requests - done, 1 + static_cast<int>(random() % 12));
    std::vector<Load*> current;
    for (int i = 0; i < batch; ++i) {
      loads.emplace_back(new Load);
      Load* load = loads.back().get();
      load->entry = &pack.entries[random() % pack.entries.size()];
      const char16_t* path = random() % 2 ? u"gd:/pack.bin" : u"hd:/pack.bin";
      TLResourceFileRequest request(path, load);
      request.kind = load->entry->kind == Kind::kGoodPlain ? 3 : 0x83;
      request.begin = load->entry->begin;
      request.end = load->entry->end;
      queue->RequestFile(load->handle, request);
      if (!load->handle.IsValid()) {
        ADD_FAILURE() << "no handle for a request";
        return false;
      }
      // A quarter of the handles go before the load is even submitted.
      if (random() % 4 == 0) {
        load->handle.Release();
        load->dropped = true;
      }
      current.push_back(load);
    }
    if (!queue->Submit()) {
      ADD_FAILURE() << "submit refused";
      return false;
    }
    // Some more go while their loads run.
    std::vector<int> dropAfter(current.size());
    for (int& at : dropAfter) at = random() % 3 == 0 ? static_cast<int>(random() % 40) : -1;
    int polls = 0;
    const bool ended = rsdtest::WaitFor([&] {
      drain();
      ++polls;
      bool all = true;
      for (size_t i = 0; i < current.size(); ++i) {
        Load* load = current[i];
        if (!load->dropped && dropAfter[i] >= 0 && polls >= dropAfter[i]) {
          load->handle.Release();
          load->dropped = true;
        }
        all = all && load->Final();
      }
      return all;
    }, 30000);
    if (!ended) {
      ADD_FAILURE() << "a batch of loads did not end";
      return false;
    }
    for (Load* load : current) {
      const tl_int32 code = load->codes.back();
      ++finished;
      if (!load->entry->Good()) {
        EXPECT_LT(code, 0) << "a bad entry ended with " << code;
      } else if (code != 1) {
        // A good entry fails only when the loaders were stopped or its client let go.
        EXPECT_TRUE(terminated || load->dropped) << "a good entry ended with " << code;
      }
      if (code == 1 && !load->dropped) {
        const char* data = static_cast<const char*>(load->handle.Get(TLResourceHandle::kGetIfLoaded));
        EXPECT_TRUE(data && std::string(data, load->handle.GetSize()) == load->entry->bytes);
        load->handle.Unlock();
        // Some are kept to the end of the run: their bytes must stay.
        if (random() % 8 == 0 && kept.size() < 40) {
          kept.push_back(load);
        } else {
          load->handle.Release();
        }
      }
    }
    done += batch;
  }
  drain();
  for (Load* load : kept) {
    const char* data = static_cast<const char*>(load->handle.Get(TLResourceHandle::kGetIfLoaded));
    EXPECT_TRUE(data && std::string(data, load->handle.GetSize()) == load->entry->bytes);
    load->handle.Unlock();
    load->handle.Release();
  }
  return true;
}

TEST_F(LoadStressTest, FourClientsOverGoodDamagedAndTruncatedContainersWithATerminate) {
  const tl_uint32 kSeed = 0x5EED63;
  const Pack pack = MakePack(kSeed);
  optical_.Add("pack.bin", pack.file);
  fixed_.Add("pack.bin", pack.file);
  const tl_uint32 kInfos = 512;
  ASSERT_TRUE(TLResourceManager::Setup(TLGetDefaultHeap(), 0, 0, kInfos, 256, 10));
  TLResourceManagerImpl* manager = TLResourceManagerImpl::GetInstance();
  const int kClients = 4;
  const int kRequests = 200;
  std::vector<TLResourceFileLoadEventQueue*> queues;
  for (int i = 0; i < kClients; ++i) {
    queues.push_back(TLResourceManager::CreateFileLoadEventQueue());
    ASSERT_NE(nullptr, queues.back());
  }
  std::atomic<bool> terminated{false};
  std::atomic<int> finished{0};
  std::vector<std::vector<std::unique_ptr<Load>>> loads(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      RunClient(queues[i], pack, kSeed + static_cast<tl_uint32>(i), kRequests, terminated, finished, loads[i]);
    });
  }
  // The loaders stop once a seeded share of the loads has ended.
  std::mt19937 random(kSeed);
  const int stopAt = kClients * kRequests / 4 + static_cast<int>(random() % (kClients * kRequests / 2));
  const bool reached = rsdtest::WaitFor([&] { return finished >= stopAt; }, 120000);
  terminated = true;
  TLResourceManager::Stop();
  for (std::thread& client : clients) client.join();
  EXPECT_TRUE(reached);
  int completed = 0;
  for (const auto& list : loads) {
    for (const auto& load : list) completed += !load->codes.empty() && load->codes.back() == 1;
  }
  EXPECT_GT(completed, 0);
  for (TLResourceFileLoadEventQueue* queue : queues) TLDelete(queue);
  loads.clear();
  // Everything comes back.
  EXPECT_EQ(kInfos, manager->CountFreeInfos());
  TLTransferTaskPool* pool = manager->GetFileTaskPool();
  EXPECT_EQ(pool->CountBlocks() * TLTransferTaskPool::kTasksPerBlock, pool->CountFree());
  EXPECT_EQ(0, manager->GetTransferTaskManager()->GetPostProcessor()->CountBusyDecompressWorks());
  std::atomic<bool> shut{false};
  std::thread shutdown([&] {
    EXPECT_TRUE(TLResourceManager::Shutdown());
    shut = true;
  });
  const bool returned = rsdtest::WaitFor([&] { return shut.load(); }, 20000);
  if (!returned) {
    std::fprintf(stderr, "Shutdown did not return\n");
    std::_Exit(1);
  }
  shutdown.join();
}

}  // namespace loadstresstest
