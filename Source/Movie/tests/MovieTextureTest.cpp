#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Source/Movie/ZarnMovieTextureEntity.h"

namespace movie_texture_test {

using namespace NS_ZARN;

class TestTexture : public TLGR::TLTextureBase {
 public:
  explicit TestTexture(TLKR::TLAllocator* heap) : TLTextureBase(heap, nullptr) {}
  tl_uint32 GetKind() const override { return TLGR::kTLKindTexture2D; }
};

// A player whose answers the test sets; it hands out new frames on request.
class FakePlayer : public Movie::MVMoviePlayer {
 public:
  explicit FakePlayer(CountingHeap* h, std::vector<std::string>* l) : heap(h), log(l) {}
  bool Open(const tl_wchar* path) override {
    std::string p;
    for (const tl_wchar* c = path; *c; ++c) p.push_back(static_cast<char>(*c));
    log->push_back("open " + p);
    return openResult;
  }
  bool IsReady() override { return ready; }
  bool HasFailed() override { return failed; }
  void Start() override { log->push_back("start"); running = true; }
  void Stop() override { log->push_back("stop"); }
  bool HasEnded() override { return ended; }
  void Close() override { log->push_back("close"); }
  bool TakeFrameTexture(TLGR::TLTextureBase** out) override {
    if (!frames) return false;
    --frames;
    *out = TLGR::TLGfxMake<TestTexture>(heap);
    return true;
  }
  float GetPosition() override { return running ? 2.5f : 0.0f; }

