/*
 * Turns requests phrased as a socket description and a member into work on one Socket and one slot
 * number. A call looks the member up in members_, finds the socket by port plus the member's
 * channel offset, and passes it the slot; a member has the same slot on all sockets. Update drives
 * the rest: it runs the sockets, deletes closed ones, pumps streams and frees slots no longer in
 * use. Events return through the SocketListener callbacks, which hand the port's listeners a
 * member instead of a slot. UpdateIfAcquired does nothing until Acquire has been called.
 */
#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"

#include <algorithm>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace {

// This and DestroyEngineSocket are plain functions so that their addresses fit the two pointers of
// EngineSocketFactory. They form a pair: what one makes, the other must delete.
TLNW::TLSocket* CreateEngineSocket(tl_uint32 protocol, tl_uint32 flags) {
  return TLNW::CreateNetworkSocket(protocol, flags);
}

void DestroyEngineSocket(TLNW::TLSocket* socket) { TLNWD::NetworkDelete(socket); }

// The type the singleton is keyed on. GetInstance, Peek and Release must all name this same
// holder, or they would speak of different instances.
struct SocketManagerHolder {
  TLWLD::SocketManager manager;
};

// Local members never get a slot or a connection here. Connect and the connected queries answer
// true for them, the disconnected queries false, and the stream getters null.
bool IsLocal(const TLWL::WLRefHandle& member) { return member.GetPlayerDataFlag(); }

}  // namespace

TLWLD::SocketManager::SocketManager() {
  factory_.create = &CreateEngineSocket;
  factory_.destroy = &DestroyEngineSocket;
  translate_ = &TranslateSocketKind;
}

TLWLD::SocketManager::~SocketManager() {
  // The guard is a local, so it unlocks at the end of the body, before the lock members themselves
  // are destroyed.
  TLScopedLock guardA(lockA_);
  {
    TLScopedLock guardB(lockB_);
    for (TLWL::WLRefHandle& member : members_) member.Reset();
    // Deletes the sockets at once, without the wait for idle slots that Update observes.
    for (Socket* socket : sockets_) TLDelete(socket);
    sockets_.clear();
  }
  listeners_.clear();
  acquired_.store(false, std::memory_order_release);
}

TLWLD::SocketManager* TLWLD::SocketManager::GetInstance() { return &Singleton<SocketManagerHolder>::Get()->manager; }

// Never creates the instance, so a caller can test for it without bringing it to life.
TLWLD::SocketManager* TLWLD::SocketManager::Peek() {
  SocketManagerHolder* holder = Singleton<SocketManagerHolder>::Peek();
  return holder ? &holder->manager : nullptr;
}

void TLWLD::SocketManager::Acquire() {
  starts_.AddRef();
  acquired_.store(true, std::memory_order_release);
}

void TLWLD::SocketManager::Release() {
  // A Release without a matching Acquire ends here and cannot push the count below zero.
  if (!IsAcquired()) return;
  if (starts_.Release() > 0) return;
  // Cleared before the destruction, so that UpdateIfAcquired stops entering Update.
  acquired_.store(false, std::memory_order_release);
  // Only the shared instance is destroyed; a manager made on its own merely loses its acquired
  // flag. This must stay the last statement, because the object no longer exists once Destroy has
  // run.
  if (Peek() == this) Singleton<SocketManagerHolder>::Destroy();
}

void TLWLD::SocketManager::UpdateIfAcquired() {
  if (IsAcquired()) Update();
}

void TLWLD::SocketManager::SetEngineSocketFactory(const EngineSocketFactory& factory) {
  TLScopedLock guard(lockA_);
  // Both pointers change together under lock A, so OpenSocket cannot see a create from one factory
  // and a destroy from another. Sockets already open hold their own copy.
  factory_ = factory;
}

void TLWLD::SocketManager::SetKindTranslator(tl_uint32 (*translate)(tl_int32 kind)) {
  TLScopedLock guard(lockA_);
  // Null restores the default translation instead of leaving no translator.
  translate_ = translate ? translate : &TranslateSocketKind;
}

// ---- update ----

