// Lobby profile attribute lists and the peer connection request over a scripted matching
// object.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Source/Net/ZarnNetLobbyProfile.h"
#include "Source/Net/ZarnNetPeerConnectRequest.h"

namespace NS_ZARN {
namespace {

// Checks the profile readers and writers directly on attribute lists, then drives a peer
// connection request through its life: Start, an open event (43) and a search event (45).
// FakeServices creates the matching objects as copies of a template and stores the listener, and
// its Post feeds events to that listener. Request and events are tied together by the request's
// tag. FakeOwner records which session was handed over, so a test reads its outcome from the
// fakes' counters and from IsPending.
const tl_uint8 kName[16] = {'w', 'a', 'n', 'd', 'e', 'r', 'e', 'r', '_', 'o', 'f', '_', 'a', 's', 'h', '!'};

TEST(LobbyProfileTest, WritersReplaceOrAppendAndReadersKeepTheirKinds) {
  ZarnNetProfile p;
  ASSERT_TRUE(SetProfileInt32(p, 7, 1));
  ASSERT_TRUE(SetProfileInt64(p, 8, 2));
  // Key 7 is already in the list, so its value changes in place and the size stays 2.
  ASSERT_TRUE(SetProfileInt32(p, 7, 3));  // replaces
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(GetProfileInt32(p, 7, -1), 3);
  EXPECT_EQ(GetProfileInt32(p, 9, -1), -1);  // missing
  EXPECT_EQ(GetProfileInt32(p, 8, -1), -1);  // an int64 is not an int32

  ASSERT_TRUE(SetProfileBytes16(p, 0x2000001Du, 0x2000001Eu, kName));
  tl_uint8 back[16];
  GetProfileBytes16(p, 0x2000001Du, 0x2000001Eu, back);
  EXPECT_EQ(std::memcmp(back, kName, 16), 0);
  // Little-endian halves.
  tl_int64 low = 0;
  // Running from byte 7 down to byte 0 leaves 'w' in the lowest eight bits. Keys 7 and 8 hold
  // slots 0 and 1, so the first half of the name lands in p[2].
  for (int i = 7; i >= 0; --i) low = low << 8 | kName[i];
  EXPECT_EQ(p[2].ToInt64(), low);

  // A missing session id reads as 0, so 0 can't serve as a real id.
  EXPECT_EQ(GetProfileSessionId(p), 0);
  ASSERT_TRUE(SetProfileInt64(p, kProfileSessionIdKey, tl_int64{0x1122334455667788}));
  EXPECT_EQ(GetProfileSessionId(p), tl_int64{0x1122334455667788});
}

TEST(LobbyProfileTest, SixteenBytesNeedBothKeys) {
  ZarnNetProfile p;
  // The value -1 is eight 0xFF bytes, so a half copied despite the missing second key would show
  // up as non-zero.
  ASSERT_TRUE(SetProfileInt64(p, 0x2000001Du, -1));
  tl_uint8 out[16];
  // The fill proves that the reader itself writes the zeros instead of leaving the buffer
  // untouched.
  std::memset(out, 0xAB, sizeof out);
  GetProfileBytes16(p, 0x2000001Du, 0x2000001Eu, out);
  for (tl_uint8 b : out) EXPECT_EQ(b, 0);
  // The second key with another kind counts as missing.
  ASSERT_TRUE(TLWL::WLVectorAppend(p, TLWL::WLValue(static_cast<tl_int32>(0x2000001Eu), tl_int32{5}, 0)));
  std::memset(out, 0xAB, sizeof out);
  GetProfileBytes16(p, 0x2000001Du, 0x2000001Eu, out);
  for (tl_uint8 b : out) EXPECT_EQ(b, 0);
}

TEST(LobbyProfileTest, OnlineNameKeepsSixteenLowBytes) {
  struct Case {
    const char* what;
    TLString text;
    // Compared with memcmp over 16 bytes because the text may hold zeros in the middle. In the
    // "wide" row 0x0141 keeps 0x41, 0x4E00 keeps 0x00, and the 'z' after that zero must still
    // arrive.
    const char* expected;  // 16 bytes
  } cases[] = {
      {"short", TLString(u"Ash"), "Ash\0\0\0\0\0\0\0\0\0\0\0\0\0"},
      {"long", TLString(u"ABCDEFGHIJKLMNOPQRSTUV"), "ABCDEFGHIJKLMNOP"},
      {"wide", TLString(u"\x0141\x4E00z"), "\x41\x00z\0\0\0\0\0\0\0\0\0\0\0\0\0"},
  };
  for (const Case& c : cases) {
    ZarnNetProfile p;
    ASSERT_TRUE(TLWL::WLVectorAppend(p, TLWL::WLValue(static_cast<tl_int32>(kProfileOnlineNameKey), c.text)));
    tl_uint8 out[16];
    GetProfileOnlineId(p, out);
    EXPECT_EQ(std::memcmp(out, c.expected, 16), 0) << c.what;
  }
  ZarnNetProfile numeric;
  // 65 would be 'A' as a character, but a number under the name key is not taken as text.
  ASSERT_TRUE(SetProfileInt32(numeric, kProfileOnlineNameKey, 65));
  tl_uint8 out[16];
  GetProfileOnlineId(numeric, out);
  for (tl_uint8 b : out) EXPECT_EQ(b, 0);
}

TEST(LobbyProfileTest, OverlongListsReadAsEmpty) {
  ZarnNetProfile p;
  ASSERT_TRUE(SetProfileInt32(p, 1, 11));
  ASSERT_TRUE(SetProfileInt64(p, kProfileSessionIdKey, 9));
  // Two values are already present, so the loop adds kMaxProfileValues - 2 more under fresh keys
  // and stops exactly at the limit, where reading still works.
  for (tl_size i = p.size(); i < kMaxProfileValues; ++i) ASSERT_TRUE(SetProfileInt32(p, 100 + i, 0));
  EXPECT_EQ(GetProfileInt32(p, 1, -1), 11);
  // The writer still succeeds past the limit; it is the readers that then treat the whole list as
  // empty, even for keys stored early.
  ASSERT_TRUE(SetProfileInt32(p, 5000, 0));
  EXPECT_EQ(GetProfileInt32(p, 1, -1), -1);
  EXPECT_EQ(GetProfileSessionId(p), 0);
}

// ---- the peer connection request

struct FakeMatching : ZarnNetMatching {
  bool IsAlive() override { return alive; }
  bool Open(const ZarnNetProfile& values, tl_uint32 tag) override {
    openValues = values.size();
    openTag = tag;
    return openResult;
  }
  bool Search(const ZarnNetProfile& c, tl_int32 n, tl_uint32 tag) override {
    criteria = c;
    count = n;
    searchTag = tag;
    ++searches;
    return searchResult;
  }
  // Counts instead of deleting, so a test can still inspect a released object; FakeServices frees
  // it later. The counter pointer must be set before this is called, which CreateMatching does.
  void Release() override { *released += 1; }
  bool alive = true, openResult = true, searchResult = true;
  // Starts at 99 so that a later 0 proves Open was called with an empty list.
  tl_size openValues = 99;
  tl_uint32 openTag = 0, searchTag = 0;
  ZarnNetProfile criteria;
  tl_int32 count = 0;
  int searches = 0;
  int* released = nullptr;
};

struct FakeServices : ZarnNetMatchingServices {
  ZarnNetMatching* CreateMatching() override {
    // Attempts that return null are counted too.
    ++created;
    // Copies the template as it is now, so a test has to set up `base` before calling Start; later
    // changes don't reach objects already made.
    FakeMatching* m = make ? new FakeMatching(*templ) : nullptr;
    if (m) {
      m->released = &releases;
      made.push_back(m);
    }
    return m;
  }
  void AddListener(TLWL::WLEventCallback cb, void* user) override {
    // Only the latest listener is kept, so with two requests on one FakeServices, Post reaches the
    // one that registered last.
    callback = cb;
    this->user = user;
    ++adds;
  }
  // Only counted: the stored callback stays set, so a test must not post after its request is
  // destroyed.
  void RemoveListener(TLWL::WLEventCallback, void*) override { ++removes; }
  // Delivers the event as the middleware's event thread would.
  void Post(const TLWL::WLEvent& e) {
    // The join makes the by-reference captures valid and guarantees that the handler has finished
    // before the test checks anything.
    std::thread([&] { if (callback) callback(&e, user); }).join();
  }
  FakeMatching* Last() { return made.empty() ? nullptr : made.back(); }
  ~FakeServices() override {
    for (FakeMatching* m : made) delete m;
  }
  FakeMatching base;
  FakeMatching* templ = &base;
  bool make = true;
  int created = 0, adds = 0, removes = 0, releases = 0;
  TLWL::WLEventCallback callback = nullptr;
  void* user = nullptr;
  std::vector<FakeMatching*> made;
};

struct FakeOwner : ZarnNetSessionConnector {
  bool ConnectToSession(tl_int64 id, const void* data, tl_uint32 size) override {
    ++connects;
    lastId = id;
    lastSize = size;
    // The first byte is enough to tell which entry the data came from, as Entry puts a distinct
    // marker there.
    lastFirst = data ? *static_cast<const tl_uint8*>(data) : 0;
    return true;
  }
  int connects = 0;
  tl_int64 lastId = 0;
  tl_uint32 lastSize = 0;
  tl_uint8 lastFirst = 0;
};

// Builds one search result. `size` may be at most 60, the length of the local buffer; 0 gives an
// entry with a null data pointer.
TLWL::WLLobbyEntry Entry(tl_int64 id, bool withId, tl_uint32 size, tl_uint8 first) {
  ZarnNetProfile values;
  // The same key and value that BuildSearchCriteria asks for.
  SetProfileInt32(values, 0x10000023u, 44);
  if (withId) SetProfileInt64(values, kProfileSessionIdKey, id);
  tl_uint8 data[60] = {first};
  return TLWL::WLLobbyEntry(values, size ? data : nullptr, size);
}

TEST(PeerConnectRequestTest, CriteriaComeInKeyOrder) {
  ZarnNetProfile c;
  ASSERT_TRUE(ZarnNetPeerConnectRequest::BuildSearchCriteria(kName, 7, c));
  tl_int64 low = 0, high = 0;
  for (int i = 7; i >= 0; --i) low = low << 8 | kName[i];
  for (int i = 15; i >= 8; --i) high = high << 8 | kName[i];
  // The order is fixed but not numeric: 0x800B comes before 0x800A. The 7 passed in returns under
  // 0x10000024, and the two name halves use the same keys as the profile tests.
  struct Want {
    tl_uint32 key;
    tl_int32 kind;
    tl_int64 value;
  } want[] = {{0x800B, TLWL::WLValue::kInt32, 0},      {0x800A, TLWL::WLValue::kInt32, 1},
              {0x10000023u, TLWL::WLValue::kInt32, 44}, {0x10000024u, TLWL::WLValue::kInt32, 7},
              {0x2000001Du, TLWL::WLValue::kInt64, low}, {0x2000001Eu, TLWL::WLValue::kInt64, high},
              {0x80000008u, TLWL::WLValue::kInt32, 6}};
  // Must be an ASSERT, since the loop below indexes `want` by the size of `c`.
  ASSERT_EQ(c.size(), sizeof want / sizeof want[0]);
  for (tl_size i = 0; i < c.size(); ++i) {
    EXPECT_EQ(static_cast<tl_uint32>(c[i].GetKey()), want[i].key) << i;
    EXPECT_EQ(c[i].GetKind(), want[i].kind) << i;
    EXPECT_EQ(c[i].ToInt64(), want[i].value) << i;
  }
}

TEST(PeerConnectRequestTest, OpensSearchesOnceAndHandsTheFirstSessionWithAnId) {
  // The fakes are declared before the request so that they outlive it, as it is given pointers to
  // both.
  FakeServices services;
  FakeOwner owner;
  ZarnNetPeerConnectRequest request(&owner, &services, 3);
  ASSERT_TRUE(request.Start(kName));
  FakeMatching* m = services.Last();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->openValues, 0u);
  EXPECT_EQ(m->openTag, request.GetTag());
  EXPECT_EQ(services.adds, 1);
  // Pending while opening; no search yet.
  EXPECT_TRUE(request.IsPending());
  EXPECT_EQ(m->searches, 0);
  services.Post(TLWL::WLEvent(43, true, request.GetTag()));
  EXPECT_TRUE(request.IsPending());  // the search goes out
  EXPECT_EQ(m->searches, 1);
  EXPECT_EQ(m->count, 1);
  EXPECT_EQ(m->searchTag, request.GetTag());
  EXPECT_EQ(GetProfileInt32(m->criteria, 0x10000024u, -1), 3);
  EXPECT_TRUE(request.IsPending());  // still searching
  EXPECT_EQ(m->searches, 1);