  CountingHeap* heap;
  std::vector<std::string>* log;
  bool openResult = true, ready = false, failed = false, ended = false, running = false;
  int frames = 0;
};

class FakeFactory : public Movie::MVMoviePlayerFactory {
 public:
  Movie::MVMoviePlayer* CreatePlayer() override {
    if (!canCreate) return nullptr;
    player = new FakePlayer(&heap, &log);
    player->openResult = openResult;
    return player;
  }
  void DestroyPlayer(Movie::MVMoviePlayer* p) override {
    log.push_back("destroy");
    delete p;
    if (p == player) player = nullptr;
  }
  CountingHeap heap;
  std::vector<std::string> log;
  FakePlayer* player = nullptr;
  bool canCreate = true, openResult = true;
};

class MovieTextureTest : public ::testing::Test {
 protected:
  MovieTextureTest() { Movie::MVSetMoviePlayerFactory(&factory); }
  ~MovieTextureTest() override { Movie::MVSetMoviePlayerFactory(nullptr); }
  FakeFactory factory;
};

TEST_F(MovieTextureTest, StateChangesTakeEffectAtTheNextUpdate) {
  ZarnMovieTextureEntity entity(nullptr, 1, nullptr);
  entity.Update(0.5f);  // state 0 requests 1
  EXPECT_EQ(0, entity.GetState());
  EXPECT_EQ(1, entity.GetRequestedState());
  EXPECT_EQ(0.5f, entity.GetStateTime());
  entity.Update(0.25f);  // the switch restarts the time: it equals this update's dt
  EXPECT_EQ(1, entity.GetState());
  EXPECT_EQ(0.25f, entity.GetStateTime());
  EXPECT_EQ(0, entity.GetRequestedState());
  entity.Update(0.25f);  // no request: the time only grows
  EXPECT_EQ(0.5f, entity.GetStateTime());
  EXPECT_TRUE(entity.RequestState(1));  // the current state again: no restart
  entity.Update(0.25f);
  EXPECT_EQ(1, entity.GetState());
  EXPECT_EQ(0.75f, entity.GetStateTime());
  EXPECT_EQ(0, entity.GetRequestedState());
}

TEST_F(MovieTextureTest, PlayAndStopRequests) {
  ZarnMovieTextureEntity entity(nullptr, 1, nullptr);
  entity.SetPlayRequested();
  entity.SetStopRequested();
  EXPECT_TRUE(entity.IsStopRequested());
  EXPECT_FALSE(entity.IsPlayRequested());
  entity.SetPlayRequested();
  EXPECT_TRUE(entity.IsPlayRequested());
  EXPECT_FALSE(entity.IsStopRequested());
}

TEST_F(MovieTextureTest, AMovieRunsThroughItsStatesAndReportsItsStatus) {
  ZarnMovieTextureEntity entity(nullptr, 1, nullptr);
  ZarnMovieStatus status{99, 7.0f, 9.0f};
  entity.UpdateWithStatus(&status, 0.1f);  // 0 -> requests 1
  EXPECT_EQ(0u, status.state);
  EXPECT_EQ(0.0f, status.position);
  EXPECT_EQ(7.0f, status.stateTime) << "the time is written only while playing";
  entity.UpdateWithStatus(&status, 0.1f);  // 1: no path yet
  entity.UpdateWithStatus(&status, 0.1f);
  EXPECT_EQ(1u, status.state);
  EXPECT_EQ(nullptr, entity.GetPlayer());

  entity.SetPendingPath(u"movie:/intro.wmv");
  entity.UpdateWithStatus(&status, 0.1f);  // 1: opens, requests 2
  ASSERT_NE(nullptr, factory.player);
  EXPECT_EQ(u"movie:/intro.wmv", std::u16string(entity.GetCurrentPath().c_str()));
  entity.UpdateWithStatus(&status, 0.1f);  // 2: not ready yet
  EXPECT_EQ(2u, status.state);
  factory.player->ready = true;
  entity.UpdateWithStatus(&status, 0.1f);  // 2 -> 3
  entity.UpdateWithStatus(&status, 0.1f);  // 3: no request, waits
  EXPECT_EQ(3u, status.state);
  entity.SetPlayRequested();
  entity.UpdateWithStatus(&status, 0.1f);  // 3: starts, requests 4
  factory.player->frames = 1;
  entity.UpdateWithStatus(&status, 0.1f);  // 4
  EXPECT_EQ(4u, status.state);
  EXPECT_FLOAT_EQ(0.1f, status.stateTime);
  EXPECT_EQ(2.5f, status.position);
  ASSERT_NE(nullptr, entity.GetFrameTexture());
  EXPECT_EQ(entity.GetFrameTexture(), entity.GetTexture());

  // Frames: the newest shown, the one before kept for one more update.
  TLGR::TLTextureBase* first = entity.GetFrameTexture();
  factory.player->frames = 1;
  entity.UpdateWithStatus(&status, 0.1f);
  EXPECT_EQ(first, entity.GetPreviousFrameTexture());
  EXPECT_NE(first, entity.GetFrameTexture());
  entity.UpdateWithStatus(&status, 0.1f);  // no new frame: both move on
  EXPECT_EQ(nullptr, entity.GetFrameTexture());
  EXPECT_NE(nullptr, entity.GetPreviousFrameTexture());
  EXPECT_EQ(1, factory.heap.frees) << "the first frame has been released";

  entity.SetStopRequested();
  factory.player->ended = true;
  entity.UpdateWithStatus(&status, 0.1f);  // 4: stops, the movie has ended: 5
  entity.UpdateWithStatus(&status, 0.1f);  // 5: frees everything, requests 1
  EXPECT_EQ(5u, status.state);
  EXPECT_EQ(0.0f, status.position);
  EXPECT_EQ(nullptr, entity.GetPlayer());
  EXPECT_EQ(nullptr, entity.GetPreviousFrameTexture());
  EXPECT_TRUE(entity.GetCurrentPath().empty());
  entity.UpdateWithStatus(&status, 0.1f);
  EXPECT_EQ(1u, status.state);
  EXPECT_EQ(factory.heap.allocations, factory.heap.frees);
  const std::vector<std::string> expected = {"open movie:/intro.wmv", "start", "stop", "close", "destroy"};
  EXPECT_EQ(expected, factory.log);
}

TEST_F(MovieTextureTest, FailuresEndInStateSixAndReturnToWaiting) {
  for (int failure = 0; failure < 3; ++failure) {
    SCOPED_TRACE(failure);
    FakeFactory local;
    local.canCreate = failure != 0;
    local.openResult = failure != 1;
    Movie::MVSetMoviePlayerFactory(&local);
    ZarnMovieTextureEntity entity(nullptr, 1, nullptr);
    entity.SetPendingPath(u"a.wmv");
    entity.Update(0.1f);
    entity.Update(0.1f);  // 1: create and open
    if (failure == 2) {
      entity.Update(0.1f);  // 2: still opening
      EXPECT_EQ(2, entity.GetState());
      local.player->failed = true;
      entity.Update(0.1f);  // 2: failed: closed and freed
      EXPECT_EQ(nullptr, entity.GetPlayer());
    }
    entity.Update(0.1f);
    EXPECT_EQ(6, entity.GetState());
    entity.Update(0.1f);
    EXPECT_EQ(1, entity.GetState());
    EXPECT_EQ(nullptr, entity.GetPlayer());
    EXPECT_EQ(nullptr, local.player) << "every player made was destroyed";
  }
}

TEST_F(MovieTextureTest, CommandsThroughTheStream) {
  alignas(16) tl_uint8 block[1024];
  TLHG::HGCommandWriter writer;
  writer.Reset(block, sizeof block);
  const tl_uint8 record[16] = {};
  RecordMovieOpenCommand(&writer, 9, u"m.wmv", record);
  RecordMoviePlayCommand(&writer, 9);
  RecordMoviePlayCommand(&writer, 9);
  TLHG::HGCommandWriter::PushCmd8074(&writer, 9);
  writer.BeginPacket(0x8075, 4);
  writer.EndPacket();
  writer.WriteEndPacket();

  // The second play to the same entity: kind 0x18073 and no entity handle.
  const tl_uint32* headers = reinterpret_cast<const tl_uint32*>(block + sizeof block) - 1;
  EXPECT_EQ(0x8072u, headers[0] & 0x1FFFFu);
  EXPECT_EQ(9u, headers[-1]);
  EXPECT_EQ(0x18073u, headers[-2]);
  EXPECT_EQ(0x18073u, headers[-3]);
  EXPECT_EQ(0x18074u, headers[-4]);
  EXPECT_EQ(0x8075u, headers[-5]);
  EXPECT_EQ(4u, headers[-6]);

  ZarnMovieTextureEntity entity(nullptr, 9, nullptr);
  TLHG::HGCommandReader reader;
  reader.Reset(block, sizeof block);
  std::vector<tl_uint32> codes;
  while (reader.NextPacket()) {
    codes.push_back(reader.code);
    EXPECT_TRUE(entity.ExecuteGameCommand(reader.code, &reader)) << std::hex << reader.code;
  }
  EXPECT_EQ((std::vector<tl_uint32>{0x8072, 0x8073, 0x8073, 0x8074, 0x8075}), codes);
  EXPECT_TRUE(entity.IsStopRequested());
  EXPECT_FALSE(entity.ExecuteGameCommand(0x8077, &reader));
  entity.Update(0.1f);
  entity.Update(0.1f);  // the path from the open command is opened
  ASSERT_NE(nullptr, factory.player);
  EXPECT_EQ("open m.wmv", factory.log[0]);
}

TEST_F(MovieTextureTest, TheUpdateCommandRunsTheStep) {
  alignas(16) tl_uint8 block[256];
  TLHG::HGCommandWriter writer;
  writer.Reset(block, sizeof block);
  ZarnMovieStatus status{7, 0.0f, 0.0f};
  writer.BeginPacket(kMovieCmdUpdate, 3);
  writer.PutF32(0.5f);
  writer.PutAddress(&status);
  writer.EndPacket();
  writer.WriteEndPacket();
  ZarnMovieTextureEntity entity(nullptr, 3, nullptr);
  TLHG::HGCommandReader reader;
  reader.Reset(block, sizeof block);
  ASSERT_TRUE(reader.NextPacket());
  EXPECT_TRUE(entity.DispatchCommand(reader.code, &reader));
  EXPECT_EQ(0u, status.state);
  EXPECT_EQ(0.5f, entity.GetStateTime());
}

}  // namespace movie_texture_test
