#include "Platform/Live/XLiveSession.h"

#include "Platform/Live/XLiveBytes.h"
#include "Platform/Live/XLiveStats.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32Sync.h"

namespace {

using xlive_bytes::ByteIn;
using xlive_bytes::ByteOut;

// ---- the requests ----

enum Kind : std::uint8_t {
  kHello = 1,
  kSetContext = 2,
  kSetProperty = 3,
  kCreate = 4,
  kDelete = 5,
  kStart = 6,
  kEnd = 7,
  kModify = 8,
  kJoin = 9,
  kLeave = 10,
  kMigrate = 11,
  kArbitrate = 12,
  kSearch = 13,
  kFindUsers = 14,
  kCountSessions = 15,
  // 16 to 21: the statistics and storage calls (XLiveStats.cpp).
  kLastKind = xlive_stats::kLastKind,
};
static_assert(xlive_stats::kFirstKind == kCountSessions + 1);

constexpr std::size_t kMaxFrame = 65536;
// A test's count for the answers of a user lookup (all ones: the true count).
std::atomic<DWORD> g_findUsersCount{0xFFFFFFFFu};
// The result of the calls still waiting when the broker's connection ends.
constexpr DWORD kConnectionAborted = 1236;
constexpr std::size_t kMaxText = 64;

struct PropertyValue {
  std::uint8_t type = XUSER_DATA_TYPE_INT32;
  std::uint64_t bits = 0;     // integers and doubles
  std::u16string text;        // texts
};

struct BrokerUser {
  XUID xuid = 0;
  char name[XUSER_NAME_SIZE] = {};
  XNADDR address{};
  std::map<DWORD, DWORD> contexts;
  std::map<DWORD, PropertyValue> properties;
};

struct SessionMember {
  XUID xuid = 0;
  bool privateSlot = false;
  std::uint32_t client = 0;
};

struct LiveSession {
  std::uint64_t id = 0;
  XSESSION_INFO info{};
  std::uint64_t nonce = 0;
  DWORD flags = 0;
  DWORD publicSlots = 0;
  DWORD privateSlots = 0;
  std::uint32_t hostClient = 0;
  XUID hostXuid = 0;
  char hostName[XUSER_NAME_SIZE] = {};
  std::map<DWORD, DWORD> contexts;
  std::map<DWORD, PropertyValue> properties;
  std::vector<SessionMember> members;
  bool started = false;
  bool statsOnly = false;  // a session only for writing statistics: never found by searches
};

// The session service: users by client, sessions, the random source. In process the
// calls reach it directly (client 0); the broker serves it to its clients.
struct LiveSessionService {
  std::mutex lock;
  std::map<std::uint32_t, BrokerUser> users;  // by client
  std::map<std::uint64_t, LiveSession> sessions;
  std::uint64_t nextId = 1;
  std::mt19937_64 random{std::random_device{}()};
};

LiveSessionService& TheLiveSessionService() {
  static LiveSessionService* state = new LiveSessionService;
  return *state;
}

void PutInfo(ByteOut& out, const XSESSION_INFO& info) { out.Raw(&info, sizeof info); }

DWORD FilledPublic(const LiveSession& s) {
  return static_cast<DWORD>(std::count_if(s.members.begin(), s.members.end(), [](const SessionMember& m) { return !m.privateSlot; }));
}
DWORD FilledPrivate(const LiveSession& s) { return static_cast<DWORD>(s.members.size()) - FilledPublic(s); }

LiveSession* FindSession(LiveSessionService& st, std::uint64_t id) {
  auto it = st.sessions.find(id);
  return it == st.sessions.end() ? nullptr : &it->second;
}

bool IsInteger(const PropertyValue& v) { return v.type == XUSER_DATA_TYPE_INT32 || v.type == XUSER_DATA_TYPE_INT64; }

// One rule of a search's query over a session (see XLIVE_SEARCH_RULE).
bool PassesRule(const LiveSession& s, const std::map<DWORD, PropertyValue>& asked, const XLIVE_SEARCH_RULE& r) {
  auto own = s.properties.find(r.sessionId);
  switch (r.kind) {
    case XLIVE_RULE_PROPERTY: {
      auto wanted = asked.find(r.searchId);
      if (own == s.properties.end() || wanted == asked.end() || own->second.type != wanted->second.type) return false;
      return IsInteger(own->second) ? own->second.bits == wanted->second.bits : own->second.text == wanted->second.text;
    }
    case XLIVE_RULE_VALUE:
      if (own == s.properties.end() || !IsInteger(own->second)) return false;
      return own->second.type == XUSER_DATA_TYPE_INT32
                 ? static_cast<std::uint32_t>(own->second.bits) == static_cast<std::uint32_t>(r.value)
                 : own->second.bits == static_cast<std::uint64_t>(r.value);
    case XLIVE_RULE_HOST_NAME: {
      auto first = asked.find(r.searchId), second = asked.find(r.searchId2);
      if (first == asked.end() || second == asked.end() || first->second.type != XUSER_DATA_TYPE_INT64 ||
          second->second.type != XUSER_DATA_TYPE_INT64) {
        return false;
      }
      std::uint8_t name[16] = {};
      for (int i = 0; i < 8; ++i) {
        name[i] = static_cast<std::uint8_t>(first->second.bits >> (8 * i));
        name[8 + i] = static_cast<std::uint8_t>(second->second.bits >> (8 * i));
      }
      static_assert(XUSER_NAME_SIZE >= 16);
      for (int i = 0; i < 16; ++i) {
        if (static_cast<std::uint8_t>(s.hostName[i]) != name[i]) return false;
      }
      return true;
    }
    case XLIVE_RULE_SLOTS: return static_cast<LONGLONG>(s.publicSlots) + s.privateSlots == r.value;
    default: return false;
  }
}

// The title's search queries, by procedure index.
std::mutex g_queryLock;
std::map<DWORD, std::vector<XLIVE_SEARCH_RULE>> g_queries;

// Joins the users, all or none: ERROR_INVALID_PARAMETER for an id 0 or one already in,
// ERROR_NOT_ENOUGH_MEMORY when the slots of their kind are full.
DWORD Join(LiveSession& s, const std::vector<SessionMember>& joining) {
  DWORD pub = FilledPublic(s), priv = FilledPrivate(s);
  for (const SessionMember& m : joining) {
    if (m.xuid == 0) return ERROR_INVALID_PARAMETER;
    for (const SessionMember& e : s.members) {
      if (e.xuid == m.xuid) return ERROR_INVALID_PARAMETER;
    }
    (m.privateSlot ? priv : pub) += 1;
  }
  if (pub > s.publicSlots || priv > s.privateSlots) return ERROR_NOT_ENOUGH_MEMORY;
  s.members.insert(s.members.end(), joining.begin(), joining.end());
  return ERROR_SUCCESS;
}

bool ReadProperty(ByteIn& in, PropertyValue* value) {
  value->type = static_cast<std::uint8_t>(in.U8());
  switch (value->type) {
    case XUSER_DATA_TYPE_INT32: value->bits = in.U32(); break;
    case XUSER_DATA_TYPE_INT64:
    case XUSER_DATA_TYPE_DOUBLE: value->bits = in.U64(); break;
    case XUSER_DATA_TYPE_UNICODE: {
      std::uint32_t n = 0;
      if (!in.Count(kMaxText, 2, &n)) return false;
      value->text.clear();
      for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t high = in.U8();
        value->text.push_back(static_cast<char16_t>((high << 8) | in.U8()));
      }
      break;
    }
    default: return false;
  }
  return in.Ok();
}

void WriteProperty(ByteOut& out, const PropertyValue& value) {
  out.U8(value.type);
  if (value.type == XUSER_DATA_TYPE_INT32) {
    out.U32(static_cast<std::uint32_t>(value.bits));
  } else if (value.type == XUSER_DATA_TYPE_UNICODE) {
    out.U32(static_cast<std::uint32_t>(value.text.size()));
    for (char16_t c : value.text) {
      out.U8(static_cast<std::uint32_t>(c) >> 8);
      out.U8(static_cast<std::uint32_t>(c) & 0xFF);
    }
  } else {
    out.U64(value.bits);
  }
}

// A name of a peer: printable ASCII up to the first zero, the rest zero.
void CleanName(char* name) {
  bool ended = false;
  for (std::size_t i = 0; i < XUSER_NAME_SIZE; ++i) {
    if (name[i] == 0) ended = true;
    if (ended || name[i] < 0x20 || name[i] > 0x7E) {
      name[i] = 0;
      ended = true;
    }
  }
}