void TLWLD::SocketManager::Update() {
  TLScopedLock guard(lockA_);
  // A listener called from an engine update may open sockets: walk by index.
  for (tl_size i = 0; i < sockets_.size(); ++i) sockets_[i]->UpdateSocket();
  // Removal waits until the engine updates above are done, since those may have brought the last
  // slots to idle. After an erase the next socket moves into index i, so i advances only when a
  // socket is kept.
  for (tl_size i = 0; i < sockets_.size();) {
    Socket* socket = sockets_[i];
    // Both conditions are needed. A socket whose close was requested stays in the list, and is
    // still updated, until its last slot is idle; until then OpenSocket can take it back.
    if (!socket->IsCloseRequested() || !socket->AreAllSlotsIdle()) {
      ++i;
      continue;
    }
    const tl_uint16 port = socket->GetPort();
    // The port's listeners go with its socket, so a port opened again later needs AddListener
    // again. If the close is cancelled before this point, they stay registered.
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [port](const ListenerEntry& entry) { return entry.port == port; }),
                     listeners_.end());
    // Lock B is held for the list change, and the socket leaves the list before it is deleted, so
    // the list never holds a dead pointer.
    TLScopedLock guardB(lockB_);
    sockets_.erase(sockets_.begin() + static_cast<tl_int64>(i));
    TLDelete(socket);
  }
  for (Socket* socket : sockets_) socket->PumpStreams();
  // Frees the slots of members that no socket connects or is connecting any more. A slot taken by
  // FindOrAddMemberSlot with no connection following it therefore lasts only until the next
  // update. Connect keeps lock A from taking the slot to starting the connection, so this sweep
  // cannot run in between.
  for (tl_int32 slot = 0; slot < kMemberSlotCount; ++slot) {
    if (!members_[slot].IsValid()) continue;
    bool live = false;
    for (Socket* socket : sockets_) live = live || IsSlotLive(socket, slot);
    if (!live) {
      TLScopedLock guardB(lockB_);
      members_[slot].Reset();
    }
  }
}

bool TLWLD::SocketManager::IsSlotLive(Socket* socket, tl_int32 slot) {
  // A slot still connecting counts as live, otherwise its member would be dropped before the
  // connection is established. A null socket is not live.
  return socket && (socket->IsSlotPending(slot) || !socket->IsSlotDisconnected(slot));
}

// ---- sockets ----

TLWLD::Socket* TLWLD::SocketManager::FindSocket(tl_uint16 port) {
  // The lock ends with this call, but Update may delete the socket afterwards. Code that uses the
  // returned pointer must hold lock A itself around both the call and the use, as the methods here
  // do.
  TLScopedLock guard(lockA_);
  for (Socket* socket : sockets_) {
    if (socket->GetPort() == port) return socket;
  }
  return nullptr;
}

bool TLWLD::SocketManager::OpenSocket(const WLSocketDescriptor& description) {
  tl_uint32 (*translate)(tl_int32);
  {
    TLScopedLock guard(lockA_);
    // The port alone identifies a socket: a second open adds a use and keeps the settings of the
    // first, whatever kind or flags the new description carries. Cancelling the close matters when
    // the use count had already dropped to zero but Update has not yet deleted the socket.
    if (Socket* socket = FindSocket(description.port)) {
      socket->CancelClose();
      socket->AddRef();
      return true;
    }
    translate = translate_;
  }
  // Translated outside lock A: the session manager takes its own lock.
  const tl_uint32 protocol = translate ? translate(description.kind) : static_cast<tl_uint32>(WLSocketDescriptor::kKindDatagram);
  TLScopedLock guard(lockA_);
  // Looked up again because lock A was free during the translation, and another thread may have
  // opened the same port meanwhile. Without this, two sockets could end up on one port.
  if (Socket* socket = FindSocket(description.port)) {
    socket->CancelClose();
    socket->AddRef();
    return true;
  }
  // The socket receives the manager's own two locks, so both sides work under the same pair and
  // the same locking order.
  Socket* socket = new (alignof(Socket), GetMiddlewareHeap()) Socket(protocol, description, factory_, &lockA_, &lockB_);
  if (!socket) return false;
  if (!socket->Open()) {
    TLDelete(socket);
    return false;
  }
  socket->SetListener(this);
  socket->AddRef();
  bool appended;
  {
    TLScopedLock guardB(lockB_);
    appended = TLWL::WLVectorAppend(sockets_, socket);
  }
  // A socket that did not get into the list has no owner, so it is deleted here.
  if (!appended) TLDelete(socket);
  return appended;
}

bool TLWLD::SocketManager::OpenSockets(const WLSocketDescriptorList& list) {
  for (const WLSocketDescriptor& description : list) {
    if (!OpenSocket(description)) return false;
  }
  return true;
}

