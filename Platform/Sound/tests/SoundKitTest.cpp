// The sound kit: projects and banks from the project's own writers, mixed without a
// device into the capture buffer and measured there; callbacks, info-only events, dead
// handles, damaged images, memory and file routing, and one run on SDL2's dummy device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Sound/SoundKit.h"
#include "tools/soundwrite/SoundKitWriter.h"

namespace {

// Sample numbers are positions in BankImage: 0 is the mono tone, 1 the stereo one, 2 the short
// blip. A property, parameter or sync line belongs to the group or event above it, so StopDistance
// is on main and mixerNum, label and distance are on main/loop. The tests count on five events, on
// one category nested in another and on these numbers, so a change here reaches many expectations
// below.
const char kProject[] = R"(
project test
bank tones
category sfx
category sfx/steps
group main
property StopDistance float 50
group main/sub
event main/loop bank=tones sample=0 loop category=sfx/steps
property mixerNum int 2
property label text hello
parameter distance 0 100
event main/stereo bank=tones sample=1 loop
event main/spatial bank=tones sample=0 loop min=10 max=40
event main/short bank=tones sample=2 oneshot=1 volume=0.75 p14=7
sync half 240
event main/sub/deep bank=tones sample=2 oneshot=1
)";

// Uses EXPECT because ASSERT can't stand in a function that returns a value. If the text is
// refused, the test is marked failed with the writer's error but goes on with whatever is in the
// image.
std::vector<uint8_t> ProjectImage(const char* text = kProject) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(soundwrite::WriteEventProjectFromText(text, &image, &error)) << error;
  return image;
}

// The order is the contract with kProject's sample= numbers. The first two tones last a second,
// far longer than the stretches measured, while the blip lasts 0.01 s, or 480 frames at 48 kHz, so
// its event ends within a single Run(0.1), and the sync point at frame 240 lies halfway.
std::vector<uint8_t> BankImage() {
  return soundwrite::WriteSampleBank({soundwrite::MakeTone("tone", 1000, 1.0),
                                      soundwrite::MakeTone("tone2", 1000, 1.0, 1.0, 48000, 2),
                                      soundwrite::MakeTone("blip", 1000, 0.01)});
}

// Reads the fixture's clock through the pointer at the time of the call, so adding to now is
// enough to move the kit's time. The pointed-to double has to live as long as the system.
double ManualClock(void* user) { return *static_cast<double*>(user); }

