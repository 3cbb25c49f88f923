/*
 * Steps a movie texture entity by hand: a test builds one on the stack, gives it a path and play
 * or stop requests, and calls Update or UpdateWithStatus. An update works in its current state and
 * may request another, which the next update enters, so an expected state shows up one call after
 * the step that asked for it. The fixture's clock is moved separately from the dt passed in. The
 * last two tests reach the same entity through recorded command blocks, read back packet by
 * packet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "Source/Movie/ZarnMovieTextureEntity.h"
#include "Source/Movie/tests/MovieTestSupport.h"

namespace movie_texture_test {

using namespace NS_ZARN;

class MovieTextureTest : public movietest::MovieFixture {};

// The times are sums of 0.5 and 0.25, which floats hold exactly, so they can be compared for
// equality.
TEST_F(MovieTextureTest, StateChangesTakeEffectAtTheNextUpdate) {
  ZarnMovieTextureEntity entity(nullptr, 1, nullptr);
  entity.Update(0.5f);  // state 0 requests 1
  EXPECT_EQ(0, entity.GetState());
  EXPECT_EQ(1, entity.GetRequestedState());
  EXPECT_EQ(0.5f, entity.GetStateTime());
  entity.Update(0.25f);  // the switch restarts the time: it equals this update's dt
  EXPECT_EQ(1, entity.GetState());
  EXPECT_EQ(0.25f, entity.GetStateTime());
  // A requested state of 0 means that no request is open: the switch has used it up.
  EXPECT_EQ(0, entity.GetRequestedState());
  entity.Update(0.25f);  // no request: the time only grows
  EXPECT_EQ(0.5f, entity.GetStateTime());
  EXPECT_TRUE(entity.RequestState(1));  // the current state again: no restart
  entity.Update(0.25f);
  EXPECT_EQ(1, entity.GetState());
  EXPECT_EQ(0.75f, entity.GetStateTime());
  // The request for the current state was used up too, though nothing switched.
  EXPECT_EQ(0, entity.GetRequestedState());
}

// The two requests exclude each other: setting one clears the other, so the last one set holds.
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
  // The odd starting values show which fields an update writes: 99 and the position 9 are
  // overwritten at once, while the state time 7 stays until the movie plays.
  ZarnMovieStatus status{99, 7.0f, 9.0f};
  entity.UpdateWithStatus(&status, 0.1f);  // 0 -> requests 1
  EXPECT_EQ(0u, status.state);
  EXPECT_EQ(0.0f, status.position);
  EXPECT_EQ(7.0f, status.stateTime) << "the time is written only while playing";
  entity.UpdateWithStatus(&status, 0.1f);  // 1: no path yet
  entity.UpdateWithStatus(&status, 0.1f);
  EXPECT_EQ(1u, status.state);
  EXPECT_EQ(nullptr, entity.GetPlayer());

  const std::u16string path = movietest::Wide(movietest::SampleClipPath());
  entity.SetPendingPath(path.c_str());
  entity.UpdateWithStatus(&status, 0.1f);  // 1: makes, opens and starts the player, requests 2
  ASSERT_NE(nullptr, entity.GetPlayer());
  EXPECT_EQ(path, std::u16string(entity.GetCurrentPath().c_str()));
  // The test passes no sizes; the entity itself asks for a ring of 4 with a minimum of 2 when it
  // opens the player.
  EXPECT_EQ(4u, entity.GetPlayer()->GetRingSize());
  EXPECT_EQ(2u, entity.GetPlayer()->GetMinimumCount());
  entity.UpdateWithStatus(&status, 0.1f);  // 2: started -> 3
  EXPECT_EQ(2u, status.state);
  entity.UpdateWithStatus(&status, 0.1f);  // 3: no request, waits
  entity.UpdateWithStatus(&status, 0.1f);
  EXPECT_EQ(3u, status.state);
  entity.SetPlayRequested();
  entity.UpdateWithStatus(&status, 0.1f);  // 3: runs, requests 4
  // The player already runs at the end of this update, although state 4 is only entered by the
  // next one.
  EXPECT_TRUE(entity.GetPlayer()->IsRunning());
  clock_.Advance(0.1);
  entity.UpdateWithStatus(&status, 0.1f);  // 4
  EXPECT_EQ(4u, status.state);
  // This is the ninth update of 0.1, but entering state 4 restarted the time, so it is 0.1 and not
  // 0.9.
  EXPECT_FLOAT_EQ(0.1f, status.stateTime);
  // The clock has moved once since the player started, by 0.1 s, and that is the position.
  EXPECT_NEAR(0.1f, status.position, 1e-4);
  ASSERT_NE(nullptr, entity.GetFrameTexture());
  EXPECT_EQ(entity.GetFrameTexture(), entity.GetTexture());
  TLGR::TLTexture2D* shown = static_cast<TLGR::TLTexture2D*>(entity.GetTexture());
  EXPECT_TRUE(NearColour(TexturePixel(shown->GetD3DTexture(), 0, 0), MovieGen::kBarColours[0]));

  // Frames: the newest shown, the one before kept for one more update.
  TLGR::TLTextureBase* first = entity.GetFrameTexture();
  clock_.Advance(0.1);
  entity.UpdateWithStatus(&status, 0.1f);
  EXPECT_EQ(first, entity.GetPreviousFrameTexture());
  EXPECT_NE(first, entity.GetFrameTexture());

  // The loop stops at the first update outside state 4; one more would already leave state 5. The
  // bound of 20 updates, 2 s of clock time, makes a clip that never ends fail the test instead of
  // hanging it.
  for (int i = 0; i < 20 && status.state == 4u; ++i) {
    clock_.Advance(0.1);
    entity.UpdateWithStatus(&status, 0.1f);
  }
  EXPECT_EQ(5u, status.state) << "the clip has finished";
  EXPECT_EQ(0.0f, status.position);
  entity.UpdateWithStatus(&status, 0.1f);  // 5 -> 1
  EXPECT_EQ(nullptr, entity.GetPlayer());
  EXPECT_EQ(nullptr, entity.GetFrameTexture());
  EXPECT_EQ(nullptr, entity.GetPreviousFrameTexture());
  EXPECT_TRUE(entity.GetCurrentPath().empty());
  EXPECT_EQ(1u, status.state);
  // Back at the count from SetUp: the played movie has left no device lost handler behind.
  EXPECT_EQ(baseHandlers_, device_->CountDeviceLostHandlers());
}

TEST_F(MovieTextureTest, AStopRequestEndsPlaybackThroughFinished) {
  ZarnMovieTextureEntity entity(nullptr, 1, nullptr);
  const std::u16string path = movietest::Wide(movietest::SampleClipPath());
  entity.SetPendingPath(path.c_str());
  // Requested before the player exists, the play request is kept until state 3 looks for it, so
  // the entity does not wait there.
  entity.SetPlayRequested();
  ZarnMovieStatus status{};
  // The six updates run in states 0, 1, 2, 3, 4 and 4. The clock stands still throughout this
  // test, so it is the stop request that ends playback and not the end of the clip.
  for (int i = 0; i < 6; ++i) entity.UpdateWithStatus(&status, 0.1f);
  EXPECT_EQ(4u, status.state);
  entity.SetStopRequested();
  entity.UpdateWithStatus(&status, 0.1f);  // 4: stops
  entity.UpdateWithStatus(&status, 0.1f);  // 4: finished -> 5
  entity.UpdateWithStatus(&status, 0.1f);
  EXPECT_EQ(5u, status.state);
  entity.UpdateWithStatus(&status, 0.1f);
  EXPECT_EQ(1u, status.state);
}

TEST_F(MovieTextureTest, FailuresEndInStateSixAndReturnToWaiting) {
  auto write = [](const std::string& name, const std::vector<tl_uint8>& bytes) {
    const std::string path = ::testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  };
  // The cut file below takes the first 100 bytes, so the encoded clip must be at least that long.
  std::vector<tl_uint8> clip = MovieGen::Encode(MovieGen::Params{}, nullptr);
  const std::string text = write("movie_texture_text.wmv", std::vector<tl_uint8>(300, 'x'));
  const std::string cut = write("movie_texture_cut.wmv", std::vector<tl_uint8>(clip.begin(), clip.begin() + 100));
  // The first 6000 bytes stay intact; after them every 13th byte is changed, since an XOR with a
  // value other than zero never gives the same byte back.
  for (size_t i = 6000; i < clip.size(); i += 13) clip[i] ^= 0xA5;
  const std::string damaged = write("movie_texture_damaged.wmv", clip);
  struct Case {
    std::string path;
    bool mayFinish;  // damaged packets may still decode (concealed) to the end
  };
  for (const Case& c : {Case{"/nonexistent/a.wmv", false}, Case{text, false}, Case{cut, false}, Case{damaged, true}}) {
    SCOPED_TRACE(c.path);
    ZarnMovieTextureEntity entity(nullptr, 1, nullptr);
    const std::u16string wide = movietest::Wide(c.path);
    entity.SetPendingPath(wide.c_str());
    entity.SetPlayRequested();
    ZarnMovieStatus status{};
    bool ended = false;
    // State 1 alone cannot end the loop, because the entity also passes through it before it opens
    // the file. It counts only once a failure, or an allowed finish, has been seen.
    for (int i = 0; i < 60 && !(ended && status.state == 1u); ++i) {
      clock_.Advance(0.1);
      entity.UpdateWithStatus(&status, 0.1f);
      // Remembered across updates, because status.state is overwritten by each one and the end
      // state is soon left for state 1.
      ended = ended || status.state == 6u || (c.mayFinish && status.state == 5u);
      if (!c.mayFinish) {
        EXPECT_NE(5u, status.state) << "a movie that cannot play has not finished";
      }
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(1u, status.state);
    EXPECT_EQ(nullptr, entity.GetPlayer());
    EXPECT_EQ(baseHandlers_, device_->CountDeviceLostHandlers());
  }
  // Without a device no player opens.
  Movie::MVGetMovieConfig().device = nullptr;
  ZarnMovieTextureEntity entity(nullptr, 1, nullptr);
  const std::u16string path = movietest::Wide(movietest::SampleClipPath());
  entity.SetPendingPath(path.c_str());
  // The updates run in state 0, in state 1, where the open fails, and in state 6. No play request
  // is needed to get there.
  for (int i = 0; i < 3; ++i) entity.Update(0.1f);
  EXPECT_EQ(6, entity.GetState());
}

TEST_F(MovieTextureTest, CommandsThroughTheStream) {
  alignas(16) tl_uint8 block[1024];
  TLHG::HGCommandWriter writer;
  writer.Reset(block, sizeof block);
  const ZarnMoviePlayParam param = {1280.0f, 720.0f, 0.5f, 1, {0, 0, 0}};
  const std::u16string path = movietest::Wide(movietest::SampleClipPath());
  RecordMovieOpenCommand(&writer, 9, path.c_str(), param);
  RecordMoviePlayCommand(&writer, 9);
  RecordMoviePlayCommand(&writer, 9);
  TLHG::HGCommandWriter::PushCmd8074(&writer, 9);
  // Recorded by hand for entity 4, with an empty body. The change of entity makes the writer put a
  // handle into the block again.
  writer.BeginPacket(0x8075, 4);
  writer.EndPacket();
  // Ends the block, so that the NextPacket loop below stops after the five commands.
  writer.WriteEndPacket();

  // The second play to the same entity: kind 0x18073 and no entity handle.
  const tl_uint32* headers = reinterpret_cast<const tl_uint32*>(block + sizeof block) - 1;
  // Headers are read downwards from the end of the block. Bit 16 marks a command to the same
  // entity as the one before, which has no handle word; the mask keeps that bit and the 16-bit
  // code and drops what lies above.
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
    // The loop hands over each packet without looking at its entity, so the command for entity 4
    // runs here as well.
    EXPECT_TRUE(entity.ExecuteGameCommand(reader.code, &reader)) << std::hex << reader.code;
  }
  // The reader gives the bare code: 0x18073 in the block arrives as 0x8073.
  EXPECT_EQ((std::vector<tl_uint32>{0x8072, 0x8073, 0x8073, 0x8074, 0x8075}), codes);
  // The stop command came after both plays, so it is the request that holds.
  EXPECT_TRUE(entity.IsStopRequested());
  // A code the entity does not know is answered with false.
  EXPECT_FALSE(entity.ExecuteGameCommand(0x8077, &reader));
  EXPECT_EQ(0.5f, entity.GetPlayParam().volume);
  EXPECT_EQ(1, entity.GetPlayParam().flag);
  entity.Update(0.1f);
  entity.Update(0.1f);  // the path from the open command is opened
  ASSERT_NE(nullptr, entity.GetPlayer());
  EXPECT_EQ(path, std::u16string(entity.GetCurrentPath().c_str()));

  // An open command with an empty path clears the request: the idle state starts nothing.
  ZarnMovieTextureEntity idle(nullptr, 9, nullptr);
  idle.SetPendingPath(path.c_str());
  alignas(16) tl_uint8 block2[256];
  writer.Reset(block2, sizeof block2);
  RecordMovieOpenCommand(&writer, 9, u"", param);
  writer.WriteEndPacket();
  reader.Reset(block2, sizeof block2);
  ASSERT_TRUE(reader.NextPacket());
  EXPECT_TRUE(idle.ExecuteGameCommand(reader.code, &reader));
  EXPECT_FALSE(idle.IsStopRequested());
  // Were the path still pending, the second update would open it and the third would be in state
  // 2.
  for (int i = 0; i < 3; ++i) idle.Update(0.1f);
  EXPECT_EQ(1, idle.GetState());
  EXPECT_EQ(nullptr, idle.GetPlayer());
}

TEST_F(MovieTextureTest, TheUpdateCommandRunsTheStep) {
  alignas(16) tl_uint8 block[256];
  TLHG::HGCommandWriter writer;
  writer.Reset(block, sizeof block);
  ZarnMovieStatus status{7, 0.0f, 0.0f};
  writer.BeginPacket(kMovieCmdUpdate, 3);
  writer.PutF32(0.5f);
  // The block carries the address and not the values, so status must live until the command has
  // run. The time step is put first and the address second, the order in which the command is
  // read.
  writer.PutAddress(&status);
  writer.EndPacket();
  writer.WriteEndPacket();
  ZarnMovieTextureEntity entity(nullptr, 3, nullptr);
  TLHG::HGCommandReader reader;
  reader.Reset(block, sizeof block);
  ASSERT_TRUE(reader.NextPacket());
  EXPECT_TRUE(entity.DispatchCommand(reader.code, &reader));
  // The 7 is overwritten through the recorded address, and the 0.5 from the block becomes the
  // state time.
  EXPECT_EQ(0u, status.state);
  EXPECT_EQ(0.5f, entity.GetStateTime());
}

}  // namespace movie_texture_test
