// Mixer buses and multichannel speaker maps over the sound kit: their images checked
// whole, buses bound to events and connected with their level matrices, RPC-driven
// levels refreshed, loads deferred while cues use what they would replace.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodMixer.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodMultiChannel.h"
#include "ApplicationLibrary/Vellacord_fmod/tests/FmodTestSupport.h"
#include "ApplicationLibrary/Vellacord_fmod/tests/SoundTestSupport.h"
#include "tools/soundwrite/MixWriter.h"

namespace {

using namespace TLVC;
using fmodtest::FmodManagerTest;
using soundtest::HeapImage;
using soundtest::RpcImage;

using soundtest::ChannelImage;
using soundtest::MixImage;

// Copies four bytes in host order to an offset that need not be aligned. Nothing checks the range,
// so at + 4 has to stay within b.size().
void Put32(std::vector<uint8_t>& b, size_t at, tl_uint32 v) { std::memcpy(b.data() + at, &v, 4); }

// Event a alone declares the parameter drive, with the range 0 to 10, so a test can see a global
// variable of that name reach an event parameter.
const char kBuses[] =
    "project mix\ngroup buses\nevent buses/a\nparameter drive 0 10\nevent buses/b\nevent buses/c\n";

// Bus 1 feeds bus 2 (input 0 to speaker 2), bus 2 the master; bus 3 has no routes.
const char kMixers[] =
    "mixer 1 mix/buses/a\nmixer 2 mix/buses/b\nmixer 3 mix/buses/c\n"
    "group 1\nroute 2\nitem 0 2 0.75\n"
    "group 2\nroute 0\nitem 0 0 1\nitem 1 1 1\n";

// One variable with default 1 and range 0 to 1, and one curve group, number 0. The curve is the
// identity, so a level driven by it equals the variable: drive 0.5 gives level 0.5. References to
// group 1 or higher lie beyond this data.
const char kRpc[] = "variable drive 1 0 1\ngroup\ncurve drive 0 0:0 1:1\n";

class MixerTest : public FmodManagerTest {
 protected:
  // The order matters. Events are loaded and pumped first because mixers look up their events by
  // name while an image is applied. The RPC data follows before any mixer image, since an item
  // naming a curve group that is not loaded makes the whole image refused.
  VCFmodSoundManager& StartWithBuses() {
    VCFmodSoundManager& m = Start();
    EXPECT_TRUE(Load(m, kBuses));
    Pump(m);
    rpc = RpcImage(kRpc);
    EXPECT_TRUE(m.ApplyGlobalSetting(HeapImage(rpc), static_cast<tl_uint32>(rpc.size())));
    return m;
  }
  // Applies an image directly, without the message ring. Each call hands over a heap image of its
  // own, which the manager then has to free, whether it accepts, refuses or drops it; the caller's
  // vector stays usable for the next call.
  bool Apply(VCFmodSoundManager& m, const std::vector<uint8_t>& image) {
    return m.ApplyMixerSetting(HeapImage(image), static_cast<tl_uint32>(image.size()));
  }
  // Reads the eight input levels that a connection sends to one speaker. The row starts at -1, so
  // an entry that getLevels leaves unwritten cannot pass for a silent 0.
  static std::vector<float> Row(FMOD::DSPConnection* connection, int speaker) {
    std::vector<float> row(8, -1.0f);
    EXPECT_EQ(FMOD_OK, connection->getLevels(speaker, row.data(), 8));
    return row;
  }
  std::vector<uint8_t> rpc;
};

// Each case is the good image with one field changed, or a small image with one value out of
// range. A refusal must come before anything is replaced, which is why both the image pointer and
// the mixer count are compared after each attempt.
TEST_F(MixerTest, DamagedImagesAreFreedAndTheMixersStay) {
  VCFmodSoundManager& m = StartWithBuses();
  const std::vector<uint8_t> good = MixImage(kMixers);
  ASSERT_TRUE(Apply(m, good));
  const void* loaded = m.GetMixerManager().GetImage();
  ASSERT_EQ(2u, m.GetMixerManager().GetMixerCount());

  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  };
  std::vector<Case> cases;
  cases.push_back({"wrong version", good});
  Put32(cases.back().image, 4, 0x00010001);
  cases.push_back({"wrong magic", good});
  Put32(cases.back().image, 0, 0x5643464E);
  // The header takes 28 bytes, as the entry table starts there, so 20 bytes cut it off before the
  // table offsets are complete.
  cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
  cases.push_back({"entries outside", good});
  // Byte 8 holds the number of mixer entries. At 8 bytes an entry, 1000 of them need 8000 bytes,
  // far more than this image has.
  Put32(cases.back().image, 8, 1000);
  cases.push_back({"name outside", good});
  // The first entry starts at byte 28 and keeps its name offset 4 bytes in. The image size is the
  // smallest offset that is already outside, one past the last byte.
  Put32(cases.back().image, 28 + 4, static_cast<tl_uint32>(good.size()));
  cases.push_back({"name unterminated", good});
  cases.back().image.pop_back();  // the last name loses its terminator
  // Speakers and inputs both run from 0 to 7, so 8 is the first refused value in this case and the
  // next.
  cases.push_back({"speaker 8", MixImage("mixer 1 x\ngroup 1\nroute 0\nitem 0 8 1\n")});
  cases.push_back({"input 8", MixImage("mixer 1 x\ngroup 1\nroute 0\nitem 8 0 1\n")});
  cases.push_back({"curve group beyond the RPC data", MixImage("mixer 1 x\ngroup 1\nroute 0\nitem 0 0 rpc 1\n")});
  cases.push_back({"items outside", MixImage("mixer 1 x\ngroup 1\nroute 0\nitem 0 0 1\n")});
  // Counted back from the end: 2 bytes for the name x with its terminator, 8 for the single item,
  // 4 for the offset field that closes the route record. A change to the mixer text above moves
  // this position.
  Put32(cases.back().image, cases.back().image.size() - 2 - 8 - 4, 0xFFFFFFF0u);  // the route's item table
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Apply(m, c.image));
    EXPECT_EQ(loaded, m.GetMixerManager().GetImage());
    EXPECT_EQ(2u, m.GetMixerManager().GetMixerCount());
  }
}