// An initialised system without a device, its clock in the test's hands, capture on.
class SoundKitTest : public ::testing::Test {
 protected:
  // Output, clock and capture are arranged so that no real time or device has a part in the
  // result. The bank is preloaded as "tones.fsb" while the project says "tones"; the two must
  // match for the events to find their samples without opening a file.
  void SetUp() override {
    ASSERT_EQ(FMOD_OK, FMOD_EventSystem_Create(&es));
    ASSERT_EQ(FMOD_OK, es->getSystemObject(&sys));
    ASSERT_EQ(FMOD_OK, sys->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
    ASSERT_EQ(FMOD_OK, sys->setMixClock(ManualClock, &now));
    ASSERT_EQ(FMOD_OK, es->init(32, 0, nullptr));
    ASSERT_EQ(FMOD_OK, sys->setCaptureEnabled(true));
    // Both images are kept in members, not locals, so the memory handed to createSound and load
    // stays in place for the whole test.
    bank = BankImage();
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof info;
    info.length = static_cast<unsigned int>(bank.size());
    ASSERT_EQ(FMOD_OK, sys->createSound(reinterpret_cast<const char*>(bank.data()), FMOD_OPENMEMORY, &info, &sound));
    ASSERT_EQ(FMOD_OK, es->preloadFSB("tones.fsb", 0, sound));
    image = ProjectImage();
    FMOD_EVENT_LOADINFO load{};
    load.size = 24;
    load.loadfrommemory_length = static_cast<unsigned int>(image.size());
    ASSERT_EQ(FMOD_OK, es->load(reinterpret_cast<const char*>(image.data()), &load, &project));
    ASSERT_EQ(FMOD_OK, project->getGroup("main", false, &group));
    es->update();
  }
  // Takes the bank out of the event system before releasing the sound, and releases the system
  // last. The count of live blocks is then read for the kit as a whole, so a test that creates an
  // object of its own, such as a channel group or a feed, must release it or fail here.
  void TearDown() override {
    if (es) {
      es->unloadFSB("tones", 0);
      sound->release();
      es->release();
    }
    EXPECT_EQ(0u, FMOD_Memory_GetLiveBlocks());
  }

  // Returns an instance that can play but isn't started, so a test can set volume, pitch, callback
  // or position before the first frame is mixed. On failure it records the error and returns null.
  FMOD::Event* Play(const char* name) {
    FMOD::Event* e = nullptr;
    EXPECT_EQ(FMOD_OK, group->getEvent(name, FMOD_EVENT_DEFAULT, &e));
    return e;
  }
  // Advances the clock and updates; returns what was mixed (interleaved).
  std::vector<float> Run(double seconds) {
    // The clock has to move before the update, since the update mixes as many frames as time has
    // passed: 0.1 s gives 4800 frames at 48 kHz. Reading the capture also empties it, which lets a
    // test throw away one Run and measure the next.
    now += seconds;
    EXPECT_EQ(FMOD_OK, es->update());
    return Capture();
  }
  std::vector<float> Capture() {
    // The channel count is asked for on each call because a test may change the speaker mode; the
    // level matrix test goes from 2 to 6.
    int channels = 0;
    sys->getSoftwareFormat(nullptr, nullptr, &channels, nullptr, nullptr, nullptr);
    // Room for one second of 48 kHz sound in 8 channels, so one Run should stay within a second.
    // The resize below cuts it to the frames and channels really delivered, and tests rely on that
    // size.
    std::vector<float> out(48000 * 8);
    unsigned int frames = 0;
    EXPECT_EQ(FMOD_OK, sys->readCapture(out.data(), 48000, &frames));
    out.resize(static_cast<size_t>(frames) * channels);
    return out;
  }
  // Looks at one channel of interleaved sound by starting at its index and stepping by the channel
  // count. An empty buffer gives 0, the same as silence, so a test that needs proof of mixing
  // checks the size too.
  static float Peak(const std::vector<float>& v, int channel, int channels) {
    float peak = 0;
    for (size_t i = channel; i < v.size(); i += channels) peak = std::max(peak, std::fabs(v[i]));
    return peak;
  }

  // Starts away from zero on purpose for the expectations: Run(0.1) must give 4800 frames although
  // the clock then reads 100.1, so the mix has to follow the time elapsed and not the clock's
  // absolute value.
  double now = 100.0;
  FMOD::EventSystem* es = nullptr;
  FMOD::System* sys = nullptr;
  FMOD::Sound* sound = nullptr;
  FMOD::EventProject* project = nullptr;
  FMOD::EventGroup* group = nullptr;
  std::vector<uint8_t> bank, image;
};

// The tone's own peak is 1, so the measured peak is the gain itself. A mono sample reaches both
// front speakers at full level, without a panning loss, which is why 0.5 is expected on left and
// right alike.
TEST_F(SoundKitTest, ToneAtHalfVolumePeaksAtHalfOnBothFrontSpeakers) {
  FMOD::Event* e = Play("loop");
  ASSERT_EQ(FMOD_OK, e->setVolume(0.5f));
  ASSERT_EQ(FMOD_OK, e->start());
  std::vector<float> mix = Run(0.1);
  ASSERT_EQ(4800u * 2, mix.size());
  EXPECT_NEAR(0.5f, Peak(mix, 0, 2), 0.001f);
  EXPECT_NEAR(0.5f, Peak(mix, 1, 2), 0.001f);
  FMOD_EVENT_STATE state = 0;
  ASSERT_EQ(FMOD_OK, e->getState(&state));
  EXPECT_EQ(FMOD_EVENT_STATE_READY | FMOD_EVENT_STATE_PLAYING, state);
  // The authored volume (property 1) of this instance multiplies in; the event's own stays.
  float half = 0.5f;
  // The last argument, true, aims at this instance only. The gains multiply: 0.5 from setVolume
  // times 0.5 here makes 0.25. Reading back with false gives the event's own value, still 1
  // because the project text sets no volume for it.
  ASSERT_EQ(FMOD_OK, e->setPropertyByIndex(FMOD_EVENTPROPERTY_VOLUME, &half, true));
  // The 480 frames right after the change are mixed and dropped, so the peak is taken from sound
  // that is wholly at the new gain. Without this, louder frames from before the change could
  // decide the peak.
  Run(0.01);
  EXPECT_NEAR(0.25f, Peak(Run(0.05), 0, 2), 0.001f);
  float authored = 0;
  ASSERT_EQ(FMOD_OK, e->getPropertyByIndex(FMOD_EVENTPROPERTY_VOLUME, &authored, false));
  EXPECT_EQ(1.0f, authored);
  ASSERT_EQ(FMOD_OK, e->setMute(true));
  Run(0.01);
  EXPECT_EQ(0.0f, Peak(Run(0.05), 0, 2));
}

TEST_F(SoundKitTest, PausedEventAndPausedCategoryAreSilentAndResumeWhereTheyStopped) {
  FMOD::Event* e = Play("loop");
  ASSERT_EQ(FMOD_OK, e->start());
  // Paused after start but before anything is mixed, so not one frame may leak out. Pausing is
  // expected to give exact silence from the next frame on, with no settling Run as for a volume
  // change.
  ASSERT_EQ(FMOD_OK, e->setPaused(true));
  EXPECT_EQ(0.0f, Peak(Run(0.05), 0, 2));
  ASSERT_EQ(FMOD_OK, e->setPaused(false));
  EXPECT_GT(Peak(Run(0.05), 0, 2), 0.9f);
  FMOD::EventCategory* steps = nullptr;
  ASSERT_EQ(FMOD_OK, es->getCategory("sfx/steps", &steps));
  // The event itself stays unpaused here. It falls silent only because kProject puts it in
  // sfx/steps, so this shows that a category's pause reaches its events.
  ASSERT_EQ(FMOD_OK, steps->setPaused(true));
  EXPECT_EQ(0.0f, Peak(Run(0.05), 0, 2));
}

TEST_F(SoundKitTest, LevelMatrixRoutesInputOneToSpeakerTwoOnly) {
  ASSERT_EQ(FMOD_OK, sys->setSpeakerMode(FMOD_SPEAKERMODE_5POINT1));
  FMOD::Event* e = Play("stereo");
  ASSERT_EQ(FMOD_OK, e->start());
  FMOD::ChannelGroup* cg = nullptr;
  ASSERT_EQ(FMOD_OK, e->getChannelGroup(&cg));
  FMOD::Channel* channel = nullptr;
  ASSERT_EQ(FMOD_OK, cg->getChannel(0, &channel));
  // Writes the rows of all eight speakers, most of them zero, because the levels set up by default
  // would otherwise keep feeding other speakers. Row s holds the gain from each input to speaker
  // s, so row[1] at s == 2 sends the second input of the stereo sample there.
  for (int s = 0; s < 8; ++s) {
    float row[8] = {};
    if (s == 2) row[1] = 1.0f;
    ASSERT_EQ(FMOD_OK, channel->setSpeakerLevels(s, row, 8));
  }
  std::vector<float> mix = Run(0.05);
  // 0.05 s at 48 kHz is 2400 frames, now of 6 channels, which also proves that the change of
  // speaker mode took effect after init.
  ASSERT_EQ(2400u * 6, mix.size());
  for (int c = 0; c < 6; ++c) {
    if (c == 2) {
      EXPECT_GT(Peak(mix, c, 6), 0.9f);
    } else {
      EXPECT_EQ(0.0f, Peak(mix, c, 6)) << "channel " << c;
    }
  }
}

// With min=10 and max=40 the distance is first clamped to 10..40 and the gain is 10 divided by it:
// 0 and 10 give 1, 20 gives 0.5, 40 gives 0.25, and 100 counts as 40 and stays at 0.25.
TEST_F(SoundKitTest, DistanceGainIsMinOverDistanceClampedBetweenTheEventsDistances) {
  struct Case {
    float x, gain;
  } cases[] = {{0, 1.0f}, {10, 1.0f}, {20, 0.5f}, {40, 0.25f}, {100, 0.25f}};
  FMOD::Event* e = Play("spatial");
  ASSERT_EQ(FMOD_OK, e->start());
  for (const Case& c : cases) {
    // The distance goes on the z axis, straight ahead of the listener, so neither front speaker is
    // favoured and channel 0 alone shows the distance gain.
    FMOD_VECTOR at{0, 0, c.x};
    ASSERT_EQ(FMOD_OK, e->set3DAttributes(&at, nullptr));
    Run(0.01);  // the block that straddles the change
    EXPECT_NEAR(c.gain, Peak(Run(0.05), 0, 2), 0.001f) << "at " << c.x;
    FMOD_EVENT_INFO info{};
    ASSERT_EQ(FMOD_OK, e->getInfo(nullptr, nullptr, &info));
    EXPECT_NEAR(c.gain, info.audibility, 1e-6f);
  }
  // The listener moves with it: at the source's place the gain is 1 again.
  FMOD_VECTOR listener{0, 0, 100};
  // The loop left the source at z = 100. Moving the listener there makes the distance 0, which
  // clamps to 10 and gives 10 / 10 = 1, so the gain must come from the distance between the two
  // and not from the source's position alone.
  ASSERT_EQ(FMOD_OK, es->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr));
  Run(0.01);
  EXPECT_NEAR(1.0f, Peak(Run(0.05), 0, 2), 0.001f);
}

