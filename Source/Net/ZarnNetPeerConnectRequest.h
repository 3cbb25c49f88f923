// A peer connection request: finds the session a peer advertises under its 16-byte online
// name through a matching object of the middleware and hands the first session found to
// the peer-to-peer connection that owns the request, which then connects. The connection
// step polls IsPending once per frame until it answers false; whether the connection then
// came up is read from the connection.
//
// Threads: the listener runs on the middleware's event thread and only copies the events
// addressed to this request into the incoming list under the lock; everything else runs on
// the main thread. Destroying the request removes its listener first, so no event refers
// to it afterwards.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/WLCommon.h"
#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "Source/Net/ZarnNetLobbyProfile.h"

namespace NS_ZARN {

// The middleware's matching object as the request uses it. Completion arrives as events
// 43 (opened), 44 and 45 (search finished, with its result entries) carrying the tag
// given, which tells the request they are addressed to.
class ZarnNetMatching {
 public:
  virtual ~ZarnNetMatching() {}
  virtual bool IsAlive() = 0;
  virtual bool Open(const ZarnNetProfile& values, tl_uint32 tag) = 0;
  virtual bool Search(const ZarnNetProfile& criteria, tl_int32 count, tl_uint32 tag) = 0;
  // Gives the object back; it is not used after this.
  virtual void Release() = 0;
};

// What the request needs of the middleware: matching objects and the event listeners.
class ZarnNetMatchingServices {
 public:
  virtual ~ZarnNetMatchingServices() {}
  // Null when none can be made.
  virtual ZarnNetMatching* CreateMatching() = 0;
  virtual void AddListener(TLWL::WLEventCallback callback, void* user) = 0;
  virtual void RemoveListener(TLWL::WLEventCallback callback, void* user) = 0;
};

// The owner connection's side: connect to the session described by an entry.
class ZarnNetSessionConnector {
 public:
  virtual ~ZarnNetSessionConnector() {}
  virtual bool ConnectToSession(tl_int64 sessionId, const void* data, tl_uint32 size) = 0;
};

class ZarnNetPeerConnectRequest {
 public:
  static constexpr tl_int32 kOpened = 43;
  static constexpr tl_int32 kLeft = 44;
  static constexpr tl_int32 kSearchFinished = 45;

  ZarnNetPeerConnectRequest(ZarnNetSessionConnector* owner, ZarnNetMatchingServices* services, tl_uint8 channel);
  ~ZarnNetPeerConnectRequest();
  ZarnNetPeerConnectRequest(const ZarnNetPeerConnectRequest&) = delete;
  ZarnNetPeerConnectRequest& operator=(const ZarnNetPeerConnectRequest&) = delete;

  bool Start(const tl_uint8 peerName[16]);
  bool IsPending();
  void Cancel();

  // The criteria of the search for the peer's session, in their order.
  static bool BuildSearchCriteria(const tl_uint8 peerName[16], tl_uint8 channel, ZarnNetProfile& out);
  static bool OnEvent(const TLWL::WLEvent* event, void* user);

  bool IsSearching() const { return searching_; }
  bool IsOpening() const { return opening_; }
  // The tag of this request's events (distinct for every request of the run).
  tl_uint32 GetTag() const { return tag_; }

 private:
  void ProcessEvents();
  void HandleSearchResult(const TLWL::WLEvent& event);
  void ReleaseMatching();

  ZarnNetSessionConnector* owner_;
  ZarnNetMatchingServices* services_;
  tl_uint8 peerName_[16] = {};
  TLWLD::LightMutex lock_;
  TLWL::WLVector<TLWL::WLEvent> incoming_;
  TLWL::WLVector<TLWL::WLEvent> working_;
  ZarnNetMatching* matching_ = nullptr;
  tl_uint8 channel_;
  tl_uint32 tag_;
  bool searching_ = false;
  bool searchIssued_ = false;
  bool opening_ = false;
  bool listening_ = false;
};

}  // namespace NS_ZARN
