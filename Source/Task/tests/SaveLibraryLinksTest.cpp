// The game flow's save-library links reach the real library: the storage binding, the two
// storage-lost bytes and the reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Platform/Live/XLive.h"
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

std::u16string g_sunk;
int g_sinks = 0;
void Sink(const tl_wchar* name) {
  ++g_sinks;
  g_sunk = name ? name : u"(null)";
}

TEST(SaveLibraryLinks, TheFlowHandsTheFirstUsersOnlineNameToTheSink) {
  XLiveLocalReset();
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  TLUP::TLUserKey user;
  service->CreateUser(&user);
  service->AddUser(user);
  // The platform slot of the user's registry.
  tl_int32 slot = -1;
  TLUP::TLRegistry* registry = service->FindRegistry(user);
  ASSERT_TRUE(registry && registry->GetInt("User.UserIndex", &slot));
  ASSERT_TRUE(slot >= 0 && slot < 4);
  NS_ZARN::GameFlowLinks links;
  g_sinks = 0;
  links.ReadOnlineName();  // no sink: nothing read
  EXPECT_EQ(0, g_sinks);
  NS_ZARN::SetOnlineNameSink(&Sink);
  // The platform's name of at most 16 characters reaches the sink as its first 15.
  const struct {
    const char16_t* platform;
    const char16_t* sunk;
  } cases[] = {{u"Ashen", u"Ashen"}, {u"Sixteen-chars-ab", u"Sixteen-chars-a"}, {nullptr, u""}};
  for (const auto& c : cases) {
    if (c.platform) {
      ASSERT_EQ(0u, XLiveLocalSignIn(static_cast<DWORD>(slot), reinterpret_cast<const WCHAR*>(c.platform)));
    } else {
      ASSERT_EQ(0u, XLiveLocalSignOut(static_cast<DWORD>(slot)));  // signed out: the name is unreadable
    }
    links.ReadOnlineName();
    EXPECT_EQ(std::u16string(c.sunk), g_sunk);
    // The plain reader (the saves folder's naming) gives the same name and sinks nothing.
    const int sinks = g_sinks;
    tl_wchar read[16];
    NS_ZARN::ReadFirstUserOnlineName(read);
    EXPECT_EQ(std::u16string(c.sunk), std::u16string(reinterpret_cast<const char16_t*>(read)));
    EXPECT_EQ(sinks, g_sinks);
  }
  EXPECT_EQ(3, g_sinks);
  NS_ZARN::SetOnlineNameSink(nullptr);
  service->ClearUsers();
  XLiveLocalReset();
}

}  // namespace