TEST_F(SoundKitTest, PitchTwoHalvesTheTonesPeriod) {
  // Measures the period from the left channel's upward zero crossings. The instance is freed
  // before the next call, as its tone would otherwise be mixed into the second measurement.
  auto period = [&](float pitch) {
    FMOD::Event* e = Play("loop");
    EXPECT_EQ(FMOD_OK, e->setPitch(pitch, 0));
    EXPECT_EQ(FMOD_OK, e->start());
    std::vector<float> mix = Run(0.1);
    EXPECT_EQ(FMOD_OK, group->freeEventData(e));
    std::vector<size_t> rising;
    for (size_t f = 1; f < mix.size() / 2; ++f)
      if (mix[(f - 1) * 2] < 0 && mix[f * 2] >= 0) rising.push_back(f);
    EXPECT_GE(rising.size(), 10u);
    // n crossings enclose n - 1 periods: crossings at frames 48, 96 and 144 give (144 - 48) / 2 =
    // 48. Averaging over the whole run evens out crossings that fall between two frames. A 1000 Hz
    // tone at 48 kHz has 48 frames to a period, and 24 at pitch 2.
    return static_cast<double>(rising.back() - rising.front()) / (rising.size() - 1);
  };
  EXPECT_NEAR(48.0, period(1.0f), 0.1);
  EXPECT_NEAR(24.0, period(2.0f), 0.1);
}

// Plain members are enough because without a device the mix, and so the callback, runs inside
// update on the test's own thread. The device test below needs atomics instead.
struct Counts {
  std::map<int, int> types;
  std::vector<std::string> syncs;
  FMOD::Event* last = nullptr;
};

FMOD_RESULT CountCallback(FMOD::Event* event, FMOD_EVENT_CALLBACKTYPE type, void* param1, void*, void* user) {
  Counts* counts = static_cast<Counts*>(user);
  counts->types[type]++;
  counts->last = event;
  // param1 is taken as a name for sync points only. The text is copied into a string, so the list
  // doesn't depend on how long the kit keeps it.
  if (type == FMOD_EVENT_CALLBACKTYPE_SYNCPOINT) counts->syncs.push_back(static_cast<const char*>(param1));
  return FMOD_OK;
}

TEST_F(SoundKitTest, FinishedFiresOnceWhetherTheEventEndsOrIsStopped) {
  Counts counts;
  FMOD::Event* e = Play("short");
  ASSERT_EQ(FMOD_OK, e->setCallback(CountCallback, &counts));
  ASSERT_EQ(FMOD_OK, e->start());
  // Has to come before any lookup by type, since operator[] on the map adds an entry even when it
  // is only read.
  EXPECT_TRUE(counts.types.empty()) << "callbacks come from the mixing side";
  Run(0.1);
  // The blip's 480 frames ended inside the 4800 just mixed, so this stop comes after the natural
  // end and must not report a second finish.
  ASSERT_EQ(FMOD_OK, e->stop());
  Run(0.1);
  EXPECT_EQ(1, counts.types[FMOD_EVENT_CALLBACKTYPE_EVENTSTARTED]);
  EXPECT_EQ(1, counts.types[FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED]);
  EXPECT_EQ(std::vector<std::string>{"half"}, counts.syncs);
  EXPECT_EQ(e, counts.last);
  FMOD_EVENT_STATE state = 0;
  ASSERT_EQ(FMOD_OK, e->getState(&state));
  EXPECT_EQ(FMOD_EVENT_STATE_READY, state);

  // Started and stopped twice before any frame is mixed. The total must go from 1 to 2 and not to
  // 3: one start yields one finish, however often stop is called.
  ASSERT_EQ(FMOD_OK, e->start());
  ASSERT_EQ(FMOD_OK, e->stop());
  ASSERT_EQ(FMOD_OK, e->stop());
  Run(0.1);
  EXPECT_EQ(2, counts.types[FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED]);
}

TEST_F(SoundKitTest, InfoOnlyEventHasItsPropertiesButPlaysNothing) {
  FMOD::Event* info = nullptr;
  ASSERT_EQ(FMOD_OK, group->getEvent("short", FMOD_EVENT_INFOONLY, &info));
  FMOD_EVENT_STATE state = 0;
  ASSERT_EQ(FMOD_OK, info->getState(&state));
  EXPECT_EQ(FMOD_EVENT_STATE_INFOONLY, state);
  int oneShot = 0, p14 = 0;
  float volume = 0;
  ASSERT_EQ(FMOD_OK, info->getPropertyByIndex(FMOD_EVENTPROPERTY_ONESHOT, &oneShot));
  // The p14=7 in the project text comes back through the PRIORITY index, so the writer's key and
  // this property number must stay in step.
  ASSERT_EQ(FMOD_OK, info->getPropertyByIndex(FMOD_EVENTPROPERTY_PRIORITY, &p14));
  ASSERT_EQ(FMOD_OK, info->getPropertyByIndex(FMOD_EVENTPROPERTY_VOLUME, &volume));
  EXPECT_EQ(1, oneShot);
  EXPECT_EQ(7, p14);
  EXPECT_EQ(0.75f, volume);
  EXPECT_EQ(FMOD_ERR_EVENT_INFOONLY, info->start());
  EXPECT_EQ(0.0f, Peak(Run(0.05), 0, 2));

  FMOD::Event* loop = nullptr;
  ASSERT_EQ(FMOD_OK, group->getEvent("loop", FMOD_EVENT_INFOONLY, &loop));
  int mixers = 0;
  char* label = nullptr;
  ASSERT_EQ(FMOD_OK, loop->getProperty("mixerNum", &mixers));
  ASSERT_EQ(FMOD_OK, loop->getProperty("label", &label));
  EXPECT_EQ(2, mixers);
  EXPECT_STREQ("hello", label);
  // StopDistance is declared on the group, and an event's lookup doesn't climb to its group. Code
  // that wants it must ask the group, as the lines below do.
  EXPECT_EQ(FMOD_ERR_EVENT_NOTFOUND, loop->getProperty("StopDistance", &mixers));
  float stop = 0;
  ASSERT_EQ(FMOD_OK, group->getProperty("StopDistance", &stop));
  EXPECT_EQ(50.0f, stop);
  FMOD::EventCategory* category = nullptr;
  char* name = nullptr;
  ASSERT_EQ(FMOD_OK, loop->getCategory(&category));
  ASSERT_EQ(FMOD_OK, category->getInfo(nullptr, &name));
  EXPECT_STREQ("steps", name);
}