// Checks the DSP graph itself: which unit each connection starts from and ends at, and the levels
// it carries. Bus 3 has an entry but no group, so three entries make two mixers.
TEST_F(MixerTest, BusesBindTheirEventsAndConnectTheirRoutes) {
  VCFmodSoundManager& m = StartWithBuses();
  ASSERT_TRUE(Apply(m, MixImage(kMixers)));
  VCFmodMixerManger& mixers = m.GetMixerManager();
  ASSERT_EQ(2u, mixers.GetMixerCount()) << "an entry without a route group makes no mixer";
  EXPECT_EQ(nullptr, mixers.FindMixer(3));
  VCFmodMixer* a = mixers.FindMixer(1);
  VCFmodMixer* b = mixers.FindMixer(2);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  ASSERT_NE(nullptr, a->GetEvent());
  EXPECT_EQ(a->GetHead(), a->GetInputUnit()) << "a bus without sub-groups is fed at its head";
  EXPECT_FALSE(a->HasRpc());

  // Bus 1 into bus 2: input 0 to speaker 2 at 0.75, nothing else.
  FMOD::DSPConnection* ab = a->GetRouteConnection(0);
  ASSERT_NE(nullptr, ab);
  FMOD::DSP* in = nullptr;
  FMOD::DSP* out = nullptr;
  ab->getInputUnit(&in);
  ab->getOutputUnit(&out);
  EXPECT_EQ(a->GetHead(), in);
  EXPECT_EQ(b->GetInputUnit(), out);
  // Rows are speakers and columns are inputs. The item "0 2 0.75" must show up at row 2, column 0,
  // and the other 63 cells must be exactly 0, so a swapped index or a leftover default level would
  // fail here.
  for (int s = 0; s < 8; ++s) {
    const std::vector<float> row = Row(ab, s);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(s == 2 && c == 0 ? 0.75f : 0.0f, row[c]) << s << "," << c;
  }
  // Bus 2 into the master group.
  FMOD::DSPConnection* bm = b->GetRouteConnection(0);
  ASSERT_NE(nullptr, bm);
  FMOD::ChannelGroup* master = nullptr;
  FMOD::DSP* masterHead = nullptr;
  m.GetKitSystem()->getMasterChannelGroup(&master);
  master->getDSPHead(&masterHead);
  bm->getOutputUnit(&out);
  // Route target 0 stands for the master channel group, whose head unit receives the connection.
  EXPECT_EQ(masterHead, out);
  EXPECT_EQ(1.0f, Row(bm, 1)[1]);
}

