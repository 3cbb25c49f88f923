#include "Platform/Net/Winsock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

struct WSAEventObject {
  SOCKET socket = INVALID_SOCKET;
  long mask = 0;
  long found = 0;  // events derived and not yet taken
  int errors[FD_MAX_EVENTS] = {};
};

namespace Winsock {
namespace {

// What a socket's events are derived from, and the options kept for it.
struct SocketState {
  bool stream = false;
  bool listening = false;
  bool connectPending = false;
  bool connected = false;
  bool writeArmed = false;
  bool closeReported = false;
  WSAEVENT event = nullptr;
  std::map<std::pair<int, int>, std::vector<char>> keptOptions;
};

struct NetState {
  std::mutex lock;
  // Moves on (under the lock) whenever a socket is made or closed and at each clean-up:
  // what a thread checked before stays true while it holds.
  std::atomic<std::uint64_t> generation{1};
  int startCount = 0;
  std::uint32_t ownAddress = 0;
  std::map<int, SocketState> sockets;
};

NetState& State() {
  static NetState state;
  return state;
}

std::atomic<std::uint32_t>& LoopbackPrefix() {
  static std::atomic<std::uint32_t> prefix{[] {
    const char* text = std::getenv("GLOAMWARD_LOOPBACK_NETWORK");
    if (!text || !*text) return std::uint32_t{0};
    const std::uint32_t parsed = ParseLoopbackNetwork(text);
    if (!parsed) {
      std::fprintf(stderr, "GLOAMWARD_LOOPBACK_NETWORK=%s is not a loopback network 127.B.C: not used\n", text);
    }
    return parsed;
  }()};
  return prefix;
}

constexpr std::uint32_t kLoopbackHost = 0x7F000000u;  // 127.0.0.N, as the program knows it

// The address as the system gets it: 127.0.0.N on the run's network. Returns the record to
// pass (the caller's own when nothing changes).
const sockaddr* ToSystem(const sockaddr* address, int length, sockaddr_in* scratch, bool anyToNetwork) {
  const std::uint32_t prefix = LoopbackPrefix().load(std::memory_order_relaxed);
  if (!prefix || !address || length < static_cast<int>(sizeof(sockaddr_in)) || address->sa_family != AF_INET) {
    return address;
  }
  std::memcpy(scratch, address, sizeof *scratch);
  const std::uint32_t ip = ntohl(scratch->sin_addr.s_addr);
  if ((ip & 0xFFFFFF00u) == kLoopbackHost) {
    scratch->sin_addr.s_addr = htonl(prefix | (ip & 0xFFu));
  } else if (ip == INADDR_ANY && anyToNetwork) {
    scratch->sin_addr.s_addr = htonl(prefix | 1u);
  } else {
    return address;
  }
  return reinterpret_cast<const sockaddr*>(scratch);
}

// An address the system gave, as the program knows it: 127.B.C.N reads 127.0.0.N.
void FromSystem(sockaddr* address, socklen_t length) {
  const std::uint32_t prefix = LoopbackPrefix().load(std::memory_order_relaxed);
  if (!prefix || !address || length < sizeof(sockaddr_in) || address->sa_family != AF_INET) return;
  sockaddr_in in;
  std::memcpy(&in, address, sizeof in);
  const std::uint32_t ip = ntohl(in.sin_addr.s_addr);
  if ((ip & 0xFFFFFF00u) != prefix) return;
  in.sin_addr.s_addr = htonl(kLoopbackHost | (ip & 0xFFu));
  std::memcpy(address, &in, sizeof in);
}

// A socket about to send to (or connect to) the run's network while unbound would go out
// from 127.0.0.1, which its peers' answers never reach: it is bound on the network first,
// at the own address or 127.B.C.1, on a port the system picks.
void BindOnNetworkIfUnbound(int fd, const sockaddr* systemTo, std::uint32_t ownAddress) {
  const std::uint32_t prefix = LoopbackPrefix().load(std::memory_order_relaxed);
  if (!prefix || !systemTo || systemTo->sa_family != AF_INET) return;
  sockaddr_in to;
  std::memcpy(&to, systemTo, sizeof to);
  if ((ntohl(to.sin_addr.s_addr) & 0xFFFFFF00u) != prefix) return;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
      local.sin_port != 0) {
    return;
  }
  sockaddr_in here{};
  here.sin_family = AF_INET;
  here.sin_port = 0;
  const bool own = (ownAddress & 0xFFFFFF00u) == kLoopbackHost;
  here.sin_addr.s_addr = htonl(prefix | (own ? ownAddress & 0xFFu : 1u));
  ::bind(fd, reinterpret_cast<const sockaddr*>(&here), sizeof here);  // a failure shows at the send
}

thread_local int lastError = 0;

int Fail(int code) {
  lastError = code;
  return SOCKET_ERROR;
}

int FromErrno(int error, bool datagram) {
  switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINPROGRESS:
      return WSAEWOULDBLOCK;
    case EINTR: return WSAEINTR;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EALREADY: return WSAEALREADY;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case EPIPE:
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    // A datagram socket learns of a refusing peer on its next receive, as a reset.
    case ECONNREFUSED: return datagram ? WSAECONNRESET : WSAECONNREFUSED;
    case EHOSTUNREACH:
    case EHOSTDOWN: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

int FailErrno(bool datagram = false) { return Fail(FromErrno(errno, datagram)); }

bool Started() { return State().startCount > 0; }

// The state of a socket this layer made, or null (with WSAENOTSOCK left). Call under the lock.
SocketState* Find(SOCKET s) {
  if (s == INVALID_SOCKET || s > static_cast<SOCKET>(INT32_MAX)) {
    lastError = WSAENOTSOCK;
    return nullptr;
  }
  auto it = State().sockets.find(static_cast<int>(s));
  if (it == State().sockets.end()) {
    lastError = WSAENOTSOCK;
    return nullptr;
  }
  return &it->second;
}

int Fd(SOCKET s) { return static_cast<int>(s); }

// Derives the socket's events now and adds them to its event. Call under the lock.
void Derive(SOCKET s, SocketState& st, WSAEventObject& event) {
  pollfd p{Fd(s), POLLIN | POLLOUT, 0};
  if (::poll(&p, 1, 0) < 0) return;
  long found = 0;
  auto set = [&](int bit, int error) {
    found |= 1L << bit;
    event.errors[bit] = error;
  };
  if (st.listening) {
    if (p.revents & POLLIN) set(FD_ACCEPT_BIT, 0);
  } else if (!st.stream) {
    if (p.revents & POLLIN) set(FD_READ_BIT, 0);
    if ((p.revents & POLLOUT) && st.writeArmed) {
      st.writeArmed = false;
      set(FD_WRITE_BIT, 0);
    }
  } else {
    if (st.connectPending && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
      st.connectPending = false;
      int error = 0;
      socklen_t length = sizeof error;
      ::getsockopt(Fd(s), SOL_SOCKET, SO_ERROR, &error, &length);
      set(FD_CONNECT_BIT, error ? FromErrno(error, false) : 0);
      if (!error) {
        st.connected = true;
        st.writeArmed = true;
      }
    }
    if (st.connected) {
      if ((p.revents & POLLIN) && !st.closeReported) {
        int available = 0;
        if (::ioctl(Fd(s), FIONREAD, &available) == 0 && available > 0) {
          set(FD_READ_BIT, 0);
        } else {
          st.closeReported = true;
          set(FD_CLOSE_BIT, 0);
        }
      } else if ((p.revents & (POLLHUP | POLLERR)) && !st.closeReported) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(Fd(s), SOL_SOCKET, SO_ERROR, &error, &length);
        st.closeReported = true;
        set(FD_CLOSE_BIT, error ? FromErrno(error, false) : 0);
      }
      if ((p.revents & POLLOUT) && st.writeArmed) {
        st.writeArmed = false;
        set(FD_WRITE_BIT, 0);
      }
    }
  }
  event.found |= found & event.mask;
}

}  // namespace

