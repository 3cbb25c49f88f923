#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Platform/Live/XLiveNet.h"
#include "Platform/Live/XLiveSession.h"
#include "Platform/Win32/Win32Sync.h"

namespace {

// Big-endian request bodies as a client writes them.
struct Body {
  Body& U8(std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Body& U32(std::uint32_t v) { return U8(v >> 24).U8(v >> 16).U8(v >> 8).U8(v); }
  Body& U64(std::uint64_t v) { return U32(static_cast<std::uint32_t>(v >> 32)).U32(static_cast<std::uint32_t>(v)); }
  Body& Raw(const void* p, std::size_t n) {
    bytes.insert(bytes.end(), static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
    return *this;
  }
  std::vector<std::uint8_t> bytes;
};

// The request kinds of the service.
enum : std::uint8_t {
  kHello = 1, kSetContext = 2, kSetProperty = 3, kCreate = 4, kModify = 8, kJoin = 9, kLeave = 10, kSearch = 13, kFindUsers = 14
};

Body Hello(XUID id, const char* name, std::uint8_t n) {
  char field[16] = {};
  std::memcpy(field, name, std::strlen(name) < 16 ? std::strlen(name) : 16);
  XNADDR address{};
  address.ina[0] = 127;
  address.ina[3] = n;
  address.abEnet[0] = 2;
  address.abEnet[5] = n;
  return Body().U64(id).Raw(field, 16).Raw(&address, sizeof address);
}

DWORD Request(std::uint32_t client, std::uint8_t kind, const Body& body, std::vector<std::uint8_t>* reply = nullptr) {
  std::vector<std::uint8_t> out;
  const DWORD result = xlive_session::HandleRequest(client, kind, body.bytes.data(), body.bytes.size(), out);
  if (reply) *reply = out;
  return result;
}

class XLiveSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("GLOAMWARD_LIVE_BROKER");
    XLiveLocalReset();
    XLiveLocalResetSessions();
    ASSERT_EQ(XLiveLocalSetOnline(0, TRUE), ERROR_SUCCESS);
  }
  void TearDown() override {
    unsetenv("GLOAMWARD_LIVE_BROKER");
    for (std::uint32_t c = 100; c < 110; ++c) xlive_session::DropClient(c);
    XLiveLocalReset();
    XLiveLocalResetSessions();
  }
  // Waits for an asynchronous call (at most 5 s); its result.
  static DWORD Await(XOVERLAPPED& o) {
    for (int i = 0; i < 500; ++i) {
      DWORD ignored = 0;
      if (XGetOverlappedResult(&o, &ignored, FALSE) != ERROR_IO_INCOMPLETE) return XGetOverlappedExtendedError(&o);
      usleep(10000);
    }
    return ERROR_IO_PENDING;
  }
  // The search results of this instance's user: (filled public, host name) of each.
  static std::vector<std::pair<DWORD, std::u16string>> Search() {
    DWORD size = 0;
    EXPECT_EQ(XSessionSearch(0, 0, 8, 0, 0, nullptr, nullptr, &size, nullptr, nullptr), ERROR_INSUFFICIENT_BUFFER);
    std::vector<std::uint8_t> buffer(size);
    auto* header = reinterpret_cast<XSESSION_SEARCHRESULT_HEADER*>(buffer.data());
    std::vector<std::pair<DWORD, std::u16string>> out;
    EXPECT_EQ(XSessionSearch(0, 0, 8, 0, 0, nullptr, nullptr, &size, header, nullptr), ERROR_SUCCESS);
    for (DWORD i = 0; i < header->dwSearchResults; ++i) {
      const XSESSION_SEARCHRESULT& r = header->pResults[i];
      std::u16string name;
      for (DWORD k = 0; k < r.cProperties; ++k) {
        if (r.pProperties[k].dwPropertyId == XPROPERTY_HOST_NAME) name = r.pProperties[k].value.string.pwszData;
      }
      out.emplace_back(r.dwFilledPublicSlots, name);
    }
    return out;
  }
};

TEST_F(XLiveSessionTest, ASessionLivesThroughItsCalls) {
  ULONGLONG nonce = 0;
  XSESSION_INFO info{};
  HANDLE session = nullptr;
  ASSERT_EQ(XSessionCreate(XSESSION_CREATE_HOST, 0, 2, 1, &nonce, &info, nullptr, &session), ERROR_SUCCESS);
  ASSERT_NE(session, nullptr);
  EXPECT_NE(nonce, 0u);
  const DWORD me = 0;
  const BOOL publicSlot = FALSE;
  XOVERLAPPED o{};
  ASSERT_EQ(XSessionJoinLocal(session, 1, &me, &publicSlot, &o), ERROR_IO_PENDING);
  EXPECT_EQ(Await(o), ERROR_SUCCESS);
  const XUID other = 0x4242;
  const BOOL privateSlot = TRUE;
  EXPECT_EQ(XSessionJoinRemote(session, 1, &other, &privateSlot, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(XSessionJoinRemote(session, 1, &other, &privateSlot, nullptr), ERROR_INVALID_PARAMETER);  // in already
  auto found = Search();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, 1u);
  // Fewer slots than members are refused; the host may grow the session.
  EXPECT_EQ(XSessionModify(session, 0, 2, 0, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(XSessionModify(session, 0, 3, 2, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(XSessionLeaveRemote(session, 1, &other, nullptr), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(XSessionArbitrationRegister(session, 0, nonce, &size, nullptr, nullptr), ERROR_INSUFFICIENT_BUFFER);
  std::vector<std::uint8_t> registrants(size);
  auto* results = reinterpret_cast<XSESSION_REGISTRATION_RESULTS*>(registrants.data());
  ASSERT_EQ(XSessionArbitrationRegister(session, 0, nonce, &size, results, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(results->wNumRegistrants, 1u);
  EXPECT_EQ(XSessionArbitrationRegister(session, 0, nonce + 1, &size, results, nullptr), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(XSessionDelete(session, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(XSessionStart(session, 0, nullptr), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(CloseHandle(session));
  EXPECT_EQ(XLiveLocalCountSessions(), 0u);
}

TEST_F(XLiveSessionTest, HeldCallsStayPendingAndCancelOnlyWhenAllowed) {
  ULONGLONG nonce = 0;
  XSESSION_INFO info{};
  HANDLE session = nullptr;
  XOVERLAPPED o{};
  XLiveLocalHoldCompletions(TRUE);
  ASSERT_EQ(XSessionCreate(XSESSION_CREATE_HOST, 0, 2, 0, &nonce, &info, &o, &session), ERROR_IO_PENDING);
  DWORD ignored;
  EXPECT_EQ(XGetOverlappedResult(&o, &ignored, FALSE), ERROR_IO_INCOMPLETE);
  EXPECT_EQ(XGetOverlappedExtendedError(&o), ERROR_IO_INCOMPLETE);
  XLiveLocalRefuseCancel(TRUE);
  EXPECT_EQ(XCancelOverlapped(&o), ERROR_ACCESS_DENIED);
  XLiveLocalRefuseCancel(FALSE);
  EXPECT_EQ(XCancelOverlapped(&o), ERROR_SUCCESS);
  EXPECT_EQ(XGetOverlappedExtendedError(&o), ERROR_CANCELLED);
  EXPECT_EQ(XCancelOverlapped(&o), ERROR_NOT_FOUND);
  XLiveLocalHoldCompletions(FALSE);
  EXPECT_EQ(session, nullptr);  // a cancelled call writes no outputs
  EXPECT_EQ(XLiveLocalCountSessions(), 0u);
  EXPECT_EQ(XLiveLocalCountOverlappedCalls(), 1u);
  // Released calls complete.
  XLiveLocalHoldCompletions(TRUE);
  ASSERT_EQ(XSessionCreate(XSESSION_CREATE_HOST, 0, 2, 0, &nonce, &info, &o, &session), ERROR_IO_PENDING);
  XLiveLocalHoldCompletions(FALSE);
  EXPECT_EQ(Await(o), ERROR_SUCCESS);
  EXPECT_NE(session, nullptr);
  EXPECT_EQ(XCancelOverlapped(&o), ERROR_NOT_FOUND);
}

TEST_F(XLiveSessionTest, UsersAreLookedUpByIdAndByName) {
  ASSERT_EQ(Request(100, kHello, Hello(0x7001, "Siegmeyer", 5)), ERROR_SUCCESS);
  XUID own = 0;
  ASSERT_EQ(XUserGetXUID(0, &own), ERROR_SUCCESS);
  FIND_USER_INFO asked[3] = {};
  asked[0].qwUserId = 0x7001;
  asked[1].qwUserId = 0x7002;  // nobody
  std::memcpy(asked[2].szGamerTag, "Siegmeyer", 9);
  std::vector<std::uint8_t> buffer(XUserFindUsersResponseSize(3));
  XOVERLAPPED o{};
  ASSERT_EQ(XUserFindUsers(own, 3, asked, static_cast<DWORD>(buffer.size()), buffer.data(), &o), ERROR_IO_PENDING);
  ASSERT_EQ(Await(o), ERROR_SUCCESS);
  const auto* response = reinterpret_cast<const FIND_USERS_RESPONSE*>(buffer.data());
  ASSERT_EQ(response->dwResults, 3u);
  EXPECT_EQ(std::string(response->pUsers[0].szGamerTag), "Siegmeyer");
  EXPECT_EQ(response->pUsers[1].szGamerTag[0], 0);
  EXPECT_EQ(response->pUsers[2].qwUserId, 0x7001u);
  EXPECT_EQ(XUserFindUsers(own, XSESSION_MAX_USERS + 1, asked, 1u << 20, buffer.data(), nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(XLiveSessionTest, TheRequestReaderRefusesMalformedAndForeignRequests) {
  // Nothing before a hello; a second client may not take a known user id.
  EXPECT_EQ(Request(101, kCreate, Body().U32(1).U32(2).U32(0).U64(0)), ERROR_NOT_LOGGED_ON);
  ASSERT_EQ(Request(101, kHello, Hello(0x8001, "A\x01\x7f" "B", 2)), ERROR_SUCCESS);
  EXPECT_EQ(Request(102, kHello, Hello(0x8001, "Thief", 3)), ERROR_ACCESS_DENIED);
  ASSERT_EQ(Request(102, kHello, Hello(0x8002, "B", 3)), ERROR_SUCCESS);
  struct Case {
    const char* what;
    std::uint8_t kind;
    Body body;
  } malformed[] = {
      {"unknown kind", 99, Body()},
      {"kind 0", 0, Body()},
      {"create cut", kCreate, Body().U32(1).U32(2)},
      {"create with trailing bytes", kCreate, Body().U32(1).U32(2).U32(0).U64(0).U8(1)},
      {"create of 65 slots", kCreate, Body().U32(1).U32(65).U32(0).U64(0)},
      {"search with a huge context count", kSearch, Body().U32(0).U32(4).U32(0xFFFFFFFFu)},
      {"search for too many results", kSearch, Body().U32(0).U32(1000).U32(0)},
      {"users with a count beyond the bytes", kFindUsers, Body().U32(50)},
      {"hello without its address", kHello, Body().U64(9)},
  };
  for (const Case& c : malformed) {
    std::vector<std::uint8_t> reply{1, 2, 3};
    EXPECT_NE(Request(101, c.kind, c.body, &reply), ERROR_SUCCESS) << c.what;
    EXPECT_TRUE(reply.empty()) << c.what;
  }
  std::vector<std::uint8_t> reply;
  ASSERT_EQ(Request(101, kCreate, Body().U32(XSESSION_CREATE_HOST).U32(2).U32(0).U64(0), &reply), ERROR_SUCCESS);
  std::uint64_t id = 0;
  for (int i = 0; i < 8; ++i) id = (id << 8) | reply[i];
  // A member joins itself only and does not change the session.
  EXPECT_EQ(Request(102, kJoin, Body().U64(id).U32(1).U64(0x8001).U8(0)), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Request(102, kJoin, Body().U64(id).U32(1).U64(0x8002).U8(0)), ERROR_SUCCESS);
  // A member's modify is its own view's: it changes nothing of the session (the host's
  // modify to a single public slot still finds two members and is refused).
  EXPECT_EQ(Request(102, kModify, Body().U64(id).U32(0).U32(5).U32(0)), ERROR_SUCCESS);
  EXPECT_EQ(Request(101, kJoin, Body().U64(id).U32(1).U64(0x8003).U8(0)), ERROR_SUCCESS);
  EXPECT_EQ(Request(101, kModify, Body().U64(id).U32(0).U32(1).U32(0)), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Request(101, kLeave, Body().U64(id).U32(1).U64(0x8003)), ERROR_SUCCESS);
  EXPECT_EQ(Request(102, kJoin, Body().U64(id + 1000).U32(1).U64(0x8002).U8(0)), ERROR_INVALID_HANDLE);
  // The peer's name keeps its printable characters only.
  FIND_USER_INFO asked{};
  asked.qwUserId = 0x8001;
  std::vector<std::uint8_t> found(XUserFindUsersResponseSize(1));
  ASSERT_EQ(XUserFindUsers(0x8002, 1, &asked, static_cast<DWORD>(found.size()), found.data(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<const FIND_USERS_RESPONSE*>(found.data())->pUsers[0].szGamerTag), "A");
  // A client that goes leaves its slots; its sessions end.
  xlive_session::DropClient(102);
  ASSERT_EQ(Search().size(), 1u);
  EXPECT_EQ(Search()[0].first, 0u);
  xlive_session::DropClient(101);
  EXPECT_EQ(XLiveLocalCountSessions(), 0u);
}

TEST_F(XLiveSessionTest, KeysAndAddressesStayOnLoopback) {
  std::uint8_t id[8], key[16];
  ASSERT_EQ(XNetCreateKey(id, key), 0);
  EXPECT_EQ(id[0] & 1, 0);
  EXPECT_EQ(XNetRegisterKey(id, key), 0);
  EXPECT_EQ(XNetUnregisterKey(id), 0);
  EXPECT_NE(XNetUnregisterKey(id), 0);
  XNADDR remote{};
  remote.ina[0] = 127;
  remote.ina[3] = 9;
  in_addr in{};
  ASSERT_EQ(XNetXnAddrToInAddr(&remote, id, &in), 0);
  EXPECT_EQ(ntohl(in.s_addr), 0x7F000009u);
  XNADDR back{};
  std::uint8_t backId[8];
  ASSERT_EQ(XNetInAddrToXnAddr(in, &back, backId), 0);
  EXPECT_EQ(std::memcmp(backId, id, 8), 0);
  EXPECT_EQ(XNetUnregisterInAddr(in), 0);
  EXPECT_NE(XNetInAddrToXnAddr(in, &back, backId), 0);
  XNADDR elsewhere{};
  elsewhere.ina[0] = 10;
  EXPECT_NE(XNetXnAddrToInAddr(&elsewhere, id, &in), 0);
  // Quality of service answers at once with the listening host's data.
  const std::uint8_t data[3] = {1, 2, 3};
  ASSERT_EQ(XNetQosListen(id, data, 3, 0, XNET_QOS_LISTEN_SET_DATA | XNET_QOS_LISTEN_ENABLE), 0);
  const XNADDR* targets[1] = {&remote};
  const std::uint8_t* ids[1] = {id};
  const std::uint8_t* keys[1] = {key};
  XNQOS* qos = nullptr;
  ASSERT_EQ(XNetQosLookup(1, targets, ids, keys, 0, nullptr, nullptr, 1, 0, 0, nullptr, &qos), 0);
  EXPECT_EQ(qos->cxnqosPending, 0u);
  EXPECT_EQ(qos->axnqosinfo[0].cbData, 3u);
  EXPECT_EQ(qos->axnqosinfo[0].pbData[2], 3);
  XNetQosRelease(qos);
  EXPECT_EQ(XNetQosListen(id, nullptr, 0, 0, XNET_QOS_LISTEN_RELEASE), 0);
}

TEST_F(XLiveSessionTest, AnInstanceWithItsOwnAddressBindsItsPortsThere) {
  setenv("GLOAMWARD_LIVE_ADDRESS", "7", 1);
  setenv("GLOAMWARD_LIVE_USER", "00000000000C0FFE,SixteenCharsName", 1);
  XLiveLocalReset();
  unsetenv("GLOAMWARD_LIVE_ADDRESS");
  unsetenv("GLOAMWARD_LIVE_USER");
  XNADDR title{};
  ASSERT_NE(XNetGetTitleXnAddr(&title), XNET_GET_XNADDR_PENDING);
  EXPECT_EQ(title.ina[3], 7);
  EXPECT_EQ(title.abEnet[0], 2);
  EXPECT_EQ(title.abEnet[5], 7);
  XUSER_SIGNIN_INFO info{};
  ASSERT_EQ(XUserGetSigninInfo(0, XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &info), ERROR_SUCCESS);
  EXPECT_EQ(info.UserSigninState, eXUserSigninState_SignedInToLive);
  EXPECT_EQ(info.xuid, 0xC0FFEu);
  char name[XUSER_NAME_SIZE + 1] = {};
  ASSERT_EQ(XUserGetName(0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "SixteenCharsName");
  WSADATA data;
  ASSERT_EQ(XWSAStartup(0x0202, &data), 0);
  SOCKET s = XSocketCreate(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(s, INVALID_SOCKET);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(XSocketBind(s, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  sockaddr_in bound{};
  int length = sizeof bound;
  ASSERT_EQ(XSocketGetSockName(s, reinterpret_cast<sockaddr*>(&bound), &length), 0);
  EXPECT_EQ(ntohl(bound.sin_addr.s_addr), 0x7F000007u);
  EXPECT_EQ(XSocketClose(s), 0);
  EXPECT_EQ(XWSACleanup(), 0);
  // A malformed identity leaves the user of the process signed in locally.
  setenv("GLOAMWARD_LIVE_USER", "0,Nobody", 1);
  XLiveLocalReset();
  unsetenv("GLOAMWARD_LIVE_USER");
  EXPECT_EQ(XUserGetSigninState(0), eXUserSigninState_SignedInLocally);
}

// A client of the broker by hand: frames of length, kind, id and body.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawClient() { Close(); }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool connected() const { return connected_; }
  void SendRaw(const std::vector<std::uint8_t>& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
  // Sends one request; the result of its reply (0xFFFFFFFF when the connection ended).
  std::uint32_t Call(std::uint8_t kind, const Body& body, std::vector<std::uint8_t>* reply = nullptr) {
    Body frame;
    frame.U32(static_cast<std::uint32_t>(body.bytes.size() + 5)).U8(kind).U32(++serial_).Raw(body.bytes.data(), body.bytes.size());
    SendRaw(frame.bytes);
    std::uint8_t head[12];
    if (!Read(head, 12)) return 0xFFFFFFFFu;
    const std::uint32_t length = (head[0] << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
    std::vector<std::uint8_t> rest(length - 8);
    if (!rest.empty() && !Read(rest.data(), rest.size())) return 0xFFFFFFFFu;
    if (reply) *reply = rest;
    return (std::uint32_t(head[8]) << 24) | (head[9] << 16) | (head[10] << 8) | head[11];
  }
  bool Read(std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
      ssize_t r = ::recv(fd_, out + got, n - got, 0);
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::uint32_t serial_ = 0;
};

TEST_F(XLiveSessionTest, TheBrokerServesClientsOverLoopbackAndForgetsClosedOnes) {
  static std::atomic<std::uint16_t> announced{0};
  announced = 0;
  std::thread served([] { XLiveBrokerServe(0, nullptr, [](std::uint16_t p) { announced = p; }); });
  for (int i = 0; i < 500 && announced == 0; ++i) usleep(10000);
  ASSERT_NE(announced.load(), 0);
  const std::string address = "127.0.0.1:" + std::to_string(announced.load());
  setenv("GLOAMWARD_LIVE_BROKER", address.c_str(), 1);
  EXPECT_TRUE(XLiveLocalUsesBroker());

  // This process hosts through the broker; a second client joins and goes away.
  ULONGLONG nonce = 0;
  XSESSION_INFO info{};
  HANDLE session = nullptr;
  XOVERLAPPED o{};
  ASSERT_EQ(XSessionCreate(XSESSION_CREATE_HOST, 0, 2, 0, &nonce, &info, &o, &session), ERROR_IO_PENDING);
  ASSERT_EQ(Await(o), ERROR_SUCCESS);
  std::uint64_t id = 0;
  {
    RawClient visitor(announced.load());
    ASSERT_TRUE(visitor.connected());
    ASSERT_EQ(visitor.Call(kHello, Hello(0x9002, "Visitor", 3)), 0u);
    // The visitor's view of the session is found by its id; its join takes a slot.
    Body view;
    view.U32(0).U32(0).U32(0).Raw(info.sessionID, 8);
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(visitor.Call(kCreate, view, &reply), 0u);
    ASSERT_GE(reply.size(), 8u);
    for (int i = 0; i < 8; ++i) id = (id << 8) | reply[i];
    ASSERT_EQ(visitor.Call(kJoin, Body().U64(id).U32(1).U64(0x9002).U8(0)), 0u);
    auto found = Search();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first, 1u);
    // A frame longer than the broker takes ends the connection.
    visitor.SendRaw(Body().U32(0x7FFFFFFF).U8(1).bytes);
    std::uint8_t byte;
    EXPECT_FALSE(visitor.Read(&byte, 1));
  }
  // The closed connection's slot is freed once the broker sees it.
  DWORD filled = 1;
  for (int i = 0; i < 200 && filled != 0; ++i) {
    usleep(10000);
    auto found = Search();
    filled = found.empty() ? 99 : found[0].first;
  }
  EXPECT_EQ(filled, 0u);
  EXPECT_EQ(XSessionDelete(session, nullptr), ERROR_SUCCESS);
  unsetenv("GLOAMWARD_LIVE_BROKER");
  XLiveBrokerStop();
  served.join();
}

}  // namespace

namespace {

// A session outlives its host while others are in it, so that one of them can take it
// over; a member's join of another member only records what the session already holds.
TEST_F(XLiveSessionTest, ASessionOutlivesItsHostUntilItsLastMemberGoes) {
  constexpr std::uint8_t kMigrate = 11;
  ASSERT_EQ(Request(101, kHello, Hello(0x8101, "H", 2)), ERROR_SUCCESS);
  ASSERT_EQ(Request(102, kHello, Hello(0x8102, "M", 3)), ERROR_SUCCESS);
  ASSERT_EQ(Request(103, kHello, Hello(0x8103, "N", 4)), ERROR_SUCCESS);
  std::vector<std::uint8_t> reply;
  ASSERT_EQ(Request(101, kCreate, Body().U32(XSESSION_CREATE_HOST).U32(4).U32(0).U64(0), &reply), ERROR_SUCCESS);
  std::uint64_t id = 0;
  for (int i = 0; i < 8; ++i) id = (id << 8) | reply[i];
  ASSERT_EQ(Request(101, kJoin, Body().U64(id).U32(2).U64(0x8102).U8(0).U64(0x8103).U8(0)), ERROR_SUCCESS);
  EXPECT_EQ(Request(103, kJoin, Body().U64(id).U32(1).U64(0x8102).U8(0)), ERROR_SUCCESS);
  EXPECT_EQ(Request(103, kJoin, Body().U64(id).U32(1).U64(0x8103).U8(0)), ERROR_SUCCESS);  // admitted already
  EXPECT_EQ(Request(103, kJoin, Body().U64(id).U32(1).U64(0x9999).U8(0)), ERROR_ACCESS_DENIED);
  ASSERT_EQ(Search().size(), 1u);
  xlive_session::DropClient(101);
  EXPECT_EQ(XLiveLocalCountSessions(), 1u);
  XSESSION_INFO info{};
  EXPECT_EQ(Request(102, kMigrate, Body().U64(id).U8(1).Raw(&info, sizeof info)), ERROR_SUCCESS);
  xlive_session::DropClient(103);
  EXPECT_EQ(XLiveLocalCountSessions(), 1u);
  xlive_session::DropClient(102);
  EXPECT_EQ(XLiveLocalCountSessions(), 0u);
}

// A search body: procedure, results wanted, no contexts, the properties, the rules.
Body SearchBody(std::uint32_t procedure, const std::vector<std::pair<DWORD, std::uint64_t>>& int64s,
                const std::vector<std::pair<DWORD, std::uint32_t>>& int32s, const std::vector<XLIVE_SEARCH_RULE>& rules) {
  Body b;
  b.U32(procedure).U32(8).U32(0).U32(static_cast<std::uint32_t>(int64s.size() + int32s.size()));
  for (const auto& [id, v] : int64s) b.U32(id).U8(XUSER_DATA_TYPE_INT64).U64(v);
  for (const auto& [id, v] : int32s) b.U32(id).U8(XUSER_DATA_TYPE_INT32).U32(v);
  b.U32(static_cast<std::uint32_t>(rules.size()));
  for (const XLIVE_SEARCH_RULE& r : rules) {
    b.U32(r.kind).U32(r.sessionId).U32(r.searchId).U32(r.searchId2).U64(static_cast<std::uint64_t>(r.value));
  }
  return b;
}

// The hosts' user ids of a search reply, in order.
std::vector<XUID> Hosts(const std::vector<std::uint8_t>& reply) {
  std::vector<XUID> hosts;
  std::size_t at = 0;
  auto u32 = [&]() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | reply.at(at++);
    return v;
  };
  const std::uint32_t n = u32();
  for (std::uint32_t i = 0; i < n; ++i) {
    at += sizeof(XSESSION_INFO) + 16;
    const std::uint32_t np = u32();
    for (std::uint32_t k = 0; k < np; ++k) {
      const std::uint32_t id = u32();
      const std::uint8_t type = reply.at(at++);
      std::uint64_t bits = 0;
      if (type == XUSER_DATA_TYPE_INT32) {
        bits = u32();
      } else if (type == XUSER_DATA_TYPE_UNICODE) {
        at += 2 * u32();
      } else {
        bits = (static_cast<std::uint64_t>(u32()) << 32) | u32();
      }
      if (id == XPROPERTY_HOST_XUID) hosts.push_back(bits);
    }
    at += 8 * u32();
  }
  return hosts;
}

// The title's queries: a session passes every rule of the query it is searched with; its
// properties are its host's as they are now, also when set after it was made.
TEST_F(XLiveSessionTest, SearchQueriesKeepTheSessionsThatPassTheirRules) {
  struct Host {
    std::uint32_t client;
    XUID xuid;
    const char* name;
    std::uint32_t slots;
    std::uint32_t tag;
  } hosts[] = {{101, 0x8201, "Alpha", 32, 44}, {102, 0x8202, "Bravo", 32, 43}, {103, 0x8203, "Alpha2", 4, 44}};
  for (const Host& h : hosts) {
    ASSERT_EQ(Request(h.client, kHello, Hello(h.xuid, h.name, static_cast<std::uint8_t>(h.client - 90))), ERROR_SUCCESS);
    ASSERT_EQ(Request(h.client, kCreate, Body().U32(XSESSION_CREATE_HOST).U32(h.slots).U32(0).U64(0)), ERROR_SUCCESS);
    // Set after the session was made: the session is found by it.
    ASSERT_EQ(Request(h.client, kSetProperty, Body().U32(0x1000000C).U8(XUSER_DATA_TYPE_INT32).U32(h.tag)),
              ERROR_SUCCESS);
  }
  std::uint64_t alpha[2] = {};
  std::memcpy(alpha, "Alpha", 5);
  const XLIVE_SEARCH_RULE byName{XLIVE_RULE_HOST_NAME, 0, 0x2000001D, 0x2000001E, 0};
  const XLIVE_SEARCH_RULE lobby{XLIVE_RULE_SLOTS, 0, 0, 0, 32};
  const XLIVE_SEARCH_RULE byTag{XLIVE_RULE_PROPERTY, 0x1000000C, 0x10000023, 0, 0};
  const XLIVE_SEARCH_RULE tag44{XLIVE_RULE_VALUE, 0x1000000C, 0, 0, 44};
  struct Case {
    const char* what;
    std::vector<XLIVE_SEARCH_RULE> rules;
    std::vector<XUID> found;
  } cases[] = {
      {"no rules: every session", {}, {0x8201, 0x8202, 0x8203}},
      {"by the host's name", {byName}, {0x8201}},
      {"by the host's name, a lobby", {byName, lobby}, {0x8201}},
      {"lobbies", {lobby}, {0x8201, 0x8202}},
      {"by the searched tag", {byTag}, {0x8201, 0x8203}},
      {"by a fixed tag, a lobby", {tag44, lobby}, {0x8201}},
      {"a property nobody has", {{XLIVE_RULE_VALUE, 0x10000099, 0, 0, 0}}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(Request(101, kSearch, SearchBody(6, {{0x2000001D, alpha[0]}, {0x2000001E, alpha[1]}}, {{0x10000023, 44}},
                                               c.rules),
                      &reply),
              ERROR_SUCCESS)
        << c.what;
    EXPECT_EQ(Hosts(reply), c.found) << c.what;
  }
  // Unknown rule kinds and too many rules are refused.
  EXPECT_EQ(Request(101, kSearch, SearchBody(6, {}, {}, {{9, 0, 0, 0, 0}})), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Request(101, kSearch, SearchBody(6, {}, {}, std::vector<XLIVE_SEARCH_RULE>(17, lobby))),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(XLiveLocalSetSearchQuery(6, 1, &lobby), ERROR_SUCCESS);
  const XLIVE_SEARCH_RULE bad{7, 0, 0, 0, 0};
  EXPECT_EQ(XLiveLocalSetSearchQuery(6, 1, &bad), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(XLiveLocalSetSearchQuery(6, 0, nullptr), ERROR_SUCCESS);
}

}  // namespace

// On a local network a title is known by its address alone (the record the local
// service gives a title there); outside 127.0.0.1-8, or off a local network, an unknown
// address stays unknown.
TEST_F(XLiveSessionTest, LocalNetworkTitlesAreKnownByTheirAddress) {
  {
    in_addr in{};
    in.s_addr = htonl(0x7F000002u);
    XNADDR record{};
    EXPECT_NE(XNetInAddrToXnAddr(in, &record, nullptr), 0);
  }
  XLiveLocalSetLocalNetwork(TRUE);
  struct Case {
    std::uint32_t address;
    bool known;
    std::uint8_t card[6];
  };
  const Case cases[] = {
      {0x7F000001u, true, {0, 0, 0, 0, 0, 0}},
      {0x7F000003u, true, {2, 0, 0, 0, 0, 3}},
      {0x7F000008u, true, {2, 0, 0, 0, 0, 8}},
      {0x7F000009u, false, {}},
      {0x7F010002u, false, {}},
      {0x0A000002u, false, {}},
  };
  for (const Case& c : cases) {
    in_addr in{};
    in.s_addr = htonl(c.address);
    XNADDR record{};
    std::uint8_t id[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    const int result = XNetInAddrToXnAddr(in, &record, id);
    EXPECT_EQ(result == 0, c.known) << std::hex << c.address;
    if (!c.known) continue;
    EXPECT_EQ(std::memcmp(record.ina, &in.s_addr, 4), 0);
    EXPECT_EQ(std::memcmp(record.inaOnline, &in.s_addr, 4), 0);
    EXPECT_EQ(std::memcmp(record.abEnet, c.card, 6), 0);
    const std::uint8_t zero[8] = {};
    EXPECT_EQ(std::memcmp(id, zero, 8), 0);
    // The record goes back to the same address.
    in_addr back{};
    ASSERT_EQ(XNetXnAddrToInAddr(&record, nullptr, &back), 0);
    EXPECT_EQ(back.s_addr, in.s_addr);
    XNetUnregisterInAddr(in);
  }
  XLiveLocalSetLocalNetwork(FALSE);
}