DWORD HandleSessionRequest(LiveSessionService& st, std::uint32_t client, std::uint8_t kind, ByteIn& in, ByteOut& out) {
  auto userIt = st.users.find(client);
  BrokerUser* user = userIt == st.users.end() ? nullptr : &userIt->second;
  switch (kind) {
    case kHello: {
      BrokerUser u;
      u.xuid = in.U64();
      in.Raw(u.name, XUSER_NAME_SIZE);
      in.Raw(&u.address, sizeof u.address);
      if (!in.AtEnd() || u.xuid == 0) return ERROR_INVALID_PARAMETER;
      CleanName(u.name);
      for (const auto& [other, known] : st.users) {
        if (other != client && known.xuid == u.xuid) return ERROR_ACCESS_DENIED;
      }
      st.users[client] = u;
      return ERROR_SUCCESS;
    }
    case kFindUsers: {
      std::uint32_t n = 0;
      if (!in.Count(XSESSION_MAX_USERS, 8 + XUSER_NAME_SIZE, &n)) return ERROR_INVALID_PARAMETER;
      std::vector<FIND_USER_INFO> entries(n);
      for (auto& e : entries) {
        e.qwUserId = in.U64();
        in.Raw(e.szGamerTag, XUSER_NAME_SIZE);
      }
      if (!in.AtEnd()) return ERROR_INVALID_PARAMETER;
      out.U32(n);
      for (auto& e : entries) {
        bool found = false;
        for (const auto& [other, known] : st.users) {
          (void)other;
          if (e.qwUserId != 0 ? known.xuid == e.qwUserId
                              : std::strncmp(known.name, e.szGamerTag, XUSER_NAME_SIZE) == 0 && known.name[0]) {
            if (e.qwUserId != 0) std::memcpy(e.szGamerTag, known.name, XUSER_NAME_SIZE);
            e.qwUserId = known.xuid;
            found = true;
            break;
          }
        }
        if (!found && e.qwUserId != 0) std::memset(e.szGamerTag, 0, XUSER_NAME_SIZE);
        out.U64(e.qwUserId);
        out.Raw(e.szGamerTag, XUSER_NAME_SIZE);
      }
      return ERROR_SUCCESS;
    }
    case kCountSessions:
      if (!in.AtEnd()) return ERROR_INVALID_PARAMETER;
      out.U32(static_cast<std::uint32_t>(st.sessions.size()));
      return ERROR_SUCCESS;
    default: break;
  }
  // Everything else needs a user that said hello.
  if (!user) return ERROR_NOT_LOGGED_ON;
  if (kind >= xlive_stats::kFirstKind) {
    xlive_stats::Writer writer;
    writer.xuid = user->xuid;
    std::memcpy(writer.name, user->name, XUSER_NAME_SIZE);
    // Statistics are written through a session the writer is in, for a player in it.
    writer.mayWrite = [&](std::uint64_t sessionId, XUID player) {
      LiveSession* s = FindSession(st, sessionId);
      if (!s) return false;
      const bool writerIn = s->hostClient == client ||
                            std::any_of(s->members.begin(), s->members.end(),
                                        [&](const SessionMember& m) { return m.client == client; });
      const bool playerIn = s->hostXuid == player ||
                            std::any_of(s->members.begin(), s->members.end(),
                                        [&](const SessionMember& m) { return m.xuid == player; });
      return writerIn && playerIn;
    };
    writer.nameOf = [&](XUID player, char* name) {
      for (const auto& [other, known] : st.users) {
        (void)other;
        if (known.xuid == player) {
          std::memcpy(name, known.name, XUSER_NAME_SIZE);
          return true;
        }
      }
      return false;
    };
    return xlive_stats::HandleRequest(writer, kind, in, out);
  }
  switch (kind) {
    case kSetContext: {
      DWORD id = in.U32(), value = in.U32();
      if (!in.AtEnd()) return ERROR_INVALID_PARAMETER;
      if (user->contexts.size() >= XSESSION_MAX_VALUES && !user->contexts.count(id)) return ERROR_NOT_ENOUGH_MEMORY;
      user->contexts[id] = value;
      return ERROR_SUCCESS;
    }
    case kSetProperty: {
      DWORD id = in.U32();
      PropertyValue value;
      if (!ReadProperty(in, &value) || !in.AtEnd()) return ERROR_INVALID_PARAMETER;
      if (user->properties.size() >= XSESSION_MAX_VALUES && !user->properties.count(id)) return ERROR_NOT_ENOUGH_MEMORY;
      user->properties[id] = value;
      // The sessions the user hosts are found by its properties as they are now.
      for (auto& [sid, hosted] : st.sessions) {
        (void)sid;
        if (hosted.hostClient == client && hosted.hostXuid == user->xuid &&
            (hosted.properties.size() < XSESSION_MAX_VALUES || hosted.properties.count(id))) {
          hosted.properties[id] = value;
        }
      }
      return ERROR_SUCCESS;
    }
    case kCreate: {
      DWORD flags = in.U32(), pub = in.U32(), priv = in.U32();
      std::uint8_t wanted[8] = {};
      in.Raw(wanted, 8);
      if (!in.AtEnd() || pub > XSESSION_MAX_SLOTS || priv > XSESSION_MAX_SLOTS) return ERROR_INVALID_PARAMETER;
      // Flags of exactly XSESSION_CREATE_STATISTICS and no session id: a session only for
      // writing statistics. Any other call without the host flag is a member's view.
      const bool named = std::any_of(wanted, wanted + 8, [](std::uint8_t b) { return b != 0; });
      const bool statistics = flags == XSESSION_CREATE_STATISTICS && !named;
      if (!(flags & XSESSION_CREATE_HOST) && !statistics) {
        // A member's view of an existing session: found by its session id.
        for (const auto& [id, existing] : st.sessions) {
          if (std::memcmp(existing.info.sessionID, wanted, 8) == 0) {
            out.U64(id);
            out.U64(existing.nonce);
            PutInfo(out, existing.info);
            return ERROR_SUCCESS;
          }
        }
        return ERROR_INVALID_HANDLE;
      }
      if (pub + priv == 0) return ERROR_INVALID_PARAMETER;
      if (st.sessions.size() >= 1024) return ERROR_NOT_ENOUGH_MEMORY;
      LiveSession s;
      s.id = st.nextId++;
      s.flags = flags;
      s.publicSlots = pub;
      s.privateSlots = priv;
      s.statsOnly = statistics;
      s.hostClient = client;
      s.hostXuid = user->xuid;
      std::memcpy(s.hostName, user->name, XUSER_NAME_SIZE);
      s.contexts = user->contexts;
      s.properties = user->properties;
      s.nonce = st.random() | 1;
      std::uint64_t sid = (st.random() & ~std::uint64_t(0xFF)) | (s.id & 0xFE);
      std::memcpy(s.info.sessionID, &sid, 8);
      s.info.hostAddress = user->address;
      for (auto& b : s.info.keyExchangeKey) b = static_cast<std::uint8_t>(st.random());
      out.U64(s.id);
      out.U64(s.nonce);
      PutInfo(out, s.info);
      st.sessions[s.id] = s;
      return ERROR_SUCCESS;
    }
    case kSearch: {
      DWORD procedure = in.U32(), wanted = in.U32();
      std::uint32_t n = 0;
      if (!in.Count(XSESSION_MAX_VALUES, 8, &n)) return ERROR_INVALID_PARAMETER;
      std::vector<std::pair<DWORD, DWORD>> contexts(n);
      for (auto& c : contexts) {
        c.first = in.U32();
        c.second = in.U32();
      }
      // The search's properties and its query's rules.
      std::uint32_t np = 0, nr = 0;
      if (!in.Count(XSESSION_MAX_VALUES, 5, &np)) return ERROR_INVALID_PARAMETER;
      std::map<DWORD, PropertyValue> asked;
      for (std::uint32_t i = 0; i < np; ++i) {
        const DWORD pid = in.U32();
        PropertyValue v;
        if (!ReadProperty(in, &v)) return ERROR_INVALID_PARAMETER;
        asked.emplace(pid, v);
      }
      if (!in.Count(XLIVE_MAX_SEARCH_RULES, 24, &nr)) return ERROR_INVALID_PARAMETER;
      std::vector<XLIVE_SEARCH_RULE> rules(nr);
      for (auto& r : rules) {
        r.kind = in.U32();
        r.sessionId = in.U32();
        r.searchId = in.U32();
        r.searchId2 = in.U32();
        r.value = static_cast<LONGLONG>(in.U64());
        if (r.kind < XLIVE_RULE_PROPERTY || r.kind > XLIVE_RULE_SLOTS) return ERROR_INVALID_PARAMETER;
      }
      if (!in.AtEnd() || wanted > XSESSION_MAX_RESULTS) return ERROR_INVALID_PARAMETER;
      (void)procedure;
      std::vector<const LiveSession*> found;
      for (const auto& [id, s] : st.sessions) {
        (void)id;
        if (found.size() >= wanted) break;
        if (s.statsOnly) continue;
        bool match = true;
        for (const auto& [cid, value] : contexts) {
          auto it = s.contexts.find(cid);
          if (it != s.contexts.end() && it->second != value) match = false;
        }
        for (const XLIVE_SEARCH_RULE& r : rules) {
          if (match) match = PassesRule(s, asked, r);
        }
        if (match) found.push_back(&s);
      }
      out.U32(static_cast<std::uint32_t>(found.size()));
      for (const LiveSession* s : found) {
        PutInfo(out, s->info);
        const DWORD fp = FilledPublic(*s), fq = FilledPrivate(*s);
        out.U32(s->publicSlots > fp ? s->publicSlots - fp : 0);
        out.U32(s->privateSlots > fq ? s->privateSlots - fq : 0);
        out.U32(fp);
        out.U32(fq);
        std::map<DWORD, PropertyValue> properties = s->properties;
        PropertyValue name;
        name.type = XUSER_DATA_TYPE_UNICODE;
        for (std::size_t i = 0; i < XUSER_NAME_SIZE && s->hostName[i]; ++i) name.text.push_back(static_cast<char16_t>(s->hostName[i]));
        properties[XPROPERTY_HOST_NAME] = name;
        PropertyValue host;
        host.type = XUSER_DATA_TYPE_INT64;
        host.bits = s->hostXuid;
        properties[XPROPERTY_HOST_XUID] = host;
        out.U32(static_cast<std::uint32_t>(properties.size()));
        for (const auto& [pid, value] : properties) {
          out.U32(pid);
          WriteProperty(out, value);
        }
        out.U32(static_cast<std::uint32_t>(s->contexts.size()));
        for (const auto& [cid, value] : s->contexts) {
          out.U32(cid);
          out.U32(value);
        }
      }
      return ERROR_SUCCESS;
    }
    default: break;
  }
  // The rest name a session.
  const std::uint64_t id = in.U64();
  if (!in.Ok()) return ERROR_INVALID_PARAMETER;
  LiveSession* s = FindSession(st, id);
  if (!s) return ERROR_INVALID_HANDLE;
  const bool host = s->hostClient == client;
  switch (kind) {
    case kDelete:
      if (!in.AtEnd()) return ERROR_INVALID_PARAMETER;
      if (host) {
        st.sessions.erase(id);
      } else {
        // A member deleting its view of the session leaves it.
        std::erase_if(s->members, [&](const SessionMember& m) { return m.client == client; });
      }
      return ERROR_SUCCESS;
    case kStart:
    case kEnd:
      if (!in.AtEnd()) return ERROR_INVALID_PARAMETER;
      s->started = kind == kStart;
      return ERROR_SUCCESS;
    case kModify: {
      DWORD flags = in.U32(), pub = in.U32(), priv = in.U32();
      if (!in.AtEnd() || pub > XSESSION_MAX_SLOTS || priv > XSESSION_MAX_SLOTS) return ERROR_INVALID_PARAMETER;
      // A member's modify changes its own view of the session, which here is the host's
      // shared one: it succeeds and changes nothing.
      if (!host) return ERROR_SUCCESS;
      if (FilledPublic(*s) > pub || FilledPrivate(*s) > priv) return ERROR_INVALID_PARAMETER;
      s->flags = flags;
      s->publicSlots = pub;
      s->privateSlots = priv;
      return ERROR_SUCCESS;
    }
    case kJoin: {
      std::uint32_t n = 0;
      if (!in.Count(XSESSION_MAX_SLOTS, 9, &n)) return ERROR_INVALID_PARAMETER;
      std::vector<SessionMember> joining(n);
      for (SessionMember& m : joining) {
        m.xuid = in.U64();
        m.privateSlot = in.U8() != 0;
        m.client = client;
      }
      if (!in.AtEnd()) return ERROR_INVALID_PARAMETER;
      // A client joins its own user; the host joins anyone it admits. A client's join of a
      // user the session already holds (the host admitted it) only records that user in
      // the client's view of the session, which here is the shared one: it succeeds and
      // changes nothing.
      if (!host) {
        std::vector<SessionMember> self;
        for (const SessionMember& m : joining) {
          bool known = false;
          for (const SessionMember& e : s->members) known = known || e.xuid == m.xuid;
          if (known) continue;
          if (m.xuid != user->xuid) return ERROR_ACCESS_DENIED;
          self.push_back(m);
        }
        return self.empty() ? ERROR_SUCCESS : Join(*s, self);
      }
      for (SessionMember& m : joining) {
        if (host && m.xuid != user->xuid) {
          for (const auto& [other, known] : st.users) {
            if (known.xuid == m.xuid) m.client = other;
          }
        }
      }
      return Join(*s, joining);
    }
    case kLeave: {
      std::uint32_t n = 0;
      if (!in.Count(XSESSION_MAX_SLOTS, 8, &n)) return ERROR_INVALID_PARAMETER;
      std::vector<XUID> leaving(n);
      for (XUID& x : leaving) x = in.U64();
      if (!in.AtEnd()) return ERROR_INVALID_PARAMETER;
      for (XUID x : leaving) {
        if (!host && x != user->xuid) return ERROR_ACCESS_DENIED;
      }
      for (XUID x : leaving) std::erase_if(s->members, [&](const SessionMember& m) { return m.xuid == x; });
      return ERROR_SUCCESS;
    }
    case kMigrate: {
      const bool become = in.U8() != 0;
      XSESSION_INFO info{};
      in.Raw(&info, sizeof info);
      if (!in.AtEnd()) return ERROR_INVALID_PARAMETER;
      if (become) {
        s->hostClient = client;
        s->hostXuid = user->xuid;
        std::memcpy(s->hostName, user->name, XUSER_NAME_SIZE);
        s->info.hostAddress = user->address;
      }
      PutInfo(out, s->info);
      return ERROR_SUCCESS;
    }
    case kArbitrate: {
      const std::uint64_t nonce = in.U64();
      if (!in.AtEnd()) return ERROR_INVALID_PARAMETER;
      if (nonce != s->nonce) return ERROR_INVALID_PARAMETER;
      out.U32(static_cast<std::uint32_t>(s->members.size()));
      for (const SessionMember& m : s->members) {
        out.U64(m.client);
        out.U64(m.xuid);
      }
      return ERROR_SUCCESS;
    }
    default: return ERROR_INVALID_PARAMETER;
  }
}