// Three ways to end without a connection: mixer 1 names an event that does not exist, mixer 2 has
// no name, and mixer 4 binds its event but routes to mixer 9, which is not in the image. None of
// them makes the image refused.
TEST_F(MixerTest, UnknownEventsAndTargetsGiveNoConnection) {
  VCFmodSoundManager& m = StartWithBuses();
  ASSERT_TRUE(Apply(m,
                    MixImage("mixer 1 mix/buses/none\nmixer 2\nmixer 4 mix/buses/a\n"
                             "group 1\nroute 0\nitem 0 0 1\ngroup 2\nroute 0\ngroup 4\nroute 9\nitem 0 0 1\n")));
  VCFmodMixerManger& mixers = m.GetMixerManager();
  ASSERT_EQ(3u, mixers.GetMixerCount()) << "a mixer is kept whatever its bind answers";
  for (tl_uint16 id : {1, 2, 4}) {
    SCOPED_TRACE(id);
    VCFmodMixer* mixer = mixers.FindMixer(id);
    ASSERT_NE(nullptr, mixer);
    // The route is still counted when its connection could not be made, so code walking the routes
    // has to expect a null connection.
    EXPECT_EQ(1u, mixer->GetRouteCount());
    EXPECT_EQ(nullptr, mixer->GetRouteConnection(0));
  }
  EXPECT_EQ(nullptr, mixers.FindMixer(1)->GetInputUnit());
  EXPECT_EQ(nullptr, mixers.FindMixer(2)->GetEvent()) << "no name, no bind";
}

// Mixer 1 mixes a driven and a fixed level in one route, mixer 2 has a fixed one only. A single
// driven item makes the whole mixer subject to refreshes.
TEST_F(MixerTest, RpcLevelsFollowTheirVariableFixedOnesAreSentOnce) {
  VCFmodSoundManager& m = StartWithBuses();
  ASSERT_TRUE(Apply(m,
                    MixImage("mixer 1 mix/buses/a\nmixer 2 mix/buses/b\n"
                             "group 1\nroute 0\nitem 0 0 rpc 0\nitem 1 1 0.5\n"
                             "group 2\nroute 0\nitem 0 0 0.25\n")));
  VCFmodMixer* driven = m.GetMixerManager().FindMixer(1);
  VCFmodMixer* fixed = m.GetMixerManager().FindMixer(2);
  ASSERT_TRUE(driven->HasRpc());
  ASSERT_FALSE(fixed->HasRpc());
  FMOD::DSPConnection* d = driven->GetRouteConnection(0);
  FMOD::DSPConnection* f = fixed->GetRouteConnection(0);
  EXPECT_EQ(1.0f, Row(d, 0)[0]) << "the curve at the variable's default";
  EXPECT_EQ(0.25f, Row(f, 0)[0]);

  // Marks on the fixed route show whether a refresh sends it again.
  float mark[8] = {0.125f};
  // Overwrites the 0.25 of the fixed route behind the mixer's back. If a refresh sent that route
  // again, the row would read 0.25 instead of 0.125.
  f->setLevels(0, mark, 8);
  // Drops changes noted so far, so that the refresh below can only come from the new value of
  // drive.
  m.GetGlobalSetting()->ClearChanged();
  ASSERT_TRUE(m.SetGlobalParameterByName("drive", 0.5f));
  m.UpdateStep(0.03f);
  EXPECT_FLOAT_EQ(0.5f, Row(d, 0)[0]);
  // The fixed item of the driven mixer must still read 0.5 once its route has been refreshed.
  EXPECT_EQ(0.5f, Row(d, 1)[1]);
  EXPECT_EQ(0.125f, Row(f, 0)[0]) << "a fixed-only mixer is never refreshed";

  // The same name reaches the parameter of every bus event that has it.
  FMOD::EventParameter* parameter = nullptr;
  ASSERT_EQ(FMOD_OK, driven->GetEvent()->getParameter("drive", &parameter));
  float value = 0;
  parameter->getValue(&value);
  EXPECT_EQ(0.5f, value);
}

