/*
 * Carries TCP over non-blocking Winsock sockets: buffered input and output streams, a polled
 * connection socket, a listening socket and the factory that makes them. SetUp gives a connection
 * its handle, event and streams, and Update then moves bytes between the stream buffers and
 * Winsock and turns network events into state changes. Reads and writes by the owner touch just
 * the buffers, so Update must be called regularly for data to flow. Closing has two stages: Close
 * sends what is pending and shuts the sending side, while FullClose gives up the handle once the
 * peer has finished too. Stream buffers and accepted sockets come from the network service's
 * allocator, so the service has to be running.
 */
#include "ClassLibrary/Extended/Network/Source/Win32/Win32TCPSocket.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Network/Source/Common/SockAddress.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/TLSocketFactories.h"

namespace TLNW {

TLSocketOptionMapping GetSocketOptionMapping(tl_int32 kind) {
  // The position in the table is the option kind, so entries can't be inserted, removed or
  // reordered without renumbering the kinds callers pass. For example kind 15 gives TCP_NODELAY
  // and kind 24 gives FIONBIO. Kind 13 has no option, and its unmapped entry keeps the later ones
  // in place.
  static const TLSocketOptionMapping table[] = {
      {SOL_SOCKET, SO_BROADCAST},
      {SOL_SOCKET, SO_CONDITIONAL_ACCEPT},
      {SOL_SOCKET, SO_DEBUG},
      {SOL_SOCKET, SO_DONTLINGER},
      {SOL_SOCKET, SO_DONTROUTE},
      {SOL_SOCKET, SO_GROUP_PRIORITY},
      {SOL_SOCKET, SO_KEEPALIVE},
      {SOL_SOCKET, SO_LINGER},
      {SOL_SOCKET, SO_OOBINLINE},
      {SOL_SOCKET, SO_RCVBUF},
      {SOL_SOCKET, SO_REUSEADDR},
      {SOL_SOCKET, SO_EXCLUSIVEADDRUSE},
      {SOL_SOCKET, SO_SNDBUF},
      {kOptionUnmapped, 0},
      {SOL_SOCKET, SO_MAX_MSG_SIZE},
      {IPPROTO_TCP, TCP_NODELAY},
      {WSA_PLATFORM_OPTION_LEVEL, 0x4000},
      {WSA_PLATFORM_OPTION_LEVEL, 0x4001},
      {WSA_PLATFORM_OPTION_LEVEL, 0x4003},
      {WSA_PLATFORM_OPTION_LEVEL, 0x4002},
      {WSA_PLATFORM_OPTION_LEVEL, 0x4004},
      {WSA_PLATFORM_OPTION_LEVEL, 0x4005},
      {WSA_PLATFORM_OPTION_LEVEL, 0x400F},
      {WSA_PLATFORM_OPTION_LEVEL, 0x4010},
      {kOptionIoctl, static_cast<tl_int32>(FIONBIO)},
      {kOptionIoctl, static_cast<tl_int32>(FIONREAD)},
      {kOptionIoctl, static_cast<tl_int32>(SIOCATMARK)},
      {SOL_SOCKET, SO_ACCEPTCONN},
      {SOL_SOCKET, SO_RCVLOWAT},
      {SOL_SOCKET, SO_RCVTIMEO},
      {SOL_SOCKET, SO_SNDLOWAT},
      {SOL_SOCKET, SO_SNDTIMEO},
      {SOL_SOCKET, SO_TYPE},
  };
  // The table has 33 entries, 0 to 32; a kind outside that range is answered as unmapped instead
  // of indexing past it.
  if (kind < 0 || kind > kLastSocketOptionKind) return {kOptionUnmapped, 0};
  return table[kind];
}

}  // namespace TLNW