TEST_F(SoundKitTest, HandlesDieWithTheirInstanceOrProject) {
  FMOD::Event* e = Play("loop");
  FMOD::EventParameter* parameter = nullptr;
  ASSERT_EQ(FMOD_OK, e->getParameter("distance", &parameter));
  // The parameter is declared with the range 0 to 100, so 250 is accepted and stored as 100
  // instead of being refused.
  ASSERT_EQ(FMOD_OK, parameter->setValue(250));
  float value = 0;
  ASSERT_EQ(FMOD_OK, parameter->getValue(&value));
  EXPECT_EQ(100.0f, value);
  // From here on the old pointer is still used on purpose. A call through a dead handle has to
  // answer with an error code, so the kit must be able to recognise such a pointer without
  // touching freed memory.
  ASSERT_EQ(FMOD_OK, group->freeEventData(e));
  FMOD_EVENT_STATE state;
  EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, e->getState(&state));
  FMOD::Event* again = Play("loop");
  ASSERT_EQ(FMOD_OK, again->start());
  FMOD::Event* info = nullptr;
  ASSERT_EQ(FMOD_OK, group->getEvent("loop", FMOD_EVENT_INFOONLY, &info));
  // Releasing the project ends what came from it in one go: the playing instance, the info-only
  // event and the parameter. The sound must stop as well, which the silent mix below shows, and a
  // second release has to be refused.
  ASSERT_EQ(FMOD_OK, project->release());
  EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, again->getState(&state));
  EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, again->stop());
  EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, info->getState(&state));
  EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, parameter->getValue(&value));
  EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, project->release());
  EXPECT_EQ(0.0f, Peak(Run(0.05), 0, 2));
  int projects = -1;
  ASSERT_EQ(FMOD_OK, es->getNumProjects(&projects));
  EXPECT_EQ(0, projects);
}

TEST_F(SoundKitTest, ProjectTreeCategoriesAndLookups) {
  FMOD_EVENT_PROJECTINFO info{};
  ASSERT_EQ(FMOD_OK, project->getInfo(&info));
  EXPECT_STREQ("test", info.name);
  EXPECT_EQ(5, info.numevents);
  FMOD::Event* deep = nullptr;
  ASSERT_EQ(FMOD_OK, es->getEvent("test/main/sub/deep", FMOD_EVENT_INFOONLY, &deep));
  FMOD::EventGroup* parent = nullptr;
  ASSERT_EQ(FMOD_OK, deep->getParentGroup(&parent));
  float stop = 0;
  // Groups don't inherit properties either: main has StopDistance, but main/sub, the parent of
  // deep, doesn't find it.
  EXPECT_EQ(FMOD_ERR_EVENT_NOTFOUND, parent->getProperty("StopDistance", &stop));
  FMOD::EventGroup* grand = nullptr;
  ASSERT_EQ(FMOD_OK, parent->getParentGroup(&grand));
  EXPECT_EQ(group, grand);
  FMOD::EventGroup* top = nullptr;
  EXPECT_EQ(FMOD_ERR_EVENT_NOTFOUND, group->getParentGroup(&top));

  FMOD_EVENT_INFO ei{};
  FMOD_EVENT_WAVEBANKINFO banks[4];
  // maxwavebanks works both ways: it goes in as the room in the array, 4, and comes back as the
  // number of banks the event uses, 1.
  ei.maxwavebanks = 4;
  ei.wavebankinfo = banks;
  char* name = nullptr;
  ASSERT_EQ(FMOD_OK, deep->getInfo(nullptr, &name, &ei));
  EXPECT_STREQ("deep", name);
  EXPECT_EQ(1, ei.maxwavebanks);
  EXPECT_STREQ("tones", banks[0].name);
  FMOD::Event* same = nullptr;
  // Only the low 16 bits of the system id serve for the lookup. The same pointer is expected back,
  // so asking twice for an event's info-only form yields one shared handle.
  ASSERT_EQ(FMOD_OK, es->getEventBySystemID(ei.systemid & 0xFFFF, FMOD_EVENT_INFOONLY, &same));
  EXPECT_EQ(deep, same);

  // master, sfx, sfx/steps: reachable by consecutive indices and as a tree.
  int count = 0;
  ASSERT_EQ(FMOD_OK, es->getNumCategories(&count));
  EXPECT_EQ(3, count);
  FMOD::EventCategory* master = nullptr;
  FMOD::EventCategory* sfx = nullptr;
  ASSERT_EQ(FMOD_OK, es->getCategory("master", &master));
  ASSERT_EQ(FMOD_OK, master->getCategoryByIndex(0, &sfx));
  ASSERT_EQ(FMOD_OK, sfx->getNumCategories(&count));
  EXPECT_EQ(1, count);
  FMOD::EventCategory* byIndex = nullptr;
  ASSERT_EQ(FMOD_OK, es->getCategoryByIndex(2, &byIndex));
  FMOD::EventCategory* byPath = nullptr;
  // A path may start at master or leave it out: "sfx/steps" is used in the pause test above.
  // Indices run 0 to 2 over the three categories, so 3 is the first one refused.
  ASSERT_EQ(FMOD_OK, es->getCategory("master/sfx/steps", &byPath));
  EXPECT_EQ(byIndex, byPath);
  EXPECT_EQ(FMOD_ERR_INVALID_PARAM, es->getCategoryByIndex(3, &byIndex));

  // A category's volume scales its events.
  FMOD::Event* e = Play("loop");
  ASSERT_EQ(FMOD_OK, e->start());
  // The event sits in sfx/steps, one level below, so volume and stopAllEvents must both pass down
  // through nested categories. The tone's peak of 1 becomes 0.25.
  ASSERT_EQ(FMOD_OK, sfx->setVolume(0.25f));
  Run(0.01);
  EXPECT_NEAR(0.25f, Peak(Run(0.05), 0, 2), 0.001f);
  ASSERT_EQ(FMOD_OK, sfx->stopAllEvents());
  Run(0.01);
  EXPECT_EQ(0.0f, Peak(Run(0.05), 0, 2));
}

