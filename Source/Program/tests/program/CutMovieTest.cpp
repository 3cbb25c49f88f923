// Cut movies in the whole program, headless over the sample data beside the test program:
// the title's movie plays and ends by itself; then the graphics manager's movie plays the
// sample clip ("movww:/sample.wmv", movie 100 of the sample movie list) into the movie
// texture through its states to the end, and a movie whose file is missing (movie 101)
// ends as not playing within frames.
//
// The program starts afresh here, so this file comes before the field visits in the
// test program (the families those leave behind are not made twice in one process).
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <set>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Movie/MVMoviePlayer.h"
#include "Source/Movie/ZarnMovie.h"
#include "Source/Movie/ZarnMovieTextureEntity.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/GameFlowLinks.h"
#include "tools/moviegen/MovieGen.h"
#include "Source/Program/tests/program/ProgramTestClock.h"

namespace NS_ZARN {
namespace {

constexpr tl_int32 kSampleMovie = 100;
constexpr tl_int32 kMissingMovie = 101;

class CutMovieTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ZarnSystem::DeleteForTesting();
    SteamLocalReset();
    XLiveLocalResetInitialize();
  }
};

// The top-left pixel of the movie texture entity's current frame (0 while it has none),
// read while the graphics thread rests.
tl_uint32 FramePixel(HgManImp* graphics, tl_uint32 handle) {
  graphics->WaitForGraphicsThread();
  TLHG::HGSystem* system = graphics->GetHGSystem();
  auto* entity = dynamic_cast<ZarnMovieTextureEntity*>(system->GetEntityManager()->FindLiveEntity(handle));
  auto* frame = entity ? dynamic_cast<TLGR::TLTexture2D*>(entity->GetFrameTexture()) : nullptr;
  IDirect3DTexture9* texture = frame ? frame->GetD3DTexture() : nullptr;
  D3DLOCKED_RECT locked = {};
  if (!texture || texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) < 0) return 0;
  tl_uint32 pixel = 0;
  std::memcpy(&pixel, locked.pBits, 4);
  texture->UnlockRect(0);
  return pixel;
}

bool NearColour(tl_uint32 pixel, tl_uint32 rgb) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>(pixel >> shift & 0xFF), b = static_cast<int>(rgb >> shift & 0xFF);
    if (a - b > 24 || b - a > 24) return false;
  }
  return (pixel >> 24) == 0xFF;
}

TEST_F(CutMovieTest, TheSampleMoviePlaysToTheEndAndAMissingOneEndsAtOnce) {
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  ZarnHeadlessWindow window(-1);
  ZarnSystem::CreateManagers(&window);
  HgManImp* graphics = HgManImp::GetInstance();
  ASSERT_NE(nullptr, graphics);
  // The root step makes the movie with the menu renderer; the list arrives with its file.
  const double deadline = ProgramTestDeadline();
  for (int frame = 0; (frame < 600 || ProgramTestSeconds() < deadline) && !(graphics->GetZarnMovie() && graphics->GetZarnMovie()->IsListLoaded());
       ++frame) {
    ASSERT_TRUE(ZarnSystem::Frame());
  }
  ZarnMovie* movie = graphics->GetZarnMovie();
  ASSERT_NE(nullptr, movie);
  ASSERT_TRUE(movie->IsListLoaded());
  ASSERT_NE(nullptr, movie->GetList().Find(kSampleMovie));
  EXPECT_NE(0u, movie->GetEntity());

  // The title road plays its movie (movie 1, the same clip) and goes on when it ends.
  // The clips play in real time (four seconds); a minute is the bound.
  bool titleMovie = false;
  std::time_t until = std::time(nullptr) + 60;
  while (!(titleMovie && !movie->IsPlayingOrPreparing()) && std::time(nullptr) < until) {
    ASSERT_TRUE(ZarnSystem::Frame());
    titleMovie = titleMovie || movie->IsPlaying();
  }
  EXPECT_TRUE(titleMovie) << "the title's movie did not play";
  ASSERT_FALSE(movie->IsPlayingOrPreparing());

  // The sample clip, as the game flow asks for it.
  FlowLinks().PlayMovie(kSampleMovie, 1280, 720);
  EXPECT_TRUE(movie->IsStartPending());
  EXPECT_TRUE(FlowLinks().IsMoviePlaying());
  std::set<tl_uint32> states;
  tl_float32 furthest = 0.0f;
  tl_uint32 pixel = 0;
  until = std::time(nullptr) + 60;
  while (movie->IsPlayingOrPreparing() && std::time(nullptr) < until) {
    ASSERT_TRUE(ZarnSystem::Frame());
    states.insert(movie->GetSeenState());
    if (movie->GetPosition() > furthest) furthest = movie->GetPosition();
    if (!pixel && movie->GetSeenState() == 4) pixel = FramePixel(graphics, movie->GetEntity());
  }
  EXPECT_FALSE(movie->IsPlayingOrPreparing()) << "the clip ends within the minute";
  EXPECT_TRUE(states.count(4)) << "the movie played";
  EXPECT_GT(furthest, 0.0f);
  EXPECT_TRUE(NearColour(pixel, MovieGen::kBarColours[0])) << std::hex << pixel;
  // Back to waiting for the next movie.
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(ZarnSystem::Frame());
  EXPECT_EQ(1u, movie->GetSeenState());
  EXPECT_FALSE(FlowLinks().IsMoviePlaying());

  // A movie whose file is not there fails to open and ends as not playing.
  states.clear();
  FlowLinks().PlayMovie(kMissingMovie, 1280, 720);
  EXPECT_TRUE(FlowLinks().IsMoviePlaying());
  int frames = 0;
  while (FlowLinks().IsMoviePlaying() && frames < 10) {
    ASSERT_TRUE(ZarnSystem::Frame());
    states.insert(movie->GetSeenState());
    ++frames;
  }
  EXPECT_FALSE(FlowLinks().IsMoviePlaying());
  EXPECT_LE(frames, 5);
  EXPECT_TRUE(states.count(6)) << "the open failed";
  EXPECT_FALSE(states.count(4));

  // The shutdown's release of the movie ends a playing movie with its entity: here a
  // movie played by the player's streaming thread, as with a window.
  Movie::MVGetMovieConfig().headless = false;
  FlowLinks().PlayMovie(kSampleMovie, 1280, 720);
  until = std::time(nullptr) + 60;
  while (!movie->IsPlaying() && std::time(nullptr) < until) ASSERT_TRUE(ZarnSystem::Frame());
  ASSERT_TRUE(movie->IsPlaying());
  const tl_uint32 handle = movie->GetEntity();
  graphics->ReleaseMovie();
  EXPECT_FALSE(FlowLinks().IsMoviePlaying());
  ASSERT_TRUE(ZarnSystem::Frame());
  ASSERT_TRUE(ZarnSystem::Frame());
  graphics->WaitForGraphicsThread();
  EXPECT_EQ(nullptr, graphics->GetHGSystem()->GetEntityManager()->FindLiveEntity(handle));
  ZarnSystem::DeleteForTesting();
}

}  // namespace
}  // namespace NS_ZARN
