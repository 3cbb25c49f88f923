// Cues at work over the sound kit: routing into mixer buses or the master group, the
// speaker matrix, multichannel sets, user parameters, dynamic range and limiter, the
// divide-listener cue, bank command 7's retries, and the level heard at the output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodBankPack.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodMixer.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodMultiChannel.h"
#include "ApplicationLibrary/Vellacord_fmod/tests/FmodTestSupport.h"
#include "ApplicationLibrary/Vellacord_fmod/tests/SoundTestSupport.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "tools/soundwrite/ItlWriter.h"
#include "tools/soundwrite/MixWriter.h"

namespace {

using namespace TLVC;
using fmodtest::FmodCueTest;
using soundtest::HeapImage;

using soundtest::ChannelImage;
using soundtest::MixImage;

// Buses 1 and 2 into the master; events that feed them, one with a gap in its ids, one
// with a multichannel set, one with a user parameter.
const char kProject[] =
    "project proj\ngroup bus\nevent bus/one\nevent bus/two\n"
    "group g\n"
    "event g/mixed\nproperty StopDistance float 100\nproperty mixerNum int 3\n"
    "property mixerID_0 int 1\nproperty mixerID_2 int 2\n"
    "event g/plain\nproperty StopDistance float 100\n"
    "event g/mapped\nproperty StopDistance float 100\nproperty MultichannelID int 3\n"
    "event g/knob\nproperty StopDistance float 100\nparameter p 0 10\nparameter q 0 10\n";

// Ids 1 and 2 are the ones that g/mixed names in mixerID_0 and mixerID_2. The bus events come from
// kProject, so these mixers can be applied once that project is loaded.
const char kRoutedMixers[] =
    "mixer 1 proj/bus/one\nmixer 2 proj/bus/two\n"
    "group 1\nroute 0\nitem 0 0 1\ngroup 2\nroute 0\nitem 0 0 1\n";

// Fixture for the routing tests. StartRouted brings up a manager with the project and both mixers;
// the static helpers read the sound kit's DSP graph, so that a test checks the connections really
// made and not just what a cue reports about itself.
class CueRoutingTest : public FmodCueTest {
 protected:
  // The order matters: the mixers name events of the project, so the project is loaded and pumped
  // before the mixer image is applied. The checks are EXPECTs because a gtest ASSERT cannot be
  // used in a function that returns a value.
  VCFmodSoundManager& StartRouted() {
    VCFmodSoundManager& m = Start();
    EXPECT_TRUE(Load(m, kProject));
    Pump(m);
    const std::vector<uint8_t> mix = MixImage(kRoutedMixers);
    // Applied by a direct call instead of a posted message, so the mixers are in place on return
    // without another pump.
    EXPECT_TRUE(m.ApplyMixerSetting(HeapImage(mix), static_cast<tl_uint32>(mix.size())));
    return m;
  }
  static FMOD::DSP* MasterHead(VCFmodSoundManager& m) {
    FMOD::ChannelGroup* master = nullptr;
    FMOD::DSP* head = nullptr;
    m.GetKitSystem()->getMasterChannelGroup(&master);
    master->getDSPHead(&head);
    return head;
  }
  // Answers null for a cue without a dummy group, so a caller that goes on to read the unit's
  // outputs must know that the group exists.
  static FMOD::DSP* DummyHead(VCFmodCue* cue) {
    FMOD::DSP* head = nullptr;
    if (cue->GetDummyGroup()) cue->GetDummyGroup()->getDSPHead(&head);
    return head;
  }
  // Collects the units that this one feeds. Comparing the whole vector with an expected one proves
  // both that the wanted connection is there and that no other is.
  static std::vector<FMOD::DSP*> Outputs(FMOD::DSP* unit) {
    std::vector<FMOD::DSP*> out;
    int n = 0;
    unit->getNumOutputs(&n);
    for (int i = 0; i < n; ++i) {
      FMOD::DSP* o = nullptr;
      unit->getOutput(i, &o, nullptr);
      out.push_back(o);
    }
    return out;
  }
};

// The event claims three mixers but carries ids at places 0 and 2. Binding takes id 1 from place
// 0, finds nothing at place 1 and stops, so the cue holds one mixer although mixer 2 exists.
TEST_F(CueRoutingTest, ACueFeedsTheMixersItNamesUpToTheFirstMissingId) {
  VCFmodSoundManager& m = StartRouted();
  VCFmodMixer* one = m.GetMixerManager().FindMixer(1);
  VCFmodMixer* two = m.GetMixerManager().FindMixer(2);
  VCFmodCue* cue = CueAt(m, "proj/g/mixed", Point3{1, 0, 0});
  ASSERT_NE(nullptr, cue);
  ASSERT_EQ(1u, cue->GetMixerCount()) << "mixerID_1 is missing: mixer 2 is never reached";
  EXPECT_EQ(one, cue->GetMixer(0));
  // The reference is taken when the cue is bound, before it plays; it is what later holds back a
  // new mixer image.
  EXPECT_EQ(1u, one->GetReferences());
  EXPECT_EQ(0u, two->GetReferences());
  ASSERT_NE(nullptr, DummyHead(cue));
  // The dummy group already feeds the bus before the event starts. The event itself is joined to
  // it at the start.
  EXPECT_EQ(std::vector<FMOD::DSP*>{one->GetInputUnit()}, Outputs(DummyHead(cue)));

  // Started, the event's head feeds the dummy head and nothing else.
  cue->Play();
  ASSERT_TRUE(cue->Update(0.03f));
  ASSERT_TRUE(cue->HasStarted());
  ASSERT_NE(nullptr, cue->GetEventLink());
  FMOD::DSP* in = nullptr;
  FMOD::DSP* out = nullptr;
  cue->GetEventLink()->getInputUnit(&in);
  cue->GetEventLink()->getOutputUnit(&out);
  EXPECT_EQ(DummyHead(cue), out);
  // A second output here would carry the event's sound past the mixer as well, so it would be
  // heard twice.
  EXPECT_EQ(std::vector<FMOD::DSP*>{DummyHead(cue)}, Outputs(in));
  EXPECT_EQ(std::vector<FMOD::DSP*>{one->GetInputUnit()}, Outputs(DummyHead(cue)));

  // The speaker matrix travels on that link.
  const tl_float32 row[8] = {0.0f, 0.0f, 0.0f, 0.5f};
  // Writes the row of output speaker 2, in which input 3 has the level 0.5. Reading row 2 back
  // from the link must give 0.5 at index 3 and 0 at index 0.
  cue->SetSpeakerRow(row, 2);
  tl_float32 read[8] = {};
  cue->GetEventLink()->getLevels(2, read, 8);
  EXPECT_EQ(0.5f, read[3]);
  EXPECT_EQ(0.0f, read[0]);

  // Released, the cue gives its mixer reference back.
  ASSERT_TRUE(m.GetCueManager().ReleaseCue(VCCueHandle(m.GetCueManager().GetHandleAt(0).GetId())));
  EXPECT_EQ(0u, one->GetReferences());
}

TEST_F(CueRoutingTest, ACueWithoutMixersFeedsTheMasterGroup) {
  VCFmodSoundManager& m = StartRouted();
  VCFmodCue* cue = CueAt(m, "proj/g/plain", Point3{1, 0, 0});
  ASSERT_NE(nullptr, cue);
  EXPECT_EQ(0u, cue->GetMixerCount());
  EXPECT_TRUE(Outputs(DummyHead(cue)).empty()) << "cut loose until the event starts";
  cue->Play();
  ASSERT_TRUE(cue->Update(0.03f));
  // With no mixer to feed, the start joins the dummy group to the master group's head, and to that
  // unit alone.
  EXPECT_EQ(std::vector<FMOD::DSP*>{MasterHead(m)}, Outputs(DummyHead(cue)));
  // Virtualised, the cue keeps no dummy group; back, it has a new one.
  ASSERT_TRUE(cue->Virtualize());
  EXPECT_EQ(nullptr, cue->GetDummyGroup());
  ASSERT_TRUE(cue->Devirtualize());
  EXPECT_NE(nullptr, cue->GetDummyGroup());
}

// Replacing the mixers while a cue feeds one would leave the cue with a dead bus, so the load is
// held until the references are gone. The test drives whole update steps, since stopping the cue,
// ending it and retrying the load take place in them.
TEST_F(CueRoutingTest, AMixerLoadWaitsUntilTheCuesFeedingItAreGone) {
  VCFmodSoundManager& m = StartRouted();
  const VCSoundHandle handle = m.CreateCueWithEmitter(VCSoundID("proj/g/mixed"), Point3{1, 0, 0}, 0, 0);
  ASSERT_TRUE(handle.GetCue().Play());
  m.UpdateStep(0.03f);  // bound and started
  VCFmodMixer* one = m.GetMixerManager().FindMixer(1);
  ASSERT_EQ(1u, one->GetReferences());
  // The new image has mixer 7 and no mixer 1, so finding 1 means that the old image is still in
  // use and finding 7 means that the load went through.
  const std::vector<uint8_t> next = MixImage("mixer 7 proj/bus/two\ngroup 7\nroute 0\nitem 0 0 1\n");
  ASSERT_TRUE(PostMixerImage(HeapImage(next), static_cast<tl_uint32>(next.size())));
  m.UpdateStep(0.03f);  // command 35 stops the mixed cue; command 10 waits for it
  EXPECT_NE(nullptr, m.GetMixerManager().FindMixer(1));
  int updates = 0;
  // The limit of ten updates turns a load that never goes through into a failed check instead of
  // an endless loop.
  while (!m.GetMixerManager().FindMixer(7) && updates < 10) {
    m.UpdateStep(0.03f);
    ++updates;
  }
  EXPECT_NE(nullptr, m.GetMixerManager().FindMixer(7)) << "the stopped cue ended and the load went through";
  EXPECT_EQ(0u, m.GetCueManager().GetHandleCount());
}

TEST_F(CueRoutingTest, AMultichannelSetWritesThePlayingChannelAndWaitsForItsRelease) {
  VCFmodSoundManager& m = StartRouted();
  const std::vector<uint8_t> sets = ChannelImage("set 3\nrow\nitem 1 2 0.5\n");
  // The sets must be loaded before the cue is made, because the cue looks up its MultichannelID,
  // here 3, when it is bound.
  ASSERT_TRUE(m.GetMultiChannelManager().Load(HeapImage(sets), static_cast<tl_uint32>(sets.size())));
  VCFmodMultiChannel* set = m.GetMultiChannelManager().Find(3);
  VCFmodCue* cue = CueAt(m, "proj/g/mapped", Point3{1, 0, 0});
  ASSERT_NE(nullptr, cue);
  EXPECT_EQ(set, cue->GetMultiChannel());
  EXPECT_EQ(1u, set->GetUses());
  cue->Play();
  // The set's levels go to the event's channel, which can be read once this update has started the
  // event.
  ASSERT_TRUE(cue->Update(0.03f));
  FMOD::ChannelGroup* group = nullptr;
  ASSERT_EQ(FMOD_OK, cue->GetEvent()->getChannelGroup(&group));
  FMOD::Channel* channel = nullptr;
  ASSERT_EQ(FMOD_OK, group->getChannel(0, &channel));
  tl_float32 row[8] = {};
  // The item "1 2 0.5" sends input 1 to speaker 2 at 0.5, so the row of speaker 2 holds 0.5 at
  // index 1. Speaker 0 has no item and its row reads 0.
  channel->getSpeakerLevels(2, row, 8);
  EXPECT_EQ(0.5f, row[1]);
  channel->getSpeakerLevels(0, row, 8);
  EXPECT_EQ(0.0f, row[0]);

  // A new file waits while the cue uses the set.
  const std::vector<uint8_t> next = ChannelImage("set 9\nrow\nitem 0 0 1\n");
  ASSERT_TRUE(PostMultichannelImage(HeapImage(next), static_cast<tl_uint32>(next.size())));
  Pump(m);
  EXPECT_EQ(set, m.GetMultiChannelManager().Find(3));
  ASSERT_TRUE(m.GetCueManager().ReleaseCue(m.GetCueManager().GetHandleAt(0)));
  // Read before the next pump, which lets the waiting image replace the sets; after that the
  // pointer must not be used.
  EXPECT_EQ(0u, set->GetUses());
  Pump(m);
  EXPECT_EQ(nullptr, m.GetMultiChannelManager().Find(3));
  EXPECT_NE(nullptr, m.GetMultiChannelManager().Find(9));
}

TEST_F(CueRoutingTest, UserParametersFollowTheManagersListByName) {
  VCFmodSoundManager& m = StartRouted();
  // Added before the cue is made, so that binding already finds "p" in the manager's list.
  ASSERT_TRUE(m.AddUserParameter("p", 1000));
  VCFmodCue* cue = CueAt(m, "proj/g/knob", Point3{1, 0, 0});
  ASSERT_NE(nullptr, cue);
  EXPECT_EQ(1u, cue->GetBoundParameterCount()) << "q is not a user parameter";
  // The index is the parameter's place in the event, p at 0 and q at 1, whether or not it is bound
  // to a user parameter. Names are matched by case, and 0xFFFF means not found.
  EXPECT_EQ(0, cue->FindParameter("p"));
  EXPECT_EQ(1, cue->FindParameter("q"));
  EXPECT_EQ(0xFFFF, cue->FindParameter("P"));
  ASSERT_TRUE(m.SetUserParameterValue(1000, 4.0f));  // posts command 25
  Pump(m);
  EXPECT_EQ(4.0f, cue->GetParameter(0));
  // Command 8 sets one parameter by index, command 24 by name on every cue.
  VCMessageRecord<VCMsg::kParameterSize> byIndex;
  byIndex.Begin(kVCCategoryCue, VCMsg::kCueSetParameter, VCMsg::kParameterSize);
  byIndex.PutU32(VCMsg::kHandleAt, m.GetCueManager().GetHandleAt(0).GetId());
  byIndex.PutU16(VCMsg::kParameterIndexAt, 1);
  byIndex.PutF32(VCMsg::kParameterValueAt, 7.0f);
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(byIndex));
  // The message carries the pointer and not the characters, so the name must live until the pump
  // has run the command; static storage sees to that.
  static const char kP[] = "p";
  VCMessageRecord<VCMsg::kParameterByNameSize> byName;
  byName.Begin(kVCCategoryCue, VCMsg::kCueSetParameterByName, VCMsg::kParameterByNameSize);
  byName.PutF32(VCMsg::kParameterByNameValueAt, 2.5f);
  byName.PutPtr(VCMsg::kParameterNameAt, kP);
  // Both commands wait in the ring and run in one pump. They aim at different parameters, q by
  // index and p by name, so neither result can hide the other.
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(byName));
  Pump(m);
  EXPECT_EQ(7.0f, cue->GetParameter(1));
  EXPECT_EQ(2.5f, cue->GetParameter(0));
  // A removed parameter is dropped by the rebind it posts, and applying reads nothing freed.
  ASSERT_TRUE(m.RemoveUserParameter("p"));
  EXPECT_TRUE(cue->ApplyParameters());
  Pump(m);
  // The event still has its parameter p; what has gone is the binding to the manager's list.
  EXPECT_EQ(0u, cue->GetBoundParameterCount());
}

