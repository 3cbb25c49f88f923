/*
 * Runs a datagram socket through a table of socket calls, so one body of code serves Winsock, the
 * platform's secure datagrams and, through VDPSocket, its voice-and-data protocol. A non-zero
 * message limit marks the platform variants and switches the steps that differ, such as sizing
 * messages, a failed Bind and waiting. Initialize brings up handle, event and message buffer on
 * first use, though SetOption may have made the handle earlier. WaitEvents clears the would-block
 * flags once traffic may flow again. The factories at the end pair a socket with a stream factory
 * and wrap it when a QVDP flag is given.
 */
#include "ClassLibrary/Extended/Network/Source/Win32/Win32UDPSocket.h"

#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Network/Source/Common/Qvdp/QVDPSocket.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/Win32/Win32TCPSocket.h"
#include "Platform/Live/XLiveNet.h"

namespace TLNWD {

namespace {

// Entries fill UDPSocketCalls by position, so a change to its field order must be made in all
// three tables. Protocol 0 lets Winsock pick UDP for SOCK_DGRAM. CloseHandle recognises a Winsock
// socket by the address of this table, so a copy of it would not be treated the same.
const UDPSocketCalls kWinsockCalls = {
    Winsock::socket,         0,
    Winsock::closesocket,    Winsock::setsockopt,    Winsock::getsockopt,     Winsock::getsockname,
    Winsock::bind,           Winsock::recvfrom,      Winsock::sendto,         Winsock::WSAGetLastError,
    Winsock::WSACreateEvent, Winsock::WSACloseEvent, Winsock::WSAEventSelect, Winsock::WSAWaitForMultipleEvents,
};

const UDPSocketCalls kPlatformCalls = {
    XSocketCreate,    IPPROTO_UDP,
    XSocketClose,     XSocketSetSockOpt,   XSocketGetSockOpt,   XSocketGetSockName,
    XSocketBind,      XSocketRecvFrom,     XSocketSendTo,       XWSAGetLastError,
    XWSACreateEvent,  XWSACloseEvent,      XWSAEventSelect,     XWSAWaitForMultipleEvents,
};

// Differs from kPlatformCalls in the protocol alone.
const UDPSocketCalls kPlatformVdpCalls = {
    XSocketCreate,    IPPROTO_VDP,
    XSocketClose,     XSocketSetSockOpt,   XSocketGetSockOpt,   XSocketGetSockName,
    XSocketBind,      XSocketRecvFrom,     XSocketSendTo,       XWSAGetLastError,
    XWSACreateEvent,  XWSACloseEvent,      XWSAEventSelect,     XWSAWaitForMultipleEvents,
};

}  // namespace

const UDPSocketCalls& Win32UDPSocket::PlatformCalls(bool voiceAndData) {
  return voiceAndData ? kPlatformVdpCalls : kPlatformCalls;
}

Win32UDPSocket::Win32UDPSocket(IOStreamFactory* factory) : UDPSocketBase(factory), calls_(&kWinsockCalls) {}

// Keeps only the address of the table, which must therefore outlive the socket. A limit of 0 would
// select the Winsock paths in Initialize, Bind and WaitEvents, so platform sockets must pass a
// real one.
Win32UDPSocket::Win32UDPSocket(IOStreamFactory* factory, const UDPSocketCalls& calls, tl_uint32 messageLimit)
    : UDPSocketBase(factory), calls_(&calls), messageLimit_(messageLimit) {}

Xbox360UDPSocket::Xbox360UDPSocket(IOStreamFactory* factory)
    : Win32UDPSocket(factory, kPlatformCalls, kMaxMessageSize) {}

Win32UDPSocket::~Win32UDPSocket() {
  TLScopedLock guard(lockA_);
  // Virtual calls made from here reach this class's versions, because the derived part of the
  // object is already destroyed.
  CloseAll(true);
  // A handle made by SetOption alone outlives close-all.
  CloseHandle();
}

// Makes the handle once and then reuses it, since Initialize and SetOption may come here in either
// order. The event is left to Initialize.
bool Win32UDPSocket::CreateHandle() {
  if (handle_ != INVALID_SOCKET) return true;
  handle_ = calls_->socket(AF_INET, SOCK_DGRAM, calls_->protocol);
  if (handle_ == INVALID_SOCKET) {
    calls_->lastError();
    return false;
  }
  // This is a request only: the results are ignored, and the sizes the system really granted are
  // read back below.
  int wanted = 0x10000;
  calls_->setsockopt(handle_, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&wanted), sizeof wanted);
  calls_->setsockopt(handle_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&wanted), sizeof wanted);
  int size = 0;
  int length = sizeof size;
  bool ok = calls_->getsockopt(handle_, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&size), &length) == 0;
  // The granted size counts only below kChannelBufferLimit (16384). A report of 8192 gives 8192,
  // while 65536, zero, a negative size or a failed query gives 16384.
  sendBufferSize_ = ok && size > 0 && static_cast<tl_uint32>(size) < kChannelBufferLimit ? size : kChannelBufferLimit;
  // getsockopt writes to the length as well, so it is set anew before the second query.
  length = sizeof size;
  ok = calls_->getsockopt(handle_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), &length) == 0;
  receiveBufferSize_ =
      ok && size > 0 && static_cast<tl_uint32>(size) < kChannelBufferLimit ? size : kChannelBufferLimit;
  return true;
}

