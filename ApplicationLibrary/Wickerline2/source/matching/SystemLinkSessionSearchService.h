// The local-network session search: one search request to every host of the subnet, the
// hosts' replies collected for the search time-out and turned into session descriptions.
// The service is a middleware worker ("Wickerline SessionSearch") that runs one search
// per start.
//
// On a real network the request goes to the broadcast address; the loopback device does
// not deliver a broadcast between 127.0.0.N addresses, so the request can instead be sent
// to each address of a list (SetRequestAddresses).
//
// Locks: lock B (the peers being read) is taken before lock A (filter, maximum, pending
// peers, results).
#pragma once

#include <atomic>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"

namespace TLWLD {

class SystemLinkSessionSearchService : public Thread {
 public:
  static constexpr tl_uint16 kRequestPort = 10002;
  static constexpr tl_uint16 kReplyPort = 10003;
  static constexpr tl_int32 kNameKey = 0x7FFFFFFF;
  static constexpr tl_uint32 kBroadcastAddress = 0xFFFFFFFFu;
  static constexpr tl_int32 kStatusOk = 0;
  static constexpr tl_int32 kStatusFailed = 2;
  // The most hosts read at once (later connections are ignored).
  static constexpr tl_size kPeerLimit = 64;

  explicit SystemLinkSessionSearchService(SocketManager* sockets = nullptr);
  ~SystemLinkSessionSearchService() override;

  // False when a worker already exists or cannot be started.
  bool StartSearch(const TLWL::WLVector<TLWL::WLValue>& filter, tl_int32 maxResults);
  bool IsSearchFinished();
  tl_int32 GetSearchStatus();
  void GetResults(TLWL::WLVector<TLWL::WLSessionInfo>& out);
  // The addresses the request is sent to (host order; empty: the broadcast address).
  void SetRequestAddresses(const TLWL::WLVector<tl_uint32>& addresses);
  // A host that connected back on the reply port.
  void AddPendingPeer(const TLWL::WLRefHandle& host);

  // One search (the worker's pass).
  virtual void Search();
  virtual bool WriteSearchRequest(TLIO::TLOutputStream* stream, const TLWL::WLVector<TLWL::WLValue>& filter,
                                  tl_uint16 version);
  virtual bool ReadSearchReply(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& host,
                               TLWL::WLSessionInfo& out);
  // Local-network player data for an address, registered (empty when none can be made).
  virtual TLWL::WLRefHandle MakeAddressHandle(tl_uint32 address);

 protected:
  // The clock in seconds and the pause between polls.
  virtual tl_float32 Now();
  virtual void Pause(tl_uint32 microseconds);
  // The host's input stream on the reply port (the socket manager's).
  virtual TLIO::TLInputStream* PeerInput(const TLWL::WLRefHandle& host);
  virtual bool IsPeerGone(const TLWL::WLRefHandle& host);
  void Update() override { Search(); }
  // Ends the search with the failure status (the worker ends after this pass).
  void FailSearch();
  // Ends the search: the worker ends after this pass and the search reports finished.
  void Finish();

 private:
  struct Peer {
    TLWL::WLRefHandle host;
    TLWL::WLSessionInfo info;
    bool replied = false;
  };

  class SearchListener : public SocketManager::ManagerListener {
   public:
    explicit SearchListener(SystemLinkSessionSearchService* owner) : owner_(owner) {}
    TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent& event) override {
      return owner_->MakeAddressHandle(event.remoteAddress);
    }
    void OnMemberConnected(const TLWL::WLRefHandle& member) override { owner_->AddPendingPeer(member); }
    void OnMemberDisconnected(const TLWL::WLRefHandle&, tl_uint16, const void*, tl_uint32) override {}
    bool AcceptConnection(const TLNW::TLSocketEvent&) override { return true; }
    void OnMemberNotice(const TLWL::WLRefHandle&) override {}

   private:
    SystemLinkSessionSearchService* owner_;
  };

  SocketManager* Sockets();
  void MovePendingPeersLocked();

  SocketManager* sockets_;
  WLSocketDescriptor request_;
  WLSocketDescriptor reply_;
  TLWL::WLVector<TLWL::WLValue> filter_;
  tl_int32 maxResults_ = 25;
  std::atomic<bool> searching_{false};
  TLWL::WLVector<Peer> pending_;
  TLWL::WLVector<Peer> peers_;
  TLWL::WLVector<TLWL::WLSessionInfo> results_;
  TLWL::WLVector<tl_uint32> addresses_;
  SearchListener listener_;
  std::atomic<tl_int32> status_{kStatusOk};
  LightMutex lockA_;
  LightMutex lockB_;
};

}  // namespace TLWLD
