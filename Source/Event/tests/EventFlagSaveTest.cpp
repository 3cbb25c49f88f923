// The flag store's save section and its visit records and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/tests/EventFlagFakes.h"

namespace flagsavetest {

using NS_ZARN::EventPlayState;
using NS_ZARN::ZarnEventFlagManImp;
using eventtest::ScopedFlagStore;

constexpr tl_uint32 kOwn = ZarnEventFlagManImp::kOwnBankBytes;

std::vector<tl_uint8> WriteSection(ZarnEventFlagManImp& store, EventPlayState& state, tl_int64* written) {
  std::vector<tl_uint8> bytes(kOwn + 64, 0xEE);
  TLIO::TLMemoryOutputStream out(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  EXPECT_TRUE(store.WriteSaveSection(out, &state));
  *written = out.Tell();
  bytes.resize(static_cast<size_t>(*written));
  return bytes;
}

TEST(EventFlagSave, WritesTheOwnBankAndTheSavedByte) {
  ScopedFlagStore s;
  EventPlayState state;
  state.saved = 0x5A;
  s.store->SetEventFlag(1, false, true);
  s.store->SelectFlagBank(1);
  s.store->SetEventFlag(2000, false, true);  // visited-world flags are never saved
  tl_int64 written = 0;
  const std::vector<tl_uint8> bytes = WriteSection(*s.store, state, &written);
  EXPECT_EQ(written, 93441);
  EXPECT_EQ(state.written, 1);
  EXPECT_EQ(bytes[3], 0x40);
  EXPECT_EQ(bytes[kOwn], 0x5A);
  EXPECT_EQ(std::vector<tl_uint8>(bytes.begin(), bytes.begin() + kOwn), s.Bank(0));

  // A stream that takes less than the bank fails the write.
  std::vector<tl_uint8> small(1000);
  TLIO::TLMemoryOutputStream shortOut(small.data(), static_cast<tl_uint32>(small.size()));
  EXPECT_FALSE(s.store->WriteSaveSection(shortOut, &state));
}

TEST(EventFlagSave, RoundTripsAtTheCurrentVersion) {
  ScopedFlagStore s;
  s.links.UseBuiltInWorld();
  EventPlayState state;
  state.saved = 3;
  for (tl_int32 id : {1, 6500, 11217060, 71819999, 51810000}) s.store->SetEventFlag(id, false, true);
  s.store->SetEventFlagBits(500, 7, 77);
  tl_int64 written = 0;
  const std::vector<tl_uint8> bytes = WriteSection(*s.store, state, &written);
  const std::vector<tl_uint8> bank = s.Bank(0);

  s.store->ClearAllKeeping6000();
  s.store->ClearRange7000();
  s.store->SetEventFlag(6500, false, false);
  EventPlayState after;
  after.saved = 0;
  after.written = 1;
  after.flagInitState = 9;
  after.mapId = 9;
  after.lastByte = 9;
  TLIO::TLMemoryInputStream in(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_TRUE(s.store->ReadSaveSection(&after, 57, in));
  EXPECT_EQ(s.Bank(0), bank);
  EXPECT_EQ(after.saved, 3);
  EXPECT_EQ(after.written, 0);
  EXPECT_EQ(after.flagInitState, 0);
  EXPECT_EQ(after.mapId, -1);
  EXPECT_EQ(after.lastByte, 0);
  EXPECT_EQ(in.Tell(), 93441);
  EXPECT_EQ(s.store->GetEventFlagBits(500, false, 7), 77u);
}

TEST(EventFlagSave, OlderSavesLackBlockSlotSix) {
  ScopedFlagStore s;
  // 69 stored blocks, block i filled with the byte i + 1, then the saved byte and more.
  std::vector<tl_uint8> bytes;
  for (tl_uint32 block = 0; block < 69; ++block) bytes.insert(bytes.end(), 1280, static_cast<tl_uint8>(block + 1));
  bytes.push_back(0x77);
  bytes.insert(bytes.end(), 100, 0xAB);
  // Whatever the bank held before, slot 6 reads as zero.
  std::vector<tl_uint8> full(kOwn + 1, 0xCC);
  TLIO::TLMemoryInputStream fullIn(full.data(), static_cast<tl_uint32>(full.size()));
  ASSERT_TRUE(s.store->ReadSaveSection(nullptr, 56, fullIn));

  EventPlayState state;
  TLIO::TLMemoryInputStream in(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_TRUE(s.store->ReadSaveSection(&state, 55, in));
  EXPECT_EQ(in.Tell(), 88321);
  EXPECT_EQ(state.saved, 0x77);
  const std::vector<tl_uint8> bank = s.Bank(0);
  // Storage order: group 0 (1 block), then groups 1, 5, 6 and 7 (18 each).
  tl_uint32 stored = 0;
  for (tl_uint32 block = 0; block < 73; ++block) {
    const bool lateSlot = block > 0 && (block - 1) % 18 == 6;
    const tl_uint8 expected = lateSlot ? 0 : static_cast<tl_uint8>(++stored);
    for (tl_uint32 i = 0; i < 1280; ++i) ASSERT_EQ(bank[block * 1280 + i], expected) << block << " " << i;
  }
  EXPECT_EQ(stored, 69u);
}

TEST(EventFlagSave, ShortSectionFailsAndKeepsTheBank) {
  ScopedFlagStore s;
  EventPlayState state;
  state.saved = 4;
  s.store->SetEventFlag(42, false, true);
  tl_int64 written = 0;
  std::vector<tl_uint8> bytes = WriteSection(*s.store, state, &written);
  for (tl_uint8& b : bytes) b = 0xFF;
  const std::vector<tl_uint8> before = s.Bank(0);
  // One byte short (the saved byte), and cut inside the bank; an older version cut short.
  struct Cut {
    tl_int32 version;
    tl_uint32 size;
  };
  for (const Cut& cut : {Cut{57, 93440}, Cut{57, 5000}, Cut{57, 0}, Cut{55, 88320}, Cut{55, 1280}}) {
    SCOPED_TRACE(cut.size);
    TLIO::TLMemoryInputStream in(bytes.data(), cut.size);
    EXPECT_FALSE(s.store->ReadSaveSection(&state, cut.version, in));
    EXPECT_EQ(s.Bank(0), before);
    EXPECT_EQ(state.saved, 4);
  }
}

// A store whose player stands in block 13_1 (block slot 8) of the built-in world, with
// flags in every carried range and beside them.
void PreparePlayer(ScopedFlagStore& s) {
  s.links.UseBuiltInWorld();
  s.links.PlacePlayer(13, 1);
  for (tl_int32 id : {5, 1999, 5100, 5511, 5512, 6000, 11310007, 11315500, 11315600, 11316511, 11317000, 11318000, 61310999,
                      61311000, 11200000}) {
    s.store->SetEventFlag(id, false, true);
  }
}

TEST(EventFlagVisit, BuildsTheRecordFromTheOwnBank) {
  ScopedFlagStore s;
  EXPECT_EQ(s.store->BuildVisitRecord(nullptr), 0u);  // no field area
  s.links.UseBuiltInWorld();
  EXPECT_EQ(s.store->BuildVisitRecord(nullptr), 0u);  // no player
  PreparePlayer(s);
  const std::vector<tl_uint8> own = s.Bank(0);
  EXPECT_EQ(s.store->BuildVisitRecord(nullptr), 816u);
  EXPECT_EQ(s.Bank(0), own);

  std::vector<tl_uint8> record(900, 0xEE);
  s.store->SelectFlagBank(1);  // the record comes from the own-world bank all the same
  ASSERT_EQ(s.store->BuildVisitRecord(record.data()), 816u);
  EXPECT_EQ(record[816], 0xEE);
  const tl_uint8 header[12] = {'I', 'N', 'F', 'E', 1, 0, 3, 0, 12, 0, 0, 0};
  EXPECT_EQ(std::memcmp(record.data(), header, 12), 0);
  // Entries: size, block slot (the player's, 8), group, data offset.
  const tl_uint8 table[36] = {64, 1, 0, 0, 8, 0, 0, 0, 48,  0, 0, 0,  //
                              64, 1, 0, 0, 8, 0, 1, 0, 112, 1, 0, 0,  //
                              128, 0, 0, 0, 8, 0, 6, 0, 176, 2, 0, 0};
  EXPECT_EQ(std::memcmp(record.data() + 12, table, 36), 0);
  // Group 0: slots 0 and 1 whole and the first 64 bytes of slot 5.
  EXPECT_EQ(std::memcmp(record.data() + 48, own.data(), 256), 0);
  EXPECT_EQ(std::memcmp(record.data() + 304, own.data() + 640, 64), 0);
  // Group 1 at block slot 8: slot 0 whole and the first 64 bytes of slots 5, 6 and 7.
  const tl_uint32 g1 = 1280 + 8 * 1280;
  EXPECT_EQ(std::memcmp(record.data() + 368, own.data() + g1, 128), 0);
  for (tl_uint32 i = 0; i < 3; ++i) {
    EXPECT_EQ(std::memcmp(record.data() + 496 + 64 * i, own.data() + g1 + (5 + i) * 128, 64), 0);
  }
  // Group 6 at block slot 8: slot 0.
  EXPECT_EQ(std::memcmp(record.data() + 688, own.data() + 47360 + 8 * 1280, 128), 0);

  // A player outside the listed blocks carries block slot 0.
  s.links.PlacePlayer(40, 0);
  ASSERT_EQ(s.store->BuildVisitRecord(record.data()), 816u);
  EXPECT_EQ(record[16], 0);
}

TEST(EventFlagVisit, AppliedRecordCarriesItsRangesIntoTheVisitedBank) {
  ScopedFlagStore s;
  PreparePlayer(s);
  std::vector<tl_uint8> record(816);
  ASSERT_EQ(s.store->BuildVisitRecord(record.data()), 816u);
  const std::vector<tl_uint8> own = s.Bank(0);
  ASSERT_EQ(s.store->ApplyVisitRecord(record.data(), 816), 816u);
  EXPECT_EQ(s.Bank(0), own);
  s.store->SelectFlagBank(1);
  struct Carried {
    tl_int32 id;
    bool set;
  };
  for (const Carried& c : {Carried{5, true}, Carried{1999, true}, Carried{5100, true}, Carried{5511, true},
                           Carried{5512, false}, Carried{11310007, true}, Carried{11315500, true}, Carried{11315600, false},
                           Carried{11316511, true}, Carried{11317000, true}, Carried{11318000, false},
                           Carried{61310999, true}, Carried{61311000, false}, Carried{11200000, false}}) {
    EXPECT_EQ(s.store->GetEventFlag(c.id, false), c.set) << c.id;
  }
  // The flags already in the visited bank outside the carried ranges stay.
  s.store->SetEventFlag(11312000, false, true);
  ASSERT_EQ(s.store->ApplyVisitRecord(record.data(), 816), 816u);
  EXPECT_TRUE(s.store->GetEventFlag(11312000, false));
}

// A record built by hand: (size, block slot, group, offset) entries over a zero data area.
std::vector<tl_uint8> HandRecord(const std::vector<std::vector<tl_uint32>>& entries, tl_uint32 size) {
  std::vector<tl_uint8> r(size, 0xFF);
  const tl_uint8 header[12] = {'I', 'N', 'F', 'E', 1, 0, static_cast<tl_uint8>(entries.size()), 0, 12, 0, 0, 0};
  std::memcpy(r.data(), header, 12);
  tl_uint32 at = 12;
  for (const std::vector<tl_uint32>& e : entries) {
    const tl_uint8 entry[12] = {static_cast<tl_uint8>(e[0]), static_cast<tl_uint8>(e[0] >> 8), 0, 0,
                                static_cast<tl_uint8>(e[1]), static_cast<tl_uint8>(e[1] >> 8),
                                static_cast<tl_uint8>(e[2]), 0,
                                static_cast<tl_uint8>(e[3]), static_cast<tl_uint8>(e[3] >> 8),
                                static_cast<tl_uint8>(e[3] >> 16), static_cast<tl_uint8>(e[3] >> 24)};
    std::memcpy(r.data() + at, entry, 12);
    at += 12;
  }
  return r;
}

TEST(EventFlagVisit, RefusesBadRecordsWhole) {
  ScopedFlagStore s;
  PreparePlayer(s);
  std::vector<tl_uint8> good(816);
  ASSERT_EQ(s.store->BuildVisitRecord(good.data()), 816u);
  const std::vector<tl_uint8> visited = s.Bank(1);

  struct Bad {
    const char* name;
    std::vector<tl_uint8> bytes;
    tl_uint32 size;
  };
  std::vector<Bad> bad;
  auto patched = [&](size_t at, tl_uint8 value) {
    std::vector<tl_uint8> r = good;
    r[at] = value;
    return r;
  };
  bad.push_back({"magic INFX", patched(3, 'X'), 816});
  bad.push_back({"version 2", patched(4, 2), 816});
  bad.push_back({"group 1 block slot 18", patched(24 + 4, 18), 816});
  bad.push_back({"group 6 block slot 18", patched(36 + 4, 18), 816});
  bad.push_back({"last section past the size", good, 815});
  bad.push_back({"table past the size", patched(6, 70), 816});
  bad.push_back({"table offset past the size", patched(11, 0x80), 816});
  bad.push_back({"offset wraps", patched(12 + 11, 0xFF), 816});
  bad.push_back({"header cut", good, 11});
  // An ignored group's section also has to lie inside.
  bad.push_back({"group 9 section outside", HandRecord({{10, 0, 9, 5000}}, 100), 100});
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(s.store->ApplyVisitRecord(b.bytes.data(), b.size), 0u);
    EXPECT_EQ(s.Bank(1), visited);
  }
  EXPECT_EQ(s.store->ApplyVisitRecord(nullptr, 816), 0u);
}

TEST(EventFlagVisit, CountsSectionsBySizeAndSkipsMismatchedOnes) {
  ScopedFlagStore s;
  // Group 0 with a wrong size is counted but not copied; group 5 (none in the visited
  // bank) and group 3 add nothing; group 6 at block slot 17 is copied.
  std::vector<tl_uint8> r = HandRecord({{100, 0, 0, 72}, {128, 0, 5, 72}, {0, 0, 3, 72}, {128, 17, 6, 72}}, 300);
  EXPECT_EQ(s.store->ApplyVisitRecord(r.data(), 300), 12u + 48u + 320u + 128u);
  const std::vector<tl_uint8> visited = s.Bank(1);
  EXPECT_TRUE(std::all_of(visited.begin(), visited.begin() + 1280, [](tl_uint8 b) { return b == 0; }));
  // Visited-world group 6 follows group 0 (1 block) and group 1 (18 blocks).
  for (tl_uint32 i = 0; i < 128; ++i) ASSERT_EQ(visited[24320 + 17 * 1280 + i], 0xFF) << i;
  EXPECT_EQ(std::count(visited.begin(), visited.end(), 0xFF), 128);
  // An empty table is a header only.
  std::vector<tl_uint8> empty = HandRecord({}, 12);
  EXPECT_EQ(s.store->ApplyVisitRecord(empty.data(), 12), 12u);
}

std::vector<tl_uint8> NfdFile(const std::vector<tl_uint8>& record, tl_uint8 version) {
  std::vector<tl_uint8> file = {'D', 'F', 'P', 'N', version, 0, 0, 0};
  file.insert(file.end(), record.begin(), record.end());
  return file;
}

TEST(EventFlagVisit, VisitFilesLoadByNumberAndApplyTheirRecord) {
  ScopedFlagStore s;
  PreparePlayer(s);
  std::vector<tl_uint8> record(816);
  ASSERT_EQ(s.store->BuildVisitRecord(record.data()), 816u);
  const std::vector<tl_uint8> visited = s.Bank(1);

  EXPECT_EQ(s.store->ApplyVisitFile(), 0u);  // nothing requested
  EXPECT_FALSE(s.store->IsVisitFileLoaded());
  s.store->LoadVisitFile(10123);
  ASSERT_EQ(s.links.requested.size(), 1u);
  EXPECT_EQ(s.links.requested[0], u"event:/ev10123.nfd");
  s.links.file.loaded = false;
  EXPECT_FALSE(s.store->IsVisitFileLoaded());
  EXPECT_EQ(s.store->ApplyVisitFile(), 0u);
  s.links.file.loaded = true;
  EXPECT_TRUE(s.store->IsVisitFileLoaded());

  struct FileCase {
    const char* name;
    std::vector<tl_uint8> bytes;
  };
  std::vector<tl_uint8> seven = NfdFile(record, 2);
  seven.resize(7);
  std::vector<tl_uint8> cut = NfdFile(record, 2);
  cut.resize(8 + 815);
  std::vector<tl_uint8> magic = NfdFile(record, 2);
  magic[0] = 'X';
  for (const FileCase& f : {FileCase{"empty", {}}, FileCase{"7 bytes", seven}, FileCase{"version 1", NfdFile(record, 1)},
                            FileCase{"magic", magic}, FileCase{"record cut", cut}}) {
    SCOPED_TRACE(f.name);
    s.links.file.bytes = f.bytes;
    EXPECT_EQ(s.store->ApplyVisitFile(), 0u);
    EXPECT_EQ(s.Bank(1), visited);
  }
  s.links.file.bytes = NfdFile(record, 2);
  EXPECT_EQ(s.store->ApplyVisitFile(), 816u);
  s.store->SelectFlagBank(1);
  EXPECT_TRUE(s.store->GetEventFlag(61310999, false));

  // A second request releases the first capsule; the path has room for any number.
  s.store->LoadVisitFile(INT_MIN);
  EXPECT_EQ(s.links.released, 1);
  EXPECT_EQ(s.links.requested.back(), u"event:/ev-2147483648.nfd");
  s.store->ReleaseVisitFile();
  EXPECT_EQ(s.links.released, 2);
  EXPECT_EQ(s.store->ApplyVisitFile(), 0u);
  // The store's release drops a kept capsule too.
  s.store->LoadVisitFile(7);
  s.store->Release();
  EXPECT_EQ(s.links.released, 3);
}

}  // namespace flagsavetest