// ---- the client side: asynchronous calls and the transport ----

struct PendingCall {
  XOVERLAPPED* overlapped = nullptr;
  std::uint8_t kind = 0;
  std::vector<std::uint8_t> body;
  // Writes the outputs from the reply; answers the call's result.
  std::function<DWORD(DWORD, ByteIn&)> apply;
  // A completion and a cancellation exclude each other: whichever comes first holds.
  std::mutex settle;
  bool done = false;
  bool cancelled = false;
};

class BrokerClient {
 public:
  // One request and its reply: the result and the reply body after it.
  DWORD Call(std::uint8_t kind, const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& reply);
  // An asynchronous call: pending until completed.
  DWORD Submit(XOVERLAPPED* overlapped, std::uint8_t kind, std::vector<std::uint8_t> body,
               std::function<DWORD(DWORD, ByteIn&)> apply);
  DWORD Cancel(XOVERLAPPED* overlapped);
  void Hold(bool hold);
  void RefuseCancel(bool refuse) { refuseCancel_.store(refuse); }
  DWORD CountCalls() { return calls_.load(); }
  void Reset();
  bool UsesBroker();

 private:
  bool Connect();
  bool SayHello();
  bool SendFrame(std::uint32_t id, std::uint8_t kind, const std::vector<std::uint8_t>& body);
  void ReaderLoop(int socket);
  void Dispatch(std::shared_ptr<PendingCall> pending);
  void Complete(const std::shared_ptr<PendingCall>& pending, DWORD result, ByteIn& in);

  std::mutex lock_;
  std::condition_variable replied_;
  bool held_ = false;
  std::deque<std::shared_ptr<PendingCall>> heldCalls_;
  std::map<std::uint32_t, std::shared_ptr<PendingCall>> inFlight_;
  // Every call not yet completed or cancelled, by its record.
  std::map<XOVERLAPPED*, std::shared_ptr<PendingCall>> active_;
  std::map<std::uint32_t, std::vector<std::uint8_t>> replies_;
  std::set<std::uint32_t> waiting_;  // the synchronous calls waiting for their replies
  std::atomic<bool> refuseCancel_{false};
  std::atomic<DWORD> calls_{0};
  std::uint32_t nextId_ = 1;
  std::atomic<bool> helloDone_{false};
  int socket_ = -1;
  bool broken_ = false;
  std::mutex sendLock_;
  std::thread reader_;
};

BrokerClient& TheBrokerClient() {
  static BrokerClient* client = new BrokerClient;
  return *client;
}

std::uint16_t BrokerPort() {
  const char* text = std::getenv("GLOAMWARD_LIVE_BROKER");
  if (!text || !*text) return 0;
  const char* colon = std::strrchr(text, ':');
  if (colon && std::strncmp(text, "127.0.0.1:", 10) != 0) return 0;  // loopback only
  char* end = nullptr;
  long port = std::strtol(colon ? colon + 1 : text, &end, 10);
  if (!end || *end || port <= 0 || port > 65535) return 0;
  return static_cast<std::uint16_t>(port);
}

bool BrokerClient::UsesBroker() { return BrokerPort() != 0; }

bool BrokerClient::Connect() {
  if (socket_ >= 0 && !broken_) return true;
  if (socket_ >= 0) {
    // The broker went away: a new connection, and a new hello on it.
    ::close(socket_);
    socket_ = -1;
    helloDone_ = false;
  }
  const std::uint16_t port = BrokerPort();
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(s);
    return false;
  }
  int one = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  socket_ = s;
  broken_ = false;
  reader_ = std::thread([this, s] { ReaderLoop(s); });
  reader_.detach();  // lives as long as the process; ends when the broker closes
  return true;
}