// Mixers and sets refer to curves by number, so they have to pick up new curves after the RPC
// image is replaced, without being loaded again themselves.
TEST_F(MixerTest, NewRpcSettingsRemakeTheLevelsOfMixersAndSets) {
  VCFmodSoundManager& m = StartWithBuses();
  ASSERT_TRUE(Apply(m, MixImage("mixer 1 mix/buses/a\ngroup 1\nroute 0\nitem 0 0 rpc 0\n")));
  const std::vector<uint8_t> sets = ChannelImage("set 5\nrow\nitem 0 1 rpc 0\n");
  ASSERT_TRUE(m.GetMultiChannelManager().Load(HeapImage(sets), static_cast<tl_uint32>(sets.size())));
  FMOD::DSPConnection* d = m.GetMixerManager().FindMixer(1)->GetRouteConnection(0);
  EXPECT_EQ(1.0f, Row(d, 0)[0]);
  // The same variable now drives a curve of half the level; the old curves are freed.
  const std::vector<uint8_t> half = RpcImage("variable drive 1 0 1\ngroup\ncurve drive 0 0:0 1:0.5\n");
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(
      VCBuildImageMessage(VCMsg::kRpcImage, HeapImage(half), static_cast<tl_uint32>(half.size()))));
  m.UpdateStep(0.03f);
  // The variable has not moved: drive is still 1 and the new curve gives 0.5 there. The new level
  // therefore comes from the replacement itself, not from the refresh that a changed variable
  // causes.
  EXPECT_EQ(0.5f, Row(d, 0)[0]);
  ASSERT_TRUE(m.SetGlobalParameterByName("drive", 0.5f));
  m.UpdateStep(0.03f);
  EXPECT_EQ(0.25f, Row(d, 0)[0]);
  float levels[8][8];
  ASSERT_TRUE(m.GetMultiChannelManager().Find(5)->BuildMatrix(levels));
  // Item "0 1 rpc 0" is input 0 to speaker 1, hence levels[1][0]. With drive at 0.5 the halved
  // curve gives 0.25.
  EXPECT_EQ(0.25f, levels[1][0]);
  // A damaged image changes nothing.
  std::vector<uint8_t> bad = half;
  // Spoils the version word. The post still succeeds, because the image is judged when the message
  // is handled, not when it enters the ring.
  Put32(bad, 4, 7);
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(
      VCBuildImageMessage(VCMsg::kRpcImage, HeapImage(bad), static_cast<tl_uint32>(bad.size()))));
  m.UpdateStep(0.03f);
  EXPECT_EQ(0.25f, Row(d, 0)[0]);
}

