// The game sound system's frame step (volumes, fades, the room, the area sound, the
// suspension of played cues), its start-up posts, sound off, and its small helpers.
#include <string>

#include "ApplicationLibrary/Vellacord_fmod/VCDebugInfo.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodCue.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodEmitter.h"
#include "Source/Sound/tests/SoundTestSupport.h"

namespace soundtest {

namespace {

// One frame at thirty frames per second, in the single precision the frame step uses.
constexpr tl_float32 kDt = 0.033333335f;
// Five categories, matching the five category volumes that the start-up test counts.
const char* const kCategories =
    "project cats\ncategory Default\ncategory Ghost\ncategory SE\ncategory Music\ncategory Voice\n";

// Keeps the messages in the order they were posted; tests that look at the first or second result
// rely on that.
std::vector<Posted> Only(const std::vector<Posted>& all, tl_uint8 category, tl_uint8 command) {
  std::vector<Posted> out;
  for (const Posted& p : all)
    if (p.category == category && p.command == command) out.push_back(p);
  return out;
}

}  // namespace

// Two ways of emptying the message queue are used here. Drain takes the messages out for the test
// to look at, so the library never acts on them, while Tick lets the sound thread carry them out.
// A test that needs a cue to start or stop must therefore use Tick and not drain the messages
// first.
class SoundSystemTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    links.projects.push_back(kCategories);
  }
  // One update of the sound thread.
  void Tick() { Manager()->UpdateStep(kDt); }
  // Indices depend on the projects loaded, so tests look them up by name instead of fixing
  // numbers.
  tl_uint16 CategoryIndex(const char* name) { return Manager()->GetCategoryIndex(name); }
  // Runs frames and drops what they posted.
  void Run(ZarnSoundSystem* system, int frames) {
    for (int i = 0; i < frames; ++i) {
      (void)system;
      ZarnSoundSystem::Update(kDt);
      Drain();
    }
  }
};

// The library is told 0 for the master and all five categories before any frame has run, so
// nothing sounds at full volume ahead of the first update.
TEST_F(SoundSystemTest, StartUpPostsSilenceForMasterAndEveryKnownCategory) {
  Create();
  const std::vector<Posted> posted = Drain();
  const std::vector<Posted> master = Only(posted, TLVC::kVCCategoryManager, TLVC::VCMsg::kMasterVolume);
  ASSERT_EQ(1u, master.size());
  EXPECT_EQ(0.0f, master[0].FloatAt(TLVC::VCMsg::kMasterVolumeAt));
  EXPECT_EQ(5u, Only(posted, TLVC::kVCCategoryManager, TLVC::VCMsg::kCategoryVolume).size());
  EXPECT_EQ(1000, Manager()->GetParameterId("sd_reverb_size"));
  EXPECT_EQ(1003, Manager()->GetParameterId("deep"));
}

TEST_F(SoundSystemTest, TheMusicOptionSetsBgmInTheSameFrame) {
  links.hasOptions = true;
  links.options[7] = 2;
  // Options count in tenths: 7 gives 0.7, and 12 is cut to 10 and gives 1.0. They are set before
  // the first update, as the frame step reads the block itself.
  links.options[8] = 7;
  links.options[9] = 10;
  links.options[10] = 12;  // clamped
  ZarnSoundSystem* system = Create();
  Drain();
  ZarnSoundSystem::Update(kDt);
  // Current and target both have the new value after one frame: an option change jumps and does
  // not fade.
  EXPECT_FLOAT_EQ(0.7f, system->GetChannel(ZarnSoundSystem::kBgm).current);
  EXPECT_FLOAT_EQ(0.7f, system->GetChannel(ZarnSoundSystem::kBgm).target);
  EXPECT_FLOAT_EQ(1.0f, system->GetChannel(ZarnSoundSystem::kVoice).current);
  const std::vector<Posted> volumes = Only(Drain(), TLVC::kVCCategoryManager, TLVC::VCMsg::kCategoryVolume);
  bool music = false;
  for (const Posted& p : volumes) {
    // All categories use the same message, so the music volume is picked out by its index.
    if (p.U16At(TLVC::VCMsg::kIdAt) != CategoryIndex("Music")) continue;
    music = true;
    // The volume sent is the product of the channel and the in-game master, so with the master at
    // 0.5 a music option of 7 would be sent as 0.35.
    EXPECT_FLOAT_EQ(0.7f * system->GetChannel(ZarnSoundSystem::kInGameMaster).current,
                    p.FloatAt(TLVC::VCMsg::kIdValueAt));
  }
  EXPECT_TRUE(music);
  // The system flag cleared: music, effects and voice fall silent.
  links.active = false;
  ZarnSoundSystem::Update(kDt);
  EXPECT_EQ(0.0f, system->GetChannel(ZarnSoundSystem::kBgm).current);
  EXPECT_EQ(0.0f, system->GetChannel(ZarnSoundSystem::kSe).current);
}