// Gains here are an event's volume divided by the top. With a top of 0.5, loud gives 0.5 / 0.5 =
// 1, while quiet and hum give 0.05 / 0.5 = 0.1, which is under the mark of 0.25.
TEST_F(CueRoutingTest, DynamicRangeScalesByTheLoudestLevelAndCullsQuietOneShots) {
  VCFmodSoundManager& m = Start("UseHDR = TRUE\nHDRMinTop = 0.5\nHDRCullingMark = 0.25\n");
  ASSERT_TRUE(Load(m,
                   "project hdr\ngroup g\n"
                   "event g/loud oneshot=1 volume=0.5\nproperty StopDistance float 100\n"
                   "event g/quiet oneshot=1 volume=0.05\nproperty StopDistance float 100\n"
                   "event g/hum volume=0.05\nproperty StopDistance float 100\n"
                   "event g/free oneshot=1 volume=0.05\nproperty StopDistance float 100\nproperty NoHDR int 1\n"));
  Pump(m);
  m.UpdateDynamicRangeTop();
  // No cue exists yet, so the top rests on HDRMinTop: 20 * log10(0.5) = -6.0206 dB.
  ASSERT_NEAR(-6.0206f, m.GetDynamicRangeTop(), 1e-3f);
  EXPECT_EQ(nullptr, CueAt(m, "hdr/g/quiet", Point3{1, 0, 0})) << "0.1 of the top is below the culling mark";
  VCFmodCue* free = CueAt(m, "hdr/g/free", Point3{1, 0, 0});
  ASSERT_NE(nullptr, free) << "NoHDR is outside the control";
  VCFmodCue* loud = CueAt(m, "hdr/g/loud", Point3{1, 0, 0});
  ASSERT_NE(nullptr, loud);
  VCFmodCue* hum = CueAt(m, "hdr/g/hum", Point3{1, 0, 0});
  ASSERT_NE(nullptr, hum) << "a looping cue is never culled at bind";
  // Starts at -1 so that a failed read cannot pass for the expected 0.
  float volume = -1.0f;
  loud->GetEvent()->getPropertyByIndex(FMOD_EVENTPROPERTY_VOLUME, &volume, true);
  EXPECT_EQ(0.0f, volume) << "silent until its first update";
  loud->Play();
  hum->Play();
  ASSERT_TRUE(loud->Update(0.03f));
  loud->GetEvent()->getPropertyByIndex(FMOD_EVENTPROPERTY_VOLUME, &volume, true);
  // The gain of 1 replaces the authored 0.5: the loudest sound is raised to full level, and the
  // others keep their distance below it.
  EXPECT_NEAR(1.0f, volume, 1e-4f);
  EXPECT_NEAR(1.0f, loud->GetLastGain(), 1e-4f);
  EXPECT_TRUE(hum->Update(0.03f)) << "a quiet looping cue lives on";
  EXPECT_NEAR(0.1f, hum->GetLastGain(), 1e-4f);
  tl_float32 current = 0, previous = 0;
  free->GetLevelDb(&current, &previous);
  EXPECT_EQ(-60.0f, current) << "no level outside the control";
}