TEST_F(SoundKitTest, AVoiceCutFromItsGroupIsLinkedAgainInItsNextInstance) {
  FMOD::Event* e = Play("stereo");
  ASSERT_EQ(FMOD_OK, e->start());
  FMOD::ChannelGroup* cg = nullptr;
  ASSERT_EQ(FMOD_OK, e->getChannelGroup(&cg));
  FMOD::DSP* head = nullptr;
  ASSERT_EQ(FMOD_OK, cg->getDSPHead(&head));
  // Cuts the inputs of the group's head and keeps its output, so the voice still exists but no
  // longer feeds the group. Speaker levels belong to that link, which is why setting them fails
  // below.
  ASSERT_EQ(FMOD_OK, head->disconnectAll(true, false));
  FMOD::Channel* channel = nullptr;
  ASSERT_EQ(FMOD_OK, cg->getChannel(0, &channel));
  float row[8] = {1.0f};
  EXPECT_EQ(FMOD_ERR_DSP_CONNECTION, channel->setSpeakerLevels(0, row, 8)) << "the voice has no link now";
  EXPECT_EQ(0.0f, Peak(Run(0.05), 0, 2));
  ASSERT_EQ(FMOD_OK, group->freeEventData(e));
  FMOD::Event* again = Play("stereo");
  // The test means something only if the very same instance is reused, since a fresh one would
  // have an intact link anyway. Handing it out again must restore the link.
  ASSERT_EQ(e, again) << "the instance is handed out again";
  ASSERT_EQ(FMOD_OK, again->start());
  EXPECT_GT(Peak(Run(0.05), 0, 2), 0.1f);
  ASSERT_EQ(FMOD_OK, again->getChannelGroup(&cg));
  ASSERT_EQ(FMOD_OK, cg->getChannel(0, &channel));
  EXPECT_EQ(FMOD_OK, channel->setSpeakerLevels(0, row, 8));
}