  TLWL::WLVector<TLWL::WLLobbyEntry> entries;
  TLWL::WLVectorAppend(entries, Entry(0, true, 60, 1));     // id 0
  TLWL::WLVectorAppend(entries, Entry(0, false, 60, 2));    // no id
  // A valid id isn't enough: an entry without data is passed over, so 55 loses to 77. Entry 88
  // would qualify too, but the request stops at the first match.
  TLWL::WLVectorAppend(entries, Entry(55, true, 0, 3));     // no data
  TLWL::WLVectorAppend(entries, Entry(77, true, 60, 4));    // this one
  TLWL::WLVectorAppend(entries, Entry(88, true, 60, 5));
  services.Post(TLWL::WLEvent(45, entries, request.GetTag()));
  EXPECT_FALSE(request.IsPending());
  EXPECT_EQ(owner.connects, 1);
  EXPECT_EQ(owner.lastId, 77);
  EXPECT_EQ(owner.lastSize, 60u);
  // Marker 4 belongs to entry 77, so id and data were taken from the same entry.
  EXPECT_EQ(owner.lastFirst, 4);
  EXPECT_FALSE(request.IsPending());
  EXPECT_EQ(m->searches, 1);
}

TEST(PeerConnectRequestTest, EntriesWithoutSessionsOrOtherRequestsEventsHandNothing) {
  FakeServices services;
  FakeOwner owner;
  ZarnNetPeerConnectRequest request(&owner, &services, 0);
  ASSERT_TRUE(request.Start(kName));
  // Another request's events are ignored: still opening.
  services.Post(TLWL::WLEvent(43, true, request.GetTag() + 1));
  EXPECT_TRUE(request.IsPending());
  EXPECT_EQ(services.Last()->searches, 0);
  services.Post(TLWL::WLEvent(43, true, request.GetTag()));
  EXPECT_TRUE(request.IsPending());
  TLWL::WLVector<TLWL::WLLobbyEntry> good;
  // This entry would be connected to under the right tag, so only the tag can be the reason it is
  // ignored.
  TLWL::WLVectorAppend(good, Entry(5, true, 60, 1));
  services.Post(TLWL::WLEvent(45, good, request.GetTag() + 1));
  EXPECT_TRUE(request.IsPending());
  TLWL::WLVector<TLWL::WLLobbyEntry> none;
  TLWL::WLVectorAppend(none, Entry(0, true, 60, 1));
  TLWL::WLVectorAppend(none, Entry(0, false, 60, 1));
  // A result with no usable entry still ends the request; it doesn't search again or keep waiting.
  services.Post(TLWL::WLEvent(45, none, request.GetTag()));
  EXPECT_FALSE(request.IsPending());
  EXPECT_EQ(owner.connects, 0);
  // A failed search hands nothing either.
  ZarnNetPeerConnectRequest failed(&owner, &services, 0);
  ASSERT_TRUE(failed.Start(kName));
  services.Post(TLWL::WLEvent(43, true, failed.GetTag()));
  EXPECT_TRUE(failed.IsPending());
  services.Post(TLWL::WLEvent(45, false, 0, failed.GetTag()));
  EXPECT_FALSE(failed.IsPending());
  EXPECT_EQ(owner.connects, 0);
}

TEST(PeerConnectRequestTest, FailuresEndThePendingState) {
  struct Case {
    const char* what;
    bool make, openResult, alive, searchResult;
    // A false `started` doesn't imply idle: when Open is refused, the object stays and a later
    // open event still leads to a search. A dead object or a refused search shows only after that
    // event, so Start returns true there.
    bool started, pendingAfterOpen;
  } cases[] = {
      {"no matching object", false, true, true, true, false, false},
      {"open refused, search still issued", true, false, true, true, false, true},
      {"object gone", true, true, false, true, true, false},
      {"search refused", true, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    FakeServices services;
    services.make = c.make;
    services.base.openResult = c.openResult;
    services.base.alive = c.alive;
    services.base.searchResult = c.searchResult;
    FakeOwner owner;
    ZarnNetPeerConnectRequest request(&owner, &services, 0);
    EXPECT_EQ(request.Start(kName), c.started) << c.what;
    // Posted even when Start failed; Post does nothing if no listener was registered.
    services.Post(TLWL::WLEvent(43, true, request.GetTag()));
    EXPECT_EQ(request.IsPending(), c.pendingAfterOpen) << c.what;
    EXPECT_EQ(owner.connects, 0) << c.what;
  }
}

TEST(PeerConnectRequestTest, RestartReleasesThePreviousObjectAndCancelRemovesTheListener) {
  FakeServices services;
  FakeOwner owner;
  {
    ZarnNetPeerConnectRequest request(&owner, &services, 0);
    ASSERT_TRUE(request.Start(kName));
    EXPECT_EQ(services.releases, 0);
    ASSERT_TRUE(request.Start(kName));
    EXPECT_EQ(services.created, 2);
    // The second Start drops the first object and its listener, so two adds and one remove leave a
    // single registration.
    EXPECT_EQ(services.releases, 1);
    EXPECT_EQ(services.removes, 1);
    EXPECT_EQ(services.adds, 2);
    request.Cancel();
    EXPECT_EQ(services.releases, 2);
    // Adds and removes now balance at two each, and both created objects have been released.
    EXPECT_EQ(services.removes, 2);
    EXPECT_FALSE(request.IsPending());
  }
  // Destroying a cancelled request removes nothing twice.
  EXPECT_EQ(services.removes, 2);
  EXPECT_EQ(services.releases, 2);
}

}  // namespace
}  // namespace NS_ZARN
