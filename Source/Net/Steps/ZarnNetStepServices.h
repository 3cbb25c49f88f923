// What the network steps need of the network middleware: the peer-to-peer system's start
// and stop (completed by events 46 and 47 on the middleware's event thread), the event
// listeners, the signed-in user's address and online name, peer connections and the
// requests that find a peer by its online id, and the online ids of the game session's
// members. The program's answers come from the middleware (ZarnNetLiveServices.cpp);
// tests install their own.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"
#include "Source/Net/ZarnNetDbIfMan.h"

namespace TLWL {
class WLEvent;
}

namespace NS_ZARN {

// One peer-to-peer connection of the middleware. States: 0 idle, 1 connecting,
// 2 listening, 3 disconnecting, 4 connected. Its channel streams carry the peer link.
class ZarnNetPeerConnection : public ZarnNetPeerChannel {
 public:
  static constexpr tl_int32 kIdle = 0;
  static constexpr tl_int32 kConnecting = 1;
  static constexpr tl_int32 kListening = 2;
  static constexpr tl_int32 kDisconnecting = 3;
  static constexpr tl_int32 kConnected = 4;

  virtual tl_int32 GetState() = 0;
  // The number the peer-to-peer system gave the connection.
  virtual tl_int32 GetNumber() = 0;
  // Only from state 0.
  virtual bool Listen() = 0;
  virtual bool Disconnect() = 0;
  // The remote player's online id (16 bytes, zero-padded); false without a peer.
  virtual bool GetPeerId(tl_uint8 out[16]) = 0;
  // Gives the connection back to the middleware and deletes this object.
  virtual void Release() = 0;
};

// Finds the peer known by its online id and hands it to the connection, which then
// connects (or not); polled each frame until it is no longer pending.
class ZarnNetConnectRequest {
 public:
  virtual ~ZarnNetConnectRequest() {}
  virtual bool Start(const tl_uint8 peerId[16]) = 0;
  virtual bool IsPending() = 0;
};

typedef bool (*ZarnNetEventCallback)(const TLWL::WLEvent* event, void* user);

// A lobby of the middleware as the lobby step uses it. Completion arrives on the
// middleware's event thread: the join as event 43 and the leave as event 44 carrying the
// tag given, a member search as event 45 carrying the search's tag with the members'
// attribute lists as its lobby results.
class ZarnNetLobby {
 public:
  virtual ~ZarnNetLobby() {}
  virtual bool Join(const TLWL::WLVector<TLWL::WLValue>& attributes, tl_uint32 tag) = 0;
  virtual bool Leave(tl_uint32 tag) = 0;
  virtual bool SetAttributes(const TLWL::WLVector<TLWL::WLValue>& attributes) = 0;
  virtual bool SearchMembers(const TLWL::WLVector<TLWL::WLValue>& query, tl_int32 maximum, tl_uint32 tag) = 0;
  virtual bool IsJoined() = 0;
  // Gives the lobby back to the middleware and deletes this object.
  virtual void Release() = 0;
};

class ZarnNetStepServices {
 public:
  virtual ~ZarnNetStepServices() {}
  // The seven values of the peer-to-peer configuration, passed unchanged; true when the
  // start was accepted (event 46 tells its end).
  virtual bool StartP2PSystem(const tl_uint32 config[7]) = 0;
  // True when the stop was accepted (event 47 tells its end).
  virtual bool StopP2PSystem() = 0;
  virtual void AddListener(ZarnNetEventCallback callback, void* user) = 0;
  virtual void RemoveListener(ZarnNetEventCallback callback, void* user) = 0;
  virtual bool IsSignedIn() = 0;
  virtual bool GetLocalAddress(tl_uint8 out[16]) = 0;
  virtual bool GetOnlineName(tl_uint8 out[16]) = 0;
  // A new connection, or null when the peer-to-peer system does not run.
  virtual ZarnNetPeerConnection* CreateConnection() = 0;
  // A request bound to the connection and the channel, or null.
  virtual ZarnNetConnectRequest* CreateConnectRequest(ZarnNetPeerConnection* connection, tl_uint8 channel) = 0;
  // Whether a member of the current game session has the online id (false: no session).
  virtual bool IsSessionMember(const tl_uint8 id[16]) = 0;
  // A lobby over the running peer-to-peer system, or null.
  virtual ZarnNetLobby* CreateLobby() = 0;

  // The services the steps use: the installed ones, else the middleware's.
  static ZarnNetStepServices& Get();
  // Null goes back to the middleware's.
  static void Set(ZarnNetStepServices* services);
};

// The middleware's services (ZarnNetLiveServices.cpp).
ZarnNetStepServices& GetLiveStepServices();

}  // namespace NS_ZARN