TEST_F(SoundKitTest, GraphRefusesLoopsAndDuplicateLinks) {
  FMOD::ChannelGroup* a = nullptr;
  FMOD::ChannelGroup* b = nullptr;
  ASSERT_EQ(FMOD_OK, sys->createChannelGroup("a", &a));
  ASSERT_EQ(FMOD_OK, sys->createChannelGroup("b", &b));
  FMOD::DSP* ha = nullptr;
  FMOD::DSP* hb = nullptr;
  a->getDSPHead(&ha);
  b->getDSPHead(&hb);
  char name[32];
  ASSERT_EQ(FMOD_OK, ha->getInfo(name, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ("ChannelGroup", name);
  FMOD::DSPConnection* link = nullptr;
  // Makes b an input of a. The three attempts that follow would link the pair twice, close a
  // circle from b back to a, and feed a into itself; a mix that walks the inputs would never end
  // on the last two. The single output counted afterwards shows that the refusals left nothing
  // behind.
  ASSERT_EQ(FMOD_OK, ha->addInput(hb, &link));
  EXPECT_EQ(FMOD_ERR_DSP_CONNECTION, ha->addInput(hb, nullptr));
  EXPECT_EQ(FMOD_ERR_DSP_CONNECTION, hb->addInput(ha, nullptr));
  EXPECT_EQ(FMOD_ERR_DSP_CONNECTION, ha->addInput(ha, nullptr));
  int n = 0;
  hb->getNumOutputs(&n);
  EXPECT_EQ(1, n);
  ASSERT_EQ(FMOD_OK, hb->disconnectFrom(ha));
  ha->getNumInputs(&n);
  EXPECT_EQ(0, n);
  ASSERT_EQ(FMOD_OK, a->release());
  ASSERT_EQ(FMOD_OK, b->release());
  FMOD::ChannelGroup* master = nullptr;
  ASSERT_EQ(FMOD_OK, sys->getMasterChannelGroup(&master));
  EXPECT_EQ(FMOD_ERR_INVALID_PARAM, master->release());
}

// A host's feed plays its frames in order as the mix reaches them, then silence; its
// counters say where in the mix they were heard; it takes no more than it can hold.
TEST_F(SoundKitTest, PcmFeedPlaysItsFramesInOrderThenSilence) {
  FMOD::PcmFeed* feed = nullptr;
  EXPECT_EQ(FMOD_ERR_INVALID_PARAM, sys->createPcmFeed(3, &feed));
  ASSERT_EQ(FMOD_OK, sys->createPcmFeed(2, &feed));
  // The mix may already have moved before the feed exists, so the counters are compared with this
  // position and not with zero.
  uint64_t before = 0;
  ASSERT_EQ(FMOD_OK, sys->getMixedFrames(&before));
  std::vector<float> frames(2 * 1000);
  // Left rises and right falls by 0.001 a frame, so a lost, repeated or swapped sample shows at
  // its exact index. The volume of 0.5 halves the step to 0.0005.
  for (int i = 0; i < 1000; ++i) frames[2 * i] = 0.001f * i, frames[2 * i + 1] = -0.001f * i;
  unsigned int taken = 0;
  ASSERT_EQ(FMOD_OK, feed->write(frames.data(), 1000, &taken));
  EXPECT_EQ(1000u, taken);
  ASSERT_EQ(FMOD_OK, feed->setVolume(0.5f));
  const std::vector<float> out = Run(2000.0 / 48000.0);
  ASSERT_GE(out.size(), 2u * 2000);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_FLOAT_EQ(0.0005f * i, out[2 * i]) << i;
    ASSERT_FLOAT_EQ(-0.0005f * i, out[2 * i + 1]) << i;
  }
  // Index 2000 counts interleaved samples, so it is frame 1000, the first one after the feed ran
  // dry.
  for (size_t i = 2000; i < out.size(); ++i) ASSERT_EQ(0.0f, out[i]) << i;
  FMOD::PcmFeedStats stats{};
  ASSERT_EQ(FMOD_OK, feed->getStats(&stats));
  EXPECT_EQ(1000u, stats.written);
  EXPECT_EQ(1000u, stats.played);
  EXPECT_EQ(static_cast<int64_t>(before), stats.firstMixedFrame);
  // The last position is exclusive: 1000 frames heard from position before on end at before +
  // 1000.
  EXPECT_EQ(static_cast<int64_t>(before) + 1000, stats.lastMixedFrame);
  // A full feed takes what fits.
  std::vector<float> lots(2 * (FMOD::kPcmFeedFrames + 10), 0.1f);
  // The first 1000 frames have been played, so the feed is empty and takes exactly its capacity;
  // the 10 frames over are left to the caller, who learns it from taken.
  ASSERT_EQ(FMOD_OK, feed->write(lots.data(), FMOD::kPcmFeedFrames + 10, &taken));
  EXPECT_EQ(FMOD::kPcmFeedFrames, taken);
  ASSERT_EQ(FMOD_OK, feed->clear());
  EXPECT_EQ(0.0f, Peak(Run(0.01), 0, 2));
  EXPECT_EQ(FMOD_ERR_INVALID_PARAM, feed->setVolume(2.0f));
  ASSERT_EQ(FMOD_OK, feed->release());
  Run(0.01);  // the mix frees it
}

// A feed still held when its system goes takes nothing more and is freed by its release.
TEST(SoundKitFeed, FeedOutlivesItsSystem) {
  FMOD::EventSystem* es = nullptr;
  FMOD::System* sys = nullptr;
  ASSERT_EQ(FMOD_OK, FMOD_EventSystem_Create(&es));
  ASSERT_EQ(FMOD_OK, es->getSystemObject(&sys));
  FMOD::PcmFeed* feed = nullptr;
  EXPECT_EQ(FMOD_ERR_UNINITIALIZED, sys->createPcmFeed(1, &feed));
  ASSERT_EQ(FMOD_OK, sys->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
  ASSERT_EQ(FMOD_OK, es->init(8, 0, nullptr));
  ASSERT_EQ(FMOD_OK, sys->createPcmFeed(1, &feed));
  FMOD::PcmFeed* released = nullptr;
  ASSERT_EQ(FMOD_OK, sys->createPcmFeed(2, &released));
  ASSERT_EQ(FMOD_OK, released->release());  // never mixed: the system frees it
  ASSERT_EQ(FMOD_OK, es->release());
  const float one = 0.5f;
  // Preset to something other than 0, so the check below proves that the refused write sets the
  // count itself.
  unsigned int taken = 7;
  EXPECT_EQ(FMOD_ERR_UNINITIALIZED, feed->write(&one, 1, &taken));
  EXPECT_EQ(0u, taken);
  ASSERT_EQ(FMOD_OK, feed->release());
  EXPECT_EQ(0u, FMOD_Memory_GetLiveBlocks());
}

TEST(SoundKitImages, DamagedProjectsAndBanksAreRefusedWhole) {
  std::vector<uint8_t> project = ProjectImage();
  FMOD::EventSystem* es = nullptr;
  ASSERT_EQ(FMOD_OK, FMOD_EventSystem_Create(&es));
  // Tries every shorter length of the image. For cut 5 the buffer holds 6 bytes and 5 are
  // declared; for cut 0 the one zero byte is declared, as a length of 0 would not stand for an
  // image in memory here.
  for (size_t cut = 0; cut < project.size(); ++cut) {
    std::vector<uint8_t> part(project.begin(), project.begin() + cut);
    part.push_back(0);  // never empty
    FMOD_EVENT_LOADINFO load{};
    load.loadfrommemory_length = static_cast<unsigned int>(cut ? cut : 1);
    FMOD::EventProject* p = nullptr;
    ASSERT_EQ(FMOD_ERR_FORMAT, es->load(reinterpret_cast<const char*>(part.data()), &load, &p)) << cut;
  }
  std::vector<uint8_t> longer = project;
  // One byte too many is refused like one too few, so an image's length must match its contents
  // exactly.
  longer.push_back(0);
  FMOD_EVENT_LOADINFO load{};
  load.loadfrommemory_length = static_cast<unsigned int>(longer.size());
  EXPECT_EQ(FMOD_ERR_FORMAT, es->load(reinterpret_cast<const char*>(longer.data()), &load, nullptr));
  // A second project of one name is refused; the first stays.
  load.loadfrommemory_length = static_cast<unsigned int>(project.size());
  EXPECT_EQ(FMOD_OK, es->load(reinterpret_cast<const char*>(project.data()), &load, nullptr));
  EXPECT_EQ(FMOD_ERR_INVALID_PARAM, es->load(reinterpret_cast<const char*>(project.data()), &load, nullptr));

  FMOD::System* sys = nullptr;
  es->getSystemObject(&sys);
  std::vector<uint8_t> bank = BankImage();
  // The lengths end inside the signature, right after the 8-byte header, inside the first record,
  // in the middle of the sample data and one byte short of the end, so the different stages of
  // reading each meet a cut.
  for (size_t cut : {size_t(1), size_t(8), size_t(20), bank.size() / 2, bank.size() - 1}) {
    FMOD_CREATESOUNDEXINFO info{};
    info.length = static_cast<unsigned int>(cut);
    FMOD::Sound* s = nullptr;
    EXPECT_EQ(FMOD_ERR_FORMAT, sys->createSound(reinterpret_cast<const char*>(bank.data()), FMOD_OPENMEMORY, &info, &s))
        << cut;
    EXPECT_EQ(nullptr, s);
  }
  // A sample whose data offset points past the end.
  std::vector<uint8_t> bad = bank;
  // The index is 8 for the header, 2 for the name's length, 4 for "tone", 1 for the channel count
  // and 16 for four 32-bit fields, which is 31. It moves if the first tone in BankImage gets a
  // name of another length.
  bad[8 + 2 + 4 + 1 + 4 * 4] = 0xFF;
  FMOD_CREATESOUNDEXINFO info{};
  info.length = static_cast<unsigned int>(bad.size());
  FMOD::Sound* s = nullptr;
  EXPECT_EQ(FMOD_ERR_FORMAT, sys->createSound(reinterpret_cast<const char*>(bad.data()), FMOD_OPENMEMORY, &info, &s));
  es->release();
  EXPECT_EQ(0u, FMOD_Memory_GetLiveBlocks());
}

// ---- memory and file routing

struct Routing {
  std::atomic<int> allocs{0}, frees{0}, opens{0}, reads{0}, closes{0};
  std::vector<std::string> names;
  std::vector<uint8_t> bank;
};
// The memory callbacks carry no user pointer, so they find their counters here. It must be set
// before the callbacks are installed and cleared only once they have been taken out again.
Routing* g_routing = nullptr;

// Writes the low 24 bits of the type into bytes 12 to 15 of the new block, so it relies on the kit
// asking for at least 16 bytes, and the block doesn't arrive zeroed.
void* CountingAlloc(unsigned int size, FMOD_MEMORY_TYPE type) {
  g_routing->allocs++;
  unsigned char* block = static_cast<unsigned char*>(std::malloc(size));
  if (!block) return nullptr;
  uint32_t word = type & 0xFFFFFF;
  std::memcpy(block + 12, &word, 4);
  return block;
}
// Fails on every call, so the routing test passes only if the kit gets by without resizing a
// block.
void* CountingRealloc(void*, unsigned int, FMOD_MEMORY_TYPE) { return nullptr; }
void CountingFree(void* block, FMOD_MEMORY_TYPE) {
  g_routing->frees++;
  std::free(block);
}

struct MemoryFile {
  const uint8_t* data;
  unsigned int size, at;
};
FMOD_RESULT RoutedOpen(const char* name, int, unsigned int* size, void** handle, void**) {
  g_routing->opens++;
  // Comparing 5 characters takes in the zero after "FEV1", so only an image that has a zero byte
  // there, or that exact name, matches; a path that merely starts with those letters doesn't.
  if (std::strncmp(name, "FEV1", 5) == 0) {
    g_routing->names.push_back("FEV1");
    // A project image from memory: the kit passes its length in the size slot.
    *handle = new MemoryFile{reinterpret_cast<const uint8_t*>(name), *size, 0};
    return FMOD_OK;
  }
  // Noted before the name is checked, so failed opens are in the list as well.
  g_routing->names.push_back(name);
  if (std::string(name) != "media/tones.fsb") return FMOD_ERR_FILE_NOTFOUND;
  *size = static_cast<unsigned int>(g_routing->bank.size());
  *handle = new MemoryFile{g_routing->bank.data(), *size, 0};
  return FMOD_OK;
}
FMOD_RESULT RoutedClose(void* handle, void*) {
  g_routing->closes++;
  delete static_cast<MemoryFile*>(handle);
  return FMOD_OK;
}
// Hands out less than was asked for, so the kit has to keep reading: 250 bytes arrive as 100, 100
// and 50. With nothing left, n is 0 and the answer is an error.
FMOD_RESULT RoutedRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*) {
  g_routing->reads++;
  MemoryFile* f = static_cast<MemoryFile*>(handle);
  // Short reads: at most 100 bytes at a time.
  unsigned int n = std::min({size, f->size - f->at, 100u});
  std::memcpy(buffer, f->data + f->at, n);
  f->at += n;
  *read = n;
  return n ? FMOD_OK : FMOD_ERR_FILE_BAD;
}
FMOD_RESULT RoutedSeek(void* handle, unsigned int pos, void*) {
  static_cast<MemoryFile*>(handle)->at = pos;
  return FMOD_OK;
}

TEST(SoundKitRouting, MemoryAndFilesGoThroughTheCallbacks) {
  Routing routing;
  g_routing = &routing;
  routing.bank = BankImage();
  // Must come before the first system is created. Once one exists, another call is refused, as the
  // check after the creation shows.
  ASSERT_EQ(FMOD_OK, FMOD_Memory_Initialize(nullptr, 0, CountingAlloc, CountingRealloc, CountingFree, FMOD_MEMORY_ALL));
  FMOD::EventSystem* es = nullptr;
  ASSERT_EQ(FMOD_OK, FMOD_EventSystem_Create(&es));
  EXPECT_EQ(FMOD_ERR_INITIALIZED, FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0));
  FMOD::System* sys = nullptr;
  es->getSystemObject(&sys);
  ASSERT_EQ(FMOD_OK, sys->setFileSystem(RoutedOpen, RoutedClose, RoutedRead, RoutedSeek, 2048));
  ASSERT_EQ(FMOD_OK, sys->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
  ASSERT_EQ(FMOD_OK, es->init(8, 0, nullptr));
  ASSERT_EQ(FMOD_OK, es->setMediaPath("media/"));
  std::vector<uint8_t> image = ProjectImage();
  FMOD_EVENT_LOADINFO load{};
  load.loadfrommemory_length = static_cast<unsigned int>(image.size());
  FMOD::EventProject* project = nullptr;
  ASSERT_EQ(FMOD_OK, es->load(reinterpret_cast<const char*>(image.data()), &load, &project));
  FMOD::Event* e = nullptr;
  ASSERT_EQ(FMOD_OK, es->getEvent("test/main/loop", FMOD_EVENT_DEFAULT, &e));
  // Nothing was preloaded, so the first start opens the bank, under a name made of the media path,
  // the project's bank name and ".fsb". The list of names also shows the project image going
  // through the same open callback.
  ASSERT_EQ(FMOD_OK, e->start());  // the bank is read now, through the callbacks
  EXPECT_EQ((std::vector<std::string>{"FEV1", "media/tones.fsb"}), routing.names);
  EXPECT_EQ(routing.opens.load(), routing.closes.load());
  EXPECT_GT(routing.reads.load(), static_cast<int>(routing.bank.size() / 100));
  EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, es->load("missing.fev", nullptr, nullptr));
  // An image that is no project never reaches the open callback (it would be read as a
  // name there).
  const char notAProject[] = {'F', 'F'};
  load.loadfrommemory_length = sizeof notAProject;
  int opens = routing.opens;
  EXPECT_EQ(FMOD_ERR_FORMAT, es->load(notAProject, &load, nullptr));
  EXPECT_EQ(opens, routing.opens.load());
  EXPECT_GT(routing.allocs.load(), 10);
  es->release();
  EXPECT_EQ(routing.allocs.load(), routing.frees.load());
  EXPECT_EQ(0u, FMOD_Memory_GetLiveBlocks());
  // Puts the default memory functions back, which is possible only after the system is gone. Later
  // tests would otherwise allocate through callbacks whose g_routing is null.
  ASSERT_EQ(FMOD_OK, FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0));
  g_routing = nullptr;
}

