// The sound sample set: every file the sound configuration and the main and map banks
// name, and banks of it that load through the bank capsules into the sound library.
#include <map>
#include <string>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodFrontEnd.h"
#include "Source/ResFileKind/SoundFileCaps.h"
#include "Source/Sound/tests/SoundTestSupport.h"
#include "tools/soundwrite/SoundSampleSet.h"

namespace soundtest {

// The whole sample set is made in memory before each test and kept by file name, so the tests can
// deliver its bytes through the port without touching the disk.
class SampleSetTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    std::vector<soundwrite::SampleSetFile> list;
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
    // half-written set.
    ASSERT_TRUE(soundwrite::WriteSoundSampleSet(&list, &error)) << error;
    for (soundwrite::SampleSetFile& file : list) files[file.name] = std::move(file.bytes);
  }
  // A name that is not in the set gives an empty vector rather than an error, which is why the
  // first test checks for empty files. References stay valid when later lookups add entries, as
  // map nodes do not move.
  const std::vector<uint8_t>& File(const std::string& name) { return files[name]; }
  std::map<std::string, std::vector<uint8_t>> files;
};

TEST_F(SampleSetTest, TheSetHoldsEveryFileTheConfigurationAndTheBanksName) {
  const char* names[] = {"zarn_stationary.fev", "zarn_mixer.fev", "zdlc_stationary.fev", "zarn_multirpc.rpc",
                         "zarn_multimix.mix",   "zarn_multich.mch", "zarn_main.fev",      "zarn_main.itl",
                         "zarn_main.fsb",       "zarn_smain.fev",   "zdlc_main.fev",      "zdlc_smain.fev",
                         "zarn_m10.fev",        "zarn_sm10.fev",    "zarn_xm10.fev",      "zarn_xm10.itl"};
  for (const char* name : names) EXPECT_FALSE(File(name).empty()) << name;
  const std::string configuration(TLVC::VCGetSoundConfigurationText());
  for (const char* name : {"zarn_stationary.fev", "zarn_mixer.fev", "zdlc_stationary.fev", "zarn_multirpc.rpc",
                           "zarn_multimix.mix", "zarn_multich.mch"})
    EXPECT_NE(std::string::npos, configuration.find(name)) << name;
}

TEST_F(SampleSetTest, TheStationaryProjectGivesTheGamesCategories) {
  std::vector<uint8_t> stationary = File("zarn_stationary.fev");
  links.projects.clear();
  Create();
  TLVC::VCFmodSoundManager* m = Manager();
  ASSERT_TRUE(m->LoadEventProject(false, "zarn_stationary", stationary.data(),
                                  static_cast<tl_uint32>(stationary.size()), nullptr, 0));
  // 0xFFFF is the answer for a category that is not known.
  for (const char16_t* name : {u"master", u"Default", u"Ghost", u"SE", u"Music", u"Voice"})
    EXPECT_NE(0xFFFF, GetCategoryIndexW(name)) << std::string(name, name + 2);
}

TEST_F(SampleSetTest, TheMapAreaBankLoadsThroughItsCapsuleAndPlaysItsAreaSound) {
  links.projects.clear();
  ZarnSoundSystem* system = Create();
  system->LoadMapSoundBanks(0, 10);
  VcBankResCap* bank = VcBankMan::GetInstance()->Find(u"zarn_m10");
  ASSERT_NE(nullptr, bank);
  // The manager steps before the deliveries and after them, then the sound thread loads the
  // project, and the last manager step lets the capsule see the result. Leaving out a step would
  // leave the bank unsettled.
  man_->Update();
  port_.Deliver(bank->GetFsbFile(), Bytes(File("zarn_m10.fsb")));
  port_.Deliver(bank->GetItlFile(), Bytes(File("zarn_m10.itl")));
  port_.Deliver(bank->GetFevFile(), Bytes(File("zarn_m10.fev")));
  man_->Update();
  Manager()->UpdateStep(0.033333335f);
  man_->Update();
  EXPECT_TRUE(bank->IsSettled());
  EXPECT_TRUE(bank->HasFsb());
  EXPECT_TRUE(bank->HasFev());
  EXPECT_EQ(bank, VcBankMan::GetInstance()->GetSlot(5));
  system->RequestAreaSound(10);
  ZarnSoundSystem::Update(0.033333335f);
  const VCSoundHandle area = system->GetAreaSound();
  // The frame step only posts the play message; the cue is playing once the sound thread has
  // handled it.
  Manager()->UpdateStep(0.033333335f);
  EXPECT_TRUE(area.GetCue().IsPlaying());
}

TEST_F(SampleSetTest, TheMainBankLoadsThroughItsCapsuleAndPlaysTheTalkersVoiceToItsEnd) {
  links.projects.clear();
  ZarnSoundSystem* system = Create();
  system->LoadMainSoundBanks();
  VcBankResCap* bank = VcBankMan::GetInstance()->Find(u"zarn_main");
  ASSERT_NE(nullptr, bank);
  man_->Update();
  port_.Deliver(bank->GetFsbFile(), Bytes(File("zarn_main.fsb")));
  port_.Deliver(bank->GetItlFile(), Bytes(File("zarn_main.itl")));
  port_.Deliver(bank->GetFevFile(), Bytes(File("zarn_main.fev")));
  man_->Update();
  Manager()->UpdateStep(0.033333335f);
  man_->Update();
  ASSERT_TRUE(bank->IsSettled());
  // The talker's voice (2.5 s) plays at a point, counted by a clock of the test's own (the
  // mixer's clock without a device), and stops by itself after its length.
  double now = 10.0;
  // The clock reads now through the pointer given here, so the variable must live until the clock
  // is taken out again at the end of the test.
  ASSERT_TRUE(SetSoundMixClock([](void* user) { return *static_cast<double*>(user); }, &now));
  const VCSoundHandle voice =
      ZarnSoundSystem::PlaySoundCueAtPosition(TLVC::FormatSoundIdName(100000, 7), Point3{2.0f, 0.0f, 3.0f});
  ASSERT_FALSE(voice.GetCue().IsInvalid());
  int step = 0;
  // Sixty steps of 1/30 s make 2.0 s, still short of the voice's 2.5 s, so a stop in this loop
  // comes too early.
  for (; step < 60; ++step) {
    now += 1.0 / 30.0;
    Manager()->UpdateStep(0.033333335f);
    ASSERT_FALSE(voice.GetCue().IsStopped()) << "step " << step;
  }
  EXPECT_TRUE(voice.GetCue().IsPlaying()) << "two seconds in";
  // The count goes on from 60. The voice needs 2.5 x 30 = 75 steps in all, and up to 80 are
  // accepted for the thread to notice the end; the bound of 120 ends the loop if it never stops.
  for (; step < 120 && !voice.GetCue().IsStopped(); ++step) {
    now += 1.0 / 30.0;
    Manager()->UpdateStep(0.033333335f);
  }
  EXPECT_TRUE(voice.GetCue().IsStopped());
  EXPECT_LE(75, step) << "the voice lasts 2.5 s";
  EXPECT_GE(80, step);
  // This must come before now goes out of scope, or the library would keep a pointer to a dead
  // variable.
  SetSoundMixClock(nullptr, nullptr);
}

}  // namespace soundtest
