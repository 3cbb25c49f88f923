// Fuzz harness: local-network discovery datagrams from a peer, and the messages a member
// sends a local-network session. The first byte chooses the reader: the host's reading of
// a search request or the searcher's reading of a host's reply, each in the plain and the
// platform form; or (bit 2) the session's message reading, hosting or joined (bit 3), the
// sender being the joined host or another member (bit 4). A session reads the whole stream;
// its user entries and retry queue stay within their caps. A request read whole has the system-link version; a reply read whole carries at
// most 255 values; nothing crashes and nothing is read past the bytes.
#include <cstdint>
#include <cstdlib>

#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkHostService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSessionSearchService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkHostService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkSession.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkSessionSearchService.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSession.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/OnlineIDData.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"

namespace {

tl_uint32 DatagramKind(tl_int32) { return 4097; }

// A session whose member streams are a scratch buffer and whose host service runs over
// memory sockets.
class FuzzSession : public TLWLD::SystemLinkSession {
 public:
  explicit FuzzSession(TLWLD::SocketManager* sockets) : SystemLinkSession(nullptr), sockets_(sockets) {}
  ~FuzzSession() override { StopWorker(); }
  TLWLD::SystemLinkHostService* CreateHostService() override {
    return new (alignof(TLWLD::SystemLinkHostService), TLWLD::GetMiddlewareHeap()) TLWLD::SystemLinkHostService(sockets_);
  }
  TLWLD::SystemLinkSessionSearchService* CreateSearchService() override { return nullptr; }
  void Join(const TLWL::WLRefHandle& local, const TLWL::WLRefHandle& host, const TLWL::WLRefHandle& other,
            bool hosting) {
    {
      TLScopedLock lock(SessionLock());
      Lists().AddJoining(local);
      Lists().AddJoining(other);
      if (!hosting) {
        Lists().AddJoining(host);
        Lists().currentHost = host;
      }
    }
    if (hosting) {
      BecomeHost();
    } else {
      SetJoinedHost(host);
    }
    Activate();
  }

 protected:
  TLIO::TLOutputStream* OpenMemberOutput(const TLWL::WLRefHandle&) override {
    return new TLIO::TLMemoryOutputStream(scratch_, sizeof scratch_);
  }
  void CloseMemberOutput(TLIO::TLOutputStream* stream) override { delete stream; }
  void DisconnectSessionSocket(const TLWL::WLRefHandle&) override {}
  void WorkerPass() override { DispatchPendingRequest(); }
  tl_uint32 DoCreate() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoJoin() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoSearchAndJoin() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoLeave() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoKick() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoHandOverHost() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoOpen() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoClose() override { return TLWLD::kMatchingOk; }
  tl_uint32 DoPropertyBroadcast() override { return TLWLD::kMatchingOk; }

