#include "Platform/Live/XLiveNet.h"

#include <cstring>
#include <mutex>

namespace {

struct NetState {
  std::mutex lock;
  bool started = false;
  XNetStartupParams params{};
};

NetState& State() {
  static NetState state;
  return state;
}

}  // namespace

DWORD XNetGetEthernetLinkStatus() {
  return XNET_ETHERNET_LINK_ACTIVE | XNET_ETHERNET_LINK_100MBPS | XNET_ETHERNET_LINK_FULL_DUPLEX;
}

int XNetStartup(const XNetStartupParams* params) {
  if (!params || params->cfgSizeOfStruct != XNET_STARTUP_PARAMS_SIZE) return WSAEINVAL;
  std::lock_guard<std::mutex> guard(State().lock);
  State().params = *params;
  State().started = true;
  return 0;
}

int XNetCleanup() {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!State().started) return WSANOTINITIALISED;
  State().started = false;
  return 0;
}

XNetStartupParams XLiveLocalGetNetStartupParams() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().params;
}

int XWSAStartup(WORD version, WSADATA* data) { return Winsock::WSAStartup(version, data); }
int XWSACleanup() { return Winsock::WSACleanup() == 0 ? 0 : Winsock::WSAGetLastError(); }
DWORD XOnlineStartup() { return 0; }
DWORD XOnlineCleanup() { return 0; }

SOCKET XSocketCreate(int family, int type, int protocol) {
  if (family != AF_INET || type != SOCK_DGRAM || (protocol != IPPROTO_UDP && protocol != IPPROTO_VDP)) {
    Winsock::WSASetLastError(WSAEPROTONOSUPPORT);
    return INVALID_SOCKET;
  }
  return Winsock::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
}

int XSocketClose(SOCKET s) { return Winsock::closesocket(s); }
int XSocketIOCTLSocket(SOCKET s, long command, u_long* argument) {
  return Winsock::ioctlsocket(s, command, argument);
}
int XSocketSetSockOpt(SOCKET s, int level, int name, const char* value, int length) {
  return Winsock::setsockopt(s, level, name, value, length);
}
int XSocketGetSockOpt(SOCKET s, int level, int name, char* value, int* length) {
  if (level == SOL_SOCKET && name == SO_MAX_MSG_SIZE && value && length && *length >= 4) {
    // Probe the socket first, so a bad handle still fails as it should.
    int probe = 0, probeLength = sizeof probe;
    if (Winsock::getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&probe), &probeLength) != 0) {
      return SOCKET_ERROR;
    }
    std::int32_t size = XNET_MAX_DATAGRAM;
    std::memcpy(value, &size, 4);
    *length = 4;
    return 0;
  }
  return Winsock::getsockopt(s, level, name, value, length);
}
int XSocketGetSockName(SOCKET s, sockaddr* address, int* length) { return Winsock::getsockname(s, address, length); }
int XSocketBind(SOCKET s, const sockaddr* address, int length) {
  // An instance with an address of its own (GLOAMWARD_LIVE_ADDRESS) binds its ports there,
  // so that several instances on one machine can use the same fixed ports.
  if (address && length >= static_cast<int>(sizeof(sockaddr_in)) && address->sa_family == AF_INET &&
      reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr == htonl(INADDR_ANY)) {
    XNADDR title{};
    if (XNetGetTitleXnAddr(&title) != XNET_GET_XNADDR_PENDING && title.ina[0] == 127 &&
        !(title.ina[1] == 0 && title.ina[2] == 0 && title.ina[3] == 1)) {
      sockaddr_in own = *reinterpret_cast<const sockaddr_in*>(address);
      std::memcpy(&own.sin_addr.s_addr, title.ina, 4);
      return Winsock::bind(s, reinterpret_cast<const sockaddr*>(&own), sizeof own);
    }
  }
  return Winsock::bind(s, address, length);
}
int XSocketRecvFrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength) {
  return Winsock::recvfrom(s, buffer, length, flags, from, fromLength);
}
int XSocketSendTo(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int toLength) {
  if (length > XNET_MAX_DATAGRAM) {
    Winsock::WSASetLastError(WSAEMSGSIZE);
    return SOCKET_ERROR;
  }
  return Winsock::sendto(s, data, length, flags, to, toLength);
}
int XWSAGetLastError() { return Winsock::WSAGetLastError(); }
WSAEVENT XWSACreateEvent() { return Winsock::WSACreateEvent(); }
BOOL XWSACloseEvent(WSAEVENT event) { return Winsock::WSACloseEvent(event); }
int XWSAEventSelect(SOCKET s, WSAEVENT event, long mask) { return Winsock::WSAEventSelect(s, event, mask); }
DWORD XWSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout, BOOL alertable) {
  return Winsock::WSAWaitForMultipleEvents(count, events, waitAll, timeout, alertable);
}