bool BrokerClient::SendFrame(std::uint32_t id, std::uint8_t kind, const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> frame;
  ByteOut out(frame);
  out.U32(static_cast<std::uint32_t>(body.size() + 5));
  out.U8(kind);
  out.U32(id);
  out.Raw(body.data(), body.size());
  std::lock_guard<std::mutex> guard(sendLock_);
  std::size_t sent = 0;
  while (sent < frame.size()) {
    ssize_t n = ::send(socket_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAllBytes(int s, std::uint8_t* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::recv(s, out + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// Replies: length (id + result + body), id, result, body.
void BrokerClient::ReaderLoop(int s) {
  for (;;) {
    std::uint8_t head[4];
    if (!ReadAllBytes(s, head, 4)) break;
    const std::uint32_t length = (std::uint32_t(head[0]) << 24) | (std::uint32_t(head[1]) << 16) |
                                 (std::uint32_t(head[2]) << 8) | head[3];
    if (length < 8 || length > kMaxFrame) break;
    std::vector<std::uint8_t> frame(length);
    if (!ReadAllBytes(s, frame.data(), length)) break;
    ByteIn in(frame.data(), frame.size());
    const std::uint32_t id = in.U32();
    std::shared_ptr<PendingCall> pending;
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto it = inFlight_.find(id);
      if (it != inFlight_.end()) {
        pending = it->second;
        inFlight_.erase(it);
      } else {
        // A synchronous call's reply; a cancelled call's is dropped.
        if (waiting_.count(id)) replies_[id] = std::vector<std::uint8_t>(frame.begin() + 4, frame.end());
        replied_.notify_all();
        continue;
      }
    }
    const DWORD result = in.U32();
    Complete(pending, result, in);
  }
  // The broker is gone: every waiting call fails.
  std::map<std::uint32_t, std::shared_ptr<PendingCall>> orphans;
  {
    std::lock_guard<std::mutex> guard(lock_);
    broken_ = true;
    orphans.swap(inFlight_);
    replied_.notify_all();
  }
  for (auto& [id, pending] : orphans) {
    (void)id;
    ByteIn none(nullptr, 0);
    Complete(pending, kConnectionAborted, none);
  }
}

void BrokerClient::Complete(const std::shared_ptr<PendingCall>& pending, DWORD result, ByteIn& in) {
  {
    std::lock_guard<std::mutex> settle(pending->settle);
    if (!pending->cancelled) {
      const DWORD final = pending->apply ? pending->apply(result, in) : result;
      XOVERLAPPED* o = pending->overlapped;
      o->InternalHigh = 0;
      o->dwExtendedError = final;
      __atomic_store_n(&o->InternalLow, static_cast<ULONG_PTR>(final), __ATOMIC_RELEASE);
      pending->done = true;
    }
  }
  std::lock_guard<std::mutex> guard(lock_);
  auto it = active_.find(pending->overlapped);
  if (it != active_.end() && it->second == pending) active_.erase(it);
}

bool BrokerClient::SayHello() {
  if (helloDone_) return true;
  XUSER_SIGNIN_INFO info{};
  if (XUserGetSigninInfo(0, XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &info) != ERROR_SUCCESS || info.xuid == 0) {
    return false;
  }
  XNADDR address{};
  XNetGetTitleXnAddr(&address);
  std::vector<std::uint8_t> body;
  ByteOut out(body);
  out.U64(info.xuid);
  // The whole name: 16 characters need the room of its zero too.
  char name[XUSER_NAME_SIZE + 1] = {};
  if (XUserGetName(0, name, sizeof name) != ERROR_SUCCESS) std::strncpy(name, info.szUserName, XUSER_NAME_SIZE);
  out.Raw(name, XUSER_NAME_SIZE);
  out.Raw(&address, sizeof address);
  helloDone_ = true;  // set first: the call below goes through Call
  std::vector<std::uint8_t> reply;
  if (Call(kHello, body, reply) != ERROR_SUCCESS) {
    helloDone_ = false;
    return false;
  }
  return true;
}

DWORD BrokerClient::Call(std::uint8_t kind, const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& reply) {
  reply.clear();
  if (!UsesBroker()) {
    std::vector<std::uint8_t> out;
    {
      LiveSessionService& st = TheLiveSessionService();
      std::lock_guard<std::mutex> guard(st.lock);
      if (kind != kHello && kind != kFindUsers && kind != kCountSessions && !st.users.count(0)) {
        // The in-process user says hello on its first call.
        XUSER_SIGNIN_INFO info{};
        if (XUserGetSigninInfo(0, XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &info) == ERROR_SUCCESS && info.xuid) {
          BrokerUser u;
          u.xuid = info.xuid;
          char name[XUSER_NAME_SIZE + 1] = {};
          if (XUserGetName(0, name, sizeof name) != ERROR_SUCCESS) std::strncpy(name, info.szUserName, XUSER_NAME_SIZE);
          std::memcpy(u.name, name, XUSER_NAME_SIZE);
          XNetGetTitleXnAddr(&u.address);
          st.users[0] = u;
        }
      }
    }
    return xlive_session::HandleRequest(0, kind, body.data(), body.size(), reply);
  }
  std::uint32_t id = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!Connect()) return ERROR_NOT_LOGGED_ON;
  }
  if (kind != kHello && kind != kFindUsers && !SayHello()) return ERROR_NOT_LOGGED_ON;
  {
    std::lock_guard<std::mutex> guard(lock_);
    id = nextId_++;
    waiting_.insert(id);
  }
  if (!SendFrame(id, kind, body)) {
    std::lock_guard<std::mutex> guard(lock_);
    waiting_.erase(id);
    return ERROR_NOT_LOGGED_ON;
  }
  std::unique_lock<std::mutex> guard(lock_);
  const bool got = replied_.wait_for(guard, std::chrono::seconds(10), [&] { return replies_.count(id) || broken_; });
  waiting_.erase(id);
  if (!got || !replies_.count(id)) return 1460;  // time-out
  std::vector<std::uint8_t> frame = std::move(replies_[id]);
  replies_.erase(id);
  ByteIn in(frame.data(), frame.size());
  const DWORD result = in.U32();
  reply.assign(frame.begin() + 4, frame.end());
  return result;
}

void BrokerClient::Dispatch(std::shared_ptr<PendingCall> pending) {
  if (!UsesBroker()) {
    std::vector<std::uint8_t> reply;
    const DWORD result = Call(pending->kind, pending->body, reply);
    ByteIn in(reply.data(), reply.size());
    Complete(pending, result, in);
    return;
  }
  bool ok = false;
  std::uint32_t id = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    ok = Connect();
  }
  ok = ok && SayHello();
  if (ok) {
    std::lock_guard<std::mutex> guard(lock_);
    id = nextId_++;
    inFlight_[id] = pending;
  }
  if (ok && !SendFrame(id, pending->kind, pending->body)) {
    std::lock_guard<std::mutex> guard(lock_);
    ok = inFlight_.erase(id) == 0;  // the reader may have failed it already
    if (ok) return;
  }
  if (!ok) {
    ByteIn none(nullptr, 0);
    Complete(pending, ERROR_NOT_LOGGED_ON, none);
  }
}

DWORD BrokerClient::Submit(XOVERLAPPED* overlapped, std::uint8_t kind, std::vector<std::uint8_t> body,
                     std::function<DWORD(DWORD, ByteIn&)> apply) {
  auto pending = std::make_shared<PendingCall>();
  pending->overlapped = overlapped;
  pending->kind = kind;
  pending->body = std::move(body);
  pending->apply = std::move(apply);
  calls_.fetch_add(1);
  overlapped->InternalHigh = 0;
  overlapped->dwExtendedError = ERROR_IO_PENDING;
  __atomic_store_n(&overlapped->InternalLow, static_cast<ULONG_PTR>(ERROR_IO_PENDING), __ATOMIC_RELEASE);
  {
    std::lock_guard<std::mutex> guard(lock_);
    active_[overlapped] = pending;
    if (held_) {
      heldCalls_.push_back(pending);
      return ERROR_IO_PENDING;
    }
  }
  Dispatch(pending);
  return ERROR_IO_PENDING;
}

DWORD BrokerClient::Cancel(XOVERLAPPED* overlapped) {
  if (!overlapped) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<PendingCall> pending;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = active_.find(overlapped);
    if (it == active_.end()) return ERROR_NOT_FOUND;
    pending = it->second;
  }
  {
    std::lock_guard<std::mutex> settle(pending->settle);
    if (pending->done) return ERROR_NOT_FOUND;  // completed: its status holds the result
    if (refuseCancel_.load()) return ERROR_ACCESS_DENIED;
    pending->cancelled = true;
    overlapped->dwExtendedError = ERROR_CANCELLED;
    __atomic_store_n(&overlapped->InternalLow, static_cast<ULONG_PTR>(ERROR_CANCELLED), __ATOMIC_RELEASE);
  }
  std::lock_guard<std::mutex> guard(lock_);
  std::erase_if(heldCalls_, [&](auto& p) { return p == pending; });
  for (auto it = inFlight_.begin(); it != inFlight_.end(); ++it) {
    if (it->second == pending) {
      inFlight_.erase(it);
      break;
    }
  }
  auto it = active_.find(overlapped);
  if (it != active_.end() && it->second == pending) active_.erase(it);
  return ERROR_SUCCESS;
}