// ---- a device: SDL2's dummy driver pulls blocks on its own thread

struct DeviceSeen {
  std::atomic<int> started{0};
  std::atomic<bool> otherThread{false};
  std::thread::id test;
};

FMOD_RESULT DeviceCallback(FMOD::Event*, FMOD_EVENT_CALLBACKTYPE type, void*, void*, void* user) {
  DeviceSeen* seen = static_cast<DeviceSeen*>(user);
  if (type == FMOD_EVENT_CALLBACKTYPE_EVENTSTARTED) {
    // The flag is set before the counter goes up, so a test that has seen started reach 4 also
    // sees otherThread.
    if (std::this_thread::get_id() != seen->test) seen->otherThread = true;
    seen->started++;
  }
  return FMOD_OK;
}

TEST(SoundKitDevice, DummyDevicePullsTheMixAndDeliversCallbacksFromItsThread) {
  // SDL reads this when the audio driver is opened, so it must be set before init.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  FMOD::EventSystem* es = nullptr;
  ASSERT_EQ(FMOD_OK, FMOD_EventSystem_Create(&es));
  ASSERT_EQ(FMOD_OK, es->init(8, 0, nullptr));
  FMOD::System* sys = nullptr;
  es->getSystemObject(&sys);
  FMOD_OUTPUTTYPE output;
  sys->getOutput(&output);
  void* handle = nullptr;
  sys->getOutputHandle(&handle);
  if (output != FMOD_OUTPUTTYPE_AUTODETECT || !handle) {
    es->release();
    GTEST_SKIP() << "SDL2's dummy audio driver did not open";
  }
  std::vector<uint8_t> bank = BankImage();
  FMOD_CREATESOUNDEXINFO info{};
  info.length = static_cast<unsigned int>(bank.size());
  FMOD::Sound* sound = nullptr;
  ASSERT_EQ(FMOD_OK, sys->createSound(reinterpret_cast<const char*>(bank.data()), FMOD_OPENMEMORY, &info, &sound));
  ASSERT_EQ(FMOD_OK, es->preloadFSB("tones", 0, sound));
  std::vector<uint8_t> image = ProjectImage();
  FMOD_EVENT_LOADINFO load{};
  load.loadfrommemory_length = static_cast<unsigned int>(image.size());
  ASSERT_EQ(FMOD_OK, es->load(reinterpret_cast<const char*>(image.data()), &load, nullptr));
  DeviceSeen seen;
  seen.test = std::this_thread::get_id();
  std::vector<FMOD::Event*> events;
  for (int i = 0; i < 4; ++i) {
    FMOD::Event* e = nullptr;
    ASSERT_EQ(FMOD_OK, es->getEvent("test/main/loop", FMOD_EVENT_DEFAULT, &e));
    ASSERT_EQ(FMOD_OK, e->setCallback(DeviceCallback, &seen));
    ASSERT_EQ(FMOD_OK, e->start());
    events.push_back(e);
  }
  // With a device pulling the blocks, the caller may not mix by hand; two sides advancing one mix
  // would take frames from each other.
  EXPECT_EQ(FMOD_ERR_UNSUPPORTED, sys->mixFrames(10));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  uint64_t mixed = 0;
  // Waits for both conditions but for 10 seconds at most, so a device that never pulls ends in
  // failed checks and not in a test that hangs. The volume calls meanwhile run against the mixing
  // thread.
  while ((seen.started < 4 || mixed < 4096) && std::chrono::steady_clock::now() < until) {
    es->update();  // changes state only; the device mixes
    for (FMOD::Event* e : events) e->setVolume(0.5f);
    sys->getMixedFrames(&mixed);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(4, seen.started.load());
  EXPECT_TRUE(seen.otherThread.load());
  EXPECT_GE(mixed, 4096u);
  // Taking the callback away waits for a delivery on the device's thread.
  for (FMOD::Event* e : events) ASSERT_EQ(FMOD_OK, e->setCallback(nullptr, nullptr));
  // The four loops were never stopped, so the bank is withdrawn while they may still be playing,
  // and the kit has to let go of its samples before the sound is released.
  ASSERT_EQ(FMOD_OK, es->unloadFSB("tones", 0));
  ASSERT_EQ(FMOD_OK, sound->release());
  ASSERT_EQ(FMOD_OK, es->release());
  EXPECT_EQ(0u, FMOD_Memory_GetLiveBlocks());
}

// Errors must match to the letter, with lines counted from 1. A property line fails in two ways:
// with no group or event before it, it can't be read at all, and after a group the unknown type
// real makes it a bad property.
TEST(SoundKitText, WritersRefuseMalformedDescriptionsNamingTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"bank b\n", "line 1: no project line"},
      {"project p\nevent nogroup\n", "line 2: event needs <group>/<name>"},
      {"project p\nevent g/e bank=missing\n", "line 2: no bank missing"},
      {"project p\nevent g/e volume=loud\n", "line 2: bad number loud"},
      {"project p\nproperty x int 1\n", "line 2: cannot read: property x int 1"},
      {"project p\ngroup g\nproperty x real 1\n", "line 3: bad property"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(soundwrite::WriteEventProjectFromText(c.text, &out, &error)) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
  }
  std::vector<uint8_t> bank;
  std::string error;
  EXPECT_FALSE(soundwrite::WriteSampleBankFromText("tone t 440 1 channels=3\n", &bank, &error));
  EXPECT_EQ("line 1: channels must be 1 or 2, rate 8000 to 192000", error);
  ASSERT_TRUE(soundwrite::WriteSampleBankFromText("tone t 440 0.5 rate=22050 channels=2\nnoise n 0.25\n", &bank, &error))
      << error;
  FMOD::EventSystem* es = nullptr;
  ASSERT_EQ(FMOD_OK, FMOD_EventSystem_Create(&es));
  FMOD::System* sys = nullptr;
  es->getSystemObject(&sys);
  FMOD_CREATESOUNDEXINFO info{};
  info.length = static_cast<unsigned int>(bank.size());
  FMOD::Sound* sound = nullptr;
  ASSERT_EQ(FMOD_OK, sys->createSound(reinterpret_cast<const char*>(bank.data()), FMOD_OPENMEMORY, &info, &sound));
  int count = 0;
  ASSERT_EQ(FMOD_OK, sound->getNumSubSounds(&count));
  EXPECT_EQ(2, count);
  // Header, two records, alignment, then 11025 stereo and 12000 mono frames.
  EXPECT_EQ(8u + (2 + 1 + 1 + 20) * 2 + (11025 * 2 + 12000) * 2, bank.size());
  sound->release();
  es->release();
}

TEST(SoundKitText, ResultCodesHaveTexts) {
  EXPECT_STREQ("The object is no longer valid.", FMOD_ErrorString(FMOD_ERR_INVALID_HANDLE));
  EXPECT_STREQ("The file was not found.", FMOD_ErrorString(FMOD_ERR_FILE_NOTFOUND));
  // A value outside the known codes must still give a text and not null, so callers can print the
  // result directly.
  EXPECT_STREQ("Unknown error.", FMOD_ErrorString(static_cast<FMOD_RESULT>(9999)));
  EXPECT_EQ(-10000, FMOD_PRESET_OFF.Room);
  EXPECT_EQ(0x33Fu, FMOD_PRESET_OFF.Flags);
  EXPECT_EQ(-2602, FMOD_PRESET_OFF.Reflections);
}

}  // namespace
