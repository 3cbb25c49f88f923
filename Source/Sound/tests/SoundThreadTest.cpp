// The bank capsules against a running sound thread: the project is offered until the
// thread has loaded it, and a bank released while its project is pending waits for the
// thread before the unload is asked for.
#include <string>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodFrontEnd.h"
#include "ApplicationLibrary/Vellacord_fmod/VCSoundManager.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "Source/Sound/tests/SoundTestSupport.h"

namespace soundtest {

namespace {

// The library started for real (its thread runs), without event files.
class ThreadedLinks : public TestLinks {
 public:
  bool StartLibrary(TLIO::TLInputStream*) override {
    const std::string text = "MainThreadUpdateTime = 2000\n";
    TLIO::TLMemoryInputStream stream(text.data(), static_cast<tl_uint32>(text.size()));
    return StartSoundLibrary(&stream);
  }
  void ShutdownLibrary() override { ShutdownSoundLibrary(); }
};

}  // namespace

class SoundThreadTest : public SoundFixture {
 protected:
  void TearDown() override {
    ZarnSoundSystem::Destroy();
    SoundFixture::TearDown();
  }
  ThreadedLinks threaded;
};

TEST_F(SoundThreadTest, TheProjectIsOfferedUntilTheSoundThreadHasLoadedIt) {
  ZarnSoundSystem::Create(&threaded);
  ASSERT_FALSE(ZarnSoundSystem::IsSoundOff());
  ASSERT_TRUE(Manager()->IsRunning());
  VcBankResCap* bank = VcBankMan::GetInstance()->RequestSoundBank(u"sound", u"zarn_main", 1, false);
  const std::vector<uint8_t> image = Project("project zarn_main\ngroup g\nevent g/e\n");
  int tries = 1;
  while (!VcBankResCap::OnFevLoaded(image.data(), bank, static_cast<tl_uint32>(image.size())) && tries < 250) {
    TLKR::TLThreadTraits::Sleep(2000);
    ++tries;
  }
  EXPECT_LT(tries, 250);
  EXPECT_TRUE(bank->IsSettled());
  EXPECT_TRUE(bank->HasFev());
  EXPECT_EQ(bank, VcBankMan::GetInstance()->GetSlot(1));
  VcBankMan::GetInstance()->ReleaseSoundBank(bank);
  EXPECT_EQ(nullptr, VcBankMan::GetInstance()->GetSlot(1));
}

TEST_F(SoundThreadTest, ABankReleasedWhileItsProjectIsPendingWaitsForTheSoundThread) {
  ZarnSoundSystem::Create(&threaded);
  ASSERT_FALSE(ZarnSoundSystem::IsSoundOff());
  VcBankResCap* bank = VcBankMan::GetInstance()->RequestSoundBank(u"sndmap", u"zarn_m10", 5, false);
  const std::vector<uint8_t> image = Project("project zarn_m10\ngroup g\nevent g/e\n");
  VcBankResCap::OnFevLoaded(image.data(), bank, static_cast<tl_uint32>(image.size()));
  ASSERT_TRUE(bank->IsFevRegistered());
  // Released at once: the capsule waits until the thread is done with the project, then
  // asks for the unload; the thread ends up with no pack of that name.
  VcBankMan::GetInstance()->ReleaseSoundBank(bank);
  EXPECT_NE(5, GetBankPackStatus("zarn_m10"));
  for (int i = 0; i < 250 && GetBankPackStatus("zarn_m10") == 0; ++i)
    TLKR::TLThreadTraits::Sleep(2000);
  EXPECT_EQ(3, GetBankPackStatus("zarn_m10"));
}

}  // namespace soundtest