TEST_F(CueRoutingTest, TheLimiterTakesItsShareFromTheAuthoredVolume) {
  VCFmodSoundManager& m = Start("MainThreadUpdateTime = 33333\n");
  // An entry is a name, a value and an id. The id of 0 keeps pad from having an auto-parameter, so
  // lead alone supplies a value to the limiter.
  const std::vector<uint8_t> itl = soundwrite::WriteItlTable({{"lead", 80.0f, 1}, {"pad", 0.0f, 0}});
  images.push_back(fmodtest::Project("project lim\ngroup g\n"
                                     "event g/lead volume=0.5\nproperty StopDistance float 100\n"
                                     "event g/pad volume=0.5\nproperty StopDistance float 100\n"));
  ASSERT_TRUE(m.LoadEventProject(false, "tag", images.back().data(), static_cast<tl_uint32>(images.back().size()),
                                 itl.data(), static_cast<tl_uint32>(itl.size())));
  Pump(m);
  m.SetLimiterEnabled(true);
  m.SetDynamicRangeAttack(0.5f);
  VCFmodCue* lead = CueAt(m, "lim/g/lead", Point3{25, 0, 0});
  VCFmodCue* pad = CueAt(m, "lim/g/pad", Point3{1, 0, 0});
  ASSERT_NE(nullptr, lead);
  ASSERT_NE(nullptr, pad);
  tl_float32 value = 0;
  EXPECT_EQ(1, lead->GetAutoParameter(&value));
  EXPECT_FLOAT_EQ(60.0f, value) << "80 scaled by (100 - 25) / 100";
  EXPECT_EQ(0, pad->GetAutoParameter(&value)) << "no id: no auto-parameter";
  EXPECT_EQ(-1.0f, value);
  // Must run after lead is bound and before pad's update: it gathers the value 60 that pad then
  // moves towards.
  m.UpdateLimiterLevels();
  pad->Play();
  // The step equals the configured period of 33333 microseconds, so pad's update counts as one
  // whole period of attack: from 0 to 60 * 0.5 = 30.
  const tl_float32 period = m.GetUpdatePeriod() / 1000000.0f;
  ASSERT_TRUE(pad->Update(period));
  EXPECT_NEAR(30.0f, pad->GetLimiterValue(), 1e-3f) << "half way to 60 at the attack rate 0.5";
  float volume = 0;
  pad->GetEvent()->getPropertyByIndex(FMOD_EVENTPROPERTY_VOLUME, &volume, true);
  // The limiter value is a percentage taken off the authored volume: 0.5 * (1 - 30 / 100) = 0.35.
  EXPECT_NEAR(0.35f, volume, 1e-4f);
}

