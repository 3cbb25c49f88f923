#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Source/Anim/TaeDat.h"
#include "Source/Anim/tests/AnimTestSupport.h"

using namespace NS_ZARN;
using namespace animtest;

namespace {

struct Fired {
  float start, end, from, to;
  bool entered, leaving;
  int type;
};

class Recorder : public TaeAnimEvent {
 public:
  void OnEvent(const TaeEventCursor& c) override {
    fired.push_back({c.GetStart(), c.GetEnd(), c.from, c.to, c.entered, c.leaving, c.type});
  }
  std::vector<Fired> fired;
};

// A single-file image attached for reading.
struct Loaded {
  explicit Loaded(const gwtools::TaeFileDesc& desc) : bytes(gwtools::WriteTae(desc)) {
    ok = image.Attach(reinterpret_cast<tl_uint8*>(bytes.data()), static_cast<tl_uint32>(bytes.size()), nullptr);
  }
  std::string bytes;
  TaeImage image;
  bool ok = false;
};

gwtools::TaeFileDesc OneAnim(std::vector<gwtools::TaeEventDesc> events, bool compact = true) {
  gwtools::TaeFileDesc d;
  d.compact = compact;
  d.anims.push_back(Anim(100, std::move(events)));
  return d;
}

}  // namespace

TEST(TaeWindows, WrapFiresBothWindowsInOrder) {
  for (bool compact : {true, false}) {
    Loaded f(OneAnim({Event(0.0f, 0.2f, 5), Event(1.95f, 2.0f, 6), Event(0.05f, 0.3f, 7), Event(1.0f, 1.2f, 8)},
                     compact));
    ASSERT_TRUE(f.ok);
    const TaeAnimation a = f.image.FindAnimation(100);
    ASSERT_TRUE(a);
    Recorder wrap;
    EXPECT_EQ(FireEventsOfStep(a, 1.9f, 0.1f, 2.0f, wrap), 3);
    ASSERT_EQ(wrap.fired.size(), 3u);
    // (1.9, 3.1] first, then (-1.1, 0.1].
    EXPECT_EQ(wrap.fired[0].type, 6);
    EXPECT_FLOAT_EQ(wrap.fired[0].from, 1.9f);
    EXPECT_FLOAT_EQ(wrap.fired[0].to, 3.1f);
    EXPECT_TRUE(wrap.fired[0].entered);
    EXPECT_TRUE(wrap.fired[0].leaving);
    EXPECT_EQ(wrap.fired[1].type, 5);
    EXPECT_FLOAT_EQ(wrap.fired[1].from, -1.1f);
    EXPECT_FLOAT_EQ(wrap.fired[1].to, 0.1f);
    EXPECT_TRUE(wrap.fired[1].entered);
    EXPECT_FALSE(wrap.fired[1].leaving);
    EXPECT_EQ(wrap.fired[2].type, 7);
  }
}

TEST(TaeWindows, StartAtZeroAndEmptyWindow) {
  Loaded f(OneAnim({Event(0.0f, 0.5f, 1), Event(0.5f, 1.0f, 2)}));
  ASSERT_TRUE(f.ok);
  const TaeAnimation a = f.image.FindAnimation(100);
  // A previous time of 0.0 counts as -1.0: the event at 0 is entered.
  Recorder first;
  EXPECT_EQ(FireEventsOfStep(a, 0.0f, 1.0f / 30.0f, 2.0f, first), 1);
  ASSERT_EQ(first.fired.size(), 1u);
  EXPECT_TRUE(first.fired[0].entered);
  EXPECT_FLOAT_EQ(first.fired[0].from, -1.0f);
  // The plain window from 0: start 0 and from 0 enter as well.
  TaeEventCursor c;
  ASSERT_NE(NextEventInWindow(&c, 0.0f, 0.1f, a), nullptr);
  EXPECT_TRUE(c.entered);
  // from = to: overlapping events are reported, neither entered nor leaving.
  Recorder still;
  EXPECT_EQ(FireEventsInWindow(a, 0.5f, 0.5f, still), 1);
  ASSERT_EQ(still.fired.size(), 1u);
  EXPECT_EQ(still.fired[0].type, 2);
  EXPECT_FALSE(still.fired[0].entered);
  EXPECT_FALSE(still.fired[0].leaving);
  // Leaving when the window reaches the end.
  Recorder leave;
  FireEventsInWindow(a, 0.4f, 0.5f, leave);
  ASSERT_EQ(leave.fired.size(), 2u);
  EXPECT_TRUE(leave.fired[0].leaving);
  EXPECT_FALSE(leave.fired[1].leaving);
  EXPECT_TRUE(leave.fired[1].entered);
}