int WSAStartup(WORD version, WSADATA* data) {
  if (!data) return WSAEFAULT;
  std::uint8_t major = version & 0xFF, minor = version >> 8;
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  std::memset(data, 0, sizeof *data);
  data->wVersion = major >= 2 ? MAKEWORD(2, major == 2 && minor < 2 ? minor : 2) : version;
  data->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(data->szDescription, "BSD sockets");
  std::strcpy(data->szSystemStatus, "Running");
  std::lock_guard<std::mutex> guard(State().lock);
  ++State().startCount;
  return 0;
}

int WSACleanup() {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  --State().startCount;
  State().generation.fetch_add(1, std::memory_order_release);
  return 0;
}

int WSAGetLastError() { return lastError; }
void WSASetLastError(int error) { lastError = error; }

SOCKET socket(int family, int type, int protocol) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) {
    Fail(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  int fd = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    FailErrno();
    return INVALID_SOCKET;
  }
  SocketState st;
  st.stream = type == SOCK_STREAM;
  st.writeArmed = !st.stream;
  State().sockets[fd] = st;
  State().generation.fetch_add(1, std::memory_order_release);
  return static_cast<SOCKET>(fd);
}

int closesocket(SOCKET s) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  SocketState* st = Find(s);
  if (!st) return SOCKET_ERROR;
  if (st->event) st->event->socket = INVALID_SOCKET;
  State().sockets.erase(Fd(s));
  State().generation.fetch_add(1, std::memory_order_release);
  // The descriptor is gone whatever close reports (an interrupted close included).
  ::close(Fd(s));
  return 0;
}