// The listener count decides which class of cue is made. The lookups by name show that the whole
// line of cue classes is registered with the runtime class system.
TEST_F(CueRoutingTest, WithSeveralListenersCuesAreDivideListenerCues) {
  VCFmodSoundManager& m = StartRouted();
  EXPECT_TRUE(TLRF::TLRuntimeClass::FindByName("VCFmodDivideListenerCue") != nullptr);
  EXPECT_TRUE(TLRF::TLRuntimeClass::FindByName("VCFmodCue") != nullptr);
  EXPECT_TRUE(TLRF::TLRuntimeClass::FindByName("VCFmodCueBase") != nullptr);
  EXPECT_TRUE(TLRF::TLRuntimeClass::FindByName("IVCCue") != nullptr);
  ASSERT_TRUE(SetListenerCount(2));
  // The count travels as a message, so it must be pumped before the cue is created; otherwise the
  // manager would still make a cue for one listener.
  Pump(m);
  m.SetAsyncCueResolve(true);
  const VCSoundHandle handle = m.CreateCueWithEmitter(VCSoundID("proj/g/plain"), Point3{1, 0, 0}, 0, 0);
  ASSERT_FALSE(handle.GetCue().IsInvalid());
  // The checks below run between the cue's creation and the next pump, which destroys it. The
  // pointer must not be used after that pump.
  auto* cue = dynamic_cast<VCFmodDivideListenerCue*>(m.GetCueManager().Resolve(handle.GetCue()));
  ASSERT_NE(nullptr, cue);
  EXPECT_NE(nullptr, cue->GetEmitter());
  EXPECT_EQ(cue->GetRuntimeClass(), VCFmodDivideListenerCue::GetRuntimeClassStatic());
  EXPECT_TRUE(cue->Update(0.03f));
  EXPECT_EQ(0u, cue->GetState());
  EXPECT_TRUE(cue->IsLooping());
  // The cue is not bound to an event, so it has no parameters to find.
  EXPECT_EQ(0xFFFF, cue->FindParameter("p"));
  Pump(m);  // the packs take no divide-listener cue: it is destroyed on the sound thread
  EXPECT_EQ(nullptr, m.GetCueManager().Resolve(handle.GetCue()));
}

