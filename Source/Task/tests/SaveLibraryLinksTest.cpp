// The game flow's save-library links reach the real library: the storage binding, the two
// storage-lost bytes and the reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Source/SaveLoad/SLCommon.h"
#include "Source/SaveLoad/SLContentFormat.h"
#include "Source/SaveLoad/SLSystem.h"
#include "Source/Task/GameFlowLinks.h"

namespace {

gwtest::ScratchFolder* g_scratch = nullptr;

void ScratchSaveFolder(tl_wchar* out, tl_int32 capacity) {
  const std::u16string folder = g_scratch->Z("saves") + u"\\";
  tl_int32 i = 0;
  for (; i < capacity - 1 && i < static_cast<tl_int32>(folder.size()); ++i) out[i] = folder[i];
  out[i] = 0;
}

// Polls of a session that waits: a bound storage asks nothing, so a wait is counted and,
// should it go on, cancelled.
void GiveUp(tl_int32, void* context) {
  if (++*static_cast<int*>(context) > 100) SaveLoad2::CancelSessions(true);
}

TEST(SaveLibraryLinks, TheFlowBindsTheStorageAndReadsTheLostBytes) {
  gwtest::ScratchFolder scratch("gw-flow-save");
  g_scratch = &scratch;
  std::filesystem::create_directory(scratch.Path("saves"));
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  TLUP::TLUserKey user;
  service->CreateUser(&user);  // the first registry: platform slot 0, signed in locally
  service->AddUser(user);
  SaveLoad2::SLSystemImpl* system = SaveLoad2::GetSystem();
  system->SetThreadless(true);
  ASSERT_TRUE(SaveLoad2::Initialize(TLGetDefaultHeap()));
  int waits = 0;
  SaveLoad2::SLSetSleep(&GiveUp, &waits);

  NS_ZARN::GameFlowLinks links;
  links.BindStorageToUser();  // no folder source: nothing bound
  NS_ZARN::SetSaveFolderSource(&ScratchSaveFolder);
  links.BindStorageToUser();
  SaveLoad2::SLContentFormat format;
  format.SetName(u"GLOAM");
  format.DefineSlot(7, 64);
  SaveLoad2::SLSaveContent content(format);
  const std::string bytes(64, 'x');
  ASSERT_TRUE(content.SetSlotData(7, bytes.data(), 64));
  SaveLoad2::SLSessionHandle handle = SaveLoad2::SaveContent(user, 3, content, 2);
  // Run here: a storage that were not bound would wait for a folder.
  ASSERT_TRUE(system->GetSessionManager()->RunOne());
  EXPECT_EQ(SaveLoad2::kSLResultDone, handle.GetResult());
  EXPECT_EQ(0, waits);
  EXPECT_TRUE(std::filesystem::exists(scratch.Path("saves/GLOAM0003.sl2")));

  EXPECT_EQ(0, links.GetStorageLostByte());
  EXPECT_EQ(0, links.GetSecondStorageLostByte());
  system->OnSigninStateTransition(1, 0);
  EXPECT_EQ(1, links.GetSecondStorageLostByte());
  EXPECT_TRUE(SaveLoad2::SelectStorage(user).IsEmpty());
  service->ClearUsers();
  system->OnSigninStateChanged(user, 0);
  // The user left while its storage was remembered.
  EXPECT_EQ(1, links.GetStorageLostByte());
  links.ClearStorageLostBytes();
  EXPECT_EQ(0, links.GetStorageLostByte());
  EXPECT_EQ(0, links.GetSecondStorageLostByte());
  service->AddUser(user);
  links.ResetSaveLibrary();
  EXPECT_FALSE(SaveLoad2::SelectStorage(user).IsEmpty());

  SaveLoad2::SLSetSleep(nullptr, nullptr);
  NS_ZARN::SetSaveFolderSource(nullptr);
  SaveLoad2::Finalize();
  service->ClearUsers();
  g_scratch = nullptr;
}

}  // namespace
