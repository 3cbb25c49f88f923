// The event flag store's visit flag file in the world: the installed flag links ask the
// file manager for a flag-file capsule of the path, answer its bytes only once it is
// complete, and give it back on release.
#include <gtest/gtest.h>

#include <string>

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventFileLinks.h"
#include "Source/Event/EventFlagLinks.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/EventWorld/EventWorldHooks.h"
#include "Source/Field/WorldHooks.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/File/tests/FileTestSupport.h"

namespace {

using namespace NS_ZARN;

class EventWorldVisitFileTest : public filetest::FileManFixture {
 protected:
  void TearDown() override {
    EventFileLinks::Set(nullptr);
    EventFlagLinks::Set(nullptr);
    EventConditionLinks::Set(nullptr);
    SetEventWorld(nullptr);
    FileManFixture::TearDown();
  }
};

TEST_F(EventWorldVisitFileTest, TheVisitFileIsTheFileManagersFlagFileCapsule) {
  WorldInfoOwner world;
  WorldHooks hooks;
  InstallWorldEventHooks(hooks, world);
  EventFlagLinks& flags = EventFlagLinks::Get();
  EXPECT_EQ(nullptr, flags.RequestVisitFile(nullptr));
  EventFlagFile* file = flags.RequestVisitFile(u"event:/ev5.nfd");
  ASSERT_NE(nullptr, file);
  FileCap* capsule = man_->FindFileCap(u"event:/ev5.nfd");
  ASSERT_NE(nullptr, capsule);
  // Until its bytes arrive nothing is read.
  EXPECT_FALSE(file->IsLoaded());
  EXPECT_EQ(nullptr, file->GetData());
  EXPECT_EQ(0u, file->GetSize());
  man_->Update();
  ASSERT_EQ(FileCap::kLoading, capsule->GetState());
  const std::string bytes("DFPN\x01\x00\x00\x00visit", 13);
  port_.Deliver(capsule, bytes);
  man_->Update();
  ASSERT_TRUE(file->IsLoaded());
  ASSERT_EQ(bytes.size(), file->GetSize());
  ASSERT_NE(nullptr, file->GetData());
  EXPECT_EQ(bytes, std::string(static_cast<const char*>(file->GetData()), file->GetSize()));
  // The release gives the capsule back: the manager lets it go.
  flags.ReleaseVisitFile(file);
  flags.ReleaseVisitFile(nullptr);
  man_->Update();
  EXPECT_EQ(nullptr, man_->FindFileCap(u"event:/ev5.nfd"));
}

}  // namespace