int shutdown(SOCKET s, int how) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  if (!Find(s)) return SOCKET_ERROR;
  int sysHow = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : how == SD_BOTH ? SHUT_RDWR : -1;
  if (sysHow < 0) return Fail(WSAEINVAL);
  if (::shutdown(Fd(s), sysHow) != 0) return FailErrno();
  return 0;
}

int bind(SOCKET s, const sockaddr* address, int length) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  if (!Find(s)) return SOCKET_ERROR;
  if (!address || length < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
  sockaddr_in mapped;
  const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(address);
  if (address->sa_family == AF_INET && in->sin_addr.s_addr == htonl(INADDR_ANY) && State().ownAddress != 0) {
    sockaddr_in own = *in;
    own.sin_addr.s_addr = htonl(State().ownAddress);
    const sockaddr* system = ToSystem(reinterpret_cast<const sockaddr*>(&own), sizeof own, &mapped, true);
    if (::bind(Fd(s), system, sizeof own) != 0) return FailErrno();
    return 0;
  }
  const sockaddr* system = ToSystem(address, length, &mapped, true);
  const socklen_t systemLength = system == address ? static_cast<socklen_t>(length) : sizeof mapped;
  if (::bind(Fd(s), system, systemLength) != 0) return FailErrno();
  return 0;
}

std::uint32_t GetLoopbackNetwork() { return LoopbackPrefix().load(std::memory_order_relaxed); }

void SetLoopbackNetwork(std::uint32_t prefix) {
  LoopbackPrefix().store((prefix >> 24) == 127 && (prefix & 0x00FFFF00u) != 0 ? prefix & 0xFFFFFF00u : 0,
                         std::memory_order_relaxed);
}

std::uint32_t ParseLoopbackNetwork(const char* text) {
  if (!text) return 0;
  std::uint32_t parts[3];
  const char* p = text;
  for (int i = 0; i < 3; ++i) {
    if (*p < '0' || *p > '9') return 0;
    std::uint32_t value = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      if (++digits > 3) return 0;
      value = value * 10 + static_cast<std::uint32_t>(*p++ - '0');
    }
    if (value > 255) return 0;
    parts[i] = value;
    if (i < 2 && *p++ != '.') return 0;
  }
  if (*p || parts[0] != 127 || (parts[1] == 0 && parts[2] == 0)) return 0;
  return (127u << 24) | (parts[1] << 16) | (parts[2] << 8);
}

void SetOwnAddress(std::uint32_t address) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().ownAddress = address;
}

std::uint32_t GetOwnAddress() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().ownAddress;
}

