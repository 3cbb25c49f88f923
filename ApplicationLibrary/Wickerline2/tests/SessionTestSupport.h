// Test support of the session layer: member player data with an address and a port, an
// in-memory engine socket whose connections carry bytes through streams the test
// controls, a builder of length-framed messages and user preferences by key. Shared by
// the unit tests and the framed-stream fuzz harness.
#pragma once

#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLSessionLayer.h"
#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "ClassLibrary/Extended/Network/Source/TLSocket.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"

namespace sessiontest {

// Integer and flag preferences by key; a key not stored is unreadable.
class Preferences : public TLUP::TLRegistry {
 public:
  // The type and the key must both match, so an integer stored under a key can't be read back as a
  // flag. The size is only written, and only on success; a failed read leaves both the buffer and
  // the size as the caller set them.
  bool Get(const char* key, tl_uint32 type, void* buffer, tl_uint32* size) override {
    if (type == TLUP::kRegistryInt32 && ints.count(key)) {
      // The count check above has already found the key, so the map's index operator doesn't
      // insert a new zero entry here.
      std::memcpy(buffer, &ints[key], 4);
      *size = 4;
      return true;
    }
    if (type == TLUP::kRegistryBool && flags.count(key)) {
      *static_cast<tl_uint8*>(buffer) = flags[key] ? 1 : 0;
      *size = 1;
      return true;
    }
    return false;
  }
  bool Set(const char*, tl_uint32, const void*, tl_uint32) override { return false; }
  // Answers for either map, whatever the type, so a key can exist and still be unreadable under
  // the type passed to Get.
  bool Exists(const char* key) override { return ints.count(key) || flags.count(key); }
  bool Load(TLIO::TLReader&) override { return false; }
  bool Save(TLIO::TLWriter&) override { return false; }
  std::map<std::string, tl_int32> ints;
  std::map<std::string, bool> flags;
};

// Appends one frame: the length (most significant byte first), then the payload.
inline void AppendFrame(std::vector<tl_uint8>& out, const std::vector<tl_uint8>& payload) {
  // Two bytes hold the length, so a payload may be at most 65535 bytes. One of 300 bytes (0x012C)
  // gets the prefix 0x01, 0x2C.
  out.push_back(static_cast<tl_uint8>(payload.size() >> 8));
  out.push_back(static_cast<tl_uint8>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
}
inline std::vector<tl_uint8> Frame(const std::vector<tl_uint8>& payload) {
  std::vector<tl_uint8> out;
  AppendFrame(out, payload);
  return out;
}
// Makes recognisable bytes in steps of 7 that wrap at 256: seed 1 gives 1, 8, 15 and so on. As 7
// is odd, the sequence repeats only after 256 bytes, so shifted or missing bytes show up in a
// comparison.
inline std::vector<tl_uint8> Pattern(size_t size, tl_uint8 seed = 1) {
  std::vector<tl_uint8> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<tl_uint8>(seed + i * 7);
  return bytes;
}

// A member: equal by id; the local player's own when local is set.
class MemberData : public TLWLD::PlayerData {
 public:
  // The cast is unchecked: the other member must also be a MemberData and not null.
  bool IsEqual(TLWLD::PlayerData* other) override { return id == static_cast<MemberData*>(other)->id; }
  bool Initialize(const TLWLD::PlayerDataDescription&) override { return true; }
  bool IsUsable() override { return true; }
  bool IsLocalPlayer() override { return local; }
  tl_uint32 GetAddress() override { return address; }
  tl_uint16 GetValue16() override { return port; }
  TLString GetDisplayName() override { return TLString(u"member"); }
  TLWLD::OnlineIDData* GetOnlineIdData() override { return nullptr; }
  bool WriteTo(TLIO::TLOutputStream*, tl_int32) override { return true; }
  bool WriteForLightSession(TLIO::TLOutputStream*, TLWLD::SessionLight*) override { return true; }
  int id = 0;
  bool local = false;
  tl_uint32 address = 0;
  tl_uint16 port = 0;
};

inline TLWL::WLRefHandle MakeMember(int id, tl_uint32 address = 0x0A000001u, tl_uint16 port = 0, bool local = false,
                                    tl_int32 portOffset = 0) {
  MemberData* data = new (alignof(MemberData), TLWLD::GetMiddlewareHeap()) MemberData();
  data->id = id;
  data->address = address;
  data->port = port;
  data->local = local;
  TLWL::WLRefHandle handle = TLWL::WLRefHandle::ConstructFromObject(data);
  // The offset goes on the handle, while the member data keeps the plain port.
  handle.SetChannelOffset(portOffset);
  return handle;
}

// An output stream with a free space the test sets; all or nothing, like the datagram
// streams. Every accepted write is kept.
class MemoryOutput : public TLIO::TLOutputStream {
 public:
  void SetLastError(tl_int32 status) override { error = status; }
  tl_int32 GetLastError() override { return error; }
  tl_int32 Write(const void* buffer, tl_int32 count) override {
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // one. With 4 bytes free, a write of 5 returns 0 and leaves no trace in the records.
    if (count <= 0 || static_cast<tl_uint32>(count) > free) return 0;
    const tl_uint8* bytes = static_cast<const tl_uint8*>(buffer);
    // Each accepted call is kept as its own entry here and also joined to the flat list below, so
    // a test can check either the message boundaries or just the bytes.
    writes.emplace_back(bytes, bytes + count);
    sent.insert(sent.end(), bytes, bytes + count);
    if (consumeFree) free -= static_cast<tl_uint32>(count);
    return count;
  }
  tl_uint32 GetWritableSize() override { return free; }
  void Close() override {}
  void Flush() override { ++flushes; }
  // Only the test changes this answer: Close leaves the flag alone, and Write doesn't look at it.
  bool IsOpen() override { return open; }
  tl_uint32 GetBufferAlignment() override { return 1; }
  tl_uint32 GetSizeAlignment() override { return 1; }
  bool GetAsyncResult(tl_uint32*, tl_uint32*) override { return false; }
  bool WriteAsync(const void*, tl_int32) override { return false; }

  tl_uint32 free = 4096;
  // When off, the free space limits each single write. When on, it is a budget that runs down:
  // with 10 bytes free, a write of 6 succeeds and a second write of 6 is refused.
  bool consumeFree = false;
  bool open = true;
  int flushes = 0;
  tl_int32 error = 0;
  std::vector<std::vector<tl_uint8>> writes;
  std::vector<tl_uint8> sent;
};

// An input stream fed in chunks: the available count is the rest of the front chunk, as
// a message-based transport reports it.
class MemoryInput : public TLIO::TLInputStream {
 public:
  void SetLastError(tl_int32 status) override { error = status; }
  tl_int32 GetLastError() override { return error; }
  // Returns 0 when no chunk is queued, and may return less than asked at a chunk's end, so callers
  // must use the returned count.
  tl_int32 Read(void* buffer, tl_int32 count) override { return static_cast<tl_int32>(Take(buffer, count)); }
  bool IsReadable() override { return GetRemaining() != 0; }
  // With chunks of 3 and 5 bytes queued this reports 3, and 5 only after the first chunk has been
  // read to its end.
  tl_uint32 GetRemaining() override { return chunks.empty() ? 0 : static_cast<tl_uint32>(chunks.front().size() - offset); }
  // Takes the same path as Read without a destination, so skipped bytes also stop at the chunk's
  // end and also count as consumed.
  tl_int64 Skip(tl_int64 count) override { return Take(nullptr, count); }
  void Close() override {}
  bool IsOpen() override { return open; }
  tl_uint32 GetBufferAlignment() override { return 1; }
  tl_uint32 GetSizeAlignment() override { return 1; }
  bool GetAsyncResult(tl_uint32*, tl_uint32*) override { return false; }
  bool ReadAsync(void*, tl_int32) override { return false; }

  void Feed(const std::vector<tl_uint8>& chunk) {
    // An empty chunk at the front would make GetRemaining report 0 while later chunks still held
    // bytes.
    if (!chunk.empty()) chunks.push_back(chunk);
  }
  // Counts over all chunks, unlike GetRemaining. The subtraction can't go below zero, because the
  // offset lies within the front chunk and is reset to 0 when that chunk is removed.
  tl_uint64 Unread() const {
    tl_uint64 total = 0;
    for (const auto& chunk : chunks) total += chunk.size();
    return total - offset;
  }

  std::deque<std::vector<tl_uint8>> chunks;
  // Read position within the front chunk only.
  size_t offset = 0;
  bool open = true;
  tl_int32 error = 0;
  tl_uint64 consumed = 0;

 private:
  // Shared by Read and Skip; a null buffer means skip. With a front chunk of 5 bytes, offset 3 and
  // a count of 10, it takes 2 bytes, removes the chunk and sets the offset to 0.
  tl_int64 Take(void* buffer, tl_int64 count) {
    tl_int64 taken = 0;
    // Within the front chunk only, like a message-based transport.
    if (count > 0 && !chunks.empty()) {
      const std::vector<tl_uint8>& front = chunks.front();
      taken = std::min<tl_int64>(count, static_cast<tl_int64>(front.size() - offset));
      if (buffer) std::copy(front.begin() + static_cast<long>(offset), front.begin() + static_cast<long>(offset + taken),
                            static_cast<tl_uint8*>(buffer));
      offset += static_cast<size_t>(taken);
      if (offset == front.size()) {
        // This destroys the vector that the local reference names, so nothing below may use it.
        // The offset has to be reset together with the removal, or the next chunk would be read
        // from the middle.
        chunks.pop_front();
        offset = 0;
      }
    }
    consumed += static_cast<tl_uint64>(taken);
    return taken;
  }
};

// An engine socket without a network: connections are numbered, their streams are the
// memory streams above, and the test raises the connection events.
class MemorySocket : public TLNW::TLSocket {
 public:
  // Both streams exist from the start, even while the connection is down, so a test can feed input
  // or inspect output before the open event.
  struct Connection {
    tl_uint32 address = 0;
    tl_uint16 port = 0;
    bool up = false;
    MemoryInput input;
    MemoryOutput output;
    int inputHolds = 0;
    int outputHolds = 0;
  };

  // The socket owns its connections. They live on the heap until here, so stream pointers handed
  // out earlier stay valid across Close and across new connections.
  ~MemorySocket() override {
    for (auto& entry : connections) delete entry.second;
  }

  // The attempt is counted even when it is refused. Port 0 asks for a free port and gets 49152; a
  // refusal leaves the local port as it was.
  bool Bind(tl_uint32, tl_uint16 port) override {
    ++binds;
    if (refuseBind) return false;
    localPort = port ? port : 49152;
    return true;
  }
  // Records the attempt before it can be refused. A new connection gets its number at once but
  // stays down until the test raises the open event for it.
  tl_int32 Connect(tl_uint32 address, tl_uint16 port) override {
    connects.emplace_back(address, port);
    if (refuseConnect) return -1;
    tl_int32 id = nextId++;
    Connection* connection = new Connection();
    connection->address = address;
    connection->port = port;
    connections[id] = connection;
    return id;
  }
  // The connection is marked down but kept in the map, so what was sent on it can still be
  // checked. A channel number that isn't known is recorded too.
  bool Close(tl_int32 channel) override {
    closes.push_back(channel);
    if (Connection* connection = Find(channel)) connection->up = false;
    return true;
  }
  bool IsConnected(tl_int32 channel) override {
    // Channel -1 asks about the socket itself, which counts as connected once it has been bound.
    if (channel == -1) return localPort != 0;
    Connection* connection = Find(channel);
    return connection && connection->up;
  }
  // Raises no events by itself; those come from Raise, when the test chooses.
  bool Update() override {
    ++updates;
    return up;
  }
  TLIO::TLInputStream* GetInputStream(tl_int32 channel) override {
    Connection* connection = Find(channel);
    return connection ? &connection->input : nullptr;
  }
  TLIO::TLOutputStream* GetOutputStream(tl_int32 channel) override {
    Connection* connection = Find(channel);
    return connection ? &connection->output : nullptr;
  }
  TLIO::TLInputStream* AcquireInputStream(tl_int32 channel) override {
    Connection* connection = Find(channel);
    if (!connection) return nullptr;
    // Only the acquiring calls count a hold; GetInputStream hands out the same stream without one.
    ++connection->inputHolds;
    return &connection->input;
  }
  bool ReleaseInputStream(tl_int32 channel) override {
    Connection* connection = Find(channel);
    // The count before the decrement decides: after one acquire, the first release returns true
    // and a second returns false.
    return connection && connection->inputHolds-- > 0;
  }
  TLIO::TLOutputStream* AcquireOutputStream(tl_int32 channel) override {
    Connection* connection = Find(channel);
    if (!connection) return nullptr;
    ++connection->outputHolds;
    return &connection->output;
  }
  bool ReleaseOutputStream(tl_int32 channel) override {
    Connection* connection = Find(channel);
    return connection && connection->outputHolds-- > 0;
  }
  // Keeps just the pointer, so the listener must stay alive for as long as events are raised.
  void SetEventListener(TLNW::TLSocketEventListener* value, bool) override { listener = value; }
  void SetEventCallback(TLNW::TLSocketEventCallback) override {}
  bool GetOption(tl_int32, void*, tl_int32*) override { return false; }
  bool SetOption(tl_int32 kind, const void* value, tl_int32* length) override {
    // Only four-byte values are accepted and recorded; a refused option leaves no entry.
    if (!value || !length || *length != 4) return false;
    options.emplace_back(kind, *static_cast<const tl_int32*>(value));
    return true;
  }
  void GetRemoteAddress(tl_uint32* address, tl_int32 channel) override {
    Connection* connection = Find(channel);
    *address = connection ? connection->address : 0;
  }
  tl_uint16 GetRemotePort(tl_int32 channel) override {
    Connection* connection = Find(channel);
    return connection ? connection->port : 0;
  }
  tl_uint16 GetRemoteSubPort(tl_int32) override { return 0; }
  void GetLocalAddress(tl_uint32* address, tl_int32) override { *address = 0x7F000001u; }
  // An unbound socket reports 0xFFFF here, although the field itself holds 0.
  tl_uint16 GetLocalPort(tl_int32) override { return localPort ? localPort : 0xFFFF; }
  tl_uint16 GetLocalSubPort(tl_int32) override { return 0; }
  tl_uint32 GetProtocolId() override { return protocol; }
  tl_uint32 GetCreationFlags() override { return flags; }
  bool GetChannelStatistics(tl_int32 channel, TLNW::TLChannelStatistics* record) override {
    if (!Find(channel) || !record) return false;
    // The ten values are 100 to 109, distinct so that a mixed-up index can be seen.
    for (tl_uint32 i = 0; i < 10; ++i) record->values[i] = 100 + i;
    return true;
  }
  const TLNW::TLChannelStatistics* GetChannelStatisticsRecord(tl_int32) override { return nullptr; }
  bool SetCryptoListener(TLNW::TLSocketCryptoListener*, tl_uint32, tl_uint32, tl_uint32, tl_uint32) override {
    return false;
  }
  void ClearCryptoListener() override {}
  void SetUserValue(tl_uint32) override {}
  bool SetChannelUserData(tl_int32, void*) override { return false; }
  tl_uint32 GetUserValue() override { return 0; }
  void* GetChannelUserData(tl_int32) override { return nullptr; }

  Connection* Find(tl_int32 channel) {
    auto it = connections.find(channel);
    return it == connections.end() ? nullptr : it->second;
  }
  // A connection the peer opened (no connect of ours).
  tl_int32 AddIncoming(tl_uint32 address, tl_uint16 port) {
    // Takes its number from the same counter as Connect, so the two kinds can't collide. No entry
    // is added to the recorded connects.
    tl_int32 id = nextId++;
    Connection* connection = new Connection();
    connection->address = address;
    connection->port = port;
    connections[id] = connection;
    return id;
  }
  // Raises an event on the listener as the engine's update would; returns its answer.
  tl_int32 Raise(tl_uint32 kind, tl_int32 channel, tl_uint32 remoteAddress = 0x0A000001u, tl_uint32 remotePort = 10010) {
    Connection* connection = Find(channel);
    // The state changes before the listener is called, so a listener that asks IsConnected during
    // the event already gets the new answer.
    if (connection && kind == TLNW::SOCKET_EVENT_OPEN) connection->up = true;
    if (connection && (kind == TLNW::SOCKET_EVENT_CLOSE || kind == TLNW::SOCKET_EVENT_OPEN_FAILED)) connection->up = false;
    TLNW::TLSocketEvent event{};
    event.localAddress = 0x7F000001u;
    event.localPort = localPort;
    // The remote address and port come from the arguments, not from the connection; a test whose
    // listener looks at them must pass matching ones.
    event.remoteAddress = remoteAddress;
    event.remotePort = remotePort;
    event.kind = kind;
    event.channel = channel;
    return listener ? listener->OnSocketEvent(this, event) : 0;
  }

  tl_uint32 protocol = 0;
  tl_uint32 flags = 0;
  tl_uint16 localPort = 0;
  bool up = true;
  bool refuseBind = false;
  bool refuseConnect = false;
  int binds = 0;
  // Atomic, so a test can read the count while another thread runs Update.
  std::atomic<int> updates{0};
  // Numbers start at 0 and go up by one, so nextId - 1 is the channel made last.
  tl_int32 nextId = 0;
  TLNW::TLSocketEventListener* listener = nullptr;
  std::map<tl_int32, Connection*> connections;
  std::vector<std::pair<tl_uint32, tl_uint16>> connects;
  std::vector<tl_int32> closes;
  std::vector<std::pair<tl_int32, tl_int32>> options;
};

// The memory sockets a socket manager made through MemorySocketFactory, in order; each is
// removed when the manager destroys it.
inline std::vector<MemorySocket*>& MadeSockets() {
  // One list for the whole program, since the function is inline. It doesn't own the sockets.
  static std::vector<MemorySocket*> made;
  return made;
}
inline TLNW::TLSocket* CreateMemorySocket(tl_uint32 protocol, tl_uint32 flags) {
  // A refused creation returns null and doesn't enter the list.
  if (flags & TLNW::kCreateRefusedMask) return nullptr;
  MemorySocket* socket = new MemorySocket();
  socket->protocol = protocol;
  socket->flags = flags;
  MadeSockets().push_back(socket);
  return socket;
}
inline void DestroyMemorySocket(TLNW::TLSocket* socket) {
  auto& made = MadeSockets();
  for (auto it = made.begin(); it != made.end(); ++it) {
    if (*it == socket) {
      // Taken off the list before the delete, so the list never holds a destroyed socket. Erasing
      // invalidates the iterator, hence the break.
      made.erase(it);
      break;
    }
  }
  delete socket;
}

}  // namespace sessiontest
