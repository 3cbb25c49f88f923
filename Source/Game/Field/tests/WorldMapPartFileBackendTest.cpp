// The map parts' backend over the engine's own services: model and texture files are
// registered with the file manager under their paths and released again, and a model
// capsule answers no resource before it completes.
#include <gtest/gtest.h>

#include "Source/Game/Field/WorldMapPartFileBackend.h"
#include "Source/Res/File/Kind/FileKindCaps.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace mapbackendtest {

using namespace NS_ZARN;

class MapPartFileBackendTest : public filetest::FileManFixture {};

TEST_F(MapPartFileBackendTest, FilesAreRegisteredByPathHeldAndReleased) {
  WorldMapPartFileBackend backend(nullptr);
  const char* model = "map:/m10_01_00_00/m1234B1A10.flver";
  void* file = backend.LoadModelFile(model);
  ASSERT_NE(file, nullptr);
  EXPECT_NE(dynamic_cast<FlverFileCap*>(static_cast<FileCap*>(file)), nullptr);
  EXPECT_TRUE(backend.IsFileHeld(model));
  EXPECT_NE(backend.GetFileState(file), FileCap::kComplete);
  EXPECT_EQ(backend.GetModelResource(file), nullptr);  // not loaded yet

  void* texture = backend.LoadTextureFile("tpfbnd:/m10_wall.tpf");
  ASSERT_NE(texture, nullptr);
  EXPECT_NE(dynamic_cast<TpfFileCap*>(static_cast<FileCap*>(texture)), nullptr);
  EXPECT_EQ(static_cast<FileCap*>(texture)->GetQueueIndex(), 3);

  man_->Update();  // the request goes out, its path lower-cased
  bool asked = false;
  for (const filetest::Request& r : port_.requests) asked = asked || r.path.find(u"m1234b1a10.flver") != std::u16string::npos;
  EXPECT_TRUE(asked);

  // Nothing of the graphics system or the properties: commands go nowhere, keys read false.
  backend.PushCmd56(1, 2);
  EXPECT_FALSE(backend.GetPropertyBool("MapTexDbg.DisableMaptpfbnd.m10"));

  for (FileCap* loading : LoadingCapsules()) port_.Post(loading, -256);
  man_->Update();
  backend.ReleaseFile(file);
  backend.ReleaseFile(texture);
  EXPECT_FALSE(backend.IsFileHeld(model));
  EXPECT_FALSE(backend.IsFileHeld("tpfbnd:/m10_wall.tpf"));
  EXPECT_FALSE(backend.WriteTextFile("", "x"));
}

TEST(MapPartFileBackend, TheGameManagersSwitchesTurnCreationOffAndHide) {
  WorldMapPartFileBackend backend(nullptr);
  EXPECT_FALSE(backend.IsMapPartCreationOff());  // no game manager
  EXPECT_EQ(backend.GetMapPartHiding(), 0);
  GameMan::Create();
  GameMan* game = GameMan::GetInstance();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(backend.IsMapPartCreationOff());
  game->breakCaptureSwitch = 1;
  EXPECT_TRUE(backend.IsMapPartCreationOff());
  game->breakCaptureSwitch = 0;
  game->mapPartSwitch = 1;
  EXPECT_TRUE(backend.IsMapPartCreationOff());
  game->mapPartHiding = 2;
  EXPECT_EQ(backend.GetMapPartHiding(), 2);
  GameMan::Destroy();
}

}  // namespace mapbackendtest