int connect(SOCKET s, const sockaddr* address, int length) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  SocketState* st = Find(s);
  if (!st) return SOCKET_ERROR;
  if (!address || length < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
  sockaddr_in mapped;
  const sockaddr* system = ToSystem(address, length, &mapped, false);
  BindOnNetworkIfUnbound(Fd(s), system, State().ownAddress);
  const socklen_t systemLength = system == address ? static_cast<socklen_t>(length) : sizeof mapped;
  if (::connect(Fd(s), system, systemLength) == 0) {
    if (st->stream) {
      st->connected = true;
      st->writeArmed = true;
      st->closeReported = false;
    }
    return 0;
  }
  int error = errno;
  if (error == EINPROGRESS && st->stream) {
    st->connectPending = true;
    st->closeReported = false;
  }
  return Fail(FromErrno(error, !st->stream));
}

int listen(SOCKET s, int backlog) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  SocketState* st = Find(s);
  if (!st) return SOCKET_ERROR;
  if (::listen(Fd(s), backlog) != 0) return FailErrno();
  st->listening = true;
  return 0;
}

SOCKET accept(SOCKET s, sockaddr* address, int* length) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) {
    Fail(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  if (!Find(s)) return INVALID_SOCKET;
  socklen_t sysLength = length ? static_cast<socklen_t>(*length) : 0;
  const socklen_t room = sysLength;
  int fd = ::accept4(Fd(s), address, address ? &sysLength : nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    FailErrno();
    return INVALID_SOCKET;
  }
  if (length) *length = static_cast<int>(sysLength);
  if (address && length) FromSystem(address, std::min(room, sysLength));
  SocketState st;
  st.stream = true;
  st.connected = true;
  st.writeArmed = true;
  State().sockets[fd] = st;
  State().generation.fetch_add(1, std::memory_order_release);
  return static_cast<SOCKET>(fd);
}

int send(SOCKET s, const char* data, int length, int flags) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  SocketState* st = Find(s);
  if (!st) return SOCKET_ERROR;
  if (length < 0 || (!data && length > 0)) return Fail(WSAEFAULT);
  ssize_t sent = ::send(Fd(s), data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
  if (sent < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) st->writeArmed = true;
    return FailErrno(!st->stream);
  }
  return static_cast<int>(sent);
}

namespace {

// The datagram calls run on a network thread many times a frame. Each thread keeps the few
// sockets it last found under the lock, with their kind, for as long as the generation
// stays: the call itself then takes no lock.
struct CheckedSocket {
  SOCKET socket = INVALID_SOCKET;
  std::uint64_t generation = 0;
  bool stream = false;
};
constexpr unsigned kCheckedSockets = 4;
thread_local CheckedSocket checkedSockets[kCheckedSockets];
thread_local unsigned nextChecked = 0;

// Whether s is a socket of this layer, started, and whether it is a stream; false with the
// error left as the checks under the lock leave it.
bool CheckSocket(SOCKET s, bool* stream) {
  const std::uint64_t current = State().generation.load(std::memory_order_acquire);
  for (const CheckedSocket& checked : checkedSockets) {
    if (checked.socket == s && checked.generation == current) {
      *stream = checked.stream;
      return true;
    }
  }
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) {
    Fail(WSANOTINITIALISED);
    return false;
  }
  SocketState* st = Find(s);
  if (!st) return false;
  *stream = st->stream;
  checkedSockets[nextChecked++ % kCheckedSockets] =
      CheckedSocket{s, State().generation.load(std::memory_order_relaxed), st->stream};
  return true;
}

}  // namespace

int recv(SOCKET s, char* buffer, int length, int flags) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  SocketState* st = Find(s);
  if (!st) return SOCKET_ERROR;
  if (length < 0 || (!buffer && length > 0)) return Fail(WSAEFAULT);
  ssize_t got = ::recv(Fd(s), buffer, static_cast<size_t>(length), flags);
  if (got < 0) return FailErrno(!st->stream);
  return static_cast<int>(got);
}

