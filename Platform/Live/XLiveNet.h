// The online platform's network calls, served locally: network start-up and clean-up,
// and the secure datagram and voice-and-data sockets, which here are plain UDP sockets of
// the Winsock layer (no encryption) whose datagrams are limited to 1232 bytes.
#pragma once

#include "Platform/Live/XLive.h"
#include "Platform/Net/Winsock.h"

// The start-up record: its own size (13) first, then the flags and eleven limits. The
// record is checked and kept.
constexpr std::uint8_t XNET_STARTUP_PARAMS_SIZE = 13;
struct XNetStartupParams {
  std::uint8_t cfgSizeOfStruct;
  std::uint8_t cfgFlags;
  std::uint8_t cfgSockMaxDgramSockets;
  std::uint8_t cfgSockMaxStreamSockets;
  std::uint8_t cfgSockDefaultRecvBufsizeInK;
  std::uint8_t cfgSockDefaultSendBufsizeInK;
  std::uint8_t cfgKeyRegMax;
  std::uint8_t cfgSecRegMax;
  std::uint8_t cfgQosDataLimitDiv4;
  std::uint8_t cfgQosProbeTimeoutInSeconds;
  std::uint8_t cfgQosProbeRetries;
  std::uint8_t cfgQosSrvMaxSimultaneousResponses;
  std::uint8_t cfgQosPairWaitTimeInSeconds;
};
static_assert(sizeof(XNetStartupParams) == XNET_STARTUP_PARAMS_SIZE);

// Protocols of XSocketCreate.
constexpr int IPPROTO_VDP = 254;
// The largest datagram of a platform socket.
constexpr int XNET_MAX_DATAGRAM = 1232;
// Link status bits.
constexpr DWORD XNET_ETHERNET_LINK_ACTIVE = 0x01;
constexpr DWORD XNET_ETHERNET_LINK_100MBPS = 0x02;
constexpr DWORD XNET_ETHERNET_LINK_FULL_DUPLEX = 0x08;

// The local link is always up.
DWORD XNetGetEthernetLinkStatus();
// 0; WSAEINVAL for a null record or one whose size byte is not 13.
int XNetStartup(const XNetStartupParams* params);
// 0; WSANOTINITIALISED when the network was not started.
int XNetCleanup();
int XWSAStartup(WORD version, WSADATA* data);
int XWSACleanup();
DWORD XOnlineStartup();
DWORD XOnlineCleanup();
// The record XNetStartup kept (size byte 0 before any start-up).
XNetStartupParams XLiveLocalGetNetStartupParams();

// Sockets: protocol IPPROTO_UDP (secure datagrams) or IPPROTO_VDP; any other fails with
// WSAEPROTONOSUPPORT. Sends above 1232 bytes fail with WSAEMSGSIZE.
SOCKET XSocketCreate(int family, int type, int protocol);
int XSocketClose(SOCKET s);
int XSocketIOCTLSocket(SOCKET s, long command, u_long* argument);
int XSocketSetSockOpt(SOCKET s, int level, int name, const char* value, int length);
int XSocketGetSockOpt(SOCKET s, int level, int name, char* value, int* length);
int XSocketGetSockName(SOCKET s, sockaddr* address, int* length);
int XSocketBind(SOCKET s, const sockaddr* address, int length);
int XSocketRecvFrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength);
int XSocketSendTo(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int toLength);
int XWSAGetLastError();
WSAEVENT XWSACreateEvent();
BOOL XWSACloseEvent(WSAEVENT event);
int XWSAEventSelect(SOCKET s, WSAEVENT event, long mask);
DWORD XWSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout, BOOL alertable);