TEST(TaeWindows, WalksResetAndGroupsVisitMembers) {
  gwtools::TaeFileDesc d = OneAnim({Event(0.0f, 1.0f, 1), Event(0.5f, 1.0f, 2, {7}), Event(2.0f, 3.0f, 3)});
  d.anims[0].events.push_back(gwtools::TaeEventDesc());
  d.anims[0].events.back().body = false;
  d.anims[0].groups = {{2, 0}, {99, 1}};  // 99: a missing member (offset 0), counted as 0..0
  Loaded f(d);
  ASSERT_TRUE(f.ok);
  const TaeAnimation a = f.image.FindAnimation(100);
  TaeEventCursor c;
  std::vector<int> types;
  while (NextEvent(&c, a)) types.push_back(c.type);
  EXPECT_EQ(types, (std::vector<int>{1, 2, 3, -1}));
  EXPECT_EQ(c.eventIndex, 0u);
  std::vector<int> grouped;
  while (NextEventInWindowByGroup(&c, 0.4f, 2.5f, a)) {
    grouped.push_back(c.type);
    EXPECT_NE(c.group, 0u);
  }
  EXPECT_EQ(grouped, (std::vector<int>{3, 1, 2}));
  // Parameters: word 0 of type 2, nothing beyond the image.
  ASSERT_NE(NextEventInWindow(&c, 0.6f, 0.7f, a), nullptr);
  ASSERT_NE(NextEventInWindow(&c, 0.6f, 0.7f, a), nullptr);
  EXPECT_EQ(c.type, 2);
  EXPECT_EQ(c.GetParamWord(0), 7u);
  EXPECT_EQ(c.GetParamWord(1u << 28, 42), 42u);
  // Animation records carry the header's version and layout after attaching.
  EXPECT_EQ(a.GetVersion(), 11);
  EXPECT_EQ(a.GetLayout(), 1);
}

TEST(TaeLookup, IdRangesAreTheOnlyRoad) {
  gwtools::TaeFileDesc d;
  for (int id : {10, 11, 12, 50, 51, 30}) d.anims.push_back(Anim(id));
  // 30 sits in the entry list but in no range; a range reaching past the count finds nothing.
  d.ranges = {{10, 12, 0}, {50, 53, 3}};
  Loaded f(d);
  ASSERT_TRUE(f.ok);
  EXPECT_TRUE(f.image.FindAnimation(11));
  EXPECT_EQ(f.image.FindAnimation(11), f.image.GetEntryAnimation(f.image.GetAnimationEntry(1)));
  EXPECT_TRUE(f.image.FindAnimation(51));
  EXPECT_FALSE(f.image.FindAnimation(30));
  EXPECT_FALSE(f.image.FindAnimation(20));
  EXPECT_FALSE(f.image.FindAnimation(53));  // entry 3 + 3 = 6, past the six entries
  EXPECT_TRUE(f.image.FindAnimation(52));   // entry 5 (id 30's entry, by position)
  EXPECT_EQ(f.image.GetAnimationEntry(6), 0u);
}