int sendto(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int toLength) {
  bool stream;
  if (!CheckSocket(s, &stream)) return SOCKET_ERROR;
  if (length < 0 || (!data && length > 0)) return Fail(WSAEFAULT);
  if (to && toLength < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
  sockaddr_in mapped;
  const sockaddr* system = ToSystem(to, toLength, &mapped, false);
  if (system != to) {
    std::uint32_t own;
    {
      std::lock_guard<std::mutex> guard(State().lock);
      own = State().ownAddress;
    }
    BindOnNetworkIfUnbound(Fd(s), system, own);
  }
  const socklen_t systemLength = !to ? 0 : system == to ? static_cast<socklen_t>(toLength) : sizeof mapped;
  ssize_t sent = ::sendto(Fd(s), data, static_cast<size_t>(length), flags | MSG_NOSIGNAL, system, systemLength);
  if (sent < 0) {
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // The next writable state is reported as an event.
      std::lock_guard<std::mutex> guard(State().lock);
      if (SocketState* st = Find(s)) st->writeArmed = true;
    }
    return Fail(FromErrno(error, !stream));
  }
  return static_cast<int>(sent);
}

int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength) {
  bool stream;
  if (!CheckSocket(s, &stream)) return SOCKET_ERROR;
  if (length < 0 || (!buffer && length > 0)) return Fail(WSAEFAULT);
  socklen_t sysLength = fromLength ? static_cast<socklen_t>(*fromLength) : 0;
  const socklen_t room = sysLength;
  ssize_t got = ::recvfrom(Fd(s), buffer, static_cast<size_t>(length), flags, from,
                           from && fromLength ? &sysLength : nullptr);
  if (got < 0) return FailErrno(!stream);
  if (from && fromLength) {
    *fromLength = static_cast<int>(sysLength);
    FromSystem(from, std::min(room, sysLength));
  }
  return static_cast<int>(got);
}

namespace {

bool IsKept(int level, int name) {
  if (level == WSA_PLATFORM_OPTION_LEVEL) return true;
  return level == SOL_SOCKET &&
         (name == SO_EXCLUSIVEADDRUSE || name == SO_CONDITIONAL_ACCEPT || name == SO_GROUP_PRIORITY);
}

}  // namespace

int getsockopt(SOCKET s, int level, int name, char* value, int* length) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  SocketState* st = Find(s);
  if (!st) return SOCKET_ERROR;
  if (!value || !length || *length < 0) return Fail(WSAEFAULT);
  if (IsKept(level, name)) {
    auto it = st->keptOptions.find({level, name});
    std::vector<char> bytes = it != st->keptOptions.end() ? it->second : std::vector<char>(4, 0);
    if (*length < static_cast<int>(bytes.size())) return Fail(WSAEFAULT);
    std::memcpy(value, bytes.data(), bytes.size());
    *length = static_cast<int>(bytes.size());
    return 0;
  }
  if (level == SOL_SOCKET && name == SO_MAX_MSG_SIZE) {
    if (st->stream) return Fail(WSAENOPROTOOPT);
    if (*length < 4) return Fail(WSAEFAULT);
    std::int32_t size = WSA_MAX_DATAGRAM;
    std::memcpy(value, &size, 4);
    *length = 4;
    return 0;
  }
  if (level == SOL_SOCKET && (name == SO_LINGER || name == SO_DONTLINGER)) {
    linger l{};
    socklen_t sysLength = sizeof l;
    if (::getsockopt(Fd(s), SOL_SOCKET, SO_LINGER, &l, &sysLength) != 0) return FailErrno();
    if (name == SO_DONTLINGER) {
      if (*length < 4) return Fail(WSAEFAULT);
      std::int32_t off = l.l_onoff ? 0 : 1;
      std::memcpy(value, &off, 4);
      *length = 4;
      return 0;
    }
    if (*length < static_cast<int>(sizeof(WSALINGER))) return Fail(WSAEFAULT);
    WSALINGER w{static_cast<std::uint16_t>(l.l_onoff ? 1 : 0), static_cast<std::uint16_t>(l.l_linger)};
    std::memcpy(value, &w, sizeof w);
    *length = sizeof w;
    return 0;
  }
  if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO)) {
    timeval t{};
    socklen_t sysLength = sizeof t;
    if (::getsockopt(Fd(s), level, name, &t, &sysLength) != 0) return FailErrno();
    if (*length < 4) return Fail(WSAEFAULT);
    DWORD ms = static_cast<DWORD>(t.tv_sec * 1000 + t.tv_usec / 1000);
    std::memcpy(value, &ms, 4);
    *length = 4;
    return 0;
  }
  socklen_t sysLength = static_cast<socklen_t>(*length);
  if (::getsockopt(Fd(s), level, name, value, &sysLength) != 0) return FailErrno();
  *length = static_cast<int>(sysLength);
  return 0;
}