void BrokerClient::Hold(bool hold) {
  std::deque<std::shared_ptr<PendingCall>> released;
  {
    std::lock_guard<std::mutex> guard(lock_);
    held_ = hold;
    if (!hold) released.swap(heldCalls_);
  }
  for (auto& pending : released) Dispatch(pending);
}

void BrokerClient::Reset() {
  std::lock_guard<std::mutex> guard(lock_);
  held_ = false;
  heldCalls_.clear();
  active_.clear();
  refuseCancel_.store(false);
  calls_.store(0);
  g_findUsersCount.store(0xFFFFFFFFu);
}

// ---- session handles ----

std::mutex g_handleLock;
std::map<HANDLE, std::uint64_t> g_handles;

bool SessionOf(HANDLE session, std::uint64_t* id) {
  std::lock_guard<std::mutex> guard(g_handleLock);
  auto it = g_handles.find(session);
  if (it == g_handles.end()) return false;
  *id = it->second;
  return true;
}

std::vector<std::uint8_t> SessionBody(std::uint64_t id) {
  std::vector<std::uint8_t> body;
  ByteOut(body).U64(id);
  return body;
}

// A call on a session: synchronous without a record.
DWORD SessionCall(HANDLE session, XOVERLAPPED* overlapped, std::uint8_t kind,
                  const std::function<void(ByteOut&)>& fill, std::function<DWORD(DWORD, ByteIn&)> apply = nullptr) {
  std::uint64_t id = 0;
  if (!SessionOf(session, &id)) return ERROR_INVALID_HANDLE;
  std::vector<std::uint8_t> body = SessionBody(id);
  ByteOut out(body);
  if (fill) fill(out);
  if (overlapped) return TheBrokerClient().Submit(overlapped, kind, std::move(body), std::move(apply));
  std::vector<std::uint8_t> reply;
  DWORD result = TheBrokerClient().Call(kind, body, reply);
  ByteIn in(reply.data(), reply.size());
  return apply ? apply(result, in) : result;
}

XUID OwnXuid(DWORD userIndex) {
  XUSER_SIGNIN_INFO info{};
  if (XUserGetSigninInfo(userIndex, XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &info) != ERROR_SUCCESS) return 0;
  return info.xuid;
}

// ---- keys and addresses ----

struct AddressEntry {
  XNADDR address{};
  std::uint8_t sessionId[8] = {};
};
std::mutex g_addressLock;
bool g_localNetwork = false;  // XLiveLocalSetLocalNetwork
std::map<std::uint32_t, AddressEntry> g_addresses;  // by IPv4 address, network order
std::map<std::uint64_t, std::array<std::uint8_t, 16>> g_keys;
std::map<std::uint64_t, std::vector<std::uint8_t>> g_qosData;

std::uint64_t SessionKeyOf(const std::uint8_t* sessionId) {
  std::uint64_t k = 0;
  std::memcpy(&k, sessionId, 8);
  return k;
}

}  // namespace

// ---- the request reader ----

DWORD xlive_session::HandleRequest(std::uint32_t client, std::uint8_t kind, const std::uint8_t* body,
                                   std::size_t size, std::vector<std::uint8_t>& reply) {
  reply.clear();
  if (kind == 0 || kind > kLastKind || size > kMaxFrame || (size && !body)) return ERROR_INVALID_PARAMETER;
  LiveSessionService& st = TheLiveSessionService();
  std::lock_guard<std::mutex> guard(st.lock);
  ByteIn in(body, size);
  ByteOut out(reply);
  const DWORD result = HandleSessionRequest(st, client, kind, in, out);
  if (result != ERROR_SUCCESS) reply.clear();
  return result;
}

DWORD xlive_session::CallService(std::uint8_t kind, const std::vector<std::uint8_t>& body,
                                 std::vector<std::uint8_t>& reply) {
  return TheBrokerClient().Call(kind, body, reply);
}

DWORD xlive_session::SubmitService(XOVERLAPPED* overlapped, std::uint8_t kind, std::vector<std::uint8_t> body,
                                   std::function<DWORD(DWORD, xlive_bytes::ByteIn&)> apply) {
  return TheBrokerClient().Submit(overlapped, kind, std::move(body), std::move(apply));
}

bool xlive_session::SessionIdOf(HANDLE session, std::uint64_t* id) { return SessionOf(session, id); }

void xlive_session::DropClient(std::uint32_t client) {
  LiveSessionService& st = TheLiveSessionService();
  std::lock_guard<std::mutex> guard(st.lock);
  st.users.erase(client);
  for (auto it = st.sessions.begin(); it != st.sessions.end();) {
    LiveSession& s = it->second;
    std::erase_if(s.members, [&](const SessionMember& m) { return m.client == client; });
    // A session whose host went stays while others are in it, without a host, so that
    // one of them can take it over (migration); with nobody left it ends.
    if (s.hostClient == client) s.hostClient = 0;
    if (s.hostClient == 0 && s.members.empty()) {
      it = st.sessions.erase(it);
      continue;
    }
    ++it;
  }
}

// ---- overlapped records ----

DWORD XGetOverlappedExtendedError(XOVERLAPPED* overlapped) {
  if (!overlapped) return ERROR_INVALID_PARAMETER;
  const ULONG_PTR status = __atomic_load_n(&overlapped->InternalLow, __ATOMIC_ACQUIRE);
  if (status == ERROR_IO_PENDING) return ERROR_IO_INCOMPLETE;
  return overlapped->dwExtendedError;
}

DWORD XCancelOverlapped(XOVERLAPPED* overlapped) { return TheBrokerClient().Cancel(overlapped); }
void XLiveLocalHoldCompletions(BOOL hold) { TheBrokerClient().Hold(hold != FALSE); }
void XLiveLocalRefuseCancel(BOOL refuse) { TheBrokerClient().RefuseCancel(refuse != FALSE); }
DWORD XLiveLocalCountOverlappedCalls() { return TheBrokerClient().CountCalls(); }

// ---- users ----

void XLiveLocalSetFindUsersAnswerCount(DWORD count) { g_findUsersCount.store(count); }

DWORD XUserFindUsers(XUID issuer, DWORD count, const FIND_USER_INFO* users, DWORD bufferSize, void* buffer,
                     void* overlapped) {
  if (issuer == 0 || count == 0 || count > XSESSION_MAX_USERS || !users || !buffer) return ERROR_INVALID_PARAMETER;
  if (bufferSize < XUserFindUsersResponseSize(count)) return ERROR_INSUFFICIENT_BUFFER;
  std::vector<std::uint8_t> body;
  ByteOut out(body);
  out.U32(count);
  for (DWORD i = 0; i < count; ++i) {
    out.U64(users[i].qwUserId);
    out.Raw(users[i].szGamerTag, XUSER_NAME_SIZE);
  }
  std::vector<FIND_USER_INFO> asked(users, users + count);
  auto apply = [asked, count, buffer](DWORD result, ByteIn& in) -> DWORD {
    auto* response = static_cast<FIND_USERS_RESPONSE*>(buffer);
    auto* entries = reinterpret_cast<FIND_USER_INFO*>(static_cast<std::uint8_t*>(buffer) + sizeof(FIND_USERS_RESPONSE));
    std::vector<FIND_USER_INFO> answered = asked;
    if (result == ERROR_SUCCESS) {
      std::uint32_t n = 0;
      if (!in.Count(count, 8 + XUSER_NAME_SIZE, &n) || n != count) return ERROR_FUNCTION_FAILED;
      for (FIND_USER_INFO& e : answered) {
        FIND_USER_INFO got{};
        got.qwUserId = in.U64();
        in.Raw(got.szGamerTag, XUSER_NAME_SIZE);
        CleanName(got.szGamerTag);
        // The signed-in profiles of this instance and its known names come first.
        FIND_USER_INFO local = e;
        if (XLiveLocalFindUser(&local)) {
          e = local;
        } else if (e.qwUserId == 0) {
          e.qwUserId = got.qwUserId;
        } else if (got.qwUserId == e.qwUserId) {
          std::memcpy(e.szGamerTag, got.szGamerTag, XUSER_NAME_SIZE);
        }
      }
    } else {
      return result;
    }
    for (DWORD i = 0; i < count; ++i) entries[i] = answered[i];
    const DWORD forced = g_findUsersCount.load();
    response->dwResults = forced == 0xFFFFFFFFu ? count : forced;
    response->pUsers = entries;
    return ERROR_SUCCESS;
  };
  if (overlapped) return TheBrokerClient().Submit(static_cast<XOVERLAPPED*>(overlapped), kFindUsers, std::move(body), apply);
  std::vector<std::uint8_t> reply;
  const DWORD result = TheBrokerClient().Call(kFindUsers, body, reply);
  ByteIn in(reply.data(), reply.size());
  return apply(result, in);
}

DWORD XUserSetContextEx(DWORD userIndex, DWORD contextId, DWORD value, XOVERLAPPED* overlapped) {
  if (userIndex >= XUSER_MAX_COUNT) return ERROR_INVALID_PARAMETER;
  XUserSetContext(userIndex, contextId, value);
  std::vector<std::uint8_t> body;
  ByteOut out(body);
  out.U32(contextId);
  out.U32(value);
  if (overlapped) return TheBrokerClient().Submit(overlapped, kSetContext, std::move(body), nullptr);
  std::vector<std::uint8_t> reply;
  return TheBrokerClient().Call(kSetContext, body, reply);
}