// ---- bank command 7 ----

TEST_F(CueRoutingTest, ARequestedLoadWaitsSixtyUpdatesForALoadingCueThenUnloads) {
  VCFmodSoundManager& m = StartRouted();
  IVCBankPack* pack = m.GetBankManager().Resolve(m.GetBankManager().GetHandleAt(0));
  ASSERT_NE(nullptr, pack);
  soundtest::TestCue* loading = soundtest::NewCue();
  loading->loading = true;
  ASSERT_FALSE(m.GetCueManager().Allocate(loading).IsInvalid());
  ASSERT_TRUE(m.RequestBankPackLoad("proj"));
  for (int i = 0; i < 60; ++i) {
    Pump(m);
    ASSERT_EQ(kVCBankReleasing, pack->GetState()) << "retry " << i;
    // The command is queued again after each try. The constant 28 bytes show that the retries do
    // not pile up in the ring.
    ASSERT_EQ(28u, m.GetMessageBuffer().GetUsedBytes()) << "retry " << i;
  }
  // The 61st pump, after the sixty retries of the loop.
  Pump(m);  // retries spent: the project goes although a cue still loads
  EXPECT_EQ(kVCBankUnloading, pack->GetState());
  EXPECT_EQ(0u, m.GetMessageBuffer().GetUsedBytes());
  EXPECT_EQ(-1, m.GetEventProjectIndex("proj"));
}