int setsockopt(SOCKET s, int level, int name, const char* value, int length) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  SocketState* st = Find(s);
  if (!st) return SOCKET_ERROR;
  if (!value || length < 0) return Fail(WSAEFAULT);
  if (IsKept(level, name)) {
    if (length > 256) return Fail(WSAEFAULT);
    st->keptOptions[{level, name}] = std::vector<char>(value, value + length);
    return 0;
  }
  if (level == SOL_SOCKET && name == SO_MAX_MSG_SIZE) return Fail(WSAENOPROTOOPT);
  if (level == SOL_SOCKET && (name == SO_LINGER || name == SO_DONTLINGER)) {
    linger l{};
    if (name == SO_DONTLINGER) {
      if (length < 1) return Fail(WSAEFAULT);
      bool dontLinger = false;
      for (int i = 0; i < length && i < 4; ++i) dontLinger |= value[i] != 0;
      l.l_onoff = dontLinger ? 0 : 1;
    } else {
      if (length < static_cast<int>(sizeof(WSALINGER))) return Fail(WSAEFAULT);
      WSALINGER w;
      std::memcpy(&w, value, sizeof w);
      l.l_onoff = w.l_onoff ? 1 : 0;
      l.l_linger = w.l_linger;
    }
    if (::setsockopt(Fd(s), SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) return FailErrno();
    return 0;
  }
  if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO)) {
    if (length < 4) return Fail(WSAEFAULT);
    DWORD ms;
    std::memcpy(&ms, value, 4);
    timeval t{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    if (::setsockopt(Fd(s), level, name, &t, sizeof t) != 0) return FailErrno();
    return 0;
  }
  if (::setsockopt(Fd(s), level, name, value, static_cast<socklen_t>(length)) != 0) return FailErrno();
  return 0;
}

int ioctlsocket(SOCKET s, long command, u_long* argument) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  if (!Find(s)) return SOCKET_ERROR;
  if (!argument) return Fail(WSAEFAULT);
  if (command == static_cast<long>(FIONBIO)) {
    int flags = ::fcntl(Fd(s), F_GETFL);
    if (flags < 0) return FailErrno();
    flags = *argument ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(Fd(s), F_SETFL, flags) != 0) return FailErrno();
    return 0;
  }
  if (command == static_cast<long>(FIONREAD)) {
    int available = 0;
    if (::ioctl(Fd(s), FIONREAD, &available) != 0) return FailErrno();
    *argument = static_cast<u_long>(available);
    return 0;
  }
  if (command == static_cast<long>(SIOCATMARK)) {
    int mark = ::sockatmark(Fd(s));
    if (mark < 0) return FailErrno();
    // Winsock answers true when no urgent data waits to be read.
    *argument = mark ? 0 : 1;
    return 0;
  }
  return Fail(WSAEINVAL);
}

int getsockname(SOCKET s, sockaddr* address, int* length) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  if (!Find(s)) return SOCKET_ERROR;
  if (!address || !length || *length < 0) return Fail(WSAEFAULT);
  socklen_t sysLength = static_cast<socklen_t>(*length);
  const socklen_t room = sysLength;
  if (::getsockname(Fd(s), address, &sysLength) != 0) return FailErrno();
  *length = static_cast<int>(sysLength);
  FromSystem(address, std::min(room, sysLength));
  return 0;
}

int getpeername(SOCKET s, sockaddr* address, int* length) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  if (!Find(s)) return SOCKET_ERROR;
  if (!address || !length || *length < 0) return Fail(WSAEFAULT);
  socklen_t sysLength = static_cast<socklen_t>(*length);
  const socklen_t room = sysLength;
  if (::getpeername(Fd(s), address, &sysLength) != 0) return FailErrno();
  *length = static_cast<int>(sysLength);
  FromSystem(address, std::min(room, sysLength));
  return 0;
}