TEST(TaeDatLoad, SlotsFollowTheBinderLayout) {
  gwtools::TaeFileDesc a;
  a.anims = {Anim(1), Anim(2)};
  gwtools::TaeFileDesc b;
  b.anims = {Anim(7)};
  const std::string fa = gwtools::WriteTae(a), fb = gwtools::WriteTae(b);
  // Normal binder: 3000000 + slot.
  TaeDat normal;
  const std::string n = Binder({BinderEntry(1000000, "skel"), BinderEntry(3000000, fa), BinderEntry(3000012, fb)});
  normal.Load(n.data(), static_cast<tl_uint32>(n.size()));
  EXPECT_TRUE(normal.GetAnimation(0, 2));
  EXPECT_TRUE(normal.GetAnimation(12, 7));
  EXPECT_FALSE(normal.GetAnimation(12, 1));
  EXPECT_FALSE(normal.GetAnimation(300, 1));
  std::vector<tl_int32> ids = {2};
  normal.CollectAnimationIds(ids);
  EXPECT_EQ(ids, (std::vector<tl_int32>{1, 2, 120007}));
  // Extended binder: the last entry 9999999 makes 5000000 the base; 3000000.. is ignored.
  const std::string e = Binder({BinderEntry(3000000, fa), BinderEntry(5000003, fb), BinderEntry(9999999, "x")});
  TaeDat extended(e.data(), static_cast<tl_uint32>(e.size()));
  EXPECT_FALSE(extended.GetSlot(0));
  EXPECT_TRUE(extended.GetAnimation(3, 7));
}