// A reference on a mixer holds back everything that would delete the mixers. The request is not
// lost: its handler posts the same message again, once per pump, until the reference is gone.
TEST_F(MixerTest, ClearStopsAtAReferencedMixerAndALoadWaitsForIt) {
  VCFmodSoundManager& m = StartWithBuses();
  ASSERT_TRUE(Apply(m, MixImage(kMixers)));
  VCFmodMixerManger& mixers = m.GetMixerManager();
  // GetMixer takes a position and FindMixer an id, so this is the mixer with id 2.
  VCFmodMixer* last = mixers.GetMixer(1);
  last->AddReference();
  EXPECT_FALSE(mixers.Clear());
  EXPECT_EQ(2u, mixers.GetMixerCount()) << "nothing is removed behind the referenced last mixer";

  // A new image waits in the ring while the mixer is fed, then replaces the mixers.
  const std::vector<uint8_t> next = MixImage("mixer 5 mix/buses/c\ngroup 5\nroute 0\nitem 0 0 1\n");
  ASSERT_TRUE(PostMixerImage(HeapImage(next), static_cast<tl_uint32>(next.size())));
  for (int i = 0; i < 3; ++i) {
    Pump(m);
    EXPECT_EQ(2u, mixers.GetMixerCount());
    // One image message takes 24 bytes. The count stays at exactly that after each pump, so the
    // waiting load neither disappears nor piles up.
    EXPECT_EQ(24u, m.GetMessageBuffer().GetUsedBytes()) << "command 10 posted again";
  }
  last->RemoveReference();
  Pump(m);
  ASSERT_EQ(1u, mixers.GetMixerCount());
  VCFmodMixer* fed = mixers.FindMixer(5);
  ASSERT_NE(nullptr, fed);
  EXPECT_EQ(0u, m.GetMessageBuffer().GetUsedBytes());

  // UpdateMixer clears, asking again through command 17 while a mixer is fed.
  fed->AddReference();
  // True here means that the request was accepted, not that the mixers are gone: the clear is left
  // to the 12 byte message now in the ring.
  EXPECT_TRUE(m.UpdateMixer());
  EXPECT_EQ(12u, m.GetMessageBuffer().GetUsedBytes());
  Pump(m);
  EXPECT_EQ(1u, mixers.GetMixerCount());
  EXPECT_EQ(12u, m.GetMessageBuffer().GetUsedBytes());
  fed->RemoveReference();
  Pump(m);
  EXPECT_EQ(0u, mixers.GetMixerCount());
  EXPECT_EQ(nullptr, mixers.GetImage());
  EXPECT_EQ(0u, m.GetMessageBuffer().GetUsedBytes());
}

// Mixers sharing one group whose 255 routes share one table of 255 items.
std::vector<uint8_t> SharedTables(tl_uint32 mixers) {
  // The tables lie one after another: a 28 byte header, 8 bytes per mixer, one 8 byte group, then
  // 255 routes and 255 items of 8 bytes each. For one mixer that puts the group at 36, the routes
  // at 44, the items at 2084 and the end at 4124.
  const tl_uint32 table = 28, group = table + 8 * mixers, routes = group + 8, items = routes + 255 * 8;
  std::vector<uint8_t> b(items + 255 * 8, 0);
  Put32(b, 0, kVCMixerMagic);
  Put32(b, 4, kVCMixerVersion);
  Put32(b, 8, mixers);
  Put32(b, 16, 1);
  Put32(b, 20, table);
  Put32(b, 24, group);
  // Each entry gets id 1, the id of the one group, so they share it. The name offset stays 0,
  // which means no name and no event to bind.
  for (tl_uint32 m = 0; m < mixers; ++m) b[table + 8 * m] = 1;
  b[group] = 1;
  b[group + 2] = 255;
  Put32(b, group + 4, routes);
  for (tl_uint32 r = 0; r < 255; ++r) {
    // Each route claims 255 items and points at the same table, so a few kilobytes describe 255 *
    // 255 levels per mixer. The route target stays 0, the master.
    b[routes + 8 * r + 2] = 255;
    Put32(b, routes + 8 * r + 4, items);
  }
  return b;
}

