// The game flow's reads of the file manager: the load queue's busy byte (a started load
// not answered yet; the common menu step shows message 70001 while it is up) and the
// read-error flag the in-world step's network-error check reads.
#include <gtest/gtest.h>

#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MoveMapLinks.h"

namespace filetest {
namespace {

using namespace NS_ZARN;

class FlowFileServicesTest : public FileManFixture {};

TEST_F(FlowFileServicesTest, TheLoadQueueIsBusyWhileALoadIsInFlightAndAReadErrorIsSeenInPlay) {
  GameFlowLinks flow;
  MoveMapLinks world;
  EXPECT_FALSE(flow.IsLoadQueueBusy());
  EXPECT_FALSE(world.HasFileIoError());
  CountingCap* cap = Register(u"q:/busy");
  EXPECT_FALSE(flow.IsLoadQueueBusy());  // queued, not started
  man_->Update();
  EXPECT_TRUE(flow.IsLoadQueueBusy());
  port_.Post(cap, -252);
  man_->ProcessLoadEvents(false);
  EXPECT_FALSE(flow.IsLoadQueueBusy());
  EXPECT_TRUE(world.HasFileIoError());
  man_->Update();
  EXPECT_TRUE(flow.IsLoadQueueBusy());  // asked for again
  port_.Deliver(cap, "A");
  man_->ProcessLoadEvents(false);
  EXPECT_FALSE(flow.IsLoadQueueBusy());
  EXPECT_TRUE(world.HasFileIoError());  // never cleared by the manager
  man_->ClearReadError();
  EXPECT_FALSE(world.HasFileIoError());
  man_->ReleaseFileCap(cap);
}

}  // namespace
}  // namespace filetest