void TLWLD::SocketManager::CloseSocket(const WLSocketDescriptor& description) {
  TLScopedLock guard(lockA_);
  Socket* socket = FindSocket(description.port);
  // Once a close is pending, further closes are ignored and do not lower the use count again.
  if (!socket || socket->IsCloseRequested()) return;
  // Each successful open added one use. With two opens, the first close leaves 1 and returns; the
  // second leaves 0, disconnects the slots and marks the socket, which Update then deletes once it
  // is idle.
  if (socket->Release() > 0) return;
  socket->DisconnectAllSlots();
  socket->RequestClose();
}

void TLWLD::SocketManager::CloseSockets(const WLSocketDescriptorList& list) {
  for (const WLSocketDescriptor& description : list) CloseSocket(description);
}

tl_size TLWLD::SocketManager::GetSocketCount() {
  TLScopedLock guard(lockA_);
  return sockets_.size();
}

// ---- listeners ----

bool TLWLD::SocketManager::AddListener(const WLSocketDescriptor& description, ManagerListener* listener) {
  if (!listener) return false;
  TLScopedLock guard(lockA_);
  const ListenerEntry entry{description.port, listener};
  // Orders by port, then by listener address. std::less is used because the built-in < on
  // unrelated pointers has no guaranteed order. The binary search below relies on this order, and
  // the removals keep it, as remove_if preserves the sequence of what remains.
  auto less = [](const ListenerEntry& a, const ListenerEntry& b) {
    return a.port != b.port ? a.port < b.port : std::less<ManagerListener*>()(a.listener, b.listener);
  };
  auto at = std::lower_bound(listeners_.begin(), listeners_.end(), entry, less);
  // Registering the same pair twice succeeds but leaves one entry, so a single RemoveListener
  // undoes it and no event is delivered twice.
  if (at != listeners_.end() && at->port == entry.port && at->listener == listener) return true;
  try {
    listeners_.insert(at, entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void TLWLD::SocketManager::RemoveListener(const WLSocketDescriptor& description, ManagerListener* listener) {
  TLScopedLock guard(lockA_);
  const tl_uint16 port = description.port;
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [port, listener](const ListenerEntry& entry) {
                                    return entry.port == port && entry.listener == listener;
                                  }),
                   listeners_.end());
}

void TLWLD::SocketManager::RemoveListenerEverywhere(ManagerListener* listener) {
  TLScopedLock guard(lockA_);
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [listener](const ListenerEntry& entry) { return entry.listener == listener; }),
                   listeners_.end());
}

bool TLWLD::SocketManager::OpenSocketsWithListener(const WLSocketDescriptorList& list, ManagerListener* listener) {
  if (!OpenSockets(list)) return false;
  if (listener) {
    for (const WLSocketDescriptor& description : list) AddListener(description, listener);
  }
  return true;
}

void TLWLD::SocketManager::CloseSocketsWithListener(const WLSocketDescriptorList& list, ManagerListener* listener) {
  // The listener goes first, so disconnects caused by the close no longer reach it. It is removed
  // from all ports, not just those in the list.
  if (listener) RemoveListenerEverywhere(listener);
  CloseSockets(list);
}

tl_size TLWLD::SocketManager::GetListenerCount() {
  TLScopedLock guard(lockA_);
  return listeners_.size();
}

tl_size TLWLD::SocketManager::CountListenersOf(tl_uint16 port) {
  TLScopedLock guard(lockA_);
  tl_size n = 0;
  for (const ListenerEntry& entry : listeners_) n += entry.port == port ? 1 : 0;
  return n;
}

// Takes no lock of its own: the caller must hold lock A while listeners_ is walked. If memory runs
// out, the result holds just the listeners copied so far.
void TLWLD::SocketManager::ListenersOf(tl_uint16 port, TLWL::WLVector<ManagerListener*>& out) {
  out.clear();
  for (const ListenerEntry& entry : listeners_) {
    if (entry.port == port && !TLWL::WLVectorAppend(out, entry.listener)) return;
  }
}

// ---- member slots ----

tl_int32 TLWLD::SocketManager::FindMemberSlot(const TLWL::WLRefHandle& member) {
  TLScopedLock guard(lockA_);
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    if (members_[i].Equals(member)) return i;
  }
  return -1;
}