DWORD XUserSetPropertyEx(DWORD userIndex, DWORD propertyId, DWORD size, const void* value, XOVERLAPPED* overlapped) {
  if (userIndex >= XUSER_MAX_COUNT || !value) return ERROR_INVALID_PARAMETER;
  const std::uint8_t type = XPROFILE_SETTING_TYPE(propertyId);
  std::vector<std::uint8_t> body;
  ByteOut out(body);
  out.U32(propertyId);
  PropertyValue v;
  v.type = type;
  if (type == XUSER_DATA_TYPE_INT32 && size == 4) {
    std::uint32_t x;
    std::memcpy(&x, value, 4);
    v.bits = x;
  } else if ((type == XUSER_DATA_TYPE_INT64 || type == XUSER_DATA_TYPE_DOUBLE) && size == 8) {
    std::memcpy(&v.bits, value, 8);
  } else if (type == XUSER_DATA_TYPE_UNICODE && size % 2 == 0 && size / 2 <= kMaxText) {
    const auto* units = static_cast<const char16_t*>(value);
    for (DWORD i = 0; i < size / 2 && units[i]; ++i) v.text.push_back(units[i]);
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  WriteProperty(out, v);
  if (overlapped) return TheBrokerClient().Submit(overlapped, kSetProperty, std::move(body), nullptr);
  std::vector<std::uint8_t> reply;
  return TheBrokerClient().Call(kSetProperty, body, reply);
}

// ---- sessions ----

DWORD XSessionCreate(DWORD flags, DWORD userIndex, DWORD publicSlots, DWORD privateSlots, ULONGLONG* nonce,
                     XSESSION_INFO* info, XOVERLAPPED* overlapped, HANDLE* session) {
  if (!nonce || !info || !session || userIndex >= XUSER_MAX_COUNT) return ERROR_INVALID_PARAMETER;
  if (OwnXuid(userIndex) == 0) return ERROR_NOT_LOGGED_ON;
  std::vector<std::uint8_t> body;
  ByteOut out(body);
  out.U32(flags);
  out.U32(publicSlots);
  out.U32(privateSlots);
  out.Raw(info->sessionID, 8);
  auto apply = [nonce, info, session](DWORD result, ByteIn& in) -> DWORD {
    if (result != ERROR_SUCCESS) return result;
    const std::uint64_t id = in.U64();
    const std::uint64_t n = in.U64();
    XSESSION_INFO got{};
    in.Raw(&got, sizeof got);
    if (!in.AtEnd()) return ERROR_FUNCTION_FAILED;
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!handle) return ERROR_NOT_ENOUGH_MEMORY;
    {
      std::lock_guard<std::mutex> guard(g_handleLock);
      g_handles[handle] = id;
    }
    *nonce = n;
    *info = got;
    *session = handle;
    return ERROR_SUCCESS;
  };
  if (overlapped) return TheBrokerClient().Submit(overlapped, kCreate, std::move(body), apply);
  std::vector<std::uint8_t> reply;
  const DWORD result = TheBrokerClient().Call(kCreate, body, reply);
  ByteIn in(reply.data(), reply.size());
  return apply(result, in);
}

DWORD XSessionDelete(HANDLE session, XOVERLAPPED* overlapped) {
  return SessionCall(session, overlapped, kDelete, nullptr, [session](DWORD result, ByteIn&) -> DWORD {
    if (result == ERROR_SUCCESS || result == ERROR_INVALID_HANDLE) {
      std::lock_guard<std::mutex> guard(g_handleLock);
      g_handles.erase(session);
    }
    return result;
  });
}

DWORD XSessionStart(HANDLE session, DWORD, XOVERLAPPED* overlapped) {
  return SessionCall(session, overlapped, kStart, nullptr);
}

DWORD XSessionEnd(HANDLE session, XOVERLAPPED* overlapped) { return SessionCall(session, overlapped, kEnd, nullptr); }

DWORD XSessionModify(HANDLE session, DWORD flags, DWORD publicSlots, DWORD privateSlots, XOVERLAPPED* overlapped) {
  return SessionCall(session, overlapped, kModify, [&](ByteOut& out) {
    out.U32(flags);
    out.U32(publicSlots);
    out.U32(privateSlots);
  });
}

DWORD XSessionJoinRemote(HANDLE session, DWORD count, const XUID* ids, const BOOL* privateSlots,
                         XOVERLAPPED* overlapped) {
  if (count == 0 || count > XSESSION_MAX_SLOTS || !ids || !privateSlots) return ERROR_INVALID_PARAMETER;
  return SessionCall(session, overlapped, kJoin, [&](ByteOut& out) {
    out.U32(count);
    for (DWORD i = 0; i < count; ++i) {
      out.U64(ids[i]);
      out.U8(privateSlots[i] ? 1 : 0);
    }
  });
}

DWORD XSessionJoinLocal(HANDLE session, DWORD count, const DWORD* userIndices, const BOOL* privateSlots,
                        XOVERLAPPED* overlapped) {
  if (count == 0 || count > XUSER_MAX_COUNT || !userIndices || !privateSlots) return ERROR_INVALID_PARAMETER;
  std::vector<XUID> ids(count);
  for (DWORD i = 0; i < count; ++i) {
    ids[i] = userIndices[i] < XUSER_MAX_COUNT ? OwnXuid(userIndices[i]) : 0;
    if (ids[i] == 0) return ERROR_NOT_LOGGED_ON;
  }
  return XSessionJoinRemote(session, count, ids.data(), privateSlots, overlapped);
}

DWORD XSessionLeaveRemote(HANDLE session, DWORD count, const XUID* ids, XOVERLAPPED* overlapped) {
  if (count == 0 || count > XSESSION_MAX_SLOTS || !ids) return ERROR_INVALID_PARAMETER;
  return SessionCall(session, overlapped, kLeave, [&](ByteOut& out) {
    out.U32(count);
    for (DWORD i = 0; i < count; ++i) out.U64(ids[i]);
  });
}

DWORD XSessionLeaveLocal(HANDLE session, DWORD count, const DWORD* userIndices, XOVERLAPPED* overlapped) {
  if (count == 0 || count > XUSER_MAX_COUNT || !userIndices) return ERROR_INVALID_PARAMETER;
  std::vector<XUID> ids(count);
  for (DWORD i = 0; i < count; ++i) {
    ids[i] = userIndices[i] < XUSER_MAX_COUNT ? OwnXuid(userIndices[i]) : 0;
    if (ids[i] == 0) return ERROR_NOT_LOGGED_ON;
  }
  return XSessionLeaveRemote(session, count, ids.data(), overlapped);
}

DWORD XSessionMigrateHost(HANDLE session, DWORD userIndex, XSESSION_INFO* info, XOVERLAPPED* overlapped) {
  if (!info) return ERROR_INVALID_PARAMETER;
  const bool become = userIndex != 254;
  if (become && (userIndex >= XUSER_MAX_COUNT || OwnXuid(userIndex) == 0)) return ERROR_NOT_LOGGED_ON;
  const XSESSION_INFO given = *info;
  return SessionCall(
      session, overlapped, kMigrate,
      [&](ByteOut& out) {
        out.U8(become ? 1 : 0);
        out.Raw(&given, sizeof given);
      },
      [info, become](DWORD result, ByteIn& in) -> DWORD {
        if (result != ERROR_SUCCESS) return result;
        XSESSION_INFO got{};
        in.Raw(&got, sizeof got);
        if (!in.AtEnd()) return ERROR_FUNCTION_FAILED;
        if (become) *info = got;
        return ERROR_SUCCESS;
      });
}

