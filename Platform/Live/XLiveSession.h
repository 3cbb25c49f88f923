// The online platform's session, quality-of-service, key and address calls, served by a
// local session service.
//
// The service (LiveSessionService) keeps sessions, their members, the users it knows
// and their contexts and properties in memory. One instance of the program uses it in
// process; several instances share one broker (XLiveBrokerServe) reached over a TCP
// socket on 127.0.0.1: when GLOAMWARD_LIVE_BROKER names a port ("127.0.0.1:PORT" or
// "PORT"), every call of this file is a request to that broker. The service is meant for
// local play and tests; it neither authenticates nor encrypts anything.
//
// The instance's identity: GLOAMWARD_LIVE_USER = "XUID,NAME" (XUID in hexadecimal,
// non-zero; NAME printable ASCII, at most 16 characters) signs user 0 in to the online
// service (status 2) under that id and name; GLOAMWARD_LIVE_ADDRESS = N (2 to 254) makes
// the title's network address 127.0.0.N with the card address 02 00 00 00 00 N.
//
// Asynchronous calls take an XOVERLAPPED record and answer ERROR_IO_PENDING; the record's
// status (InternalLow) stays ERROR_IO_PENDING until the call completes (at once in
// process, on the broker client's thread otherwise), then holds the result, which
// XGetOverlappedExtendedError also answers. Outputs of an asynchronous call are written
// before its status changes, so the caller's buffers must stay alive until then or
// until XCancelOverlapped succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Live/XLive.h"
#include "Platform/Net/Winsock.h"

// ---- overlapped records ----

// The result of a completed call (its status when not completed).
DWORD XGetOverlappedExtendedError(XOVERLAPPED* overlapped);
// Cancels a pending call: ERROR_SUCCESS, its outputs are never written and the status
// becomes ERROR_CANCELLED (1223); ERROR_NOT_FOUND (1168) when nothing is pending for it.
DWORD XCancelOverlapped(XOVERLAPPED* overlapped);
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_NOT_FOUND = 1168;

// Test controls: while held, asynchronous calls stay pending (their requests are made
// when released); while refused, XCancelOverlapped answers ERROR_ACCESS_DENIED.
void XLiveLocalHoldCompletions(BOOL hold);
void XLiveLocalRefuseCancel(BOOL refuse);
// The count a user lookup answers with (0xFFFFFFFF: the true count), to exercise callers
// that must check it.
void XLiveLocalSetFindUsersAnswerCount(DWORD count);
// The overlapped calls made since the last reset (held ones included).
DWORD XLiveLocalCountOverlappedCalls();

// ---- sessions ----

constexpr DWORD XSESSION_CREATE_HOST = 0x00000001;
constexpr DWORD XSESSION_CREATE_USES_PEER_NETWORK = 0x00000004;
constexpr DWORD XSESSION_CREATE_USES_MATCHMAKING = 0x00000008;
constexpr DWORD XSESSION_CREATE_USES_ARBITRATION = 0x00000010;
// Alone (no other flag, no session id in the information): a session only for writing
// statistics, which no search finds.
constexpr DWORD XSESSION_CREATE_STATISTICS = 0x00000004;
// The contexts and properties of the session search results the service sets itself:
// the host's name (a text) and the host's user id.
constexpr DWORD XPROPERTY_HOST_NAME = 0x40008109;
constexpr DWORD XPROPERTY_HOST_XUID = 0x20008107;
// A rule of one of the title's search queries (the online service keeps them with the
// title's configuration; here the title gives them with XLiveLocalSetSearchQuery and each
// search carries its query's rules). A session found by the query passes every rule:
//   XLIVE_RULE_PROPERTY    its property sessionId equals the search's property searchId;
//   XLIVE_RULE_VALUE       its property sessionId is the integer value;
//   XLIVE_RULE_HOST_NAME   its host's name (16 bytes, zero-padded) equals the search's
//                          int64 properties searchId (bytes 0-7) and searchId2 (8-15);
//   XLIVE_RULE_SLOTS       its public and private slots together are value.
// A missing property fails its rule. Queries without rules filter by contexts only.
constexpr DWORD XLIVE_RULE_PROPERTY = 1;
constexpr DWORD XLIVE_RULE_VALUE = 2;
constexpr DWORD XLIVE_RULE_HOST_NAME = 3;
constexpr DWORD XLIVE_RULE_SLOTS = 4;
struct XLIVE_SEARCH_RULE {
  DWORD kind;
  DWORD sessionId;
  DWORD searchId;
  DWORD searchId2;
  LONGLONG value;
};
constexpr DWORD XLIVE_MAX_SEARCH_RULES = 16;
// Replaces the rules of the query (none: the query filters by contexts only);
// ERROR_INVALID_PARAMETER for more than XLIVE_MAX_SEARCH_RULES or an unknown kind.
DWORD XLiveLocalSetSearchQuery(DWORD procedureIndex, DWORD ruleCount, const XLIVE_SEARCH_RULE* rules);
// The largest counts the service accepts in one request.
constexpr DWORD XSESSION_MAX_SLOTS = 64;
constexpr DWORD XSESSION_MAX_VALUES = 16;
constexpr DWORD XSESSION_MAX_RESULTS = 64;
constexpr DWORD XSESSION_MAX_USERS = 100;
// The most clients the broker serves at once.
constexpr DWORD XLIVE_BROKER_MAX_CLIENTS = 64;