// The flag kInitialized goes on last, so after a failure half way the next call tries again and
// reuses whatever handle, event and buffer are still there.
bool Win32UDPSocket::Initialize() {
  if (flags_ & kInitialized) return true;
  bool ready = CreateHandle();
  if (ready && event_ == WSA_INVALID_EVENT) {
    event_ = calls_->createEvent();
    ready = event_ != WSA_INVALID_EVENT;
  }
  // Selecting events also puts a Winsock handle into non-blocking mode, which keeps later sends
  // and receives from stalling the caller.
  if (ready) ready = calls_->eventSelect(handle_, event_, FD_READ | FD_WRITE) == 0;
  if (!ready) {
    calls_->lastError();
    // This also drops a handle that SetOption made earlier, together with the options set on it.
    // The flags describing the old handle go with it, so a retry starts from an unbound socket.
    CloseHandle();
    flags_ &= ~static_cast<tl_uint32>(kSendWouldBlock | kReceiveWouldBlock | kBound);
    return false;
  }
  // A message size set through SetOption before the first Initialize has already made the buffer,
  // and that choice is kept.
  if (!buffer_) {
    int size = static_cast<int>(messageLimit_);
    int length = sizeof size;
    if (!messageLimit_ &&
        (calls_->getsockopt(handle_, SOL_SOCKET, SO_MAX_MSG_SIZE, reinterpret_cast<char*>(&size), &length) != 0 ||
         size <= 0))
      size = kFallbackMessageSize;
    // The call is virtual. VDPSocket's version takes a payload size and cuts the limit passed
    // here, kMaxPayload + kLengthSize, back to kMaxPayload before adding the length word again.
    if (!SetMaxMessageSize(static_cast<tl_uint32>(size))) return false;
  } else if (maxMessageSize_ == 0) {
    TL_PANIC("Max message size is 0 when temporary buffer is not NULL.");
  }
  int on = 1;
  if (broadcast_ &&
      calls_->setsockopt(handle_, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0)
    TL_PANIC("Could not set socket to allow broadcasting.");
  {
    // Reserving may move the channel array, so it happens under lock B, which VDPSocket's Acquire
    // and Release methods hold while they look up a channel. Bind already holds lock A here, so
    // the order is A, then B.
    TLScopedLock guard(lockB_);
    channels_.reserve(8);
  }
  flags_ |= kInitialized;
  return true;
}

// Clamps the size to the fixed limit or, without one, to what the handle reports: 2000 on an
// Xbox360UDPSocket becomes 1232. Without a fixed limit a handle must exist, else the call fails.
// Zero skips the limit and goes straight to SetMessageBuffer.
bool Win32UDPSocket::SetMaxMessageSize(tl_uint32 size) {
  if (size == 0) return SetMessageBuffer(0);
  int limit = static_cast<int>(messageLimit_);
  int length = sizeof limit;
  if (!messageLimit_ &&
      (handle_ == INVALID_SOCKET ||
       calls_->getsockopt(handle_, SOL_SOCKET, SO_MAX_MSG_SIZE, reinterpret_cast<char*>(&limit), &length) != 0 ||
       limit <= 0))
    return false;
  if (!SetMessageBuffer(std::min(size, static_cast<tl_uint32>(limit)))) return false;
  ApplyMaxPacketSize(maxMessageSize_);
  return true;
}

// Takes address and port in host byte order; address 0 means any and port 0 lets the system
// choose. A socket that is already bound refuses a second Bind.
bool Win32UDPSocket::Bind(tl_uint32 address, tl_uint16 port) {
  TLScopedLock guard(lockA_);
  if (!Initialize() || (flags_ & kBound)) return false;
  sockaddr_in wanted{};
  wanted.sin_family = AF_INET;
  wanted.sin_port = htons(port);
  wanted.sin_addr.s_addr = htonl(address);
  if (calls_->bind(handle_, reinterpret_cast<const sockaddr*>(&wanted), sizeof wanted) != 0) {
    calls_->lastError();
    // A Winsock handle stays open after the failure, so the caller may try Bind again with another
    // port.
    if (messageLimit_) CloseAll(true);  // the platform socket closes
    return false;
  }
  flags_ |= kBound;
  // This is the requested name, in which port or address may still be 0. Clearing localNamed_
  // makes RefreshLocal ask the handle in those cases.
  local_ = wanted;
  localNamed_ = false;
  return true;
}

void Win32UDPSocket::RefreshLocal() {
  // A datagram socket is never connected, so once it has a port its name stays: bound to
  // any address, it is asked once, not with every event.
  if (local_.sin_port != 0 && (local_.sin_addr.s_addr != 0 || localNamed_)) return;
  sockaddr_in named{};
  int length = sizeof named;
  if (calls_->getsockname(handle_, reinterpret_cast<sockaddr*>(&named), &length) == 0) {
    local_ = named;
    // A name without a port is not final, because the system may still assign one at the first
    // send.
    localNamed_ = named.sin_port != 0;
  }
}

void Win32UDPSocket::GetLocalAddress(tl_uint32* address, tl_int32) {
  TLScopedLock guard(lockA_);
  if (!address) return;
  *address = 0;
  if (!(flags_ & kInitialized)) return;
  RefreshLocal();
  *address = ntohl(local_.sin_addr.s_addr);
}

tl_uint16 Win32UDPSocket::GetLocalPort(tl_int32) {
  TLScopedLock guard(lockA_);
  if (!(flags_ & kInitialized)) return 0;
  RefreshLocal();
  return ntohs(local_.sin_port);
}

// Events are raised with lock A held.
void Win32UDPSocket::GetEventLocal(tl_uint32* address, tl_uint16* port) {
  *address = 0;
  *port = 0;
  if (!(flags_ & kInitialized)) return;
  RefreshLocal();
  *address = ntohl(local_.sin_addr.s_addr);
  *port = ntohs(local_.sin_port);
}

// Returns the cached name in network byte order without refreshing it, so a port chosen by the
// system shows up only after RefreshLocal has run.
sockaddr_in Win32UDPSocket::GetLocalSockAddr() {
  TLScopedLock guard(lockA_);
  return local_;
}

bool Win32UDPSocket::GetOption(tl_int32 kind, void* value, tl_int32* length) {
  TLScopedLock guard(lockA_);
  if (!value || !length || handle_ == INVALID_SOCKET) return false;
  bool result = false;
  // The return value tells whether the kind was dealt with there, and result holds the outcome.
  // Other kinds go on to the handle.
  if (GetMemoryOption(kind, value, length, &result)) return result;
  if (kind == kOptionMaxMessageSize) {
    // Still no message buffer: the handle's own limit.
    if (*length < 4) {
      *length = 4;
      // The length now tells the caller how many bytes are needed.
      return false;
    }
    *length = 4;
    int size = 0;
    int got = sizeof size;
    if (calls_->getsockopt(handle_, SOL_SOCKET, SO_MAX_MSG_SIZE, reinterpret_cast<char*>(&size), &got) != 0)
      return false;
    std::memcpy(value, &size, 4);
    return true;
  }
  return GetSocketHandleOption(handle_, kind, value, length);
}

bool Win32UDPSocket::SetOption(tl_int32 kind, const void* value, tl_int32* length) {
  TLScopedLock guard(lockA_);
  if (!value || !length) return false;
  // Even options kept in memory create the handle first, so they fail when no socket can be made.
  if (!CreateHandle()) return false;
  if (kind == kOptionMaxMessageSize) {
    // The caller's length is saved before it is overwritten with the needed size, which is
    // reported on success and failure alike.
    tl_int32 given = *length;
    *length = 4;
    if (given < 4) return false;
    tl_uint32 size;
    std::memcpy(&size, value, 4);
    return SetMaxMessageSize(size);
  }
  bool result = false;
  if (SetMemoryOption(kind, value, length, &result)) return result;
  return SetSocketHandleOption(handle_, kind, value, length);
}

tl_int32 Win32UDPSocket::SendDatagram(const void* data, tl_uint32 length, const sockaddr_in& address,
                                      tl_int32* error) {
  int sent = calls_->sendto(handle_, static_cast<const char*>(data), static_cast<int>(length), 0,
                             reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (sent == SOCKET_ERROR) {
    *error = calls_->lastError();
    return -1;
  }
  return sent;
}

// One datagram per call. A receive of two at once (the datagram and the look behind it in
// one system call) costs more here than a datagram and an empty receive, so the loop's
// closing would-block stays a receive of its own.
tl_int32 Win32UDPSocket::ReceiveDatagram(void* buffer, tl_uint32 capacity, sockaddr_in* source, tl_int32* error) {
  int fromLength = sizeof *source;
  int got = calls_->recvfrom(handle_, static_cast<char*>(buffer), static_cast<int>(capacity), 0,
                              reinterpret_cast<sockaddr*>(source), &fromLength);
  if (got == SOCKET_ERROR) {
    *error = calls_->lastError();
    return -1;
  }
  return got;
}

bool Win32UDPSocket::WaitEvents() {
  if (!messageLimit_ && !(flags_ & kSendWouldBlock)) {
    // Only whether a datagram waits is in question, and the receive itself tells that for
    // the price of the wait: the receive loop tries at once and a would-block marks the
    // socket again. A socket the system no longer serves fails there as it fails here.
    flags_ &= ~static_cast<tl_uint32>(kReceiveWouldBlock);
    return true;
  }
  // A timeout of 0 makes this a poll that returns at once.
  DWORD waited = calls_->wait(1, &event_, 0, 0, 0);
  if (waited == WSA_WAIT_FAILED) {
    int error = calls_->lastError();
    // These five codes report the socket as unusable; after other wait errors the flags stay as
    // they are and the caller carries on.
    return !(error == 6 || error == 8 || error == 87 || error == 10036 || error == 10093);
  }
  if (waited == WSA_WAIT_IO_COMPLETION || waited == WSA_WAIT_TIMEOUT) return true;
  if (messageLimit_) {
    // The platform's wait tells only that the event is signalled.
    if (waited != WSA_WAIT_EVENT_0) TL_PANIC("Logical error. XWSAWaitForMultipleEvents() returned unknown value.");
    flags_ &= ~static_cast<tl_uint32>(kReceiveWouldBlock | kSendWouldBlock);
    return true;
  }
  WSANETWORKEVENTS events{};
  // Reached without a message limit only, hence the direct Winsock call. It fetches the recorded
  // events and resets event_ in one step, so the next poll does not see the same signal again.
  if (Winsock::WSAEnumNetworkEvents(handle_, event_, &events) != 0) return true;
  if (events.lNetworkEvents & FD_READ) flags_ &= ~static_cast<tl_uint32>(kReceiveWouldBlock);
  if (events.lNetworkEvents & FD_WRITE) flags_ &= ~static_cast<tl_uint32>(kSendWouldBlock);
  return true;
}

void Win32UDPSocket::CloseHandle() {
  if (handle_ != INVALID_SOCKET) {
    // The tables are compared by address. CloseSocketHandle belongs to the Winsock layer, so
    // platform handles go back through their own table.
    if (calls_ == &kWinsockCalls)  // retried while the system is busy
      CloseSocketHandle(handle_);
    else
      calls_->closesocket(handle_);
  }
  handle_ = INVALID_SOCKET;
  if (event_ != WSA_INVALID_EVENT) calls_->closeEvent(event_);
  event_ = WSA_INVALID_EVENT;
  // Forgetting the name keeps a later handle from being reported under the old address. The flags
  // are left to the caller, as Initialize shows.
  local_ = sockaddr_in{};
  localNamed_ = false;
}

}  // namespace TLNWD

namespace TLNWD {

// Running out of memory panics here, whereas WinLiveUDPSocketFactory returns null. The refused
// flags are tested before anything is allocated, so that exit has nothing to release.
TLNW::TLSocket* UDPSocketFactory::CreateSocket(tl_uint32 flags) {
  if (flags & TLNW::kCreateRefusedMask) return nullptr;
  const bool reliable = (flags & (TLNW::kCreateQvdp | TLNW::kCreateQvdpUnordered)) != 0;
  IOStreamFactory* streams = reliable ? static_cast<IOStreamFactory*>(NetworkNew<QVDPIOStreamFactory>(8))
                                      : NetworkNew<UDPIOStreamFactory>(alignof(UDPIOStreamFactory));
  if (!streams && reliable) TL_PANIC("Could not qvdp stream factory allocate. out of memory.");
  if (!streams) TL_PANIC("Could not udp stream factory allocate. out of memory.");
  Win32UDPSocket* socket = NetworkNew<Win32UDPSocket>(alignof(Win32UDPSocket), streams);
  if (!socket) {
    // No socket exists to take over the stream factory, so it is still this function's to delete.
    NetworkDelete(streams);
    TL_PANIC("Could not allocate. out of memory.");
  }
  return reliable ? MakeQvdpSocket(socket, flags, true) : socket;
}

TLNW::TLSocket* WinLiveUDPSocketFactory::CreateSocket(tl_uint32 flags) {
  if (flags & TLNW::kCreateRefusedMask) return nullptr;
  const bool reliable = (flags & (TLNW::kCreateQvdp | TLNW::kCreateQvdpUnordered)) != 0;
  IOStreamFactory* streams = reliable ? static_cast<IOStreamFactory*>(NetworkNew<QVDPIOStreamFactory>(8))
                                      : NetworkNew<UDPIOStreamFactory>(alignof(UDPIOStreamFactory));
  if (!streams) return nullptr;
  // The socket limits messages to 1232 bytes and closes itself when Bind fails, unlike the one
  // UDPSocketFactory makes.
  Xbox360UDPSocket* socket = NetworkNew<Xbox360UDPSocket>(alignof(Xbox360UDPSocket), streams);
  if (!socket) {
    NetworkDelete(streams);
    return nullptr;
  }
  return reliable ? MakeQvdpSocket(socket, flags, false) : socket;
}

}  // namespace TLNWD
