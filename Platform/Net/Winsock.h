// The Winsock 2 calls the engine's network layer makes, over BSD sockets.
//
// Every socket is non-blocking from its creation. Socket options and ioctl commands use
// this system's own numbers (SOL_SOCKET, SO_REUSEADDR, FIONBIO ...); the options the
// system lacks (SO_MAX_MSG_SIZE, SO_DONTLINGER, SO_EXCLUSIVEADDRUSE, SO_CONDITIONAL_ACCEPT,
// SO_GROUP_PRIORITY and the platform's secure-socket options at level 1000) are emulated
// or kept per socket. SO_LINGER takes the two 16-bit fields of Winsock's record and the
// time-outs a 32-bit count of milliseconds, as Winsock does; every other option passes
// through unchanged.
//
// Failures leave a Winsock error code for WSAGetLastError (errno translated: would block
// 10035, also for a connect still in progress; refused 10061; a datagram receive refused
// by the peer 10054; any call before WSAStartup 10093 ...).
//
// Event objects: an event holds one socket and the network events selected on it. A wait
// with a zero time-out polls the sockets and derives the events: FD_READ (bytes to read),
// FD_ACCEPT (a listening socket has a connection), FD_CLOSE (readable with no bytes, or
// hung up; once), FD_CONNECT (the first writable state after a pending connect, with the
// error from SO_ERROR) and FD_WRITE, which keeps Winsock's edge rule: once after a
// connection is made (or a datagram socket created), then only after a send that would
// have blocked. Events found are kept in the event until WSAEnumNetworkEvents takes them.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstdint>

#include "Platform/Win32/Win32Base.h"

typedef std::uintptr_t SOCKET;
typedef std::uint16_t WORD;
typedef unsigned long u_long;
constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
constexpr int SOCKET_ERROR = -1;

// Winsock error codes.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;

// Options the system lacks (numbers outside its own).
constexpr int SO_DONTLINGER = ~SO_LINGER;
constexpr int SO_EXCLUSIVEADDRUSE = ~SO_REUSEADDR;
constexpr int SO_GROUP_PRIORITY = 0x2002;
constexpr int SO_MAX_MSG_SIZE = 0x2003;
constexpr int SO_CONDITIONAL_ACCEPT = 0x3002;
// The platform's secure-socket options live at this level; they are kept, not applied.
constexpr int WSA_PLATFORM_OPTION_LEVEL = 1000;
// The largest datagram SO_MAX_MSG_SIZE reports.
constexpr int WSA_MAX_DATAGRAM = 65507;

// Winsock's linger record.
struct WSALINGER {
  std::uint16_t l_onoff;
  std::uint16_t l_linger;
};

// shutdown's directions.
constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

// Network events and their bits.
constexpr int FD_READ_BIT = 0;
constexpr int FD_WRITE_BIT = 1;
constexpr int FD_OOB_BIT = 2;
constexpr int FD_ACCEPT_BIT = 3;
constexpr int FD_CONNECT_BIT = 4;
constexpr int FD_CLOSE_BIT = 5;
constexpr int FD_MAX_EVENTS = 10;
constexpr long FD_READ = 1 << FD_READ_BIT;
constexpr long FD_WRITE = 1 << FD_WRITE_BIT;
constexpr long FD_OOB = 1 << FD_OOB_BIT;
constexpr long FD_ACCEPT = 1 << FD_ACCEPT_BIT;
constexpr long FD_CONNECT = 1 << FD_CONNECT_BIT;
constexpr long FD_CLOSE = 1 << FD_CLOSE_BIT;

struct WSANETWORKEVENTS {
  long lNetworkEvents;
  int iErrorCode[FD_MAX_EVENTS];
};

struct WSAEventObject;
typedef WSAEventObject* WSAEVENT;
constexpr WSAEVENT WSA_INVALID_EVENT = nullptr;