// With XSESSION_CREATE_HOST (or XSESSION_CREATE_STATISTICS alone): creates a session for
// the signed-in user and fills its information, nonce and handle. Without it: a handle to
// the existing session whose id
// the given information carries (ERROR_INVALID_HANDLE when there is none), as a member
// joining it uses; deleting that handle leaves the session.
DWORD XSessionCreate(DWORD flags, DWORD userIndex, DWORD publicSlots, DWORD privateSlots, ULONGLONG* nonce,
                     XSESSION_INFO* info, XOVERLAPPED* overlapped, HANDLE* session);
DWORD XSessionDelete(HANDLE session, XOVERLAPPED* overlapped);
DWORD XSessionStart(HANDLE session, DWORD flags, XOVERLAPPED* overlapped);
DWORD XSessionEnd(HANDLE session, XOVERLAPPED* overlapped);
DWORD XSessionModify(HANDLE session, DWORD flags, DWORD publicSlots, DWORD privateSlots, XOVERLAPPED* overlapped);
DWORD XSessionJoinRemote(HANDLE session, DWORD count, const XUID* ids, const BOOL* privateSlots,
                         XOVERLAPPED* overlapped);
DWORD XSessionJoinLocal(HANDLE session, DWORD count, const DWORD* userIndices, const BOOL* privateSlots,
                        XOVERLAPPED* overlapped);
DWORD XSessionLeaveRemote(HANDLE session, DWORD count, const XUID* ids, XOVERLAPPED* overlapped);
DWORD XSessionLeaveLocal(HANDLE session, DWORD count, const DWORD* userIndices, XOVERLAPPED* overlapped);
// userIndex 254: follow the host whose information is given; otherwise the user becomes
// host and the information is filled.
DWORD XSessionMigrateHost(HANDLE session, DWORD userIndex, XSESSION_INFO* info, XOVERLAPPED* overlapped);
// The registrants: a header (count, pointer) and one record per member.
struct XSESSION_REGISTRANT {
  ULONGLONG qwMachineID;
  DWORD bTrustworthiness;
  DWORD bNumUsers;
  XUID* rgUsers;
};
struct XSESSION_REGISTRATION_RESULTS {
  DWORD wNumRegistrants;
  XSESSION_REGISTRANT* rgRegistrants;
};
// With results null or *resultsSize too small: *resultsSize = the bytes needed and
// ERROR_INSUFFICIENT_BUFFER (also asynchronous calls answer it at once).
DWORD XSessionArbitrationRegister(HANDLE session, DWORD flags, ULONGLONG nonce, DWORD* resultsSize,
                                  XSESSION_REGISTRATION_RESULTS* results, XOVERLAPPED* overlapped);
// Synchronous (overlapped null). The sessions (the caller's own too) whose contexts agree
// with the given ones, at most resultsWanted, each with the host-name and host-id
// properties. With results null or *resultsSize too small: the bytes needed and
// ERROR_INSUFFICIENT_BUFFER.
DWORD XSessionSearch(DWORD procedureIndex, DWORD userIndex, DWORD resultsWanted, WORD propertyCount,
                     WORD contextCount, const XUSER_PROPERTY* properties, const XUSER_CONTEXT* contexts,
                     DWORD* resultsSize, XSESSION_SEARCHRESULT_HEADER* results, XOVERLAPPED* overlapped);

// The user's context and property values the next session it creates carries.
DWORD XUserSetContextEx(DWORD userIndex, DWORD contextId, DWORD value, XOVERLAPPED* overlapped);
DWORD XUserSetPropertyEx(DWORD userIndex, DWORD propertyId, DWORD size, const void* value, XOVERLAPPED* overlapped);

// ---- quality of service ----

