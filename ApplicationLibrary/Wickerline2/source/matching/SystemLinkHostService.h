// The host's answer to local-network searches. The host service listens on the request
// port, checks each search request against the session's properties and its free places,
// connects back to the searcher on the reply port and sends it the session's properties
// with the host player's name. It also counts the session's members against the maximum,
// which decides whether the host still answers.
//
// Lock: the service's own lock guards its fields and the reply peers. It is never held
// while the socket manager is called from a thread that does not already hold the
// manager's lock (the listeners are called from inside the manager's update).
#pragma once

#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"

namespace TLWLD {

class SystemLinkHostService {
 public:
  static constexpr tl_uint16 kRequestPort = 10002;
  static constexpr tl_uint16 kReplyPort = 10003;
  // The property that carries the host player's name in a reply.
  static constexpr tl_int32 kNameKey = 0x7FFFFFFF;
  static constexpr tl_int32 kMaxMembersKey = static_cast<tl_int32>(0x80000001u);
  // The most bytes of one reply.
  static constexpr tl_uint32 kReplyCapacity = 1024;
  // The most searchers waiting for a reply at once; later requests are dropped.
  static constexpr tl_size kReplyPeerLimit = 32;

  // The socket manager of every operation (the process-wide one when null).
  explicit SystemLinkHostService(SocketManager* sockets = nullptr);
  SystemLinkHostService(const SystemLinkHostService&) = delete;
  SystemLinkHostService& operator=(const SystemLinkHostService&) = delete;
  virtual ~SystemLinkHostService();

  virtual bool RegisterSessionKey() { return true; }
  virtual void ClearSessionKey() {}
  // Header (the system-link version word only), then the filter.
  virtual bool ReadSearchRequest(TLIO::TLInputStream* stream, TLWL::WLVector<TLWL::WLValue>& filter,
                                 const TLWL::WLRefHandle& searcher, tl_uint16* version);
  // Composed into 1024 bytes, then written whole when the stream has room for it.
  virtual bool WriteSearchReply(TLIO::TLOutputStream* stream, const TLWL::WLVector<TLWL::WLValue>& properties,
                                tl_uint16 version);
  // What a reply carries between its header and its values (this form: nothing).
  virtual bool WriteReplyKeys(TLIO::TLOutputStream* stream) {
    (void)stream;
    return true;
  }
  // The searcher's handle on the reply port (this form: the searcher itself).
  virtual bool MakePeerHandle(TLWL::WLRefHandle& out, const TLWL::WLRefHandle& searcher);
  virtual bool RegisterPeerKey(const TLWL::WLRefHandle& peer) {
    (void)peer;
    return true;
  }
  virtual void UnregisterPeerKey(const TLWL::WLRefHandle& peer) { (void)peer; }
  // The handle of local-network player data for an address (empty when none can be made).
  virtual TLWL::WLRefHandle MakeAddressHandle(tl_uint32 address);

  bool StartAnswering();
  void StopAnswering();
  void SetProperties(const TLWL::WLVector<TLWL::WLValue>& properties);
  void SendPendingReplies();
  tl_int32 GetMaxMembers();
  tl_int32 GetMemberCount();
  bool TryAddMembers(tl_int32 count);
  void RemoveMembers(tl_int32 count);
  void SetAnswering();
  void ClearAnswering();
  bool IsAnswering();
  // The name the replies carry (the local player's online-id text unless set).
  void SetHostName(const TLString& name);

  // A searcher connected on the request port.
  void HandleSearchRequest(const TLWL::WLRefHandle& searcher);
  void RemoveReplyPeer(const TLWL::WLRefHandle& peer);
  tl_size GetReplyPeerCount();
  bool IsOpen();

 private:
  struct ReplyPeer {
    TLWL::WLRefHandle peer;
    TLWL::WLVector<TLWL::WLValue> properties;
    bool connected = false;
    bool sent = false;
  };

  class HostListener : public SocketManager::ManagerListener {
   public:
    explicit HostListener(SystemLinkHostService* owner) : owner_(owner) {}
    TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent& event) override;
    void OnMemberConnected(const TLWL::WLRefHandle& member) override { owner_->HandleSearchRequest(member); }
    void OnMemberDisconnected(const TLWL::WLRefHandle&, tl_uint16, const void*, tl_uint32) override {}
    bool AcceptConnection(const TLNW::TLSocketEvent& event) override;
    void OnMemberNotice(const TLWL::WLRefHandle&) override {}

   private:
    SystemLinkHostService* owner_;
  };

  class PropertySendListener : public SocketManager::ManagerListener {
   public:
    explicit PropertySendListener(SystemLinkHostService* owner) : owner_(owner) {}
    TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent& event) override;
    void OnMemberConnected(const TLWL::WLRefHandle& member) override;
    void OnMemberDisconnected(const TLWL::WLRefHandle& member, tl_uint16, const void*, tl_uint32) override {
      owner_->RemoveReplyPeer(member);
    }
    bool AcceptConnection(const TLNW::TLSocketEvent& event) override;
    void OnMemberNotice(const TLWL::WLRefHandle&) override {}

   private:
    SystemLinkHostService* owner_;
  };

  SocketManager* Sockets();
  TLString HostName();
  WLSocketDescriptorList Descriptions();
  TLWL::WLRefHandle FindPeerByAddress(tl_uint32 address);

  SocketManager* sockets_;
  WLSocketDescriptor request_;
  WLSocketDescriptor reply_;
  WLSocketDescriptorList open_;
  TLWL::WLVector<TLWL::WLValue> properties_;
  tl_int32 maxMembers_ = 2;
  tl_int32 memberCount_ = 0;
  bool answering_ = false;
  HostListener hostListener_;
  PropertySendListener sendListener_;
  TLWL::WLVector<ReplyPeer> peers_;
  TLString hostName_;
  bool hostNameSet_ = false;
  LightMutex lock_;
};

}  // namespace TLWLD
