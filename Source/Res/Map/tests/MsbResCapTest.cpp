/*
 * Builds map layouts in memory with the writer, loads them through the manager and compares what
 * the accessors answer with what was written. The fixture gives each test its own manager and
 * keeps the loaded capsules until the test ends, when they are released before the manager goes.
 * Most tests describe a well-formed layout, and the last one overwrites or cuts the written bytes
 * to show that damage reads as none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Source/Res/Map/MsbResCap.h"
#include "tools/reswrite/ResWriter.h"

using namespace NS_ZARN;

namespace msbtest {

using reswrite::MsbEntryDesc;

// Models, regions and parts share this descriptor, with id -1 where the test needs no id. Groups
// and rotation keep the descriptor's defaults unless a test sets them afterwards.
MsbEntryDesc Part(const char* name, tl_int32 type, tl_int32 id, std::string data = {}) {
  MsbEntryDesc e;
  e.name = name;
  e.type = type;
  e.id = id;
  e.typeData = std::move(data);
  return e;
}

MsbEntryDesc Event(const char* name, tl_int32 type, tl_int32 id, std::string data = {}) {
  return Part(name, type, id, std::move(data));
}

class MsbTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MsbMan::Create()); }
  void TearDown() override {
    // Each load is released once. A name loaded twice stands in the list twice with the same
    // capsule, which matches its two references.
    for (MsbResCap* c : loaded_) MsbMan::GetInstance()->ReleaseMsb(c);
    MsbMan::Destroy();
  }
  MsbResCap* Load(const tl_wchar* name, const std::string& bytes) {
    MsbResCap* c = MsbMan::GetInstance()->LoadMsb(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
    if (c) loaded_.push_back(c);
    return c;
  }
  std::vector<MsbResCap*> loaded_;
};

TEST_F(MsbTest, IndexesEntriesByTypeAndFindsThemByIdAndName) {
  reswrite::MsbDesc d;
  d.models = {Part("m0", 0, -1), Part("c1", 2, -1), Part("c2", 2, -1)};
  // Entries of one type stand side by side, because the index keeps just a first place and a
  // count. "snd2" is entry 2 of the section but index 1 of type 1.
  d.events = {Event("light", 0, 100), Event("snd", 1, 200), Event("snd2", 1, 201)};
  d.regions = {Part("r0", 0, -1), Part("r-odd", 3, -1)};
  d.parts = {Part("piece", 0, 1000), Part("obj", 1, 2000, reswrite::MsbLinkedPartData(-1)),
             Part("obj2", 1, 2001, reswrite::MsbLinkedPartData(-1))};
  // A section name the loader does not know must leave the known ones readable.
  d.extraSection = "UNKNOWN_PARAM_ST";
  MsbResCap* c = Load(u"m10_01_00_00", reswrite::WriteMsb(d));
  ASSERT_NE(c, nullptr);
  // Area 10 is 0x0A in the top byte and block 1 is 0x01 in the next.
  EXPECT_EQ(c->GetMapId(), 0x0A010000u);
  EXPECT_EQ(c->GetModelCount(2), 2);
  EXPECT_STREQ(c->GetEntryName(c->GetModelByIndex(2, 1)), "c2");
  EXPECT_EQ(c->GetEventCount(1), 2);
  EXPECT_STREQ(c->GetEntryName(c->FindEventById(1, 201)), "snd2");
  // The id 201 exists, but under type 1; the search stays within the type it is given.
  EXPECT_FALSE(c->FindEventById(0, 201));
  EXPECT_EQ(c->GetRegionCount(), 1);  // type 3 is not a region type
  EXPECT_EQ(c->GetPartCount(1), 2);
  // The first index counts places in the whole section: "piece" takes place 0, so type 1 starts at
  // 1.
  EXPECT_EQ(c->GetPartFirstIndex(1), 1);
  EXPECT_STREQ(c->GetEntryName(c->FindPartById(1, 2001)), "obj2");
  EXPECT_EQ(c->GetPartId(c->GetPartByIndex(0, 0)), 1000);
  // Out of range types and indices read as none.
  EXPECT_EQ(c->GetPartCount(12), 0);
  // Type 1 has two parts, so 2 is the first index past its end.
  EXPECT_FALSE(c->GetPartByIndex(1, 2));
  EXPECT_FALSE(c->GetPartByIndex(1, -1));
  EXPECT_EQ(c->GetModelCount(9), 0);
  EXPECT_EQ(c->GetEventCount(13), 0);
  EXPECT_TRUE(c->HasSection(kMsbTree));
}

TEST_F(MsbTest, RoutesGiveTheirMoveTypeAndEightPointIndices) {
  reswrite::MsbDesc d;
  d.regions = {Part("p0", 0, -1)};
  d.routes = {reswrite::MsbRoute("patrol", 1, {3, 0, -1, 7}), reswrite::MsbRoute("bare", 5, {})};
  // This route gets no point data at all, which differs from having eight indices of -1:
  // HasRoutePointData tells the two apart.
  d.routes[1].noRoutePoints = true;
  MsbResCap* c = Load(u"m10_01_00_00", reswrite::WriteMsb(d));
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->HasSection(kMsbRoutes));
  ASSERT_EQ(c->GetRouteCount(), 2);
  const MsbEntry patrol = c->GetRouteByIndex(0);
  EXPECT_STREQ(c->GetEntryName(patrol), "patrol");
  EXPECT_EQ(c->GetRouteMoveType(patrol), 1);
  EXPECT_TRUE(c->HasRoutePointData(patrol));
  // An index of -1 does not end the list, as the 7 after it still counts, and 0 is a real point.
  // The four places the route did not name read as -1.
  const tl_int16 expected[] = {3, 0, -1, 7, -1, -1, -1, -1};
  for (tl_int32 i = 0; i < 8; ++i) EXPECT_EQ(c->GetRoutePoint(patrol, i), expected[i]) << i;
  // Outside the eight, without point data and without a route: none.
  EXPECT_EQ(c->GetRoutePoint(patrol, 8), -1);
  EXPECT_EQ(c->GetRoutePoint(patrol, -1), -1);
  const MsbEntry bare = c->GetRouteByIndex(1);
  EXPECT_EQ(c->GetRouteMoveType(bare), 5);
  EXPECT_FALSE(c->HasRoutePointData(bare));
  EXPECT_EQ(c->GetRoutePoint(bare, 0), -1);
  EXPECT_FALSE(c->GetRouteByIndex(2));
  // Index -1 gives an entry of none, and the reader must take that entry and answer 0.
  EXPECT_EQ(c->GetRouteMoveType(c->GetRouteByIndex(-1)), 0);
  EXPECT_TRUE(c->HasSection(kMsbTree));
}

// Of the five connections, the first is the block itself, the third repeats the second and the
// last has a negative area. That leaves area 12 and area 14 in part order.
TEST_F(MsbTest, ConnectedMapsSkipTheOwnBlockAndRepeats) {
  reswrite::MsbDesc d;
  d.parts = {Part("self", 11, 1, reswrite::MsbConnectionData(10, 1)),
             Part("a", 11, 2, reswrite::MsbConnectionData(12, 0)),
             Part("a-again", 11, 3, reswrite::MsbConnectionData(12, 0)),
             Part("neg-block", 11, 4, reswrite::MsbConnectionData(14, -3)),
             Part("neg-area", 11, 5, reswrite::MsbConnectionData(-1, 2))};
  MsbResCap* c = Load(u"m10_01_00_00", reswrite::WriteMsb(d));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetConnectedMapCount(), 2);
  EXPECT_EQ(c->GetConnectedMapId(0), 0x0C000000u);  // area 12, block 0
  EXPECT_EQ(c->GetConnectedMapId(1), 0x0E000000u);  // a negative block counts as 0
  EXPECT_EQ(c->GetConnectedMapId(2), 0xFFFFFFFFu);
  // The 99 put in beforehand must be gone afterwards, which shows that the call replaces the
  // contents of the vector and does not append.
  std::vector<tl_int32> areas{99};
  c->CollectConnectedAreas(areas);
  EXPECT_EQ(areas, (std::vector<tl_int32>{12, 14}));
}

TEST_F(MsbTest, MoreThanSixteenConnectedMapsKeepTheFirstSixteen) {
  reswrite::MsbDesc d;
  // The areas run from 20 to 39, so the last slot kept, 15, holds area 35 and areas 36 to 39 are
  // dropped.
  for (int i = 0; i < 20; ++i) d.parts.push_back(Part("c", 11, i, reswrite::MsbConnectionData(20 + i, 0)));
  MsbResCap* c = Load(u"m10_01_00_00", reswrite::WriteMsb(d));
  ASSERT_EQ(c->GetConnectedMapCount(), 16);
  EXPECT_EQ(c->GetConnectedMapId(15), static_cast<tl_uint32>(35) << 24);
}

TEST_F(MsbTest, GroupWordsAreCopiedFromTheNamedPartOrClearedInArea99) {
  reswrite::MsbDesc d;
  MsbEntryDesc source = Part("src", 0, 1);
  // The words become 0x11, 0x22, 0x44 and 0x88, all different, so a word copied to the wrong place
  // would show.
  for (int i = 0; i < 4; ++i) source.groups[i] = 0x11u << i;
  // Both parts below name part 0, but types 1 and 2 keep that index at different offsets of their
  // type data, so each needs its own writer.
  MsbEntryDesc linked = Part("obj", 1, 2, reswrite::MsbLinkedPartData(0));
  MsbEntryDesc grouped = Part("chr", 2, 3, reswrite::MsbGroupedPartData(0));
  MsbEntryDesc stray = Part("chr2", 2, 4, reswrite::MsbGroupedPartData(7));  // no part 7
  // With no part 7 to copy from, the stray part must keep its own words; the 5 makes that visible.
  stray.groups[0] = 5;
  d.parts = {source, linked, grouped, stray};
  const std::string bytes = reswrite::WriteMsb(d);

  auto groups = [](MsbResCap* c, tl_int32 index) {
    std::vector<tl_uint32> g;
    for (tl_uint32 w = 0; w < 4; ++w) g.push_back(c->GetEntryField(c->GetEntry(kMsbParts, index), 0x38 + 4 * w));
    return g;
  };
  MsbResCap* normal = Load(u"m10_00_00_00", bytes);
  const std::vector<tl_uint32> copied{0x11, 0x22, 0x44, 0x88};
  EXPECT_EQ(groups(normal, 1), copied);
  EXPECT_EQ(groups(normal, 2), copied);
  EXPECT_EQ(groups(normal, 3), (std::vector<tl_uint32>{5, 0, 0, 0}));

  // The bytes are the same as before, so the area taken from the name is what changes the result.
  // Here "cleared" means all bits set, not zero.
  MsbResCap* area99 = Load(u"m99_00_00_00", bytes);
  const std::vector<tl_uint32> cleared(4, 0xFFFFFFFFu);
  EXPECT_EQ(groups(area99, 1), cleared);
  EXPECT_EQ(groups(area99, 2), cleared);
  EXPECT_EQ(groups(area99, 0), copied);  // parts of other types keep theirs
}

TEST_F(MsbTest, MapOffsetComesFromTheFirstMapOffsetEvent) {
  reswrite::MsbDesc d;
  MsbResCap* plain = Load(u"m10_00_00_00", reswrite::WriteMsb(d));
  // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so this expects the identity when
  // no event sets an offset.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(plain->GetMapOffset()[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

  d.events = {Event("ofs", 9, 1, reswrite::MsbMapOffsetData(1.5f, -2.0f, 3.0f)),
              Event("ofs2", 9, 2, reswrite::MsbMapOffsetData(9.0f, 9.0f, 9.0f))};
  MsbResCap* c = Load(u"m11_00_00_00", reswrite::WriteMsb(d));
  // Row 3 of the 4 x 4 form starts at index 12. In the 3 x 4 form the translation is the last
  // column, at 3, 7 and 11, so z is read from 11 below.
  EXPECT_EQ(c->GetMapOffset()[12], 1.5f);
  EXPECT_EQ(c->GetMapOffset()[13], -2.0f);
  EXPECT_EQ(c->GetMapOffset()[14], 3.0f);
  EXPECT_EQ(c->GetMapOffsetInverse()[12], -1.5f);
  EXPECT_EQ(c->GetMapOffset34()[3], 1.5f);
  EXPECT_EQ(c->GetMapOffsetInverse34()[11], -3.0f);
}

TEST_F(MsbTest, PartLinkEventsFormAListHeadedByTheLastOne) {
  reswrite::MsbDesc d;
  d.parts = {Part("piece", 0, 1), Part("obj", 1, 2, reswrite::MsbLinkedPartData(-1))};
  d.events = {Event("first", 4, 10, reswrite::MsbPartLinkEventData(1)),
              Event("to-piece", 4, 11, reswrite::MsbPartLinkEventData(0)),  // part 0 is not type 1
              Event("outside", 4, 12, reswrite::MsbPartLinkEventData(5)),
              Event("second", 4, 13, reswrite::MsbPartLinkEventData(1))};
  MsbResCap* c = Load(u"m10_00_00_00", reswrite::WriteMsb(d));
  // Events are pushed onto the front in file order. Event 0 goes first and gets successor -1;
  // event 3 then becomes the head with event 0 behind it. Events 1 and 2 name no part of type 1
  // and join no list.
  EXPECT_EQ(c->GetPartEventHead(1), 3);
  EXPECT_EQ(c->GetEventLinkNext(3), 0);
  EXPECT_EQ(c->GetEventLinkNext(0), -1);
  EXPECT_EQ(c->GetPartEventHead(0), -1);
  EXPECT_EQ(c->GetEventLinkNext(1), -1);
  // Called directly, the linking step refuses part 0 for its type and part 9 because the section
  // has only two parts.
  EXPECT_EQ(c->LinkEventToPart(0, 1), 0u);
  EXPECT_EQ(c->LinkEventToPart(9, 1), 0u);
}

TEST_F(MsbTest, RotationsBecomeRadiansInDoublePrecision) {
  reswrite::MsbDesc d;
  MsbEntryDesc p = Part("p", 0, 1);
  p.rotation[0] = 90.0f;
  p.rotation[1] = -45.5f;
  p.rotation[2] = 359.0f;
  MsbEntryDesc r = Part("r", 0, -1);
  // Region rotations start at 0x1C and part rotations at 0x20, so the second angle of a region is
  // read from 0x20 and that of a part from 0x24.
  r.rotation[1] = 180.0f;
  d.parts = {p};
  d.regions = {r};
  MsbResCap* c = Load(u"m10_00_00_00", reswrite::WriteMsb(d));
  // This agrees with pi / 180 to eight digits only. The comparisons are exact, so the test must
  // use this same factor, multiply in double and round to float once; a more precise constant
  // could differ in the last bit.
  const double k = 0.01745329238474369;
  const MsbEntry part = c->GetEntry(kMsbParts, 0);
  EXPECT_EQ(c->ReadF32(part.offset + 0x20), static_cast<float>(90.0 * k));
  EXPECT_EQ(c->ReadF32(part.offset + 0x24), static_cast<float>(-45.5 * k));
  EXPECT_EQ(c->ReadF32(part.offset + 0x28), static_cast<float>(359.0 * k));
  EXPECT_EQ(c->ReadF32(c->GetRegionByIndex(0).offset + 0x20), static_cast<float>(180.0 * k));
}

TEST_F(MsbTest, LoadingANameTwiceKeepsTheFirstCapsule) {
  reswrite::MsbDesc d;
  d.parts = {Part("a", 0, 1)};
  MsbResCap* first = Load(u"m10_00_00_00", reswrite::WriteMsb(d));
  d.parts.push_back(Part("b", 0, 2));
  // The name differs from the first only in case. The second layout has two parts of type 0, so a
  // count of 1 below proves its bytes were not taken.
  MsbResCap* second = Load(u"M10_00_00_00", reswrite::WriteMsb(d));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->GetPartCount(0), 1);
  EXPECT_EQ(first->GetRefCount(), 2);
}

// Damaged files are read as far as they hold together; nothing is read past the copy.
TEST_F(MsbTest, DamagedLayoutsReadAsNone) {
  reswrite::MsbDesc d;
  d.parts = {Part("a", 1, 1, reswrite::MsbLinkedPartData(0)), Part("b", 0, 2)};
  d.events = {Event("e", 4, 1, reswrite::MsbPartLinkEventData(0))};
  const std::string good = reswrite::WriteMsb(d);

  // A chain that comes back to a section it has read stops there.
  auto u32 = [](const std::string& b, std::uint32_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  // The offset of the next section is the last of the n offsets in a header. For a header at 0
  // with n = 3 they lie at 0x0C, 0x10 and 0x14, and the result is 0x14.
  auto nextWordOf = [&](const std::string& b, std::uint32_t header) {
    return header + 0x0C + 4 * (u32(b, header + 8) - 1);
  };
  std::string loop = good;
  // Three steps from the models at offset 0 lead to the parts, following the order in which the
  // sections are chained.
  const std::uint32_t events = u32(loop, nextWordOf(loop, 0));
  const std::uint32_t regions = u32(loop, nextWordOf(loop, events));
  const std::uint32_t parts = u32(loop, nextWordOf(loop, regions));
  // The parts now lead back to the events. A walk that did not notice would go round for ever;
  // stopping there also means the tree is never reached and no entry is counted twice.
  std::memcpy(&loop[nextWordOf(loop, parts)], &events, 4);
  MsbResCap* c = Load(u"m10_00_00_00", loop);
  EXPECT_EQ(c->GetEntryCount(kMsbParts), 2);
  EXPECT_EQ(c->GetEntryCount(kMsbEvents), 1);
  EXPECT_FALSE(c->HasSection(kMsbTree));

  // An entry offset past the end and a name offset past the end.
  std::string bad = good;
  // An intact load supplies the entry's offset. It serves for the raw bytes as well, because the
  // copy keeps the layout of the file.
  MsbResCap* ref = Load(u"m12_00_00_00", good);
  const MsbEntry part0 = ref->GetEntry(kMsbParts, 0);
  // The value is positive even as a signed number and does not wrap when a small entry offset is
  // added, so the bounds check itself has to catch it.
  const std::uint32_t far = 0x7FFFFFF0u;
  std::memcpy(&bad[part0.offset], &far, 4);         // part 0's name
  std::memcpy(&bad[part0.offset + 0x58], &far, 4);  // part 0's id block
  MsbResCap* b = Load(u"m13_00_00_00", bad);
  EXPECT_STREQ(b->GetEntryName(b->GetEntry(kMsbParts, 0)), "");
  EXPECT_EQ(b->GetPartId(b->GetEntry(kMsbParts, 0)), -1);
  // Damage to one entry must not cost its neighbour anything.
  EXPECT_STREQ(b->GetEntryName(b->GetEntry(kMsbParts, 1)), "b");

  // Truncated copies of every length load without reading past their end.
  for (std::size_t n = 0; n < good.size(); n += 7) {
    MsbResCap* t = Load(n % 2 ? u"m20_00_00_00" : u"m21_00_00_00", good.substr(0, n));
    MsbMan::GetInstance()->ReleaseMsb(t);
    // The capsule was released just above, so it must leave the list or TearDown would release it
    // again.
    loaded_.pop_back();
  }
  // A name that is not a map name gives no map id.
  MsbResCap* shortName = Load(u"m10", good);
  EXPECT_EQ(shortName->GetMapId(), 0xFFFFFFFFu);
}

}  // namespace msbtest