TEST_F(SoundSystemTest, InGameMasterFadesOutInPointThreeSecondsAndClimbsBack) {
  ZarnSoundSystem* system = Create();
  // Ten frames are enough for the climb back to 1, which moves by 1/9 a frame.
  Run(system, 10);
  ASSERT_FLOAT_EQ(1.0f, system->GetChannel(ZarnSoundSystem::kInGameMaster).current);
  for (int frame = 1; frame <= 9; ++frame) {
    // A request lasts one frame, so a fade-out goes on only while it is repeated. Each frame takes
    // off dt / 0.3, about 1/9, so roughly 0.11 is left after frame 8.
    system->RequestInGameMasterFadeOut();
    ZarnSoundSystem::Update(kDt);
    if (frame == 8) {
      EXPECT_GT(system->GetChannel(ZarnSoundSystem::kInGameMaster).current, 0.0f);
    }
  }
  // Nine steps of dt / 0.3 in single precision leave a residue below a millionth.
  EXPECT_NEAR(0.0f, system->GetChannel(ZarnSoundSystem::kInGameMaster).current, 1e-6f);
  // One more requested frame takes up the residue, and the value then has to be exactly zero.
  system->RequestInGameMasterFadeOut();
  ZarnSoundSystem::Update(kDt);
  EXPECT_EQ(0.0f, system->GetChannel(ZarnSoundSystem::kInGameMaster).current);
  Drain();
  // No request in this frame, so the channel turns round at once and climbs by the same 1/9.
  ZarnSoundSystem::Update(kDt);
  EXPECT_NEAR(1.0f / 9.0f, system->GetChannel(ZarnSoundSystem::kInGameMaster).current, 1e-5f);
}