// Returns the member's existing slot or claims the lowest empty one; -1 means an empty handle or
// that all 64 slots are taken.
tl_int32 TLWLD::SocketManager::FindOrAddMemberSlot(const TLWL::WLRefHandle& member) {
  if (!member.IsValid()) return -1;
  TLScopedLock guard(lockA_);
  tl_int32 found = FindMemberSlot(member);
  if (found >= 0) return found;
  // Lock B is added just for the write, in the order A then B. MemberOf reads the slots under lock
  // B alone, so lock A would not protect it.
  TLScopedLock guardB(lockB_);
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    if (!members_[i].IsValid()) {
      members_[i].Assign(member);
      return i;
    }
  }
  return -1;
}

// Drops the member from the table without touching connections; a socket may still have the slot
// in use.
void TLWLD::SocketManager::ClearMemberSlot(tl_int32 slot) {
  if (slot < 0 || slot >= kMemberSlotCount) return;
  TLScopedLock guard(lockA_);
  TLScopedLock guardB(lockB_);
  members_[slot].Reset();
}

tl_int32 TLWLD::SocketManager::GetUsedSlotCount() {
  TLScopedLock guard(lockA_);
  tl_int32 used = 0;
  for (const TLWL::WLRefHandle& member : members_) used += member.IsValid() ? 1 : 0;
  return used;
}

// Returns a copy made under lock B, so the caller's handle stays as it was even if a callback
// clears the slot.
TLWL::WLRefHandle TLWLD::SocketManager::MemberOf(tl_int32 slot) {
  if (slot < 0 || slot >= kMemberSlotCount) return TLWL::WLRefHandle();
  TLScopedLock guardB(lockB_);
  return members_[slot];
}

// Gives the port on which a member's socket is looked up: description port 5000 with channel
// offset 2 gives 5002. The sum is cut to 16 bits, so 65535 with offset 2 wraps to 1.
tl_uint16 TLWLD::SocketManager::MemberPort(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member) {
  return static_cast<tl_uint16>(static_cast<tl_uint32>(description.port) +
                                static_cast<tl_uint32>(member.GetChannelOffset()));
}

// ---- members ----

bool TLWLD::SocketManager::Connect(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member) {
  // Success without a slot or even an open socket, since a local member needs no connection.
  if (IsLocal(member)) return true;
  TLScopedLock guard(lockA_);
  // If the connect below fails, the slot stays assigned until Update finds it unused.
  const tl_int32 slot = FindOrAddMemberSlot(member);
  if (slot < 0) return false;
  Socket* socket = FindSocket(MemberPort(description, member));
  return socket && socket->ConnectSlot(member, slot);
}