namespace TLNWD {
namespace {

// A busy system gets this many tries, 10 ms apart, to close or shut down a socket.
constexpr int kCloseRetries = 200;
// Used when Winsock can't tell the socket's buffer size or reports none.
constexpr tl_uint32 kDefaultStreamBuffer = 8192;

// Sizes a stream's buffer like the system's own buffer for that direction; option is SO_RCVBUF or
// SO_SNDBUF.
tl_uint32 BufferSize(SOCKET handle, int option) {
  int size = 0, length = sizeof size;
  if (Winsock::getsockopt(handle, SOL_SOCKET, option, reinterpret_cast<char*>(&size), &length) != 0 || size <= 0) {
    return kDefaultStreamBuffer;
  }
  return static_cast<tl_uint32>(size);
}

// Gives the buffer a fixed block of size bytes, dropping its earlier contents first. On failure
// the buffer stays released. The streams rely on the capacity not growing: a full buffer is what
// holds back the reader or the writer.
bool OpenBuffer(TLIO::TLStreamBuffer& buffer, tl_uint32 size) {
  buffer.Release();
  TLKR::TLAllocator* heap = GetNetworkService()->GetAllocator();
  if (!heap) return false;
  void* block = heap->Allocate(size);
  if (!block) return false;
  buffer.allocator = heap;
  buffer.data = static_cast<tl_uint8*>(block);
  buffer.capacity = size;
  buffer.growable = false;
  buffer.read = buffer.write = buffer.end = 0;
  return true;
}

}  // namespace

// Retries only the three errors that can pass; any other error ends the attempt at once. In the
// worst case the calling thread is held for 200 tries of 10 ms, about 2 seconds. An invalid handle
// is accepted, so clean-up paths can call this without a check.
void CloseSocketHandle(SOCKET handle) {
  if (handle == INVALID_SOCKET) return;
  for (int attempt = 0; attempt < kCloseRetries; ++attempt) {
    if (Winsock::closesocket(handle) == 0) return;
    int error = Winsock::WSAGetLastError();
    if (error != WSAEINTR && error != WSAEWOULDBLOCK && error != WSAEINPROGRESS) return;
    TLSleepMicroseconds(10000);
  }
  TLTrace("network: a socket could not be closed after %d tries", kCloseRetries);
}

bool GetSocketHandleOption(SOCKET handle, tl_int32 kind, void* value, tl_int32* length) {
  TLNW::TLSocketOptionMapping m = TLNW::GetSocketOptionMapping(kind);
  // The ioctl kinds 24 to 26 can be set but not queried through here.
  if (m.level == TLNW::kOptionUnmapped || m.level == TLNW::kOptionIoctl) return false;
  if (handle == INVALID_SOCKET || !value || !length) return false;
  return Winsock::getsockopt(handle, m.level, m.name, static_cast<char*>(value), length) == 0;
}

// The value and length pointers must not be null; both SetOption methods check them before
// calling.
bool SetSocketHandleOption(SOCKET handle, tl_int32 kind, const void* value, tl_int32* length) {
  TLNW::TLSocketOptionMapping m = TLNW::GetSocketOptionMapping(kind);
  if (m.level == TLNW::kOptionUnmapped) return false;
  if (m.level == TLNW::kOptionIoctl) {
    u_long argument = 0;
    // A caller may pass a 32-bit value even where u_long is wider. The argument starts at zero so
    // that the bytes not copied are defined.
    std::memcpy(&argument, value, *length >= static_cast<tl_int32>(sizeof argument) ? sizeof argument : sizeof(tl_uint32));
    if (Winsock::ioctlsocket(handle, m.name, &argument) != 0) {
      *length = 0;
      return false;
    }
    return true;
  }
  return Winsock::setsockopt(handle, m.level, m.name, static_cast<const char*>(value), *length) == 0;
}

// ---- streams ----

bool Win32TCPInputStream::Open(SOCKET handle) {
  if (!OpenBuffer(buffer_, BufferSize(handle, SO_RCVBUF))) return false;
  handle_ = handle;
  return true;
}

// Rewinds an empty buffer to the start, so the next receive has the whole capacity without moving
// bytes.
void Win32TCPInputStream::Settle() {
  if (buffer_.read == buffer_.write) buffer_.read = buffer_.write = buffer_.end = 0;
}

// Takes in what has arrived until the buffer is full, the system has no more or the connection
// ends. If the write position is at the end but bytes were read from the front, the rest is moved
// down first: with capacity 8192 and read at 3000, 5192 bytes move and 3000 become free.
void Win32TCPInputStream::Receive() {
  while (handle_ != INVALID_SOCKET && buffer_.data) {
    if (buffer_.write == buffer_.capacity) {
      if (buffer_.read == 0) return;  // full: the reader must take bytes first
      std::memmove(buffer_.data, buffer_.data + buffer_.read, buffer_.write - buffer_.read);
      buffer_.write -= buffer_.read;
      buffer_.read = 0;
      buffer_.end = buffer_.write;
    }
    int got = Winsock::recv(handle_, reinterpret_cast<char*>(buffer_.data + buffer_.write),
                            static_cast<int>(buffer_.capacity - buffer_.write), 0);
    if (got > 0) {
      // Compared before the write position advances, since the free room is computed from it. A
      // completely filled buffer may mean more is waiting, so the loop goes round again.
      const bool filled = static_cast<tl_uint32>(got) == buffer_.capacity - buffer_.write;
      buffer_.write += static_cast<tl_uint32>(got);
      buffer_.end = buffer_.write;
      // A short read took what had arrived: asking again now would only hear "would block".
      if (!filled) return;
      continue;
    }
    if (got == SOCKET_ERROR && Winsock::WSAGetLastError() == WSAEWOULDBLOCK) return;
    // The peer finished (or the connection broke): no more receiving, but the bytes
    // already buffered stay readable.
    handle_ = INVALID_SOCKET;
    return;
  }
}

tl_int32 Win32TCPInputStream::Read(void* buffer, tl_int32 count) {
  // Never waits and never calls Winsock: it hands out at most what Receive has buffered, so a
  // result of 0 does not by itself mean that the connection has ended.
  if (count <= 0 || !buffer) return 0;
  tl_uint32 n = GetRemaining();
  if (n > static_cast<tl_uint32>(count)) n = static_cast<tl_uint32>(count);
  if (n) std::memcpy(buffer, buffer_.data + buffer_.read, n);
  buffer_.read += n;
  Settle();
  return static_cast<tl_int32>(n);
}

tl_int64 Win32TCPInputStream::Skip(tl_int64 count) {
  if (count <= 0) return 0;
  tl_uint32 n = GetRemaining();
  // Compared in 64 bits; narrowing first would turn a count of 0x100000001 into 1.
  if (static_cast<tl_uint64>(count) < n) n = static_cast<tl_uint32>(count);
  buffer_.read += n;
  Settle();
  return n;
}

void Win32TCPInputStream::Close() {
  buffer_.Release();
  handle_ = INVALID_SOCKET;
}

bool Win32TCPOutputStream::Open(SOCKET handle) {
  if (!OpenBuffer(buffer_, BufferSize(handle, SO_SNDBUF))) return false;
  handle_ = handle;
  return true;
}

// Moves the unsent bytes to the front so that all free room lies in one piece behind them.
void Win32TCPOutputStream::Compact() {
  if (buffer_.read == 0) return;
  std::memmove(buffer_.data, buffer_.data + buffer_.read, buffer_.write - buffer_.read);
  buffer_.write -= buffer_.read;
  buffer_.read = 0;
  buffer_.end = buffer_.write;
}

// Only buffers, and may take fewer bytes than offered; the caller keeps the rest. For example,
// with capacity 8192, read 2000 and write 8000, a count of 1000 does not fit in the 192 bytes at
// the end. Compact moves the 6000 unsent bytes down, which leaves 2192 free, and all 1000 are
// stored.
tl_int32 Win32TCPOutputStream::Write(const void* data, tl_int32 count) {
  if (handle_ == INVALID_SOCKET || !buffer_.data || count <= 0 || !data) return 0;
  if (buffer_.capacity - buffer_.write < static_cast<tl_uint32>(count)) Compact();
  tl_uint32 n = buffer_.capacity - buffer_.write;
  if (n > static_cast<tl_uint32>(count)) n = static_cast<tl_uint32>(count);
  std::memcpy(buffer_.data + buffer_.write, data, n);
  buffer_.write += n;
  buffer_.end = buffer_.write;
  return static_cast<tl_int32>(n);
}

tl_uint32 Win32TCPOutputStream::GetWritableSize() {
  if (handle_ == INVALID_SOCKET || !buffer_.data) return 0;
  // Without this the answer would leave out the room in front of the unsent bytes.
  Compact();
  return buffer_.capacity - buffer_.write;
}

// Makes one send call and answers true only if bytes went out. False covers nothing pending, a
// full system buffer and a broken connection; the last also drops the stream's handle, after which
// Write accepts nothing.
bool Win32TCPOutputStream::Send() {
  if (handle_ == INVALID_SOCKET || !HasPending()) return false;
  int sent = Winsock::send(handle_, reinterpret_cast<const char*>(buffer_.data + buffer_.read),
                           static_cast<int>(buffer_.write - buffer_.read), 0);
  if (sent > 0) {
    buffer_.read += static_cast<tl_uint32>(sent);
    if (buffer_.read == buffer_.write) buffer_.read = buffer_.write = buffer_.end = 0;
    return true;
  }
  if (sent == SOCKET_ERROR && Winsock::WSAGetLastError() != WSAEWOULDBLOCK) handle_ = INVALID_SOCKET;
  return false;
}

// Ends because each successful Send removes at least one byte and a send that would block answers
// false. It may therefore leave bytes pending.
void Win32TCPOutputStream::Flush() {
  while (Send()) {
  }
}

void Win32TCPOutputStream::Close() {
  // A single attempt without waiting; bytes the system does not take now are lost with the buffer.
  // Win32TCPSocket::Close waits for them before it calls this.
  Flush();
  buffer_.Release();
  handle_ = INVALID_SOCKET;
}

// ---- connection socket ----

Win32TCPSocket::~Win32TCPSocket() { FullClose(); }

bool Win32TCPSocket::CreateHandle() {
  // An existing handle is reused, so options set before Bind or Connect apply to the socket that
  // is later connected.
  if (handle_ != INVALID_SOCKET) return true;
  handle_ = Winsock::socket(AF_INET, SOCK_STREAM, 0);
  return handle_ != INVALID_SOCKET;
}

// All or nothing: either handle, event and both streams are ready, or all are given up and a later
// call can start again. WSAEventSelect also makes the socket non-blocking, which Connect, Receive
// and Send depend on.
bool Win32TCPSocket::SetUp() {
  if (setUp_) return true;
  bool ok = CreateHandle();
  if (ok) {
    event_ = Winsock::WSACreateEvent();
    ok = event_ != WSA_INVALID_EVENT &&
         Winsock::WSAEventSelect(handle_, event_, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) == 0 &&
         input_.Open(handle_) && output_.Open(handle_);
  }
  if (!ok) {
    input_.Close();
    output_.Close();
    CloseSocketHandle(handle_);
    handle_ = INVALID_SOCKET;
    if (event_ != WSA_INVALID_EVENT) Winsock::WSACloseEvent(event_);
    event_ = WSA_INVALID_EVENT;
    return false;
  }
  setUp_ = true;
  return true;
}

// Takes ownership of the handle, even on failure: SetUp closes it when it can't finish, so the
// caller must not close it again.
bool Win32TCPSocket::Adopt(SOCKET handle, const sockaddr_in& peer) {
  FullClose();
  handle_ = handle;
  if (!SetUp()) return false;
  remote_ = peer;
  connected_ = true;
  return true;
}

bool Win32TCPSocket::Bind(tl_uint32 address, tl_uint16 port) {
  if (!SetUp()) return false;
  // An address is already recorded, from an earlier Bind or from GetLocalAddress.
  if (local_.sin_addr.s_addr != 0) return false;
  sockaddr_in a = MakeAddress(address, port);
  if (Winsock::bind(handle_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
  local_ = a;
  return true;
}

// Returns channel 0 once the attempt has started, not once it is connected. On a non-blocking
// socket the usual result is WSAEWOULDBLOCK; Update later sees FD_CONNECT and sets connected_, or
// fails the socket when the deadline passes. Calling again while an attempt is pending renews the
// deadline.
tl_int32 Win32TCPSocket::Connect(tl_uint32 address, tl_uint16 port) {
  if (address == 0 || port == 0 || connected_) return -1;
  if (!SetUp()) return -1;
  sockaddr_in a = MakeAddress(address, port);
  if (Winsock::connect(handle_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    remote_ = a;
    connected_ = true;
    return 0;
  }
  int error = Winsock::WSAGetLastError();
  if (error == WSAEWOULDBLOCK || error == WSAEALREADY || error == WSAEISCONN) {
    remote_ = a;
    connectDeadline_ = GetNetworkService()->GetTimeMs() + kConnectTimeoutMs;
    return 0;
  }
  return -1;
}

// Half-closes the connection and ignores the channel. It can hold the caller until the deadline
// while the output drains. The handle stays open so that Update can go on receiving until the peer
// finishes, and then calls FullClose.
bool Win32TCPSocket::Close(tl_int32) {
  if (!connected_) return true;
  // Sends what is buffered first; the peer gets a bounded time to take it.
  const tl_uint64 deadline = GetNetworkService()->GetTimeMs() + kConnectTimeoutMs;
  // Cleared before the work so that a further Close, such as the one inside FullClose, returns at
  // once. From here shuttingDown_ keeps Update receiving.
  connected_ = false;
  shuttingDown_ = true;
  while (output_.IsOpen() && output_.HasPending() && GetNetworkService()->GetTimeMs() < deadline) {
    if (!output_.Send()) TLSleepMicroseconds(1000);
  }
  output_.Close();
  int attempt = 0;
  while (Winsock::shutdown(handle_, SD_SEND) != 0 && Winsock::WSAGetLastError() == WSAEINPROGRESS) {
    if (++attempt >= kCloseRetries) {
      TLTrace("network: a socket could not be shut down after %d tries", kCloseRetries);
      break;
    }
    TLSleepMicroseconds(10000);
  }
  std::memset(&remote_, 0, sizeof remote_);
  std::memset(&local_, 0, sizeof local_);
  return true;
}

// Returns the object to its unused state, so that Connect or Adopt can set it up again. The input
// stream is deliberately left alone, because its buffered bytes may still be read.
void Win32TCPSocket::FullClose() {
  Close(-1);
  // Close returns early when there is no connection, so the output of a socket that was set up but
  // never connected is released here.
  output_.Close();
  if (handle_ != INVALID_SOCKET || event_ != WSA_INVALID_EVENT) {
    CloseSocketHandle(handle_);
    if (event_ != WSA_INVALID_EVENT) Winsock::WSACloseEvent(event_);
  }
  event_ = WSA_INVALID_EVENT;
  handle_ = INVALID_SOCKET;
  connected_ = false;
  shuttingDown_ = false;
  setUp_ = false;
  connectDeadline_ = 0;
  std::memset(&remote_, 0, sizeof remote_);
  std::memset(&local_, 0, sizeof local_);
}

bool Win32TCPSocket::Fail() {
  // What was received before the failure stays readable.
  output_.Close();
  // With the output already closed, the Close inside has nothing left to drain and does not wait
  // on a failed connection.
  FullClose();
  return false;
}

bool Win32TCPSocket::Update() {
  if (!setUp_) return false;
  if (connected_ || shuttingDown_) {
    // Done on every step, not just on events: bytes written since the last step raise no FD_WRITE,
    // and bytes left in Winsock by a full buffer need another try after the owner has read.
    output_.Flush();
    input_.Receive();
    // The input closes when the peer has finished or the connection broke; with the sending side
    // already shut, nothing remains to be done.
    if (shuttingDown_ && !input_.IsOpen()) {
      FullClose();
      return false;
    }
  }
  // A zero timeout makes this a poll, so Update never waits here.
  DWORD waited = Winsock::WSAWaitForMultipleEvents(1, &event_, 0, 0, 0);
  if (waited == WSA_WAIT_TIMEOUT || waited == WSA_WAIT_IO_COMPLETION) {
    // A deadline of 0 means that no connection attempt is being timed.
    if (connectDeadline_ && remote_.sin_addr.s_addr && !connected_ &&
        GetNetworkService()->GetTimeMs() > connectDeadline_) {
      connectDeadline_ = 0;
      return Fail();
    }
    return true;
  }
  if (waited == WSA_WAIT_FAILED) {
    int error = Winsock::WSAGetLastError();
    // These errors fail the socket; after others it stays alive and the next Update polls again.
    if (error == static_cast<int>(ERROR_INVALID_HANDLE) || error == static_cast<int>(ERROR_NOT_ENOUGH_MEMORY) ||
        error == static_cast<int>(ERROR_INVALID_PARAMETER) || error == WSAEINPROGRESS ||
        error == WSANOTINITIALISED) {
      return Fail();
    }
    return true;
  }
  WSANETWORKEVENTS events;
  // This also resets the event, so the next poll reports only news.
  if (Winsock::WSAEnumNetworkEvents(handle_, event_, &events) != 0) return true;
  if (events.lNetworkEvents & FD_CONNECT) {
    if (events.iErrorCode[FD_CONNECT_BIT] != 0) return Fail();
    connectDeadline_ = 0;
    connected_ = true;
  }
  // Handled before FD_READ: Close shuts only the sending side, so the last bytes can still be
  // received below. A later Update finds the input ended and finishes the socket.
  if (events.lNetworkEvents & FD_CLOSE) Close(-1);
  if (events.lNetworkEvents & FD_READ) input_.Receive();
  if (events.lNetworkEvents & FD_WRITE) output_.Flush();
  return true;
}

bool Win32TCPSocket::GetOption(tl_int32 kind, void* value, tl_int32* length) {
  return GetSocketHandleOption(handle_, kind, value, length);
}

bool Win32TCPSocket::SetOption(tl_int32 kind, const void* value, tl_int32* length) {
  if (!value || !length) return false;
  // Creates just the handle, so options can be set before Bind or Connect.
  if (!CreateHandle()) return false;
  return SetSocketHandleOption(handle_, kind, value, length);
}

void Win32TCPSocket::GetRemoteAddress(tl_uint32* address, tl_int32 channel) {
  if (!address) return;
  *address = channel == 0 || channel == 1 ? ntohl(remote_.sin_addr.s_addr) : 0;
}

tl_uint16 Win32TCPSocket::GetRemotePort(tl_int32 channel) {
  return channel == 0 || channel == 1 ? ntohs(remote_.sin_port) : 0;
}

void Win32TCPSocket::GetLocalAddress(tl_uint32* address, tl_int32 channel) {
  if (!address) return;
  *address = 0;
  if ((channel != 0 && channel != 1) || handle_ == INVALID_SOCKET) return;
  // With no address recorded the system is asked, and its answer is kept in local_. Once that
  // holds a nonzero address, Bind refuses.
  if (local_.sin_addr.s_addr == 0) {
    int length = sizeof local_;
    Winsock::getsockname(handle_, reinterpret_cast<sockaddr*>(&local_), &length);
  }
  *address = ntohl(local_.sin_addr.s_addr);
}

tl_uint16 Win32TCPSocket::GetLocalPort(tl_int32 channel) {
  if ((channel != 0 && channel != 1) || handle_ == INVALID_SOCKET) return 0;
  // Checked apart from the address, since a Bind to port 0 records 0 while the system picks the
  // real port.
  if (local_.sin_port == 0) {
    int length = sizeof local_;
    Winsock::getsockname(handle_, reinterpret_cast<sockaddr*>(&local_), &length);
  }
  return ntohs(local_.sin_port);
}

// ---- listening socket ----

bool Win32TCPServerSocket::Listen(tl_uint16 port, tl_uint32 address, tl_int32 backlog) {
  if (listening_) return false;
  // A handle may already exist from SetOption, which lets options that must precede bind take
  // effect.
  if (handle_ == INVALID_SOCKET) handle_ = Winsock::socket(AF_INET, SOCK_STREAM, 0);
  if (handle_ == INVALID_SOCKET) return false;
  sockaddr_in a = MakeAddress(address, port);
  if (Winsock::bind(handle_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      Winsock::listen(handle_, backlog == -1 ? SOMAXCONN : backlog) != 0) {
    // Options set on this handle go with it; a new Listen starts from a fresh socket.
    CloseSocketHandle(handle_);
    handle_ = INVALID_SOCKET;
    return false;
  }
  int length = sizeof local_;
  // Reads back the address actually bound, so GetLocalPort gives the port the system chose when
  // port is 0.
  Winsock::getsockname(handle_, reinterpret_cast<sockaddr*>(&local_), &length);
  listening_ = true;
  return true;
}

void Win32TCPServerSocket::Close() {
  if (listening_) {
    Winsock::shutdown(handle_, SD_BOTH);
    CloseSocketHandle(handle_);
  }
  if (event_ != WSA_INVALID_EVENT) Winsock::WSACloseEvent(event_);
  event_ = WSA_INVALID_EVENT;
  // Covers a handle that SetOption created but Listen never used. listening_ is cleared only
  // afterwards because it tells the two cases apart.
  if (!listening_ && handle_ != INVALID_SOCKET) CloseSocketHandle(handle_);
  listening_ = false;
  handle_ = INVALID_SOCKET;
}

TLNW::TLSocket* Win32TCPServerSocket::Accept() {
  if (!listening_) return nullptr;
  sockaddr_in peer{};
  int length = sizeof peer;
  // Waits for a peer unless the listening socket was made non-blocking, for instance with option
  // kind 24 (FIONBIO).
  SOCKET accepted = Winsock::accept(handle_, reinterpret_cast<sockaddr*>(&peer), &length);
  if (accepted == INVALID_SOCKET) return nullptr;
  Win32TCPSocket* socket = NetworkNew<Win32TCPSocket>(8);
  if (!socket) {
    // No socket object owns the accepted handle yet, so it is closed here.
    CloseSocketHandle(accepted);
    return nullptr;
  }
  if (!socket->Adopt(accepted, peer)) {
    // Adopt has already taken the handle, so only the object is destroyed.
    NetworkDelete(socket);
    return nullptr;
  }
  return socket;
}

void Win32TCPServerSocket::GetLocalAddress(tl_uint32* address) {
  if (address) *address = ntohl(local_.sin_addr.s_addr);
}

tl_uint16 Win32TCPServerSocket::GetLocalPort() { return ntohs(local_.sin_port); }

bool Win32TCPServerSocket::GetOption(tl_int32 kind, void* value, tl_int32* length) {
  return GetSocketHandleOption(handle_, kind, value, length);
}

bool Win32TCPServerSocket::SetOption(tl_int32 kind, const void* value, tl_int32* length) {
  if (!value || !length) return false;
  if (handle_ == INVALID_SOCKET) handle_ = Winsock::socket(AF_INET, SOCK_STREAM, 0);
  if (handle_ == INVALID_SOCKET) return false;
  return SetSocketHandleOption(handle_, kind, value, length);
}

// ---- factories ----

TLNW::TLServerSocket* TCPSocketFactory::CreateServerSocket(tl_uint32 flags) {
  // Only the refused bits matter here: 0x4 passes and is otherwise ignored, while 0x9 is refused.
  if (flags & TLNW::kCreateRefusedMask) return nullptr;
  return NetworkNew<Win32TCPServerSocket>(8);
}

TLNW::TLSocket* TCPSocketFactory::CreateSocket(tl_uint32 flags) {
  if (flags & TLNW::kCreateRefusedMask) return nullptr;
  return NetworkNew<Win32TCPSocket>(8);
}

}  // namespace TLNWD