// The collected ids are slot * 10000 + each file's id, ascending without repeats whatever
// the list held; an id outside 0..9999 is skipped: 10000 would name the next slot's
// animation 0 and the largest id overflowed the sum.
TEST(TaeDatLoad, CollectedIdsAreSortedUniqueAndWithinTheirSlot) {
  gwtools::TaeFileDesc a;
  a.anims = {Anim(9999), Anim(10000), Anim(-3), Anim(5)};
  gwtools::TaeFileDesc b;
  b.anims = {Anim(7), Anim(0)};
  gwtools::TaeFileDesc c;
  c.anims = {Anim(0x7FFFFFFF), Anim(9999)};
  const std::string binder = Binder({BinderEntry(3000000, gwtools::WriteTae(a)), BinderEntry(3000001, gwtools::WriteTae(b)),
                                     BinderEntry(3000299, gwtools::WriteTae(c))});
  TaeDat dat(binder.data(), static_cast<tl_uint32>(binder.size()));
  ASSERT_TRUE(dat.GetSlot(0) && dat.GetSlot(1) && dat.GetSlot(299));
  std::vector<tl_int32> ids = {10007, 42};
  dat.CollectAnimationIds(ids);
  EXPECT_EQ(ids, (std::vector<tl_int32>{5, 42, 9999, 10000, 10007, 2999999}));

  // 16,000 animations over two slots, each file's ids written from the top down.
  gwtools::TaeFileDesc many[2];
  for (int n = 0; n < 2; ++n)
    for (int id = 7999; id >= 0; --id) many[n].anims.push_back(Anim(id));
  const std::string big = Binder({BinderEntry(3000003, gwtools::WriteTae(many[0])), BinderEntry(3000004, gwtools::WriteTae(many[1]))});
  TaeDat large(big.data(), static_cast<tl_uint32>(big.size()));
  std::vector<tl_int32> all;
  large.CollectAnimationIds(all);
  ASSERT_EQ(all.size(), 16000u);
  EXPECT_EQ(all.front(), 30000);
  EXPECT_EQ(all[7999], 37999);
  EXPECT_EQ(all[8000], 40000);
  EXPECT_EQ(all.back(), 47999);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

TEST(TaeDatLoad, DamagedFilesStayOutWithAnAssertion) {
  gwtools::TaeFileDesc d;
  d.anims = {Anim(1, {Event(0, 1, 0)})};
  const std::string good = gwtools::WriteTae(d);
  std::string truncated = good.substr(0, good.size() / 2);
  std::string badOffset = good;
  badOffset[24] = '\xF0';  // the set array far outside
  std::string oversize = good;
  oversize[13] = '\x7F';  // header size beyond the entry
  std::string version1 = good;
  version1[32] = 1;
  std::string wide = gwtools::WriteTae([&] { auto w = d; w.compact = false; return w; }());
  AssertCapture asserts;
  const std::string bin = Binder({BinderEntry(3000000, truncated), BinderEntry(3000001, badOffset),
                                  BinderEntry(3000002, oversize), BinderEntry(3000003, "tiny"),
                                  BinderEntry(3000004, version1), BinderEntry(3000005, wide),
                                  BinderEntry(3000006, good)});
  TaeDat dat(bin.data(), static_cast<tl_uint32>(bin.size()));
  for (tl_uint32 slot = 0; slot < 4; ++slot) EXPECT_FALSE(dat.GetSlot(slot)) << slot;
  // Sound files load even after an assertion: version 1 and the wide layout go on.
  EXPECT_TRUE(dat.GetAnimation(4, 1));
  EXPECT_TRUE(dat.GetAnimation(5, 1));
  EXPECT_TRUE(dat.GetAnimation(6, 1));
  EXPECT_TRUE(asserts.Has("..\\Source\\Anim\\TaeDat", 248));
  EXPECT_TRUE(asserts.Has("..\\Source\\Anim\\TaeDat", 249));
  // A truncated binder is refused whole.
  TaeDat none(bin.data(), 40);
  EXPECT_FALSE(none.GetSlot(6));
}

TEST(TaeDatLoad, SecondEntryForASlotReplacesTheFirst) {
  gwtools::TaeFileDesc a, b;
  a.anims = {Anim(1)};
  b.anims = {Anim(2)};
  std::vector<gwtools::Bnd3Entry> entries = {BinderEntry(3000000, gwtools::WriteTae(a)),
                                             BinderEntry(3000000, gwtools::WriteTae(b))};
  const std::string bin = Binder(entries);
  TaeDat dat(bin.data(), static_cast<tl_uint32>(bin.size()));
  EXPECT_FALSE(dat.GetAnimation(0, 1));
  EXPECT_TRUE(dat.GetAnimation(0, 2));
}

TEST(TaeDatPatches, PlayerPatchesTouchTheirAnimationsOnly) {
  gwtools::TaeFileDesc d;
  d.anims = {Anim(600, {Event(0, 1, 0, {29})}), Anim(602, {Event(0, 1, 0, {31}), Event(0, 1, 0, {30})}),
             Anim(620, {Event(0, 1, 0, {29}), Event(0, 1, 1, {29})}), Anim(6400, {Event(0, 1, 16), Event(0, 1, 17)}),
             Anim(6401, {Event(0, 1, 16)})};
  const std::string bin = Binder({BinderEntry(3000000, gwtools::WriteTae(d))});
  TaeDat dat(bin.data(), static_cast<tl_uint32>(bin.size()));
  dat.ApplyPlayerPatches();
  auto first = [&](int id, int event) {
    TaeEventCursor c;
    const TaeAnimation a = dat.GetAnimation(0, id);
    for (int i = 0; i <= event; ++i) NextEvent(&c, a);
    return std::make_pair(c.type, c.GetParamWord(0, 0xDEAD));
  };
  EXPECT_EQ(first(600, 0).second, 29u);
  EXPECT_EQ(first(602, 0).second, 0u);
  EXPECT_EQ(first(602, 1).second, 30u);
  EXPECT_EQ(first(620, 0).second, 0u);
  EXPECT_EQ(first(620, 1).second, 29u);  // type 1 is left alone
  EXPECT_EQ(first(6400, 0).first, 9999);
  EXPECT_EQ(first(6400, 1).first, 17);
  EXPECT_EQ(first(6401, 0).first, 16);
}

TEST(TimeActDatTest, VersionAndLayoutAssertAndDamageIsRefused) {
  gwtools::TaeFileDesc d;
  d.version = 1;
  d.anims = {Anim(5, {Event(0, 1, 3)})};
  std::string v1 = gwtools::WriteTae(d);
  {
    AssertCapture asserts;
    TimeActDat dat(v1.data(), static_cast<tl_uint32>(v1.size()));
    ASSERT_EQ(asserts.Raised().size(), 1u);
    EXPECT_TRUE(asserts.Has("..\\Source\\Anim\\TimeActDat", 220));
    EXPECT_EQ(dat.GetAnimationCount(), 1u);
    EXPECT_TRUE(dat.FindAnimation(5));
  }
  d.version = 3;
  d.compact = false;
  d.anims[0].groups = {{0}};
  std::string wide = gwtools::WriteTae(d);
  {
    AssertCapture asserts;
    TimeActDat dat(wide.data(), static_cast<tl_uint32>(wide.size()));
    EXPECT_TRUE(asserts.Has("..\\Source\\Anim\\TimeActDat", 221));
    const TaeAnimation a = dat.FindAnimation(5);
    EXPECT_NE(dat.GetEventGroup(a, 0), 0u);
    EXPECT_EQ(dat.GetEventGroup(a, 1), 0u);
  }
  TimeActDat truncated(wide.data(), static_cast<tl_uint32>(wide.size() - 20));
  EXPECT_FALSE(truncated.IsLoaded());
  EXPECT_EQ(truncated.GetAnimationCount(), 0u);
  TimeActDat none(nullptr, 0);
  EXPECT_FALSE(none.FindAnimation(5));
}

// The auxiliary table names animations: by id, whatever the entry order; an animation
// without an entry, a name without its terminator inside the image and a name longer
// than the largest have none.
TEST(TimeActDatTest, AnimationNamesComeFromTheAuxiliaryTable) {
  gwtools::TaeFileDesc d;
  std::string error;
  ASSERT_TRUE(gwtools::ParseTaeText("anim 3 name opening\n event 10 14 0 77\nanim 4\nanim 9 name x\n", d, &error))
      << error;
  const std::string longest(TaeImage::kMaxNameLength, 'n');
  d.anims.push_back(Anim(20, {}));
  d.anims.back().named = true;
  d.anims.back().name = longest;
  d.anims.push_back(Anim(21, {}));
  d.anims.back().named = true;
  d.anims.back().name = longest + "n";
  d.anims.push_back(Anim(22, {}));
  d.anims.back().named = true;  // an empty name
  std::string bytes = gwtools::WriteTae(d);
  TimeActDat dat(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_TRUE(dat.IsLoaded());
  std::string name = "stale";
  EXPECT_TRUE(dat.GetImage().GetAnimationName(3, &name));
  EXPECT_EQ(name, "opening");
  EXPECT_TRUE(dat.GetImage().GetAnimationName(9, &name));
  EXPECT_EQ(name, "x");
  EXPECT_FALSE(dat.GetImage().GetAnimationName(4, &name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(dat.GetImage().GetAnimationName(5, &name));
  EXPECT_TRUE(dat.GetImage().GetAnimationName(20, &name));
  EXPECT_EQ(name, longest);
  EXPECT_FALSE(dat.GetImage().GetAnimationName(21, &name));
  EXPECT_TRUE(dat.GetImage().GetAnimationName(22, &name));
  EXPECT_EQ(name, "");

  // A name cut off by the end of the image: the last name's terminator is the image's
  // last byte before the padding; an image that ends inside the name has no name.
  gwtools::TaeFileDesc cut;
  cut.anims = {Anim(1, {})};
  cut.anims[0].named = true;
  cut.anims[0].name = "abcdefgh";
  std::string cutBytes = gwtools::WriteTae(cut);
  const size_t at = cutBytes.find("abcdefgh");
  ASSERT_NE(at, std::string::npos);
  cutBytes.resize(at + 4);
  // The header's size word must not exceed the shortened image.
  const tl_uint32 size = static_cast<tl_uint32>(cutBytes.size());
  std::memcpy(&cutBytes[12], &size, 4);
  TimeActDat shortDat(cutBytes.data(), size);
  ASSERT_TRUE(shortDat.IsLoaded());
  EXPECT_FALSE(shortDat.GetImage().GetAnimationName(1, &name));
  TimeActDat none(nullptr, 0);
  EXPECT_FALSE(none.GetImage().GetAnimationName(1, &name));
}

TEST(TaeWriterText, DescriptionMatchesTheStructure) {
  gwtools::TaeFileDesc d;
  std::string error;
  ASSERT_TRUE(gwtools::ParseTaeText("version 4\nlayout wide\nanim 3 source 9 ref\n event 0 0.5 16 1 0x2 1.5\n"
                                    "anim 4 copy 3\n nobody 0 1\n group 0\nrange 3 4 0\n",
                                    d, &error))
      << error;
  std::string bytes = gwtools::WriteTae(d);
  TaeImage image;
  ASSERT_TRUE(image.Attach(reinterpret_cast<tl_uint8*>(bytes.data()), static_cast<tl_uint32>(bytes.size()), nullptr));
  EXPECT_FALSE(image.IsCompact());
  const TaeAnimation a3 = image.FindAnimation(3), a4 = image.FindAnimation(4);
  EXPECT_EQ(a3.GetSourceId(), 9);
  EXPECT_TRUE(a3.GetReferenceFlag());
  EXPECT_EQ(a4.GetCopiedId(), 3);
  EXPECT_EQ(a4.GetInfoKind(), 1);
  EXPECT_FLOAT_EQ(image.GetEventEnd(a3.GetEvent(0)), 0.5f);
  EXPECT_EQ(image.GetEventType(a4.GetEvent(0)), -1);
  EXPECT_FALSE(gwtools::ParseTaeText("event 0 1 2\n", d, &error));
  EXPECT_FALSE(gwtools::ParseTaeText("anim x\n", d, &error));
}

TEST(TaeWriterText, GroupRecordsNameTheirEventsAndTargets) {
  gwtools::TaeFileDesc d;
  std::string error;
  ASSERT_TRUE(gwtools::ParseTaeText("anim 0\n event 0 1 128\n event 0 1 16\n event 0 1 20\n"
                                    " group 2\n group 0 2\n target 2 1234 5 -1 10\n",
                                    d, &error))
      << error;
  EXPECT_FALSE(gwtools::ParseTaeText("anim 0\n target 0 1 2 3 4\n", d, &error)) << "a target needs a group";
  gwtools::TaeFileDesc again;
  ASSERT_TRUE(gwtools::ParseTaeText("anim 0\n event 0 1 128\n event 0 1 16\n event 0 1 20\n"
                                    " group 2\n group 0 2\n target 2 1234 5 -1 10\n",
                                    again, &error));
  std::string bytes = gwtools::WriteTae(again);
  TaeImage image;
  ASSERT_TRUE(image.Attach(reinterpret_cast<tl_uint8*>(bytes.data()), static_cast<tl_uint32>(bytes.size()), nullptr));
  const TaeAnimation a = image.FindAnimation(0);
  const tl_uint32 g0 = a.GetGroup(0), g1 = a.GetGroup(1);
  EXPECT_EQ(a.FindEventGroup(a.GetEvent(0)), g1);
  EXPECT_EQ(a.FindEventGroup(a.GetEvent(1)), 0u) << "in no group";
  EXPECT_EQ(a.FindEventGroup(a.GetEvent(2)), g0) << "the first group that lists it";
  EXPECT_EQ(a.FindEventGroup(0), 0u);
  EXPECT_EQ(image.GetGroupInfoType(g0), 0);
  EXPECT_EQ(image.GetGroupInfoType(g1), 128);
  const tl_uint32 data = image.GetGroupInfoData(g1);
  ASSERT_NE(data, 0u);
  ASSERT_LE(data + 8, image.GetSize());
  EXPECT_EQ(image.U16(data), 2);
  EXPECT_EQ(image.U16(data + 2), 1234);
  EXPECT_EQ(image.U16(data + 4), 5);
  EXPECT_EQ(image.U8(data + 6), 0xFF);
  EXPECT_EQ(image.U8(data + 7), 10);
}

TEST(TaeLookup, SharedRecordsBeyondTheSizeAreRefused) {
  // 2000 entries that all name one record of 1000 events: sound offsets, but the walks
  // would visit two million events in an image of a few tens of kilobytes.
  gwtools::TaeFileDesc d;
  std::vector<gwtools::TaeEventDesc> events(1000, Event(0, 1, 0));
  d.anims.push_back(Anim(0, events));
  for (int i = 1; i < 2000; ++i) d.anims.push_back(Anim(i));
  std::string bytes = gwtools::WriteTae(d);
  // Point every entry at the first entry's record.
  TaeImage probe;
  ASSERT_TRUE(probe.Attach(reinterpret_cast<tl_uint8*>(bytes.data()), static_cast<tl_uint32>(bytes.size()), nullptr));
  const tl_uint32 first = probe.GetAnimationEntry(0);
  const tl_uint32 shared = probe.U32(first + 4);
  // The image's own writes leave its structure alone: the test edits the bytes itself.
  const auto poke = [&](tl_uint32 at, tl_uint32 value) { std::memcpy(&bytes[at], &value, 4); };
  for (tl_uint32 i = 1; i < 2000; ++i) poke(probe.GetAnimationEntry(i) + 4, shared);
  const char* why = nullptr;
  EXPECT_FALSE(TaeImage::Validate(reinterpret_cast<tl_uint8*>(bytes.data()), static_cast<tl_uint32>(bytes.size()), &why));
  ASSERT_NE(why, nullptr);
  EXPECT_STREQ(why, "structures repeat beyond the image's size");
  // A few shared references stay within the size and are read.
  for (tl_uint32 i = 20; i < 2000; ++i) poke(probe.GetAnimationEntry(i) + 4, 0);
  EXPECT_TRUE(TaeImage::Validate(reinterpret_cast<tl_uint8*>(bytes.data()), static_cast<tl_uint32>(bytes.size()), &why));
}

// The image's own writes (the player patches) reach parameter and type words only: a
// word that the validation read as an offset or a count, or one past the end, is refused
// and left as it was, so what was proved on attach stays proved.
TEST(TaeLookup, WritesLeaveTheStructureAlone) {
  Loaded f(OneAnim({Event(0, 1, 16, {29})}));
  ASSERT_TRUE(f.ok);
  TaeImage& image = f.image;
  const TaeAnimation a = image.FindAnimation(100);
  const tl_uint32 event = a.GetEvent(0);
  const tl_uint32 params = image.GetEventParams(event);
  ASSERT_NE(params, 0u);
  struct Case {
    const char* name;
    tl_uint32 at;
    bool written;
  } const cases[] = {
      {"parameter word", params, true},
      {"event type", image.GetEventBody(event), true},
      {"events offset", a.GetOffset() + 4, false},
      {"event body offset", event + 8, false},
      {"parameter offset", image.GetEventBody(event) + 4, false},
      {"set array offset", 24, false},
      {"layout flag", 32, false},
      {"past the end", image.GetSize() - 2, false},
  };
  for (const Case& c : cases) {
    const std::string before = f.bytes;
    EXPECT_EQ(c.written, image.PutU32(c.at, 0x7777)) << c.name;
    EXPECT_EQ(c.written, before != f.bytes) << c.name;
    EXPECT_TRUE(TaeImage::Validate(image.GetBytes(), image.GetSize(), nullptr)) << c.name;
  }
}