 private:
  TLWLD::SocketManager* sockets_;
  tl_uint8 scratch_[2048];
};

// The platform form over memory sockets (no member is connected there: every send finds
// no stream), joined like the plain one.
class FuzzPlatformSession : public TLWLD::Xbox360SystemLinkSession {
 public:
  explicit FuzzPlatformSession(TLWLD::SocketManager* sockets) : Xbox360SystemLinkSession(nullptr, nullptr, sockets) {}
  ~FuzzPlatformSession() override { StopWorker(); }
  void Join(const TLWL::WLRefHandle& local, const TLWL::WLRefHandle& host, const TLWL::WLRefHandle& other,
            bool hosting) {
    {
      TLScopedLock lock(SessionLock());
      Lists().AddJoining(local);
      Lists().AddJoining(other);
      if (!hosting) {
        Lists().AddJoining(host);
        Lists().currentHost = host;
      }
    }
    if (hosting) {
      BecomeHost();
    } else {
      SetJoinedHost(host);
    }
    Activate();
  }
};

// Reads one member's messages and checks what must hold after any input.
template <class Session>
void ReadAsMember(Session& session, const std::uint8_t* data, std::size_t size, bool hosting,
                  const TLWL::WLRefHandle& local, const TLWL::WLRefHandle& host, const TLWL::WLRefHandle& other,
                  const TLWL::WLRefHandle& sender) {
  session.Join(local, host, other, hosting);
  TLIO::TLMemoryInputStream messages(data, static_cast<tl_uint32>(size));
  session.ReadMemberMessages(&messages, sender);
  if (messages.GetRemaining() != 0) std::abort();
  if (static_cast<tl_size>(session.GetConnectingUserCount()) > TLWLD::SystemLinkSession::kUserEntryLimit) std::abort();
  if (session.GetRetryCount() > TLWLD::SystemLinkSession::kRetryLimit) std::abort();
  session.RetrySends();
}

class NoController : public TLWLD::UserSocketController {
 public:
  bool ConnectMember(const TLWLD::WLSocketDescriptorList&, const TLWL::WLRefHandle&) override { return true; }
  bool DisconnectMember(const TLWLD::WLSocketDescriptorList&, const TLWL::WLRefHandle&) override { return true; }
  bool IsMemberConnected(const TLWLD::WLSocketDescriptorList&, const TLWL::WLRefHandle&) override { return true; }
  bool IsMemberDisconnected(const TLWLD::WLSocketDescriptorList&, const TLWL::WLRefHandle&) override { return true; }
  TLIO::TLOutputStream* OpenMultiOutputStream(const TLWLD::WLSocketDescriptor&,
                                              const TLWL::WLVector<TLWL::WLRefHandle>&, bool) override {
    return nullptr;
  }
  bool CloseMultiOutputStream(const TLWLD::WLSocketDescriptor&, TLIO::TLOutputStream*) override { return false; }
};

// A local-network member with a platform identity (the form member lists carry).
TLWL::WLRefHandle LinkMember(tl_uint32 address, bool local) {
  tl_uint8 xnAddr[36] = {};
  for (int i = 0; i < 4; ++i) xnAddr[10 + i] = static_cast<tl_uint8>(address >> (24 - 8 * i));
  xnAddr[15] = 1;
  TLWLD::Xbox360SystemLinkPlayerData data;
  data.SetXnAddr(xnAddr);
  data.SetAddress(address);
  TLWL::WLOnlineIdDataRef id;
  const tl_uint64 user = address;
  TLWLD::GetPlayerDataManager()->GetOrCreateOnlineId(id, &user, 8, "peer");
  data.SetOnlineId(id);
  TLWL::WLRefHandle handle;
  if (local) {
    TLWLD::GetPlayerDataManager()->SetLocalPlayer(data);
    TLWLD::GetPlayerDataManager()->GetLocalPlayerData(handle);
  } else {
    TLWLD::GetPlayerDataManager()->FindOrAddPlayerData(handle, data);
  }
  return handle;
}

struct Discovery {
  Discovery() {
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
    sockets.SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
    sockets.SetKindTranslator(&DatagramKind);
    local = LinkMember(0x7F000001u, true);
    joinedHost = LinkMember(0x7F000002u, false);
    other = LinkMember(0x7F000003u, false);
    host = new TLWLD::SystemLinkHostService();
    search = new TLWLD::SystemLinkSessionSearchService();
    liveHost = new TLWLD::Xbox360SystemLinkHostService();
    liveSearch = new TLWLD::Xbox360SystemLinkSessionSearchService();
    peer = search->MakeAddressHandle(0x7F000002u);
    livePeer = liveHost->MakeAddressHandle(0x7F000003u);
  }
  TLWLD::SystemLinkHostService* host;
  TLWLD::SystemLinkSessionSearchService* search;
  TLWLD::SystemLinkHostService* liveHost;
  TLWLD::SystemLinkSessionSearchService* liveSearch;
  TLWL::WLRefHandle peer;
  TLWL::WLRefHandle livePeer;
  TLWLD::SocketManager sockets;
  NoController controller;
  TLWL::WLRefHandle local;
  TLWL::WLRefHandle joinedHost;
  TLWL::WLRefHandle other;
};

Discovery& Get() {
  static Discovery* discovery = new Discovery();
  return *discovery;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 0x10000) return 0;
  Discovery& discovery = Get();
  if ((data[0] & 4) != 0) {
    const bool hosting = (data[0] & 8) != 0;
    const TLWL::WLRefHandle& sender = (data[0] & 16) != 0 ? discovery.joinedHost : discovery.other;
    // Bit 5: the platform form (its join request, listed members given the session keys).
    if ((data[0] & 32) != 0) {
      FuzzPlatformSession session(&discovery.sockets);
      session.SetUserSocketController(&discovery.controller);
      ReadAsMember(session, data + 1, size - 1, hosting, discovery.local, discovery.joinedHost, discovery.other, sender);
      return 0;
    }
    FuzzSession session(&discovery.sockets);
    session.SetUserSocketController(&discovery.controller);
    ReadAsMember(session, data + 1, size - 1, hosting, discovery.local, discovery.joinedHost, discovery.other, sender);
    return 0;
  }
  TLIO::TLMemoryInputStream in(data + 1, static_cast<tl_uint32>(size - 1));
  const bool live = (data[0] & 2) != 0;
  TLWLD::SystemLinkHostService* host = live ? discovery.liveHost : discovery.host;
  TLWLD::SystemLinkSessionSearchService* search = live ? discovery.liveSearch : discovery.search;
  const TLWL::WLRefHandle& peer = live ? discovery.livePeer : discovery.peer;
  if (data[0] % 2 == 0) {
    TLWL::WLVector<TLWL::WLValue> filter;
    tl_uint16 version = 0xFFFF;
    if (host->ReadSearchRequest(&in, filter, peer, &version)) {
      if (version != TLWLD::GetConfiguration()->GetSystemLinkPort() || filter.size() > 255) std::abort();
    }
  } else {
    TLWL::WLSessionInfo info;
    if (search->ReadSearchReply(&in, peer, info)) {
      if (info.GetValues().size() > 255 || info.GetPlatformDataSize() != (live ? 60u : 4u)) std::abort();
    }
  }
  if (in.Tell() > static_cast<tl_int64>(size - 1)) std::abort();
  return 0;
}