TEST_F(SoundSystemTest, AStepWithEveryChannelAtOnePostsNothing) {
  ZarnSoundSystem* system = Create();
  Run(system, 20);
  // The comparison is exact on purpose: a channel that is only close to 1 would still be moving
  // and would post in the next frame.
  for (tl_int32 c = 0; c < ZarnSoundSystem::kChannelCount; ++c)
    ASSERT_EQ(1.0f, system->GetChannel(c).current) << c;
  // A volume is sent only when it differs from the last one sent, so a steady state costs no
  // messages.
  ZarnSoundSystem::Update(kDt);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(SoundSystemTest, MasterFadesJumpOrMoveOverTheirTime) {
  ZarnSoundSystem* system = Create();
  Run(system, 20);
  // A negative time changes the channel inside the call. The library hears of it only in the next
  // update, which posts the one master volume.
  system->SetMasterFade(0.0f, -1.0f);
  EXPECT_EQ(0.0f, system->GetChannel(ZarnSoundSystem::kMaster).current);
  ZarnSoundSystem::Update(kDt);
  const std::vector<Posted> master = Only(Drain(), TLVC::kVCCategoryManager, TLVC::VCMsg::kMasterVolume);
  ASSERT_EQ(1u, master.size());
  EXPECT_EQ(0.0f, master[0].FloatAt(TLVC::VCMsg::kMasterVolumeAt));
  system->SetMasterFade(1.0f, 0.5f);
  ZarnSoundSystem::Update(kDt);
  // The first frame of a fade over 0.5 s covers 0.0333 / 0.5, about 0.067 of the way from 0 to 1.
  EXPECT_NEAR(kDt / 0.5f, system->GetChannel(ZarnSoundSystem::kMaster).current, 1e-6f);
}

TEST_F(SoundSystemTest, ARoomChangeMovesLinearlyOverItsTransitionAndSendsBothParameters) {
  ZarnSoundSystem* system = Create();
  Run(system, 1);
  system->SetReverbRoom(13);
  int frames = 0;
  // The bound of 200 frames ends the loop if the transition never finishes.
  while (system->GetRoomRemaining() > 0.0f && frames < 200) {
    ZarnSoundSystem::Update(kDt);
    ++frames;
    const std::vector<Posted> posted = Drain();
    const std::vector<Posted> globals = Only(posted, TLVC::kVCCategoryManager, TLVC::VCMsg::kGlobalParameterByName);
    // Every frame of the transition sends the reverb size first and the room second, both by name,
    // and two more values by parameter id.
    ASSERT_EQ(2u, globals.size()) << frames;
    EXPECT_STREQ("sd_reverb_size", globals[0].NameAt(TLVC::VCMsg::kGlobalNameAt));
    EXPECT_STREQ("room", globals[1].NameAt(TLVC::VCMsg::kGlobalNameAt));
    EXPECT_EQ(system->GetRoomValue(), globals[1].FloatAt(TLVC::VCMsg::kGlobalValueAt));
    EXPECT_EQ(2u, Only(posted, TLVC::kVCCategoryManager, TLVC::VCMsg::kParameterValue).size());
    // At 13 over 2.6 s the value rises by 13 / 78 = 1/6 a frame. Frame 39 is 1.3 s in, half the
    // time, so the value is 6.5; frame 78 completes it.
    if (frames == 39) {
      EXPECT_NEAR(6.5f, system->GetRoomValue(), 1e-3f);
    }
    if (frames == 78) {
      EXPECT_NEAR(13.0f, system->GetRoomValue(), 1e-4f);
    }
  }
  // 2.6 s of frames; single-precision steps may leave a last remainder of a microsecond.
  EXPECT_GE(frames, 78);
  EXPECT_LE(frames, 79);
  // The end is exact: the last step lands on the target itself, so no rounding error stays in the
  // room value.
  EXPECT_EQ(13.0f, system->GetRoomValue());
  // Once nothing remains of the transition, the two named parameters are no longer sent.
  ZarnSoundSystem::Update(kDt);
  EXPECT_TRUE(Only(Drain(), TLVC::kVCCategoryManager, TLVC::VCMsg::kGlobalParameterByName).empty());
  // The same target again starts nothing; a new one restarts the whole transition.
  system->SetReverbRoom(13);
  EXPECT_EQ(0.0f, system->GetRoomRemaining());
  system->SetReverbRoom(0);
  EXPECT_FLOAT_EQ(2.6f, system->GetRoomRemaining());
}

TEST_F(SoundSystemTest, TheAreaSoundPlaysAndIsPlayedAgainOnceItStops) {
  // The event loops, so the area sound goes on until something stops it and the test controls its
  // end. The name is the letter y and nine digits: area 3 gives 030000000.
  links.projects.push_back("project areas\ngroup g\nevent g/y030000000 loop\n");
  ZarnSoundSystem* system = Create();
  Run(system, 1);
  system->RequestAreaSound(3);
  ZarnSoundSystem::Update(kDt);
  const VCSoundHandle first = system->GetAreaSound();
  ASSERT_FALSE(first.GetCue().IsInvalid());
  // The handle is turned back into the library's cue object, so the test can read the name that
  // was really asked for.
  auto* cue = dynamic_cast<TLVC::VCFmodCueBase*>(Manager()->GetCueManager().Resolve(first.GetCue()));
  ASSERT_NE(nullptr, cue);
  EXPECT_STREQ("y030000000", cue->GetName());
  EXPECT_EQ(0, cue->GetGroup());
  // The play is only a message until the sound thread has run.
  Tick();
  ASSERT_FALSE(first.GetCue().IsStopped());
  // While it plays it is kept.
  system->RequestAreaSound(3);
  ZarnSoundSystem::Update(kDt);
  EXPECT_EQ(first.GetCue(), system->GetAreaSound().GetCue());
  // It stops: the next requested frame plays it again.
  ZarnSoundSystem::StopHandle(first);
  // Stopping is a message as well, so the cue gets a few turns of the sound thread to reach its
  // stopped state.
  for (int i = 0; i < 3; ++i) Tick();
  ASSERT_TRUE(first.GetCue().IsStopped());
  system->RequestAreaSound(3);
  ZarnSoundSystem::Update(kDt);
  const VCSoundHandle second = system->GetAreaSound();
  EXPECT_FALSE(second.GetCue().IsInvalid());
  // A replay makes a new cue; the old handle is not used again.
  EXPECT_NE(first.GetCue(), second.GetCue());
  Tick();
  ASSERT_FALSE(second.GetCue().IsStopped());
  // Area 255 stops it and plays nothing.
  system->RequestAreaSound(255);
  ZarnSoundSystem::Update(kDt);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_TRUE(second.GetCue().IsStopped());
  // With the cue ended, a second frame asking for area 255 leaves the area handle invalid.
  system->RequestAreaSound(255);
  ZarnSoundSystem::Update(kDt);
  EXPECT_TRUE(system->GetAreaSound().GetCue().IsInvalid());
}

TEST_F(SoundSystemTest, TheFocusCharacterGivesTheRoomAndTheAreaAndTheListenerIsPosted) {
  ZarnSoundSystem* system = Create();
  Run(system, 1);
  system->RequestFromFocusCharacter();  // none: area 255, the room stays
  ZarnSoundSystem::Update(kDt);
  EXPECT_TRUE(system->GetAreaSound().GetCue().IsInvalid());
  EXPECT_EQ(0.0f, system->GetRoomRemaining());
  links.hasFocus = true;
  links.focusRoom = 4;
  links.focusArea = 10;
  // Room and area come in one request: area 10 starts y100000000, and room 4 differs from the
  // initial 0, so a transition begins.
  system->RequestFromFocusCharacter();
  ZarnSoundSystem::Update(kDt);
  EXPECT_FALSE(system->GetAreaSound().GetCue().IsInvalid());
  EXPECT_GT(system->GetRoomRemaining(), 0.0f);
  auto* cue = dynamic_cast<TLVC::VCFmodCueBase*>(Manager()->GetCueManager().Resolve(system->GetAreaSound().GetCue()));
  ASSERT_NE(nullptr, cue);
  EXPECT_STREQ("y100000000", cue->GetName());
  // Empties the queue, so that the two messages counted below come from the listener alone.
  Drain();

  tl_float32 matrix[16] = {};
  matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
  // Element 12 is the first of row 3, the position, so this identity matrix is moved by 7 along x.
  matrix[12] = 7.0f;
  // The listener is posted straight from this call and does not wait for the next frame step.
  system->SetSoundListenerMatrix(matrix);
  const std::vector<Posted> listener = Drain();
  ASSERT_EQ(2u, listener.size());
  EXPECT_EQ(TLVC::kVCCategoryListener, listener[0].category);
  EXPECT_EQ(TLVC::kVCCategoryListener, listener[1].category);
}

TEST_F(SoundSystemTest, SuspensionOfThePlayedCuesFollowsTheRequests) {
  ZarnSoundSystem* system = Create();
  Run(system, 1);
  system->RequestSuspendPlayedCues();
  ZarnSoundSystem::Update(kDt);
  EXPECT_EQ(1u, Only(Drain(), TLVC::kVCCategoryCue, TLVC::VCMsg::kCueSuspendGroup).size());
  // Asking again while the cues are already suspended posts nothing: only a change of state is
  // sent.
  system->RequestSuspendPlayedCues();
  ZarnSoundSystem::Update(kDt);
  EXPECT_TRUE(Only(Drain(), TLVC::kVCCategoryCue, TLVC::VCMsg::kCueSuspendGroup).empty());
  // The first frame without a request resumes the cues; there is no call for it. The game must
  // therefore repeat the request in every frame it wants them held.
  ZarnSoundSystem::Update(kDt);
  EXPECT_EQ(1u, Only(Drain(), TLVC::kVCCategoryCue, TLVC::VCMsg::kCueResumeGroup).size());
}

TEST_F(SoundSystemTest, WithTheLibraryOffEveryPlayIsInvalidAndTheTuningKeepsItsDefaults) {
  // Makes the library's start fail, which has to be set before Create because sound stays off for
  // the whole run.
  links.start = false;
  ZarnSoundSystem* system = Create();
  ASSERT_TRUE(ZarnSoundSystem::IsSoundOff());
  const TLVC::VCSoundID id("s000000001");
  const Point3 at{1, 2, 3};
  const tl_float32 radius[3] = {5, 0, 0};
  ZarnRegion region;
  region.shape = 2;
  region.dimensions = radius;
  const VCSoundHandle handles[] = {
      ZarnSoundSystem::CreateSoundCue(id),        ZarnSoundSystem::CreateSoundCueAtPosition(id, at),
      ZarnSoundSystem::PlaySoundCue(id),          ZarnSoundSystem::PlaySoundCueAtPosition(id, at),
      ZarnSoundSystem::PlaySoundCueAtBox(id, Obb{}), ZarnSoundSystem::PlaySoundCueAtSphere(id, Vec4{1, 2, 3, 4}),
      ZarnSoundSystem::CreateCutsceneSound(100000),
      ZarnSoundSystem::PlayRegionSound(&region, 0, 1),
      ZarnSoundSystem::PlaySoundIdAtRegion(&region, id),
  };
  // Each call has to give exactly the invalid handle, including those that would otherwise make an
  // emitter from a box, a sphere or a region.
  for (const VCSoundHandle& h : handles) EXPECT_TRUE(h.Equals(VCSoundHandle::kInvalid));
  // The library has no tuning to hand back, so the members keep the values they are initialised
  // with.
  EXPECT_TRUE(system->IsDynamicRangeOn());
  EXPECT_TRUE(system->IsLimiterOn());
  EXPECT_FLOAT_EQ(0.01f, system->GetCullingMark());
  EXPECT_FLOAT_EQ(0.46f, system->GetMinTop());
  EXPECT_FLOAT_EQ(0.06f, system->GetAttack());
  EXPECT_FLOAT_EQ(0.02f, system->GetRelease());
  // Banks still settle, so that callers waiting for them go on.
  system->LoadMainSoundBanks();
  VcBankResCap* main = VcBankMan::GetInstance()->Find(u"zarn_main");
  ASSERT_NE(nullptr, main);
  // With sound off the project is not queued: the first call answers true, where a running library
  // would ask to be called again.
  EXPECT_TRUE(VcBankResCap::OnFevLoaded("project", main, 7));
  EXPECT_TRUE(ZarnSoundSystem::IsSoundBankSettled(u"zarn_main"));
  // A bank that was never requested counts as settled, so waiting for a wrong name ends at once.
  EXPECT_TRUE(ZarnSoundSystem::IsSoundBankSettled(u"none"));
  system->RequestAreaSound(3);
  ZarnSoundSystem::Update(kDt);
  EXPECT_TRUE(system->GetAreaSound().GetCue().IsInvalid());
}

TEST_F(SoundSystemTest, RegionSoundsTakeTheRegionsShapeAsTheirEmitter) {
  Create();
  const tl_float32 dimensions[3] = {4, 6, 2};
  // Shape 2 becomes a sphere and 5 a box. Shape 1 stands for the fallback, where only the position
  // is used and the dimensions are ignored.
  const struct {
    tl_int32 shape;
    tl_int32 type;
  } rows[] = {{2, TLVC::VCFmodEmitter::kSphere}, {5, TLVC::VCFmodEmitter::kBox}, {1, TLVC::VCFmodEmitter::kPoint}};
  for (const auto& row : rows) {
    ZarnRegion region;
    region.shape = row.shape;
    region.position = Point3{1, 2, 3};
    // The region holds a pointer to the array, which must outlive the play call.
    region.dimensions = dimensions;
    const VCSoundHandle handle = ZarnSoundSystem::PlayRegionSound(&region, 2, 1234);
    ASSERT_FALSE(handle.GetCue().IsInvalid()) << row.shape;
    auto* cue = dynamic_cast<TLVC::VCFmodCueBase*>(Manager()->GetCueManager().Resolve(handle.GetCue()));
    ASSERT_NE(nullptr, cue);
    // Category 2 gives the letter f, and the number is filled with zeros to nine digits.
    EXPECT_STREQ("f000001234", cue->GetName());
    auto* emitter = dynamic_cast<TLVC::VCFmodEmitter*>(cue->GetEmitter());
    ASSERT_NE(nullptr, emitter) << row.shape;
    EXPECT_EQ(row.type, emitter->GetType()) << row.shape;
  }
  // Sound is on here, so it is the null region alone that makes the handle invalid.
  EXPECT_TRUE(ZarnSoundSystem::PlayRegionSound(nullptr, 2, 1).Equals(VCSoundHandle::kInvalid));
}

// A sphere or box play that the library refuses (the emitter table is full) frees the
// emitter it made: nobody else knows it (the leak check of the test run sees it otherwise).
TEST_F(SoundSystemTest, ARefusedAreaPlayFreesItsNewEmitter) {
  Create();
  const tl_uint32 capacity = Manager()->GetEmitterCapacity();
  // Each play at a point takes one emitter, and no turn of the sound thread gives any back, so the
  // table is full after exactly capacity plays.
  for (tl_uint32 i = 0; i < capacity; ++i)
    ASSERT_FALSE(ZarnSoundSystem::PlaySoundCueAtPosition(TLVC::VCSoundID("s000000001"), Point3{0, 0, 0})
                     .GetCue()
                     .IsInvalid());
  EXPECT_TRUE(ZarnSoundSystem::PlaySoundCueAtSphere(TLVC::VCSoundID("s000000001"), Vec4{0, 0, 0, 1})
                  .GetCue()
                  .IsInvalid());
  EXPECT_TRUE(ZarnSoundSystem::PlaySoundCueAtBox(TLVC::VCSoundID("s000000001"), Obb{}).GetCue().IsInvalid());
}

TEST_F(SoundSystemTest, SoundNumbersAndTheDlcPathHook) {
  // The parts weigh 1000000, 100000, 10000, 1000 and 1, and only their low digits count. In the
  // last row 112 is cut to 12, 13 to 3 and 199 to 99, which makes 12000000 + 300000 + 99. A
  // negative part keeps its sign.
  const struct {
    tl_int32 p[5];
    tl_int32 number;
  } rows[] = {
      {{12, 3, 4, 5, 67}, 12345067}, {{-1, 0, 0, 0, 0}, -1000000}, {{112, 13, 0, 0, 199}, 12300099},
  };
  for (const auto& r : rows)
    EXPECT_EQ(r.number, ZarnSoundSystem::ComposeSoundNumber(r.p[0], r.p[1], r.p[2], r.p[3], r.p[4]));

  TLIO::TLWString out;
  // The answer is 0 even when a path was written, so a caller has to look at the string. The
  // prefix is matched without regard to case except for its tenth character, and the result is in
  // small letters.
  EXPECT_EQ(0, ZarnSoundSystem::DlcSoundPathHook("FMOD:/ZDLc_main.fev", out));
  EXPECT_EQ(std::u16string(u"fmod_dlc:/zdlc_main.fev"), std::u16string(out.c_str()));
  TLIO::TLWString untouched;
  ZarnSoundSystem::DlcSoundPathHook("fmod:/zdlC_main.fev", untouched);
  EXPECT_EQ(0u, untouched.size()) << "the tenth character is compared exactly";
  ZarnSoundSystem::DlcSoundPathHook("fmod:/zarn_main.fev", untouched);
  EXPECT_EQ(0u, untouched.size());
}

TEST_F(SoundSystemTest, TheDebugPageKeepsItsLabels) {
  ZarnSoundSystem* system = Create();
  tl_wchar line[128];
  system->FormatDebugLabel(3, line, 127);
  EXPECT_EQ(std::u16string(u"MessageBuffer Usedsize = 0000 / 65536 Byte"), std::u16string(line));
  system->FormatDebugLabel(0, line, 127);
  EXPECT_EQ(std::u16string(u"Play/Regist《0000/0000》"), std::u16string(line));
  // Labels 10 to 14 are the five channels, so 12 is 10 + kBgm. No frame has run yet, and the line
  // shows the starting state: from 0 to 1 with half a second left.
  system->FormatDebugLabel(12, line, 127);
  EXPECT_EQ(std::u16string(u"curVol[0.00] tarVol[1.00] remainTime[0.50]<BgmVol"), std::u16string(line));
  // 7 lies in the gap between the two groups of labels, 0 to 3 and 10 to 14.
  system->FormatDebugLabel(7, line, 127);
  EXPECT_EQ(std::u16string(u"unknown"), std::u16string(line));
  EXPECT_EQ(0u, Manager()->GetDebugControl().GetObjectCount());
  EXPECT_EQ(0, Manager()->GetDebugControl().GetValue());
  TLVC::VCDebugInfo fresh;
  EXPECT_EQ(0u, fresh.GetCues().CountStarted());
  EXPECT_EQ(6, fresh.GetValue4());
  // Clearing gives the records up altogether, so Allocate has to come before the records are
  // touched again.
  fresh.GetCues().Clear();
  EXPECT_EQ(0u, fresh.GetCues().GetCapacity());
  ASSERT_TRUE(fresh.GetCues().Allocate(3));
  fresh.GetCues().GetRecords()[1].SetStarted(true);
  // Only records marked as started are counted: one of the three allocated.
  EXPECT_EQ(1u, fresh.GetCues().CountStarted());
}

}  // namespace soundtest