// The limit is on levels after expansion, not on file size. One mixer expands to 65025 levels and
// is accepted, two expand to 130050 and are refused, although the second file is just 8 bytes
// longer.
TEST_F(MixerTest, SharedTablesCannotAskForMillionsOfLevels) {
  VCFmodSoundManager& m = StartWithBuses();
  ASSERT_TRUE(Apply(m, SharedTables(1)));
  ASSERT_EQ(1u, m.GetMixerManager().GetMixerCount());
  EXPECT_EQ(255u, m.GetMixerManager().GetMixer(0)->GetRouteCount());
  EXPECT_STREQ("more levels than a mixer file holds", VCCheckMixerImage(SharedTables(2).data(),
                                                                       static_cast<tl_uint32>(SharedTables(2).size()), 1));
  EXPECT_FALSE(Apply(m, SharedTables(2)));
  EXPECT_EQ(1u, m.GetMixerManager().GetMixerCount());
}

TEST_F(MixerTest, ARetryThatFindsTheRingFullIsDroppedWithItsImage) {
  // The ring is small so that it can be filled exactly. No RPC data is loaded here, which is fine
  // because both images hold fixed levels only.
  VCFmodSoundManager& m = Start("MessageBuffSize = 96\n");
  ASSERT_TRUE(Load(m, kBuses));
  Pump(m);
  ASSERT_TRUE(Apply(m, MixImage(kMixers)));
  const std::vector<uint8_t> sets = ChannelImage("set 3\nrow\nitem 1 2 0.5\n");
  ASSERT_TRUE(m.GetMultiChannelManager().Load(HeapImage(sets), static_cast<tl_uint32>(sets.size())));
  // The reference and the use below force the following loads to wait, and waiting means posting
  // to the ring.
  m.GetMixerManager().GetMixer(1)->AddReference();
  m.GetMultiChannelManager().Find(3)->AddUse();
  // Eight messages of 12 bytes fill the 96 bytes to the last one, so not even the smallest retry
  // fits.
  while (m.GetMessageBuffer().PostMessage(VCBuildEmptyMessage(kVCCategoryManager, 12, 12))) {
  }
  // The waiting loads cannot be posted again: their images are freed (the leak check
  // would see them otherwise) and what is loaded stays.
  EXPECT_TRUE(Apply(m, MixImage("mixer 9 mix/buses/c\ngroup 9\nroute 0\n")));
  EXPECT_TRUE(m.GetMultiChannelManager().Load(HeapImage(sets), static_cast<tl_uint32>(sets.size())));
  EXPECT_FALSE(m.UpdateMixer()) << "command 17 did not fit";
  EXPECT_EQ(2u, m.GetMixerManager().GetMixerCount());
  EXPECT_NE(nullptr, m.GetMultiChannelManager().Find(3));
  // Draining the filler must leave the ring empty; a retry that had slipped in would post itself
  // again and show up as used bytes.
  Pump(m);
  EXPECT_EQ(0u, m.GetMessageBuffer().GetUsedBytes());
  m.GetMixerManager().GetMixer(1)->RemoveReference();
  m.GetMultiChannelManager().Find(3)->RemoveUse();
}

// ---- multichannel sets ----

class MultiChannelTest : public MixerTest {
 protected:
  // The counterpart of Apply for speaker sets: it loads directly and passes a separate heap image
  // on each call.
  bool LoadSets(VCFmodSoundManager& m, const std::vector<uint8_t>& image) {
    return m.GetMultiChannelManager().Load(HeapImage(image), static_cast<tl_uint32>(image.size()));
  }
};

