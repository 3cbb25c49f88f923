// The map parts' backend over the engine's own services: model and texture files are
// registered with the file manager under their paths and released again, and a model
// capsule answers no resource before it completes.
#include <gtest/gtest.h>

#include "Source/Field/WorldMapPartFileBackend.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Res/Model/FlverResCap.h"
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

  // The texture residency's packs: texture-pack capsules on queue 3, filed under their
  // paths; the same path twice is the same capsule with two references.
  PartTextureFileLinks textures;
  void* texture = textures.OpenFileCapsule("tpfbnd:/m10_wall.tpf");
  ASSERT_NE(texture, nullptr);
  EXPECT_NE(dynamic_cast<TpfFileCap*>(static_cast<FileCap*>(texture)), nullptr);
  EXPECT_EQ(static_cast<FileCap*>(texture)->GetQueueIndex(), 3);
  EXPECT_EQ(textures.OpenFileCapsule("tpfbnd:/m10_wall.tpf"), texture);
  EXPECT_FALSE(textures.IsCapsuleLoaded(texture));
  EXPECT_EQ(textures.GetHeld(), (std::map<std::string, tl_int32>{{"tpfbnd:/m10_wall.tpf", 2}}));

  man_->Update();  // the request goes out, its path lower-cased
  bool asked = false;
  for (const filetest::Request& r : port_.requests) asked = asked || r.path.find(u"m1234b1a10.flver") != std::u16string::npos;
  EXPECT_TRUE(asked);

  // Nothing of the graphics system or the properties: commands go nowhere, keys read false.
  backend.PushCmd56(1, 2);
  EXPECT_FALSE(backend.GetPropertyBool("MapTexDbg.DisableMaptpfbnd.m10"));

  for (FileCap* loading : LoadingCapsules()) port_.Post(loading, -256);
  man_->Update();
  // A pack that is missing completes without bytes and is not waited for.
  EXPECT_TRUE(textures.IsCapsuleLoaded(texture));
  backend.ReleaseFile(file);
  textures.ReleaseFileCapsule("tpfbnd:/m10_wall.tpf");
  EXPECT_TRUE(backend.IsFileHeld("tpfbnd:/m10_wall.tpf"));  // one reference left
  textures.ReleaseFileCapsule("tpfbnd:/m10_wall.tpf");
  textures.ReleaseFileCapsule("tpfbnd:/m10_wall.tpf");  // none filed: nothing more
  EXPECT_EQ(textures.GetOpened(), 2);
  EXPECT_EQ(textures.GetReleased(), 2);
  EXPECT_TRUE(textures.GetHeld().empty());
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

// The texture list comes from the model the capsule made (here a stand-in model that
// lists two names); a capsule whose file was refused lists none.
TEST(MapPartFileBackend, AModelListsTheTexturesItsFileNamesAndGivesItsData) {
  static int standIn = 0;
  static const FlverModelMaker kMaker = {
      [](const tl_wchar*, const void* bytes, tl_uint32 size) {
        return size && static_cast<const char*>(bytes)[0] == 'F' ? reinterpret_cast<FlverModel*>(&standIn) : nullptr;
      },
      [](FlverModel*) {},
      [](const FlverModel*, tl_uint32 index) -> const tl_wchar* {
        static const tl_wchar* const kNames[] = {u"m10_wall", u"m10_floor_01"};
        return index < 2 ? kNames[index] : nullptr;
      }};
  ASSERT_TRUE(FlverMan::Create());
  FlverMan::SetModelMaker(&kMaker);
  FlverMan* man = FlverMan::GetInstance();
  FlverResCap* good = man->LoadFlver(u"m1234B1A10", "FLVER", 5);
  FlverResCap* refused = man->LoadFlver(u"m1234B1A11", "x", 1);
  ASSERT_NE(good, nullptr);
  ASSERT_NE(refused, nullptr);
  WorldMapPartFileBackend backend(nullptr);
  PartTextureFileLinks textures;
  std::vector<std::string> names = {"stale"};
  textures.GetResourceTextureNames(good, &names);
  EXPECT_EQ(names, (std::vector<std::string>{"m10_wall", "m10_floor_01"}));
  textures.GetResourceTextureNames(refused, &names);
  EXPECT_TRUE(names.empty());
  textures.GetResourceTextureNames(nullptr, &names);
  EXPECT_TRUE(names.empty());
  // Nothing is opened without a file manager.
  EXPECT_EQ(textures.OpenFileCapsule("tpfbnd:/m10_wall.tpf"), nullptr);
  // The model data the part's instance draws.
  EXPECT_EQ(backend.GetModelData(good), reinterpret_cast<const FlverModel*>(&standIn));
  EXPECT_EQ(backend.GetModelData(refused), nullptr);
  EXPECT_EQ(backend.GetModelData(nullptr), nullptr);
  man->ReleaseFlver(good);
  man->ReleaseFlver(refused);
  FlverMan::SetModelMaker(nullptr);
  FlverMan::Destroy();
}

}  // namespace mapbackendtest
