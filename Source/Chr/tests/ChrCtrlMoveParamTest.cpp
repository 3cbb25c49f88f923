// The controller's move-parameter fields over a loaded "MoveParam" table: the nine field
// positions, the linked row and the selected index.
#include <gtest/gtest.h>

#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

class ChrCtrlMoveParamTest : public solotest::SoloTest {};

TEST_F(ChrCtrlMoveParamTest, FieldsOfTheSelectedAndTheLinkedRow) {
  static const tl_uint32 kAt[9] = {40, 44, 48, 52, 72, 120, 124, 128, 132};
  auto row = [](tl_int32 base, tl_int32 linked) {
    paramgen::RowBuilder r;
    r.Size(140);
    for (tl_int32 n = 0; n < 9; ++n) r.At(kAt[n]).S32(base + n);
    r.At(136).S32(linked);
    return r;
  };
  Load(u"MoveParam", solotest::Table({{10, row(100, 20)}, {20, row(200, -1)}, {30, row(300, 99)}}));
  PlainCtrl ctrl;
  ctrl.moveParamIds[0] = 10;
  ctrl.moveParamIds[1] = 30;
  for (tl_int32 index : {-1, 0, 20}) {  // -1 and 20 read entry 0
    ctrl.moveParamIndex = index;
    EXPECT_EQ(ctrl.GetMoveParamId(), 10) << index;
    for (tl_int32 n = 0; n < 9; ++n) {
      EXPECT_EQ(ctrl.GetMoveParamField(n), 100 + n) << n;
      EXPECT_EQ(ctrl.GetMoveParamLinkedField(n), 200 + n) << n;
    }
    EXPECT_EQ(ctrl.GetMoveParamField(9), -1);
    EXPECT_EQ(ctrl.GetMoveParamField(-1), -1);
  }
  // Entry 1 links to a row that is missing; an id without a row reads -1.
  ctrl.moveParamIndex = 1;
  EXPECT_EQ(ctrl.GetMoveParamField(4), 304);
  EXPECT_EQ(ctrl.GetMoveParamLinkedField(4), -1);
  ctrl.moveParamIds[1] = 77;
  EXPECT_EQ(ctrl.GetMoveParamField(0), -1);
  EXPECT_EQ(ctrl.GetMoveParamLinkedField(0), -1);
}

}  // namespace chrtest