TEST_F(MultiChannelTest, AnotherVersionIsRefusedAndTheSetsStay) {
  VCFmodSoundManager& m = StartWithBuses();
  const std::vector<uint8_t> good = ChannelImage("set 3\nrow\nitem 1 2 0.5\n");
  ASSERT_TRUE(LoadSets(m, good));
  const void* loaded = m.GetMultiChannelManager().GetImage();
  std::vector<std::vector<uint8_t>> bad(5, good);
  Put32(bad[0], 4, 0x00010001);
  Put32(bad[1], 0, 0x56434644);
  bad[2].resize(12);
  // Byte 8 holds the number of sets. At 8 bytes each, 100 of them run past the end of this small
  // image.
  Put32(bad[3], 8, 100);                               // sets outside
  bad[4] = ChannelImage("set 3\nrow\nitem 1 9 0.5\n");  // speaker 9
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(LoadSets(m, bad[i]));
    EXPECT_EQ(loaded, m.GetMultiChannelManager().GetImage());
    EXPECT_NE(nullptr, m.GetMultiChannelManager().Find(3));
  }
  EXPECT_FALSE(LoadSets(m, ChannelImage("set 4\nrow\nitem 0 0 rpc 7\n"))) << "curve id beyond the RPC data";
}

TEST_F(MultiChannelTest, SharedTablesCannotAskForMillionsOfLevels) {
  VCFmodSoundManager& m = StartWithBuses();
  // Sets whose 255 rows share one table of 255 items.
  auto shared = [](tl_uint32 sets) {
    // Same idea as the mixer tables, without the group level: a 16 byte header, 8 bytes per set,
    // 255 rows, 255 items. One set puts the rows at 24, the items at 2064 and the end at 4104.
    const tl_uint32 table = 16, rows = table + 8 * sets, items = rows + 255 * 8;
    std::vector<uint8_t> b(items + 255 * 8, 0);
    Put32(b, 0, kVCMultiChannelMagic);
    Put32(b, 4, kVCMultiChannelVersion);
    Put32(b, 8, sets);
    Put32(b, 12, table);
    for (tl_uint32 s = 0; s < sets; ++s) {
      // Sets get ids from 0 upwards, so Find(0) answers the first of them.
      b[table + 8 * s] = static_cast<uint8_t>(s);
      b[table + 8 * s + 2] = 255;
      Put32(b, table + 8 * s + 4, rows);
    }
    for (tl_uint32 r = 0; r < 255; ++r) {
      b[rows + 8 * r + 2] = 255;
      Put32(b, rows + 8 * r + 4, items);
    }
    return b;
  };
  ASSERT_TRUE(LoadSets(m, shared(1)));
  EXPECT_EQ(255u * 255u, m.GetMultiChannelManager().Find(0)->GetParameterCount());
  EXPECT_FALSE(LoadSets(m, shared(2)));
  EXPECT_NE(nullptr, m.GetMultiChannelManager().Find(0));
}

