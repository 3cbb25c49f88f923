#include <gtest/gtest.h>

#include <vector>

#include "Platform/FaceKit/FaceKit.h"
#include "Source/FaceGen/ZarnFgFgEditIns.h"
#include "Source/GameData/PlayerGameData.h"
#include "tools/facegen/FaceKitWriter.h"

namespace {

using namespace NS_ZARN;

class FaceEdit : public ::testing::Test {
 protected:
  FaceEdit() : bytes_(GWTools::WriteFgControlSet(GWTools::SampleControlSet())), ctl_(bytes_.data(), static_cast<tl_uint32>(bytes_.size())) {
    player.faceData.SetSelectedSlot(1);
  }
  std::string bytes_;
  ZarnFgCtlIns ctl_;

 public:
  PlayerGameData player;
  ZarnFgCtlIns* Ctl() { return &ctl_; }
};

TEST_F(FaceEdit, AgeAndTextureSliders) {
  ZarnFgFgEditIns face(Ctl(), &player);
  face.SetParam(101, 0);
  EXPECT_FLOAT_EQ(face.GetAge(), 15.0f);
  EXPECT_EQ(face.GetParam(101), 0);
  face.SetParam(101, 255);
  EXPECT_FLOAT_EQ(face.GetAge(), 60.0f);
  EXPECT_EQ(face.GetParam(101), 255);

  // Slider 8 is texture control 0x20 over -6 to 2.
  EXPECT_EQ(ZarnFgFgEditIns::SliderCode(8), 0x520);
  face.SetParam(8, 0);
  EXPECT_FLOAT_EQ(face.coords->GetTextureControl(0, 0x20), -6.0f);
  EXPECT_EQ(face.GetParam(8), 0);
  face.SetParam(8, 255);
  EXPECT_FLOAT_EQ(face.coords->GetTextureControl(0, 0x20), 2.0f);
  EXPECT_EQ(face.GetParam(8), 255);
  face.SetParam(7, 0);  // control 0x1F: -10 to 10
  EXPECT_FLOAT_EQ(face.coords->GetTextureControl(0, 0x1F), -10.0f);

  // Unmapped sliders and those past the table do nothing and read 255.
  for (tl_int32 index : {95, 105, -1}) {
    EXPECT_EQ(ZarnFgFgEditIns::SliderCode(index), -1);
    EXPECT_EQ(face.GetParam(index), 255);
  }
}

TEST_F(FaceEdit, GenderFollowsTheSex) {
  const struct {
    tl_uint8 sex;
    float gender;
    float expected;
  } cases[] = {{1, -0.2f, -0.73333f}, {0, 1.0f, 1.0f}, {0, -2.0f, 2.4444f}, {1, -3.0f, -3.0f}};
  for (const auto& c : cases) {
    player.sex = c.sex;
    ZarnFgFgEditIns face(Ctl(), &player);
    face.SetGender(c.gender);
    face.SetParam(99, 0);  // kind 8
    EXPECT_NEAR(face.GetGender(), c.expected, 1e-4f) << int(c.sex) << " " << c.gender;
    EXPECT_EQ(face.edited, 1);
  }
}

TEST_F(FaceEdit, SlotsFollowTheLatestEdit) {
  ZarnFgFgEditIns face(Ctl(), &player);
  EXPECT_EQ(face.GetCurrentSlot(), 1);
  face.SetParam(0, 255);  // shape control 0x13
  const tl_uint8 edited = ZarnFgFgIns::CoordinateToByte(face.coords->GetShapeControl(0, 0x13));

  face.SelectSlot(4);  // ignored
  EXPECT_EQ(face.GetCurrentSlot(), 1);
  EXPECT_EQ(face.edited, 1);

  // Selecting the current slot stores and reloads it and makes the others variants of
  // the edited face: slot i is variant i + 1 (symmetric shape coordinate 10 + i + 1).
  face.SelectSlot(1);
  EXPECT_EQ(face.edited, 0);
  EXPECT_EQ(face.GetCurrentSlot(), 1);
  EXPECT_EQ(player.faceData.GetSelectedSlot(), 1);
  EXPECT_EQ(ZarnFgFgIns::CoordinateToByte(face.coords->GetShapeControl(0, 0x13)), edited);
  for (tl_int32 i : {0, 2, 3}) {
    EXPECT_EQ(face.slots[i].Shape()[11 + i], ZarnFgFgIns::CoordinateToByte(1.0f)) << i;
    EXPECT_EQ(face.slots[i].Shape()[0x13], ZarnFgFgIns::CoordinateToByte(0.0f)) << i;
  }
  EXPECT_EQ(face.slots[1].Shape()[0x13], edited);

  // Without an edit a selection only loads the slot.
  face.SelectSlot(2);
  EXPECT_FLOAT_EQ(face.coords->arrays[0].data[13], ZarnFgFgIns::ByteToCoordinate(face.slots[2].Shape()[13]));
  EXPECT_EQ(face.GetCurrentSlot(), 2);
}

TEST_F(FaceEdit, ANewFaceSelectsSlotThree) {
  player.faceData.SetSelectedSlot(-1);
  ZarnFgFgEditIns face(Ctl(), &player);
  EXPECT_EQ(face.GetCurrentSlot(), 3);
  EXPECT_EQ(player.faceData.GetSelectedSlot(), 3);
  // The face stays as read and is stored; the other slots became its variants.
  EXPECT_EQ(player.faceData.Shape()[14], 128);
  EXPECT_EQ(face.slots[3].Shape()[14], 128);
  EXPECT_EQ(face.slots[0].Shape()[11], ZarnFgFgIns::CoordinateToByte(1.0f));
}

TEST_F(FaceEdit, CommitAndRandomise) {
  ZarnFgFgEditIns face(Ctl(), &player);
  face.coords->arrays[1].data[0] = 3.0f;
  face.SetParamAndCommit(101, 255);
  EXPECT_EQ(face.coords->arrays[1].data[0], 0.0f);
  EXPECT_EQ(player.faceData.Shape()[0], ZarnFgFgIns::CoordinateToByte(face.coords->arrays[0].data[0]));
  face.geometryDirty = face.textureDirty = 0;
  const std::vector<float> before = face.coords->arrays[0].data;
  face.SetParam(103, 255);  // genetic randomisation
  EXPECT_NE(face.coords->arrays[0].data, before);
  EXPECT_EQ(face.geometryDirty, 1);
  EXPECT_EQ(face.GetParam(103), 255);
  face.SetParam(104, 255);  // variant weight of the current slot (variant 2)
  EXPECT_NEAR(face.coords->GetVariantWeight(0, 2), 3.0f, 1e-5f);
  EXPECT_EQ(face.GetParam(104), 255);
}

// The write-back of the editor's finish: each coordinate c becomes clamp((c + 10) x 255
// / 20, 0, 255) in the face block's two 50-byte arrays, and the bytes around them stay.
TEST_F(FaceEdit, CommitFaceClampsEachCoordinateIntoItsByte) {
  ZarnFgFgEditIns face(Ctl(), &player);
  std::vector<float>& shape = face.coords->arrays[FG::FgFaceCoordC::kSymShape].data;
  std::vector<float>& texture = face.coords->arrays[FG::FgFaceCoordC::kSymTexture].data;
  ASSERT_GE(shape.size(), 3u);
  ASSERT_GE(texture.size(), 1u);
  const struct {
    float coordinate;
    tl_uint8 byte;
  } cases[] = {{-10.0f, 0}, {10.0f, 255}, {20.0f, 255}, {-30.0f, 0}, {0.0f, 127}};
  for (const auto& c : cases) {
    shape[1] = c.coordinate;
    texture[0] = c.coordinate;
    player.faceData.bytes[FaceData::kTailOffset] = 0x5A;
    FaceEditTarget& target = face;
    target.CommitFace();
    EXPECT_EQ(player.faceData.Shape()[1], c.byte) << c.coordinate;
    EXPECT_EQ(player.faceData.Texture()[0], c.byte) << c.coordinate;
    EXPECT_EQ(player.faceData.bytes[FaceData::kTailOffset], 0x5A) << "written past the texture array";
  }
}

// The slot word comes from a save: a word that is no slot 0 to 3 (up to the top of its
// range) makes the current slot's variant slider do nothing and read 255.
TEST_F(FaceEdit, ASlotWordOutsideTheSlotsIsRefusedByTheVariantSlider) {
  for (tl_int32 word : {4, 0x7FFFFFFF}) {
    SCOPED_TRACE(word);
    player.faceData.SetSelectedSlot(word);
    ZarnFgFgEditIns face(Ctl(), &player);
    ASSERT_EQ(face.GetCurrentSlot(), word);
    const tl_int32 variants = static_cast<tl_int32>(Ctl()->model->variants.size());
    ASSERT_GT(variants, 0);
    std::vector<float> before;
    for (tl_int32 i = 0; i < variants; ++i) before.push_back(face.coords->GetVariantWeight(0, i));
    face.edited = 0;
    face.SetParam(104, 255);
    EXPECT_EQ(face.GetParam(104), 255);
    for (tl_int32 i = 0; i < variants; ++i) EXPECT_EQ(face.coords->GetVariantWeight(0, i), before[i]) << i;
    EXPECT_EQ(face.edited, 0);
  }
}

TEST(PlayerGameDataFace, CreationChoice) {
  PlayerGameData player;
  EXPECT_EQ(player.GetCreationChoice(1), 1);
  player.sex = 1;
  EXPECT_EQ(player.GetCreationChoice(1), 0);
  player.creationBytes[5] = 9;
  EXPECT_EQ(player.GetCreationChoice(7), 9);
  EXPECT_EQ(player.GetCreationChoice(8), 0);
  FaceData fresh;
  EXPECT_EQ(fresh.Shape()[49], 128);
  EXPECT_EQ(fresh.Texture()[0], 128);
  EXPECT_EQ(fresh.GetSelectedSlot(), -1);
}

}  // namespace