struct XNQOSINFO {
  std::uint8_t bFlags;
  std::uint8_t bReserved;
  std::uint16_t cProbesXmit;
  std::uint16_t cProbesRecv;
  std::uint16_t cbData;
  std::uint8_t* pbData;
  std::uint16_t wRttMinInMsecs;
  std::uint16_t wRttMedInMsecs;
  DWORD dwUpBitsPerSec;
  DWORD dwDnBitsPerSec;
};
struct XNQOS {
  DWORD cxnqos;
  DWORD cxnqosPending;
  XNQOSINFO axnqosinfo[1];
};
constexpr std::uint8_t XNET_XNQOSINFO_COMPLETE = 0x01;
constexpr std::uint8_t XNET_XNQOSINFO_TARGET_CONTACTED = 0x02;
constexpr DWORD XNET_QOS_LISTEN_ENABLE = 0x01;
constexpr DWORD XNET_QOS_LISTEN_DISABLE = 0x02;
constexpr DWORD XNET_QOS_LISTEN_SET_DATA = 0x04;
constexpr DWORD XNET_QOS_LISTEN_RELEASE = 0x10;
// The answer data of this instance for the session id (at most 512 bytes).
int XNetQosListen(const std::uint8_t* sessionId, const std::uint8_t* data, DWORD size, DWORD bitsPerSecond,
                  DWORD flags);
// Measures the hosts at once: every target answers complete, contacted, a round trip of
// 1 ms and the data its host listens with (none when it does not listen).
int XNetQosLookup(DWORD count, const XNADDR* const* addresses, const std::uint8_t* const* sessionIds,
                  const std::uint8_t* const* keys, DWORD serviceCount, const void* serviceIds,
                  const DWORD* serviceFlags, DWORD probes, DWORD bitsPerSecond, DWORD flags, WSAEVENT event,
                  XNQOS** result);
int XNetQosServiceLookup(DWORD flags, WSAEVENT event, XNQOS** result);
int XNetQosRelease(XNQOS* qos);

// ---- keys and addresses ----

// A session id (8 bytes, bit 0 of byte 0 clear) and a 16-byte key from random bytes.
int XNetCreateKey(std::uint8_t* sessionId, std::uint8_t* key);
int XNetRegisterKey(const std::uint8_t* sessionId, const std::uint8_t* key);
int XNetUnregisterKey(const std::uint8_t* sessionId);
// The IPv4 address (network order) of an address record: its 127.0.0.N.
int XNetXnAddrToInAddr(const XNADDR* address, const std::uint8_t* sessionId, in_addr* result);
// The address record and the session id an address was made from; on a local network
// (XLiveLocalSetLocalNetwork), for an address not made so among 127.0.0.1 to 127.0.0.8,
// the record of the title there (XLiveLocalTitleAddressAt) with a zero session id.
int XNetInAddrToXnAddr(in_addr address, XNADDR* result, std::uint8_t* sessionId);
int XNetUnregisterInAddr(in_addr address);
// Whether this machine plays on a local network (off by default): the loopback addresses
// 127.0.0.1 to 127.0.0.8 stand for the titles of a local network then.
void XLiveLocalSetLocalNetwork(BOOL on);

// ---- the service ----

// Whether calls go to a broker (GLOAMWARD_LIVE_BROKER set) and whether it is connected.
BOOL XLiveLocalUsesBroker();
// Serves the broker on 127.0.0.1:port (0: any free port, told through *boundPort and
// onListening once it listens) until XLiveBrokerStop; false when the socket cannot be
// had. Only clients from 127.0.0.0/8 are served; a client's users leave their sessions
// when its connection ends.
bool XLiveBrokerServe(std::uint16_t port, std::uint16_t* boundPort, void (*onListening)(std::uint16_t) = nullptr);
void XLiveBrokerStop();
// The members and sessions the broker (or the in-process service) holds.
DWORD XLiveLocalCountSessions();
// Drops every session and the in-process user table; the identity is read again.
void XLiveLocalResetSessions();

// The request reader of the service, as the broker uses it on a client's bytes: handles
// one request body of the given kind for the given client and appends the reply body.
// Every count, size and text is checked; a malformed request answers
// ERROR_INVALID_PARAMETER and changes nothing.
namespace xlive_session {
DWORD HandleRequest(std::uint32_t client, std::uint8_t kind, const std::uint8_t* body, std::size_t size,
                    std::vector<std::uint8_t>& reply);
// Forgets a client: its users leave every session they are in; sessions it hosts end.
void DropClient(std::uint32_t client);
}  // namespace xlive_session