// Covers the matrix a set builds and the conditions for sending it: a connection must be given,
// the set must have changed or the call be forced, and the set must have exactly one row.
TEST_F(MultiChannelTest, RowZeroMapsInputsOntoSpeakersOfThePlayingChannel) {
  VCFmodSoundManager& m = StartWithBuses();
  ASSERT_TRUE(LoadSets(m, ChannelImage("set 3\nrow\nitem 1 2 0.5\n"
                                       "set 4\nrow\nitem 0 0 1\nitem 1 1 1\nrow\nitem 2 2 1\n"
                                       "set 5\nrow\nitem 0 1 rpc 0\n")));
  VCFmodMultiChannelManager& sets = m.GetMultiChannelManager();
  float levels[8][8];
  ASSERT_TRUE(sets.Find(3)->BuildMatrix(levels));
  for (int s = 0; s < 8; ++s)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(s == 2 && c == 1 ? 0.5f : 0.0f, levels[s][c]);
  EXPECT_FALSE(sets.Find(4)->BuildMatrix(levels)) << "a set of several rows never applies";
  EXPECT_TRUE(sets.Find(5)->HasDrivenLevels());
  EXPECT_FALSE(sets.Find(3)->HasDrivenLevels());

  // Applied to a playing event's channel.
  FMOD::Event* event = nullptr;
  ASSERT_EQ(FMOD_OK, m.GetEventSystem()->getEvent("mix/buses/c", FMOD_EVENT_USERDSP, &event));
  ASSERT_EQ(FMOD_OK, event->start());
  FMOD::ChannelGroup* group = nullptr;
  // The channel group and its channel are asked for after start, when the event has a playing
  // channel.
  ASSERT_EQ(FMOD_OK, event->getChannelGroup(&group));
  FMOD::Channel* channel = nullptr;
  ASSERT_EQ(FMOD_OK, group->getChannel(0, &channel));
  FMOD::DSP* head = nullptr;
  FMOD::DSPConnection* connection = nullptr;
  group->getDSPHead(&head);
  head->getInput(0, nullptr, &connection);
  ASSERT_NE(nullptr, connection);
  float row[8];
  sets.Find(3)->Apply(nullptr, group, true);
  channel->getSpeakerLevels(2, row, 8);
  EXPECT_EQ(0.0f, row[1]) << "nothing without a connection";
  sets.Find(3)->Apply(connection, group, false);
  channel->getSpeakerLevels(2, row, 8);
  EXPECT_EQ(0.0f, row[1]) << "nothing unforced while unchanged";
  sets.Find(3)->Apply(connection, group, true);
  channel->getSpeakerLevels(2, row, 8);
  EXPECT_EQ(0.5f, row[1]);
  float untouched[8] = {0.25f, 0.25f};
  // Puts known levels on speaker 0. Set 4 would write 1 there for input 0, so finding 0.25
  // afterwards shows that it wrote nothing.
  channel->setSpeakerLevels(0, untouched, 8);
  sets.Find(4)->Apply(connection, group, true);
  channel->getSpeakerLevels(0, row, 8);
  EXPECT_EQ(0.25f, row[0]) << "the several-row set leaves the levels as they were";

  // A driven set is marked changed by the update in which its variable moved.
  m.GetGlobalSetting()->ClearChanged();
  // With the changes cleared and drive untouched, an update must not mark the set; the next one,
  // after drive moved to 0.25, must.
  sets.Update(0.03f);
  EXPECT_FALSE(sets.Find(5)->IsChanged());
  ASSERT_TRUE(m.SetGlobalParameterByName("drive", 0.25f));
  sets.Update(0.03f);
  EXPECT_TRUE(sets.Find(5)->IsChanged());
  ASSERT_TRUE(sets.Find(5)->BuildMatrix(levels));
  EXPECT_EQ(0.25f, levels[1][0]);
}

TEST_F(MultiChannelTest, ALoadWhileASetIsUsedWaitsUntilItIsReleased) {
  VCFmodSoundManager& m = StartWithBuses();
  ASSERT_TRUE(LoadSets(m, ChannelImage("set 3\nrow\nitem 1 2 0.5\n")));
  VCFmodMultiChannelManager& sets = m.GetMultiChannelManager();
  sets.Find(3)->AddUse();
  EXPECT_FALSE(sets.Unload());
  const std::vector<uint8_t> next = ChannelImage("set 8\nrow\nitem 0 0 1\n");
  ASSERT_TRUE(PostMultichannelImage(HeapImage(next), static_cast<tl_uint32>(next.size())));
  // Two pumps show that the waiting load survives being posted again more than once.
  Pump(m);
  Pump(m);
  EXPECT_NE(nullptr, sets.Find(3));
  EXPECT_EQ(nullptr, sets.Find(8));
  sets.Find(3)->RemoveUse();
  Pump(m);
  EXPECT_EQ(nullptr, sets.Find(3));
  EXPECT_NE(nullptr, sets.Find(8));
  // Command 21 unloads what nothing uses.
  ASSERT_TRUE(m.GetMessageBuffer().PostMessage(
      VCBuildEmptyMessage(kVCCategoryManager, VCMsg::kMultichannelUnload, VCMsg::kMixerUpdateSize)));
  Pump(m);
  EXPECT_EQ(0u, sets.GetSetCount());
  EXPECT_EQ(nullptr, sets.GetImage());
}

}  // namespace