std::uint32_t inet_addr(const char* text) { return text ? ::inet_addr(text) : INADDR_NONE; }

const char* inet_ntoa(in_addr address) {
  thread_local char text[INET_ADDRSTRLEN];
  if (!::inet_ntop(AF_INET, &address, text, sizeof text)) text[0] = 0;
  return text;
}

int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
  return ::getaddrinfo(node, service, hints, result);
}

void freeaddrinfo(addrinfo* result) {
  if (result) ::freeaddrinfo(result);
}

WSAEVENT WSACreateEvent() {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) {
    lastError = WSANOTINITIALISED;
    return WSA_INVALID_EVENT;
  }
  return new WSAEventObject;
}

BOOL WSACloseEvent(WSAEVENT event) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!event) {
    lastError = static_cast<int>(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (event->socket != INVALID_SOCKET) {
    auto it = State().sockets.find(Fd(event->socket));
    if (it != State().sockets.end() && it->second.event == event) it->second.event = nullptr;
  }
  delete event;
  return 1;
}

int WSAEventSelect(SOCKET s, WSAEVENT event, long mask) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  SocketState* st = Find(s);
  if (!st) return SOCKET_ERROR;
  if (!event && mask) return Fail(WSAEINVAL);
  if (st->event && st->event != event) {
    st->event->socket = INVALID_SOCKET;
    st->event->mask = 0;
  }
  st->event = event;
  if (event) {
    event->socket = s;
    event->mask = mask;
    event->found &= mask;
  }
  return 0;
}

DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL, DWORD timeout, BOOL) {
  if (count == 0 || count > WSA_MAXIMUM_WAIT_EVENTS || !events) {
    lastError = static_cast<int>(ERROR_INVALID_PARAMETER);
    return WSA_WAIT_FAILED;
  }
  for (DWORD i = 0; i < count; ++i) {
    if (!events[i]) {
      lastError = static_cast<int>(ERROR_INVALID_HANDLE);
      return WSA_WAIT_FAILED;
    }
  }
  for (;;) {
    std::vector<pollfd> fds;
    {
      std::lock_guard<std::mutex> guard(State().lock);
      if (!Started()) {
        lastError = WSANOTINITIALISED;
        return WSA_WAIT_FAILED;
      }
      for (DWORD i = 0; i < count; ++i) {
        WSAEventObject& event = *events[i];
        if (event.socket != INVALID_SOCKET) {
          auto it = State().sockets.find(Fd(event.socket));
          if (it != State().sockets.end()) Derive(event.socket, it->second, event);
        }
        if (event.found) return WSA_WAIT_EVENT_0 + i;
        if (timeout != 0 && event.socket != INVALID_SOCKET) fds.push_back({Fd(event.socket), POLLIN | POLLOUT, 0});
      }
    }
    if (timeout == 0) return WSA_WAIT_TIMEOUT;
    // A bounded wait: one millisecond at a time, so a closed socket never holds it.
    if (fds.empty()) {
      ::usleep(1000);
    } else {
      ::poll(fds.data(), fds.size(), 1);
    }
    if (timeout != WSA_INFINITE) --timeout;
  }
}

int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, WSANETWORKEVENTS* events) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Started()) return Fail(WSANOTINITIALISED);
  SocketState* st = Find(s);
  if (!st) return SOCKET_ERROR;
  if (!events) return Fail(WSAEFAULT);
  std::memset(events, 0, sizeof *events);
  WSAEventObject* target = event ? event : st->event;
  if (!target) return 0;
  // Events a wait has just found are reported as they are; otherwise they are derived now.
  if (target->socket == s && target->found == 0) Derive(s, *st, *target);
  events->lNetworkEvents = target->found;
  std::memcpy(events->iErrorCode, target->errors, sizeof events->iErrorCode);
  target->found = 0;
  std::memset(target->errors, 0, sizeof target->errors);
  return 0;
}

}  // namespace Winsock