DWORD XSessionArbitrationRegister(HANDLE session, DWORD, ULONGLONG nonce, DWORD* resultsSize,
                                  XSESSION_REGISTRATION_RESULTS* results, XOVERLAPPED* overlapped) {
  if (!resultsSize) return ERROR_INVALID_PARAMETER;
  // The size asked for holds every member slot.
  const DWORD needed = static_cast<DWORD>(sizeof(XSESSION_REGISTRATION_RESULTS) +
                                          (sizeof(XSESSION_REGISTRANT) + sizeof(XUID)) * XSESSION_MAX_SLOTS * 2);
  if (!results || *resultsSize < needed) {
    *resultsSize = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  return SessionCall(session, overlapped, kArbitrate, [&](ByteOut& out) { out.U64(nonce); },
                     [results](DWORD result, ByteIn& in) -> DWORD {
                       if (result != ERROR_SUCCESS) return result;
                       std::uint32_t n = 0;
                       if (!in.Count(XSESSION_MAX_SLOTS * 2, 16, &n)) return ERROR_FUNCTION_FAILED;
                       auto* registrants = reinterpret_cast<XSESSION_REGISTRANT*>(results + 1);
                       auto* ids = reinterpret_cast<XUID*>(registrants + n);
                       for (std::uint32_t i = 0; i < n; ++i) {
                         registrants[i].qwMachineID = in.U64();
                         registrants[i].bTrustworthiness = 1;
                         registrants[i].bNumUsers = 1;
                         ids[i] = in.U64();
                         registrants[i].rgUsers = &ids[i];
                       }
                       results->wNumRegistrants = n;
                       results->rgRegistrants = registrants;
                       return ERROR_SUCCESS;
                     });
}

DWORD XLiveLocalSetSearchQuery(DWORD procedureIndex, DWORD ruleCount, const XLIVE_SEARCH_RULE* rules) {
  if (ruleCount > XLIVE_MAX_SEARCH_RULES || (ruleCount && !rules)) return ERROR_INVALID_PARAMETER;
  for (DWORD i = 0; i < ruleCount; ++i) {
    if (rules[i].kind < XLIVE_RULE_PROPERTY || rules[i].kind > XLIVE_RULE_SLOTS) return ERROR_INVALID_PARAMETER;
  }
  std::lock_guard<std::mutex> guard(g_queryLock);
  if (ruleCount == 0) {
    g_queries.erase(procedureIndex);
  } else {
    g_queries[procedureIndex].assign(rules, rules + ruleCount);
  }
  return ERROR_SUCCESS;
}

DWORD XSessionSearch(DWORD procedureIndex, DWORD userIndex, DWORD resultsWanted, WORD propertyCount,
                     WORD contextCount, const XUSER_PROPERTY* properties, const XUSER_CONTEXT* contexts,
                     DWORD* resultsSize, XSESSION_SEARCHRESULT_HEADER* results, XOVERLAPPED* overlapped) {
  if (!resultsSize || overlapped || userIndex >= XUSER_MAX_COUNT || resultsWanted == 0 ||
      resultsWanted > XSESSION_MAX_RESULTS || (contextCount && !contexts) || contextCount > XSESSION_MAX_VALUES ||
      (propertyCount && !properties) || propertyCount > XSESSION_MAX_VALUES) {
    return ERROR_INVALID_PARAMETER;
  }
  // Room for the most results with their values.
  const DWORD needed = static_cast<DWORD>(
      sizeof(XSESSION_SEARCHRESULT_HEADER) +
      resultsWanted * (sizeof(XSESSION_SEARCHRESULT) + (XSESSION_MAX_VALUES + 2) * (sizeof(XUSER_PROPERTY) + (kMaxText + 1) * 2) +
                       XSESSION_MAX_VALUES * sizeof(XUSER_CONTEXT)));
  if (!results || *resultsSize < needed) {
    *resultsSize = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::vector<std::uint8_t> body;
  ByteOut out(body);
  out.U32(procedureIndex);
  out.U32(resultsWanted);
  out.U32(contextCount);
  for (WORD i = 0; i < contextCount; ++i) {
    out.U32(contexts[i].dwContextId);
    out.U32(contexts[i].dwValue);
  }
  // The integer properties (the query's parameters) and the query's rules.
  std::vector<std::pair<DWORD, PropertyValue>> asked;
  for (WORD i = 0; properties && i < propertyCount; ++i) {
    PropertyValue v;
    v.type = properties[i].value.type;
    if (v.type == XUSER_DATA_TYPE_INT32) {
      v.bits = static_cast<std::uint32_t>(properties[i].value.nData);
    } else if (v.type == XUSER_DATA_TYPE_INT64) {
      v.bits = static_cast<std::uint64_t>(properties[i].value.i64Data);
    } else {
      continue;
    }
    asked.emplace_back(properties[i].dwPropertyId, v);
  }
  out.U32(static_cast<std::uint32_t>(asked.size()));
  for (const auto& [pid, v] : asked) {
    out.U32(pid);
    WriteProperty(out, v);
  }
  std::vector<XLIVE_SEARCH_RULE> rules;
  {
    std::lock_guard<std::mutex> guard(g_queryLock);
    auto it = g_queries.find(procedureIndex);
    if (it != g_queries.end()) rules = it->second;
  }
  out.U32(static_cast<std::uint32_t>(rules.size()));
  for (const XLIVE_SEARCH_RULE& r : rules) {
    out.U32(r.kind);
    out.U32(r.sessionId);
    out.U32(r.searchId);
    out.U32(r.searchId2);
    out.U64(static_cast<std::uint64_t>(r.value));
  }
  std::vector<std::uint8_t> reply;
  const DWORD result = TheBrokerClient().Call(kSearch, body, reply);
  if (result != ERROR_SUCCESS) return result;
  ByteIn in(reply.data(), reply.size());
  std::uint32_t n = 0;
  if (!in.Count(resultsWanted, sizeof(XSESSION_INFO) + 24, &n)) return ERROR_FUNCTION_FAILED;
  // Lay out: header, results, then each result's properties, texts and contexts.
  auto* base = reinterpret_cast<std::uint8_t*>(results);
  std::uint8_t* end = base + *resultsSize;
  auto* list = reinterpret_cast<XSESSION_SEARCHRESULT*>(results + 1);
  std::uint8_t* free = reinterpret_cast<std::uint8_t*>(list + n);
  auto take = [&](std::size_t bytes, std::size_t align) -> std::uint8_t* {
    std::uintptr_t p = (reinterpret_cast<std::uintptr_t>(free) + align - 1) & ~(align - 1);
    if (p + bytes > reinterpret_cast<std::uintptr_t>(end)) return nullptr;
    free = reinterpret_cast<std::uint8_t*>(p + bytes);
    return reinterpret_cast<std::uint8_t*>(p);
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    XSESSION_SEARCHRESULT& r = list[i];
    std::memset(&r, 0, sizeof r);
    in.Raw(&r.info, sizeof r.info);
    r.dwOpenPublicSlots = in.U32();
    r.dwOpenPrivateSlots = in.U32();
    r.dwFilledPublicSlots = in.U32();
    r.dwFilledPrivateSlots = in.U32();
    std::uint32_t np = 0;
    if (!in.Count(XSESSION_MAX_VALUES + 2, 5, &np)) return ERROR_FUNCTION_FAILED;
    r.pProperties = reinterpret_cast<XUSER_PROPERTY*>(take(sizeof(XUSER_PROPERTY) * np, alignof(XUSER_PROPERTY)));
    if (np && !r.pProperties) return ERROR_FUNCTION_FAILED;
    for (std::uint32_t k = 0; k < np; ++k) {
      XUSER_PROPERTY& p = r.pProperties[k];
      std::memset(&p, 0, sizeof p);
      p.dwPropertyId = in.U32();
      PropertyValue v;
      if (!ReadProperty(in, &v)) return ERROR_FUNCTION_FAILED;
      p.value.type = v.type;
      if (v.type == XUSER_DATA_TYPE_INT32) {
        p.value.nData = static_cast<LONG>(static_cast<std::uint32_t>(v.bits));
      } else if (v.type == XUSER_DATA_TYPE_INT64) {
        p.value.i64Data = static_cast<LONGLONG>(v.bits);
      } else if (v.type == XUSER_DATA_TYPE_DOUBLE) {
        std::memcpy(&p.value.dblData, &v.bits, 8);
      } else {
        auto* text = reinterpret_cast<WCHAR*>(take((v.text.size() + 1) * 2, 2));
        if (!text) return ERROR_FUNCTION_FAILED;
        std::memcpy(text, v.text.data(), v.text.size() * 2);
        text[v.text.size()] = 0;
        p.value.string.cbData = static_cast<DWORD>((v.text.size() + 1) * 2);
        p.value.string.pwszData = text;
      }
    }
    r.cProperties = np;
    std::uint32_t nc = 0;
    if (!in.Count(XSESSION_MAX_VALUES, 8, &nc)) return ERROR_FUNCTION_FAILED;
    r.pContexts = reinterpret_cast<XUSER_CONTEXT*>(take(sizeof(XUSER_CONTEXT) * nc, alignof(XUSER_CONTEXT)));
    if (nc && !r.pContexts) return ERROR_FUNCTION_FAILED;
    for (std::uint32_t k = 0; k < nc; ++k) {
      r.pContexts[k].dwContextId = in.U32();
      r.pContexts[k].dwValue = in.U32();
    }
    r.cContexts = nc;
  }
  if (!in.AtEnd()) return ERROR_FUNCTION_FAILED;
  results->dwSearchResults = n;
  results->pResults = n ? list : nullptr;
  return ERROR_SUCCESS;
}

// ---- quality of service ----

int XNetQosListen(const std::uint8_t* sessionId, const std::uint8_t* data, DWORD size, DWORD, DWORD flags) {
  if (!sessionId || size > 512 || (size && !data)) return WSAEINVAL;
  std::lock_guard<std::mutex> guard(g_addressLock);
  if (flags & (XNET_QOS_LISTEN_RELEASE | XNET_QOS_LISTEN_DISABLE)) {
    g_qosData.erase(SessionKeyOf(sessionId));
  } else if (flags & (XNET_QOS_LISTEN_SET_DATA | XNET_QOS_LISTEN_ENABLE)) {
    auto& stored = g_qosData[SessionKeyOf(sessionId)];
    if (flags & XNET_QOS_LISTEN_SET_DATA) stored.assign(data, data + size);
  }
  return 0;
}

int XNetQosLookup(DWORD count, const XNADDR* const*, const std::uint8_t* const* sessionIds,
                  const std::uint8_t* const*, DWORD, const void*, const DWORD*, DWORD, DWORD, DWORD, WSAEVENT,
                  XNQOS** result) {
  if (!result || count == 0 || count > XSESSION_MAX_RESULTS || !sessionIds) return WSAEINVAL;
  const std::size_t bytes = sizeof(XNQOS) + sizeof(XNQOSINFO) * count + 512 * count;
  auto* qos = static_cast<XNQOS*>(std::calloc(1, bytes));
  if (!qos) return WSAENOBUFS;
  qos->cxnqos = count;
  qos->cxnqosPending = 0;
  auto* data = reinterpret_cast<std::uint8_t*>(&qos->axnqosinfo[count]);
  std::lock_guard<std::mutex> guard(g_addressLock);
  for (DWORD i = 0; i < count; ++i) {
    XNQOSINFO& info = qos->axnqosinfo[i];
    info.bFlags = XNET_XNQOSINFO_COMPLETE | XNET_XNQOSINFO_TARGET_CONTACTED;
    info.cProbesXmit = info.cProbesRecv = 1;
    info.wRttMinInMsecs = info.wRttMedInMsecs = 1;
    info.dwUpBitsPerSec = info.dwDnBitsPerSec = 100000000;
    auto it = sessionIds[i] ? g_qosData.find(SessionKeyOf(sessionIds[i])) : g_qosData.end();
    if (it != g_qosData.end() && !it->second.empty()) {
      info.pbData = data + 512 * i;
      info.cbData = static_cast<std::uint16_t>(it->second.size());
      std::memcpy(info.pbData, it->second.data(), it->second.size());
    }
  }
  *result = qos;
  return 0;
}

int XNetQosServiceLookup(DWORD, WSAEVENT, XNQOS** result) {
  if (!result) return WSAEINVAL;
  auto* qos = static_cast<XNQOS*>(std::calloc(1, sizeof(XNQOS)));
  if (!qos) return WSAENOBUFS;
  qos->cxnqos = 1;
  qos->axnqosinfo[0].bFlags = XNET_XNQOSINFO_COMPLETE | XNET_XNQOSINFO_TARGET_CONTACTED;
  qos->axnqosinfo[0].wRttMinInMsecs = qos->axnqosinfo[0].wRttMedInMsecs = 1;
  *result = qos;
  return 0;
}

int XNetQosRelease(XNQOS* qos) {
  std::free(qos);
  return 0;
}

// ---- keys and addresses ----

int XNetCreateKey(std::uint8_t* sessionId, std::uint8_t* key) {
  if (!sessionId || !key) return WSAEINVAL;
  std::lock_guard<std::mutex> guard(TheLiveSessionService().lock);
  std::uint64_t id = TheLiveSessionService().random();
  std::memcpy(sessionId, &id, 8);
  sessionId[0] &= 0xFE;
  for (int i = 0; i < 16; ++i) key[i] = static_cast<std::uint8_t>(TheLiveSessionService().random());
  return 0;
}

int XNetRegisterKey(const std::uint8_t* sessionId, const std::uint8_t* key) {
  if (!sessionId || !key) return WSAEINVAL;
  std::lock_guard<std::mutex> guard(g_addressLock);
  if (g_keys.size() >= 256 && !g_keys.count(SessionKeyOf(sessionId))) return WSAENOBUFS;
  std::array<std::uint8_t, 16> k;
  std::memcpy(k.data(), key, 16);
  g_keys[SessionKeyOf(sessionId)] = k;
  return 0;
}

int XNetUnregisterKey(const std::uint8_t* sessionId) {
  if (!sessionId) return WSAEINVAL;
  std::lock_guard<std::mutex> guard(g_addressLock);
  return g_keys.erase(SessionKeyOf(sessionId)) ? 0 : WSAEINVAL;
}

int XNetXnAddrToInAddr(const XNADDR* address, const std::uint8_t* sessionId, in_addr* result) {
  if (!address || !result) return WSAEINVAL;
  std::uint32_t ip = 0;
  std::memcpy(&ip, address->ina, 4);
  // Only loopback addresses are reachable through the local service.
  if ((ntohl(ip) >> 24) != 127) return WSAEINVAL;
  std::lock_guard<std::mutex> guard(g_addressLock);
  AddressEntry& entry = g_addresses[ip];
  entry.address = *address;
  if (sessionId) std::memcpy(entry.sessionId, sessionId, 8);
  result->s_addr = ip;
  return 0;
}

int XNetInAddrToXnAddr(in_addr address, XNADDR* result, std::uint8_t* sessionId) {
  if (!result) return WSAEINVAL;
  std::lock_guard<std::mutex> guard(g_addressLock);
  auto it = g_addresses.find(address.s_addr);
  if (it == g_addresses.end()) {
    // On a local network a title (127.0.0.1 to 127.0.0.8) is known by its address alone,
    // as a peer on a real local network is by its datagrams: the record the local service
    // gives the title there, with no session id.
    const std::uint32_t ip = ntohl(address.s_addr);
    if (!g_localNetwork || (ip >> 8) != 0x7F0000u || (ip & 0xFFu) < 1 || (ip & 0xFFu) > 8) return WSAEINVAL;
    *result = XLiveLocalTitleAddressAt(static_cast<std::uint8_t>(ip & 0xFFu));
    if (sessionId) std::memset(sessionId, 0, 8);
    return 0;
  }
  *result = it->second.address;
  if (sessionId) std::memcpy(sessionId, it->second.sessionId, 8);
  return 0;
}

void XLiveLocalSetLocalNetwork(BOOL on) {
  std::lock_guard<std::mutex> guard(g_addressLock);
  g_localNetwork = on != FALSE;
}

int XNetUnregisterInAddr(in_addr address) {
  std::lock_guard<std::mutex> guard(g_addressLock);
  return g_addresses.erase(address.s_addr) ? 0 : WSAEINVAL;
}

// ---- the service ----

BOOL XLiveLocalUsesBroker() { return TheBrokerClient().UsesBroker() ? TRUE : FALSE; }

DWORD XLiveLocalCountSessions() {
  std::vector<std::uint8_t> reply;
  if (TheBrokerClient().Call(kCountSessions, {}, reply) != ERROR_SUCCESS || reply.size() != 4) return 0;
  ByteIn in(reply.data(), reply.size());
  return in.U32();
}

void XLiveLocalResetSessions() {
  {
    LiveSessionService& st = TheLiveSessionService();
    std::lock_guard<std::mutex> guard(st.lock);
    st.sessions.clear();
    st.users.clear();
  }
  {
    std::lock_guard<std::mutex> guard(g_handleLock);
    g_handles.clear();
  }
  {
    std::lock_guard<std::mutex> guard(g_addressLock);
    g_addresses.clear();
    g_keys.clear();
    g_qosData.clear();
  }
  TheBrokerClient().Reset();
}

// ---- the broker ----

namespace {

std::atomic<int> g_listener{-1};
std::atomic<bool> g_brokerRunning{false};
std::atomic<DWORD> g_brokerClients{0};

void ServeClient(int s, std::uint32_t client) {
  for (;;) {
    std::uint8_t head[4];
    if (!ReadAllBytes(s, head, 4)) break;
    const std::uint32_t length = (std::uint32_t(head[0]) << 24) | (std::uint32_t(head[1]) << 16) |
                                 (std::uint32_t(head[2]) << 8) | head[3];
    if (length < 5 || length > kMaxFrame) break;  // a malformed frame ends the connection
    std::vector<std::uint8_t> frame(length);
    if (!ReadAllBytes(s, frame.data(), length)) break;
    ByteIn in(frame.data(), frame.size());
    const std::uint8_t kind = static_cast<std::uint8_t>(in.U8());
    const std::uint32_t id = in.U32();
    std::vector<std::uint8_t> body;
    const DWORD result = xlive_session::HandleRequest(client, kind, frame.data() + 5, frame.size() - 5, body);
    std::vector<std::uint8_t> reply;
    ByteOut out(reply);
    out.U32(static_cast<std::uint32_t>(body.size() + 8));
    out.U32(id);
    out.U32(result);
    out.Raw(body.data(), body.size());
    std::size_t sent = 0;
    while (sent < reply.size()) {
      ssize_t n = ::send(s, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    if (sent < reply.size()) break;
  }
  ::close(s);
  xlive_session::DropClient(client);
  g_brokerClients.fetch_sub(1);
}

}  // namespace

bool XLiveBrokerServe(std::uint16_t port, std::uint16_t* boundPort, void (*onListening)(std::uint16_t)) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never any other interface
  socklen_t length = sizeof address;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 16) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(s);
    return false;
  }
  if (boundPort) *boundPort = ntohs(address.sin_port);
  g_listener.store(s);
  g_brokerRunning.store(true);
  if (onListening) onListening(ntohs(address.sin_port));
  std::uint32_t nextClient = 1;
  while (g_brokerRunning.load()) {
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    int c = ::accept4(s, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    if (c < 0) continue;
    if (peer.sin_family != AF_INET || (ntohl(peer.sin_addr.s_addr) >> 24) != 127) {
      ::close(c);  // only this machine's programs are served
      continue;
    }
    if (g_brokerClients.load() >= XLIVE_BROKER_MAX_CLIENTS) {
      ::close(c);
      continue;
    }
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    g_brokerClients.fetch_add(1);
    std::thread(ServeClient, c, nextClient++).detach();
  }
  ::close(s);
  g_listener.store(-1);
  return true;
}

void XLiveBrokerStop() { g_brokerRunning.store(false); }