bool TLWLD::SocketManager::ConnectAll(const WLSocketDescriptorList& list, const TLWL::WLRefHandle& member) {
  if (IsLocal(member)) return true;
  {
    TLScopedLock guard(lockA_);
    const tl_int32 slot = FindOrAddMemberSlot(member);
    if (slot < 0) return false;
    bool all = true;
    for (const WLSocketDescriptor& description : list) {
      Socket* socket = FindSocket(MemberPort(description, member));
      // The first failure ends the loop. With three descriptions and a failure on the second, the
      // third is never tried, and DisconnectAll lets go of the first.
      if (!socket || !socket->ConnectSlot(member, slot)) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  DisconnectAll(list, member);
  return false;
}

void TLWLD::SocketManager::Disconnect(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member) {
  if (IsLocal(member)) return;
  TLScopedLock guard(lockA_);
  const tl_int32 slot = FindMemberSlot(member);
  if (slot < 0) return;
  if (Socket* socket = FindSocket(MemberPort(description, member))) socket->DisconnectSlot(slot);
}

void TLWLD::SocketManager::DisconnectAll(const WLSocketDescriptorList& list, const TLWL::WLRefHandle& member) {
  if (IsLocal(member)) return;
  TLScopedLock guard(lockA_);
  const tl_int32 slot = FindMemberSlot(member);
  if (slot < 0) return;
  for (const WLSocketDescriptor& description : list) {
    if (Socket* socket = FindSocket(MemberPort(description, member))) socket->DisconnectSlot(slot);
  }
}

// Not the opposite of IsDisconnected: while the connection is still being made, both return false.
// Callers waiting for an end state must ask the one they mean.
bool TLWLD::SocketManager::IsConnected(tl_uint16 port, const TLWL::WLRefHandle& member) {
  if (IsLocal(member)) return true;
  TLScopedLock guard(lockA_);
  const tl_int32 slot = FindMemberSlot(member);
  if (slot < 0) return false;
  Socket* socket = FindSocket(static_cast<tl_uint16>(port + static_cast<tl_uint32>(member.GetChannelOffset())));
  return socket && !socket->IsSlotPending(slot) && !socket->IsSlotDisconnected(slot);
}

bool TLWLD::SocketManager::IsConnected(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member) {
  return IsConnected(description.port, member);
}

bool TLWLD::SocketManager::IsConnectedOnAll(const WLSocketDescriptorList& list, const TLWL::WLRefHandle& member) {
  if (IsLocal(member)) return true;
  TLScopedLock guard(lockA_);
  const tl_int32 slot = FindMemberSlot(member);
  // A member without a slot fails even for an empty list; with a slot, an empty list gives true.
  if (slot < 0) return false;
  for (const WLSocketDescriptor& description : list) {
    Socket* socket = FindSocket(MemberPort(description, member));
    if (!socket || socket->IsSlotPending(slot) || socket->IsSlotDisconnected(slot)) return false;
  }
  return true;
}

bool TLWLD::SocketManager::IsDisconnected(tl_uint16 port, const TLWL::WLRefHandle& member) {
  if (IsLocal(member)) return false;
  TLScopedLock guard(lockA_);
  const tl_int32 slot = FindMemberSlot(member);
  // A member without a slot has no connection on any socket, so it counts as disconnected. An
  // unopened port gives the same answer through IsSlotLive.
  if (slot < 0) return true;
  Socket* socket = FindSocket(static_cast<tl_uint16>(port + static_cast<tl_uint32>(member.GetChannelOffset())));
  return !IsSlotLive(socket, slot);
}

bool TLWLD::SocketManager::IsDisconnected(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member) {
  return IsDisconnected(description.port, member);
}

bool TLWLD::SocketManager::IsDisconnectedOnAll(const WLSocketDescriptorList& list, const TLWL::WLRefHandle& member) {
  if (IsLocal(member)) return false;
  TLScopedLock guard(lockA_);
  const tl_int32 slot = FindMemberSlot(member);
  if (slot < 0) return true;
  for (const WLSocketDescriptor& description : list) {
    // One live or pending slot is enough for false; descriptions whose port has no socket do not
    // count against the result.
    if (IsSlotLive(FindSocket(MemberPort(description, member)), slot)) return false;
  }
  return true;
}

// Null covers a local member, one without a slot, and a port without a socket. A stream fetched
// with withReference set must be given back through ReleaseInputStreamReference.
TLIO::TLInputStream* TLWLD::SocketManager::GetInputStream(const WLSocketDescriptor& description,
                                                          const TLWL::WLRefHandle& member, bool withReference,
                                                          bool channelForm) {
  if (IsLocal(member)) return nullptr;
  TLScopedLock guard(lockA_);
  const tl_int32 slot = FindMemberSlot(member);
  if (slot < 0) return nullptr;
  Socket* socket = FindSocket(MemberPort(description, member));
  if (!socket) return nullptr;
  // The channel form belongs to a voice/data transport no registered factory provides.
  if (channelForm) return nullptr;
  return socket->GetInputStream(slot, withReference);
}

TLIO::TLOutputStream* TLWLD::SocketManager::GetOutputStream(const WLSocketDescriptor& description,
                                                            const TLWL::WLRefHandle& member, bool withReference,
                                                            bool channelForm) {
  if (IsLocal(member)) return nullptr;
  TLScopedLock guard(lockA_);
  const tl_int32 slot = FindMemberSlot(member);
  if (slot < 0) return nullptr;
  Socket* socket = FindSocket(MemberPort(description, member));
  if (!socket) return nullptr;
  if (channelForm) return nullptr;
  return socket->GetOutputStream(slot, withReference);
}

void TLWLD::SocketManager::ReleaseInputStreamReference(TLIO::TLInputStream* stream) {
  if (!stream) return;
  TLScopedLock guard(lockA_);
  for (Socket* socket : sockets_) {
    // Only the pointer is known here, so each socket is asked in turn until one recognises the
    // stream as its own.
    if (socket->ReleaseInputStream(stream)) return;
  }
}

void TLWLD::SocketManager::ReleaseOutputStreamReference(TLIO::TLOutputStream* stream) {
  if (!stream) return;
  TLScopedLock guard(lockA_);
  for (Socket* socket : sockets_) {
    if (socket->ReleaseOutputStream(stream)) return;
  }
}

bool TLWLD::SocketManager::GetConnectionStatistics(const WLSocketDescriptor& description,
                                                   const TLWL::WLRefHandle& member, TLNW::TLChannelStatistics* out) {
  if (IsLocal(member)) return false;
  TLScopedLock guard(lockA_);
  const tl_int32 slot = FindMemberSlot(member);
  if (slot < 0) return false;
  Socket* socket = FindSocket(MemberPort(description, member));
  return socket && socket->GetConnectionStatistics(slot, out);
}

void TLWLD::SocketManager::CollectMembers(const WLSocketDescriptor& description,
                                          TLWL::WLVector<TLWL::WLRefHandle>& out) {
  out.clear();
  TLScopedLock guard(lockA_);
  Socket* socket = FindSocket(description.port);
  if (!socket) return;
  for (tl_int32 slot = 0; slot < kMemberSlotCount; ++slot) {
    // A connection id of -1 marks a slot without a connection on this socket. The member check
    // skips slots that were cleared while the socket still had an id for them.
    if (socket->GetConnectionId(slot) == -1 || !members_[slot].IsValid()) continue;
    if (!TLWL::WLVectorAppend(out, members_[slot])) return;
  }
}

// ---- events of the sockets (lock A held by the update) ----

tl_int32 TLWLD::SocketManager::ResolveConnection(Socket* socket, tl_int32 slot, const TLNW::TLSocketEvent& event) {
  if (slot >= kMemberSlotCount) return -1;
  if (slot >= 0) return slot;
  TLScopedLock guard(lockA_);
  TLWL::WLVector<ManagerListener*> listeners;
  ListenersOf(socket->GetPort(), listeners);
  for (ManagerListener* listener : listeners) {
    TLWL::WLRefHandle member = listener->ResolveMember(event);
    // The first listener that names a member decides. If the table is full, the result is -1 and
    // later listeners are not asked.
    if (member.IsValid()) return FindOrAddMemberSlot(member);
  }
  return -1;
}

void TLWLD::SocketManager::OnConnected(Socket* socket, tl_int32 slot) {
  if (slot < 0 || slot >= kMemberSlotCount) return;
  TLScopedLock guard(lockA_);
  TLWL::WLRefHandle member = MemberOf(slot);
  TLWL::WLVector<ManagerListener*> listeners;
  // The loop runs over a snapshot, so listeners that a callback adds or removes count from the
  // next event on.
  ListenersOf(socket->GetPort(), listeners);
  for (ManagerListener* listener : listeners) listener->OnMemberConnected(member);
}

void TLWLD::SocketManager::OnDisconnected(Socket* socket, tl_int32 slot, const TLNW::TLSocketEvent&,
                                          const void* bytes, tl_uint32 count) {
  TLScopedLock guard(lockA_);
  TLWL::WLRefHandle member = MemberOf(slot);
  // A slot cleared beforehand has no member left to report, so the listeners hear nothing.
  if (!member.IsValid()) return;
  TLWL::WLVector<ManagerListener*> listeners;
  ListenersOf(socket->GetPort(), listeners);
  for (ManagerListener* listener : listeners) listener->OnMemberDisconnected(member, socket->GetPort(), bytes, count);
}

bool TLWLD::SocketManager::OnConnectionRequest(Socket* socket, const TLNW::TLSocketEvent& event) {
  if (event.remoteAddress == 0 && event.remotePort == 0) return false;  // no peer information
  TLScopedLock guard(lockA_);
  TLWL::WLVector<ManagerListener*> listeners;
  ListenersOf(socket->GetPort(), listeners);
  for (ManagerListener* listener : listeners) {
    // One accepting listener is enough, and those after it are not asked. A port without listeners
    // refuses the request.
    if (listener->AcceptConnection(event)) return true;
  }
  return false;
}

void TLWLD::SocketManager::OnMemberNotice(Socket* socket, tl_int32 slot) {
  TLScopedLock guard(lockA_);
  TLWL::WLRefHandle member = MemberOf(slot);
  // As with a disconnect, a notice for an empty slot is dropped.
  if (!member.IsValid()) return;
  TLWL::WLVector<ManagerListener*> listeners;
  ListenersOf(socket->GetPort(), listeners);
  for (ManagerListener* listener : listeners) listener->OnMemberNotice(member);
}
