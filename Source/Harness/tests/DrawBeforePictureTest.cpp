// The frames drawn when only those up to each picture are: the window before the picture,
// the picture's own frame, a picture that is late, and no picture at all.
#include "Source/Harness/GloamwardHarness.h"

#include <gtest/gtest.h>

namespace NS_ZARN {
namespace {

TEST(DrawBeforePictureTest, OnlyTheFramesUpToAPictureAreDrawn) {
  struct Case {
    long frame, picture, drawn;
    bool draws;
  };
  const Case cases[] = {
      {100, -1, 60, false},  // no picture due: nothing is drawn
      {1, 400, 60, false},   // far ahead
      {340, 400, 60, false},
      {341, 400, 60, true},  // the first of the 60 frames up to the picture
      {399, 400, 60, true},
      {400, 400, 60, true},  // the picture's own frame
      {405, 400, 60, true},  // a picture still due after its frame is taken at the next present
      {400, 400, 1, true},   // one frame: the picture's alone
      {399, 400, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GloamwardDrawsFrameBeforePicture(c.frame, c.picture, c.drawn), c.draws)
        << c.frame << " " << c.picture << " " << c.drawn;
  }
}

}  // namespace
}  // namespace NS_ZARN
