/*
 * Exercises the movie player and its texture renderer against the fixture's device and clock. The
 * tests move time on with clock_.Advance and let the player act on it with Update, so playback
 * needs both steps to progress. Players come from Create and go back through Destroy, while a
 * texture got from GetCurrentTexture carries a reference the test has to release. The renderer
 * tests feed hand-made types and samples straight in, with no player or clip.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "Platform/Movie/MovieGraph.h"
#include "Source/Movie/MVTextureRenderer.h"
#include "Source/Movie/tests/MovieTestSupport.h"

namespace movie_player_test {

using namespace movietest;
using Movie::CTextureRenderer;
using Movie::MVMoviePlayer;

class MoviePlayerTest : public MovieFixture {
 protected:
  // Opens a ring of 4 with a minimum of 2 and starts the sample clip without looping; the caller
  // still has to call Run and, at the end, Destroy. The checks are EXPECT because ASSERT returns
  // without a value and only compiles in void functions.
  MVMoviePlayer* Started() {
    MVMoviePlayer* player = MVMoviePlayer::Create();
    EXPECT_TRUE(player->Open(OpenParam(4, 2)));
    const std::u16string path = Wide(SampleClipPath());
    EXPECT_TRUE(player->Start(path.c_str(), Movie::MVStartParam{}));
    return player;
  }
};

TEST_F(MoviePlayerTest, RingSizeAndMinimumRules) {
  struct Case {
    tl_uint32 count, minimum, wantCount, wantMinimum;
  };
  // In these cases counts of 4 and 6 are kept while 1, 2, 3 and 9 become 6, and minimums of 1 and
  // 2 are kept while 0 and 5 become 3. So {1, 5} ends as a ring of 6 with a minimum of 3.
  const Case cases[] = {{4, 2, 4, 2}, {9, 2, 6, 2}, {3, 0, 6, 3}, {2, 2, 6, 2}, {1, 5, 6, 3}, {6, 1, 6, 1}};
  for (const Case& c : cases) {
    MVMoviePlayer* player = MVMoviePlayer::Create();
    ASSERT_TRUE(player->Open(OpenParam(c.count, c.minimum)));
    EXPECT_EQ(c.wantCount, player->GetRingSize()) << c.count << "/" << c.minimum;
    EXPECT_EQ(c.wantMinimum, player->GetMinimumCount()) << c.count << "/" << c.minimum;
    // An open player holds one device-lost handler, and Destroy alone must take it back, as Close
    // is not called here.
    EXPECT_EQ(baseHandlers_ + 1, device_->CountDeviceLostHandlers());
    MVMoviePlayer::Destroy(player);
    EXPECT_EQ(baseHandlers_, device_->CountDeviceLostHandlers());
  }
}

TEST_F(MoviePlayerTest, RendererTextureSizesFollowTheDeviceCaps) {
  struct Case {
    DWORD caps2, textureCaps;
    tl_uint32 width, height;
    bool dynamic;
  };
  // Power-of-two sizes are used only when POW2 stands without NONPOW2CONDITIONAL: 640 x 360 is
  // then rounded up to 1024 x 512. The conditional flag keeps the real size but rules out a
  // dynamic texture, even though the device offers them.
  const Case cases[] = {
      {D3DCAPS2_DYNAMICTEXTURES, D3DPTEXTURECAPS_POW2, 1024, 512, true},
      {D3DCAPS2_DYNAMICTEXTURES, D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, 640, 360, false},
      {D3DCAPS2_DYNAMICTEXTURES, 0, 640, 360, true},
      {0, 0, 640, 360, false},
  };
  for (const Case& c : cases) {
    D3D9LocalSetTextureCaps(c.caps2, c.textureCaps);
    CTextureRenderer renderer(device_->GetD3DDevice());
    PFMovie::MediaType type;
    type.major = PFMovie::kMajorVideo;
    type.subtype = PFMovie::kSubRGB24;
    type.formatType = PFMovie::kFormatVideoInfo;
    type.width = 640;
    type.height = -360;  // top-down types give their height as the absolute value
    type.bitCount = 24;
    ASSERT_EQ(PFMovie::kOk, renderer.SetMediaType(&type));
    EXPECT_EQ(c.width, renderer.GetTextureWidth());
    EXPECT_EQ(c.height, renderer.GetTextureHeight());
    EXPECT_EQ(c.dynamic, renderer.IsDynamic());
    EXPECT_EQ(360u, renderer.GetVideoHeight());
    EXPECT_EQ(1920u, renderer.GetSourcePitch());
    EXPECT_EQ(22u, renderer.GetTextureFormat());
  }
}

TEST_F(MoviePlayerTest, RendererRefusesOtherTypesAndShortOrForeignSamples) {
  CTextureRenderer renderer(device_->GetD3DDevice());
  PFMovie::MediaType type;
  type.major = PFMovie::kMajorVideo;
  type.subtype = PFMovie::kSubRGB32;
  type.formatType = PFMovie::kFormatVideoInfo;
  type.width = 2;
  type.height = 2;
  EXPECT_EQ(PFMovie::kErrPointer, renderer.CheckMediaType(nullptr));
  // From here each refused type differs from an accepted one in a single field: subtype, format
  // type, major type, then width.
  EXPECT_EQ(PFMovie::kErrFail, renderer.CheckMediaType(&type));
  EXPECT_NE(PFMovie::kOk, renderer.SetMediaType(&type));
  type.subtype = PFMovie::kSubRGB24;
  type.formatType = PFMovie::kFormatWaveFormatEx;
  EXPECT_EQ(PFMovie::kErrInvalidArg, renderer.CheckMediaType(&type));
  type.formatType = PFMovie::kFormatVideoInfo;
  type.major = PFMovie::kMajorAudio;
  EXPECT_EQ(PFMovie::kErrFail, renderer.CheckMediaType(&type));
  type.major = PFMovie::kMajorVideo;
  type.width = 4097;
  EXPECT_EQ(PFMovie::kErrTypeNotAccepted, renderer.SetMediaType(&type)) << "frames above 4096 are refused";
  type.width = 2;
  ASSERT_EQ(PFMovie::kOk, renderer.SetMediaType(&type));

  // A 2 x 2 sample needs 2 rows of the 8-byte source pitch.
  std::vector<tl_uint8> bytes(16, 0x40);
  PFMovie::MediaSample sample;
  sample.data = bytes.data();
  // Two 3-byte pixels make 6 bytes, padded to a pitch of 8, so two rows need 16 and this sample is
  // one byte short.
  sample.size = 15;
  EXPECT_EQ(PFMovie::kErrPointer, renderer.DoRenderSample(nullptr));
  EXPECT_EQ(PFMovie::kErrFail, renderer.DoRenderSample(&sample));
  PFMovie::MediaType other = type;
  other.width = 4;
  sample.size = 16;
  sample.type = &other;
  EXPECT_EQ(PFMovie::kErrFail, renderer.DoRenderSample(&sample));
  EXPECT_FALSE(renderer.HasFrame());
  EXPECT_EQ(nullptr, renderer.CopyFrame());
  sample.type = &type;
  EXPECT_EQ(PFMovie::kOk, renderer.DoRenderSample(&sample));
  EXPECT_TRUE(renderer.HasFrame());
  IDirect3DTexture9* frame = renderer.CopyFrame();
  ASSERT_NE(nullptr, frame);
  // Every source byte is 0x40, so each colour is 0x40; the alpha byte is filled with 0xFF, as the
  // source has none.
  EXPECT_EQ(0xFF404040u, TexturePixel(frame, 1, 1));
  EXPECT_NE(frame, renderer.CopyFrame()) << "the two textures alternate";
}

TEST_F(MoviePlayerTest, ConversionTurnsBottomUpBgrUprightInBothFormats) {
  // Source rows bottom-up: row 0 is the bottom of the picture. Pixels are blue, green, red.
  const tl_uint8 bgr[2][2][3] = {{{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}}, {{0x70, 0x80, 0x90}, {0xA0, 0xB0, 0xC8}}};
  std::vector<tl_uint8> source(16, 0);  // pitch 8
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 2; ++x) {
      for (int c = 0; c < 3; ++c) source[row * 8 + x * 3 + c] = bgr[row][x][c];
    }
  }
  auto argb = [](tl_uint32 r, tl_uint32 g, tl_uint32 b) { return 0xFF000000u | r << 16 | g << 8 | b; };
  // The upper left result pixel comes from source row 1: blue 0x70, green 0x80, red 0x90. That is
  // 0xFF908070 in the first format, and in the second 0x8000 | 18 << 10 | 16 << 5 | 14 = 0xCA0E.
  auto x1r5 = [](tl_uint32 r, tl_uint32 g, tl_uint32 b) { return 0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); };
  struct Case {
    tl_uint32 format, bytes;
  };
  for (const Case c : {Case{22, 4}, Case{25, 2}}) {
    // The destination pitch of 16 is wider than either row, 8 or 4 bytes, so rows placed without
    // regard to the pitch would fail the comparison.
    std::vector<tl_uint8> dest(2 * 16, 0);
    ASSERT_TRUE(CTextureRenderer::ConvertFrame(source.data(), 8, 2, 2, c.format, dest.data(), 16));
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        const tl_uint8* px = bgr[1 - y][x];
        tl_uint32 got = 0;
        std::memcpy(&got, dest.data() + y * 16 + x * c.bytes, c.bytes);
        const tl_uint32 want = c.format == 22 ? argb(px[2], px[1], px[0]) : x1r5(px[2], px[1], px[0]);
        EXPECT_EQ(want, got) << c.format << " " << x << "," << y;
      }
    }
  }
  // Filled with a marker, so a write to the first byte by the refused conversion would show.
  std::vector<tl_uint8> dest(32, 0xEE);
  EXPECT_FALSE(CTextureRenderer::ConvertFrame(source.data(), 8, 2, 2, 21, dest.data(), 16));
  EXPECT_EQ(0xEE, dest[0]) << "other formats convert nothing";
}

TEST_F(MoviePlayerTest, PlaysTheClipIntoTheRingAndStopsAtTheStartWhenItCompletes) {
  MVMoviePlayer* player = Started();
  EXPECT_EQ(MVMoviePlayer::kStateStarted, player->GetPlayerState());
  EXPECT_FALSE(player->IsFinished());
  TLGR::TLTexture2D* texture = nullptr;
  EXPECT_FALSE(player->GetCurrentTexture(&texture)) << "no frame before Run";
  ASSERT_TRUE(player->Run());
  EXPECT_FALSE(player->Run()) << "only a stopped graph is run";
  EXPECT_TRUE(player->GetDeviceLostManager()->IsActive());
  player->Update();
  ASSERT_TRUE(player->GetCurrentTexture(&texture));
  EXPECT_EQ(1u, player->GetRingIndex());
  EXPECT_EQ(320u, texture->GetWidth());
  EXPECT_TRUE(NearColour(TexturePixel(texture->GetD3DTexture(), 0, 0), MovieGen::kBarColours[0]))
      << std::hex << TexturePixel(texture->GetD3DTexture(), 0, 0);
  EXPECT_TRUE(NearColour(TexturePixel(texture->GetD3DTexture(), 319, 0), MovieGen::kBarColours[7]));
  texture->ReleaseReference();

  clock_.Advance(0.5);
  player->Update();
  EXPECT_NEAR(0.5f, player->GetPosition(), 1e-4);
  // The bound turns a clip that never completes into a failed check instead of an endless loop;
  // together with the half second above, up to 3 seconds pass.
  for (int i = 0; i < 5 && !player->IsFinished(); ++i) {
    clock_.Advance(0.5);
    player->Update();
  }
  EXPECT_TRUE(player->IsFinished());
  EXPECT_TRUE(player->IsEnded());
  EXPECT_TRUE(player->IsStopped());
  EXPECT_FALSE(player->GetDeviceLostManager()->IsActive());
  // Completion stops and rewinds, so the position reads 0 again; IsFinished, not the position,
  // tells a finished movie from one that hasn't begun.
  EXPECT_EQ(0.0f, player->GetPosition());
  int64_t position = -1;
  player->GetGraph()->GetCurrentPosition(&position);
  EXPECT_EQ(0, position) << "rewound to the start";
  EXPECT_TRUE(player->Close());
  EXPECT_FALSE(player->Close());
  MVMoviePlayer::Destroy(player);
}

// The configured sound output: a player opens one renderer with its graph, the graph's
// audio reaches it as the clip plays, and Close gives it back once the graph is gone.
class CountingAudioOut : public Movie::MVMovieAudioOut {
 public:
  class Renderer : public PFMovie::AudioRenderer {
   public:
    void DeliverAudio(const float*, int32_t frames, int32_t channels) override {
      this->frames += frames;
      this->channels = channels;
    }
    long frames = 0;
    int channels = 0;
  };
  PFMovie::AudioRenderer* OpenAudio() override {
    ++opened;
    open = new Renderer();
    return open;
  }
  void CloseAudio(PFMovie::AudioRenderer* renderer) override {
    ++closed;
    EXPECT_EQ(open, renderer);
    // Saved before the delete, as the test checks the count after Close.
    heard = open->frames;
    delete renderer;
    open = nullptr;
  }
  Movie::MVMovieAudioTotals GetTotals() override { return {}; }
  int opened = 0, closed = 0;
  long heard = 0;
  Renderer* open = nullptr;
};

TEST_F(MoviePlayerTest, TheClipsSoundGoesToTheConfiguredOutputUntilClose) {
  CountingAudioOut out;
  // The configuration outlives this test's local output, so the pointer is set back to null below,
  // before out goes away.
  Movie::MVGetMovieConfig().audio = &out;
  MVMoviePlayer* player = Started();
  ASSERT_EQ(1, out.opened);
  ASSERT_TRUE(player->Run());
  for (int i = 0; i < 6 && !player->IsFinished(); ++i) {
    clock_.Advance(0.5);
    player->Update();
  }
  EXPECT_TRUE(player->IsFinished());
  ASSERT_NE(nullptr, out.open);
  EXPECT_EQ(1, out.open->channels);
  EXPECT_GT(out.open->frames, PFMovie::kAudioRate * 8 / 10) << "about the clip's second of sound";
  // Finishing does not give the renderer back; Close does, as the next two checks show.
  EXPECT_EQ(0, out.closed);
  EXPECT_TRUE(player->Close());
  EXPECT_EQ(1, out.closed);
  EXPECT_GT(out.heard, 0);
  MVMoviePlayer::Destroy(player);
  // Without an output the clip plays silently.
  Movie::MVGetMovieConfig().audio = nullptr;
  player = Started();
  ASSERT_TRUE(player->Run());
  clock_.Advance(0.5);
  player->Update();
  EXPECT_TRUE(player->Close());
  EXPECT_EQ(1, out.opened);
  MVMoviePlayer::Destroy(player);
}

TEST_F(MoviePlayerTest, LoopingRewindsAndGoesOn) {
  MVMoviePlayer* player = MVMoviePlayer::Create();
  ASSERT_TRUE(player->Open(OpenParam(4, 2)));
  Movie::MVStartParam start = {};
  start.loop = 1;
  const std::u16string path = Wide(SampleClipPath());
  ASSERT_TRUE(player->Start(path.c_str(), start));
  player->Run();
  // Four steps of half a second make 2 seconds, about twice the clip's length, so without looping
  // the movie would have finished by now.
  for (int i = 0; i < 4; ++i) {
    clock_.Advance(0.5);
    player->Update();
  }
  EXPECT_FALSE(player->IsFinished());
  EXPECT_FALSE(player->IsEnded());
  EXPECT_TRUE(player->GetDeviceLostManager()->IsActive());
  MVMoviePlayer::Destroy(player);
}

TEST_F(MoviePlayerTest, DeviceLossPausesARunningGraphAndTheResetResumesOnlyAnActiveOne) {
  for (bool active : {true, false}) {
    MVMoviePlayer* player = Started();
    player->Run();
    player->Update();
    // Stop makes the manager inactive, which is the second case: the loss finds the graph stopped
    // and the reset must leave it so.
    if (!active) player->Stop();
    Movie::CDeviceLostManager* manager = player->GetDeviceLostManager();
    manager->OnLost();
    EXPECT_TRUE(manager->IsLost());
    tl_int32 state = -1;
    player->GetGraph()->GetState(0, &state);
    EXPECT_EQ(active ? PFMovie::kStatePaused : PFMovie::kStateStopped, state);
    TLGR::TLTexture2D* texture = nullptr;
    EXPECT_FALSE(player->GetCurrentTexture(&texture)) << "the ring's textures were released";
    // Asks for the opposite of the present setting; if it took effect while lost, the reset below
    // would act on the wrong one.
    manager->SetActive(!active);
    EXPECT_EQ(active, manager->IsActive()) << "changes are ignored while lost";
    manager->OnReset();
    EXPECT_FALSE(manager->IsLost());
    player->GetGraph()->GetState(0, &state);
    EXPECT_EQ(active ? PFMovie::kStateRunning : PFMovie::kStateStopped, state);
    if (active) {
      clock_.Advance(0.1);
      player->Update();
      EXPECT_TRUE(player->GetCurrentTexture(&texture)) << "frames come again after the reset";
      if (texture) texture->ReleaseReference();
    }
    MVMoviePlayer::Destroy(player);
  }
}

TEST_F(MoviePlayerTest, StartFailuresCloseThePlayer) {
  std::string damaged = ::testing::TempDir() + "movie_damaged.wmv";
  FILE* f = std::fopen(damaged.c_str(), "wb");
  std::fputs("not a movie at all", f);
  std::fclose(f);
  // A missing file, a file that is no movie and an empty path: each must fail in the same way.
  for (const std::string& path : {std::string("/nonexistent/movie.wmv"), damaged, std::string()}) {
    MVMoviePlayer* player = MVMoviePlayer::Create();
    ASSERT_TRUE(player->Open(OpenParam(4, 2)));
    const std::u16string wide = Wide(path);
    EXPECT_FALSE(player->Start(wide.c_str(), Movie::MVStartParam{})) << path;
    EXPECT_EQ(nullptr, player->GetGraph());
    // Checked before Destroy: the failed Start has itself dropped the graph and the device-lost
    // handler.
    EXPECT_EQ(baseHandlers_, device_->CountDeviceLostHandlers());
    // A failed start also reads as finished, so IsFinished alone can't stand for success.
    EXPECT_TRUE(player->IsFinished());
    MVMoviePlayer::Destroy(player);
  }
  MVMoviePlayer* player = MVMoviePlayer::Create();
  Movie::MVOpenParam none = OpenParam(4, 2);
  none.device = nullptr;
  EXPECT_FALSE(player->Open(none));
  MVMoviePlayer::Destroy(player);
}

}  // namespace movie_player_test