// ---- what is heard ----

TEST_F(CueRoutingTest, ACueAtTwiceItsMinimumDistanceIsHeardAtHalfItsLevel) {
  VCFmodSoundManager& m = Start();
  std::string error;
  std::vector<uint8_t> bank;
  ASSERT_TRUE(soundwrite::WriteSampleBankFromText("tone t 1000 0.5 amplitude=0.5\n", &bank, &error)) << error;
  FMOD_CREATESOUNDEXINFO info = {};
  info.cbsize = sizeof info;
  // A sound opened from memory has no file to take its size from, so the length must be given.
  info.length = static_cast<unsigned int>(bank.size());
  FMOD::Sound* sound = nullptr;
  ASSERT_EQ(FMOD_OK, m.GetKitSystem()->createSound(reinterpret_cast<const char*>(bank.data()), FMOD_OPENMEMORY,
                                                   &info, &sound));
  // Registered under the name that the event's bank=level refers to, so the event takes its
  // samples from this sound and no bank file is looked for.
  ASSERT_EQ(FMOD_OK, m.GetEventSystem()->preloadFSB("level", 0, sound));
  ASSERT_TRUE(Load(m,
                   "project lvl\nbank level\ngroup g\n"
                   "event g/near oneshot=1 min=10 max=1000 bank=level sample=0\nproperty StopDistance float 500\n"));
  Pump(m);
  ASSERT_EQ(FMOD_OK, m.GetKitSystem()->setCaptureEnabled(true));
  // Peak of what the output carries while the cue plays at distance d.
  auto peak = [&](tl_float32 d) {
    VCFmodCue* cue = CueAt(m, "lvl/g/near", Point3{d, 0, 0});
    EXPECT_NE(nullptr, cue);
    // The lambda returns a value, so it cannot ASSERT; leaving here keeps a missing cue from being
    // dereferenced.
    if (!cue) return 0.0f;
    cue->Play();
    EXPECT_TRUE(cue->Update(0.03f));
    EXPECT_TRUE(cue->Update(0.03f));  // a one-shot without delay starts on its second update
    EXPECT_TRUE(cue->HasStarted());
    std::vector<float> frames(4800 * 8);
    unsigned int got = 0;
    m.GetKitSystem()->readCapture(frames.data(), 48000, &got);  // drop what came before
    m.GetKitSystem()->mixFrames(4800);
    m.GetKitSystem()->readCapture(frames.data(), 4800, &got);
    float top = 0.0f;
    // got counts frames of two interleaved samples, so 4800 frames give 9600 values to scan.
    for (unsigned int i = 0; i < got * 2; ++i) top = std::max(top, std::fabs(frames[i]));
    // Stopped before returning, so that the second measurement is about its own cue.
    cue->Stop(true);
    return top;
  };
  const float at = peak(10.0f);
  const float twice = peak(20.0f);
  // Silence would make the ratio below meaningless, so the first peak must clear a floor of its
  // own.
  EXPECT_GT(at, 0.1f);
  // The ratio cancels the tone's amplitude and any fixed gain on the way to the output, leaving
  // the effect of distance.
  EXPECT_NEAR(0.5f, twice / at, 0.02f);
  // The order is from user to used: the cues go first, then the bank registration, and last the
  // sound, which the test created and so releases itself.
  m.GetCueManager().ReleaseAll();
  m.GetEventSystem()->unloadFSB("level", 0);
  sound->release();
}

}  // namespace