constexpr DWORD WSA_WAIT_EVENT_0 = 0;
constexpr DWORD WSA_WAIT_IO_COMPLETION = 0xC0;
constexpr DWORD WSA_WAIT_TIMEOUT = 0x102;
constexpr DWORD WSA_WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD WSA_INFINITE = 0xFFFFFFFFu;
constexpr DWORD WSA_MAXIMUM_WAIT_EVENTS = 64;

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  std::uint16_t iMaxSockets;
  std::uint16_t iMaxUdpDg;
  char* lpVendorInfo;
};

constexpr WORD MAKEWORD(std::uint8_t low, std::uint8_t high) { return static_cast<WORD>(low | (high << 8)); }

namespace Winsock {

// Start-up is counted: each WSAStartup needs its WSACleanup. 0 or the error code;
// a null record is WSAEFAULT, a version below 1.1 WSAVERNOTSUPPORTED.
int WSAStartup(WORD version, WSADATA* data);
// 0, or SOCKET_ERROR with WSANOTINITIALISED when not started.
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int family, int type, int protocol);
int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
// A bind to the any-address binds the machine's own address instead when one is set
// (SetOwnAddress): several instances on one machine then each have their own loopback
// address (127.0.0.N) with the same fixed ports.
int bind(SOCKET s, const sockaddr* address, int length);
// The own address of later binds (IPv4, host order); 0 binds the any-address again.
void SetOwnAddress(std::uint32_t address);
std::uint32_t GetOwnAddress();
// The loopback network of this run: with GLOAMWARD_LOOPBACK_NETWORK=127.B.C in the
// environment (B.C not 0.0), every loopback address 127.0.0.N that reaches the system
// through these calls is 127.B.C.N there, and 127.B.C.N coming back reads 127.0.0.N again;
// a bind to the any-address (with no own address) binds 127.B.C.1, and a socket sending
// to or connecting to the network unbound is bound at 127.B.C.1 (or its own address)
// first, so that its peers see an address they can answer. Instances of one run then
// keep their addresses and fixed ports while another run's instances use the same ones
// on a network of their own. Prefix in host order (0x7FBBCC00), 0 when unset.
std::uint32_t GetLoopbackNetwork();
// Sets the prefix (0x7FBBCC00, host order; 0 ends the mapping), for tests.
void SetLoopbackNetwork(std::uint32_t prefix);
// The prefix a text names ("127.B.C"), 0 when it names none.
std::uint32_t ParseLoopbackNetwork(const char* text);
int connect(SOCKET s, const sockaddr* address, int length);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* address, int* length);
int send(SOCKET s, const char* data, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);
int sendto(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int toLength);
int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength);
int getsockopt(SOCKET s, int level, int name, char* value, int* length);
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
int ioctlsocket(SOCKET s, long command, u_long* argument);
int getsockname(SOCKET s, sockaddr* address, int* length);
int getpeername(SOCKET s, sockaddr* address, int* length);

// Address conversions (network byte order), as the system gives them.
std::uint32_t inet_addr(const char* text);
// The dotted form in a buffer of the calling thread.
const char* inet_ntoa(in_addr address);
int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
void freeaddrinfo(addrinfo* result);

WSAEVENT WSACreateEvent();
BOOL WSACloseEvent(WSAEVENT event);
// Selects the events of the mask on the socket (0 ends the selection).
int WSAEventSelect(SOCKET s, WSAEVENT event, long mask);
// Index (WSA_WAIT_EVENT_0 + i) of the first event with network events, WSA_WAIT_TIMEOUT
// when none has any within the time-out (milliseconds), WSA_WAIT_FAILED with the error
// (ERROR_INVALID_PARAMETER for a count of 0 or above 64, ERROR_INVALID_HANDLE for a null
// event, WSANOTINITIALISED before start-up). Waits of more than 0 ms poll every millisecond.
DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout, BOOL alertable);
// The events found since the last call (and now), with their error codes; clears them.
int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, WSANETWORKEVENTS* events);

}  // namespace Winsock
