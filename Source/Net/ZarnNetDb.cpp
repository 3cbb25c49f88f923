/*
 * Carries packets between a database and its per-peer interfaces and owns them while they are
 * queued. Send holds a packet until TakeSend collects it; Deliver holds an arrived one until
 * ProcessReceived hands it to ReceivePacket and deletes what that returns. An attachment is
 * recorded twice, in the database's list and in bit 0 of the interface's flags, and either
 * destructor undoes both, so the two may be destroyed in either order. The lists own their nodes
 * but not the values.
 */
#include "Source/Net/ZarnNetDb.h"

#include "Source/DbgMenu/DbgMenuItem.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/ZarnNetDataChunk.h"

namespace NS_ZARN {

// ---- the list

bool ZarnNetPtrList::PushBack(void* value) {
  void* block = TLAllocate(sizeof(Node), alignof(Node), GetNetHeap());
  if (!block) return false;
  Node* node = new (block) Node{tail_, nullptr, value};
  if (tail_) {
    tail_->next = node;
  } else {
    head_ = node;
  }
  tail_ = node;
  ++count_;
  return true;
}

void* ZarnNetPtrList::PopFront() {
  // Null also means empty, so the drain loops rely on null not being queued; Send, Deliver and
  // AttachInterface check for it.
  Node* node = head_;
  if (!node) return nullptr;
  void* value = node->value;
  head_ = node->next;
  if (head_) {
    head_->prev = nullptr;
  } else {
    tail_ = nullptr;
  }
  --count_;
  TLDeallocate(node);
  return value;
}

bool ZarnNetPtrList::Remove(void* value) {
  for (Node* node = head_; node; node = node->next) {
    if (node->value != value) continue;
    (node->prev ? node->prev->next : head_) = node->next;
    (node->next ? node->next->prev : tail_) = node->prev;
    --count_;
    TLDeallocate(node);
    return true;
  }
  return false;
}

void ZarnNetPtrList::Clear() {
  while (head_) PopFront();
}

// ---- packets

ZarnNetDbPacket::~ZarnNetDbPacket() { Free(); }

void ZarnNetDbPacket::Free() {
  if (data) TLDeallocate(data);
  data = nullptr;
}

bool ZarnNetDbPacket::Allocate() {
  // A size of 0 counts as success with a null buffer. The old buffer is not released here, so Free
  // has to come first.
  data = size ? static_cast<tl_uint8*>(TLAllocate(size, 16, GetNetHeap())) : nullptr;
  return size == 0 || data != nullptr;
}

tl_uint8* ZarnNetDbPacket::Resize(tl_uint16 newSize, tl_uint8 newType) {
  if (newSize == size) return data;
  // The old contents are not carried over. If allocation fails, size already holds the new value,
  // so test the returned pointer.
  Free();
  type = newType;
  size = newSize;
  Allocate();
  return data;
}

bool ZarnNetDbPacket::ReadFrom(TLIO::TLInputStream& stream, tl_uint16 newSize, tl_uint8 newType) {
  Free();
  type = newType;
  size = newSize;
  if (!Allocate()) return false;
  if (size == 0) return true;
  // The whole payload or nothing: a short read leaves no half packet behind.
  tl_int32 got = 0;
  while (got < size) {
    const tl_int32 n = stream.Read(data + got, size - got);
    if (n <= 0) break;
    got += n;
  }
  if (got == size) return true;
  Free();
  return false;
}

bool ZarnNetDbPacket::Assign(tl_uint16 newSize, tl_uint8 newType, const void* source) {
  // source must not point into this packet's own data, which is released before the copy. A null
  // source gives a zeroed payload.
  Free();
  type = newType;
  size = newSize;
  if (!Allocate()) return false;
  if (size && source) std::memcpy(data, source, size);
  if (size && !source) std::memset(data, 0, size);
  return true;
}

ZarnNetDbPacket* MakeDbPacket(tl_uint8 type, const void* payload, tl_uint16 size) {
  ZarnNetDbPacket* packet = new (alignof(ZarnNetDbPacket), GetNetHeap()) ZarnNetDbPacket();
  if (!packet) return nullptr;
  if (!packet->Assign(size, type, payload)) {
    TLDelete(packet);
    return nullptr;
  }
  return packet;
}

void DeleteDbPacket(ZarnNetDbPacket* packet) {
  if (packet) TLDelete(packet);
}

// ---- databases

ZarnNetDbPacket* ZarnNetDb::ReceivePacket(ZarnNetDbIf*, ZarnNetDbPacket* packet) { return packet; }

bool ZarnNetDb::WriteSaveData(ZarnNetDataChunk& chunk) {
  chunk.OpenRecord(ZarnNetDataChunk::kEndTag, 0);
  chunk.CloseRecord();
  return true;
}

bool ZarnNetDb::ReadSaveData(ZarnNetDataChunk&, tl_uint16, tl_int32) { return true; }

// Duplicates are not checked here; Attach prevents them through the flag, which this call does not
// set.
bool ZarnNetDb::AttachInterface(ZarnNetDbIf* face) { return face && interfaces_.PushBack(face); }

bool ZarnNetDb::DetachInterface(ZarnNetDbIf* face) { return face && interfaces_.Remove(face); }

void ZarnNetDb::ProcessReceived(ZarnNetDbIf* face) {
  if (!face) return;
  while (ZarnNetDbPacket* packet = face->TakeReceived()) DeleteDbPacket(ReceivePacket(face, packet));
}

void ZarnNetDb::ProcessAllReceived() {
  // node->next is read after the packets are handled, so ReceivePacket must not detach the
  // interface it was called for: that would free this node.
  for (ZarnNetPtrList::Node* node = interfaces_.First(); node; node = node->next) {
    ProcessReceived(static_cast<ZarnNetDbIf*>(node->value));
  }
}

// ---- interfaces

ZarnNetDbIf::ZarnNetDbIf(ZarnNetConnectNodeInfo* own, ZarnNetConnectNodeInfo* remote, ZarnNetDb* database)
    : db(database), ownNode(own), remoteNode(remote) {}

ZarnNetDb::~ZarnNetDb() {
  DbgMenuRemoveOwned(debugPage_);
  while (void* value = interfaces_.PopFront()) {
    ZarnNetDbIf* face = static_cast<ZarnNetDbIf*>(value);
    // Clearing both lets the interface's own destructor skip Detach instead of reaching for a
    // database that is gone.
    face->db = nullptr;
    face->flags &= ~1u;
  }
}

ZarnNetDbIf::~ZarnNetDbIf() {
  // Detaching first takes this object off the database's list. The queues are then drained by hand
  // because clearing a list frees nodes, not packets.
  Detach();
  while (ZarnNetDbPacket* p = TakeSend()) DeleteDbPacket(p);
  while (ZarnNetDbPacket* p = TakeReceived()) DeleteDbPacket(p);
}

void ZarnNetDbIf::Attach() {
  if (IsAttached() || !db) return;
  if (db->AttachInterface(this)) flags |= 1u;
}

void ZarnNetDbIf::Detach() {
  if (!IsAttached()) return;
  if (db) db->DetachInterface(this);
  flags &= ~1u;
}

void ZarnNetDbIf::Send(ZarnNetDbPacket* packet) {
  if (packet && !sendQueue.PushBack(packet)) DeleteDbPacket(packet);
}

void ZarnNetDbIf::Deliver(ZarnNetDbPacket* packet) {
  if (packet && !receiveQueue.PushBack(packet)) DeleteDbPacket(packet);
}

ZarnNetCreditDbIf::ZarnNetCreditDbIf(ZarnNetConnectNodeInfo* own, ZarnNetConnectNodeInfo* remote, ZarnNetDb* database,
                                     tl_float32 period, tl_int32 maximum, tl_int32 initial)
    : ZarnNetDbIf(own, remote, database), timer(period), credits(initial), period_(period), maximum_(maximum) {}

// shared must be non-null and outlive the interface, since Period and Maximum read it on each
// call.
ZarnNetCreditDbIf::ZarnNetCreditDbIf(ZarnNetConnectNodeInfo* own, ZarnNetConnectNodeInfo* remote, ZarnNetDb* database,
                                     const Setting* shared, tl_int32 initial)
    : ZarnNetDbIf(own, remote, database), timer(shared->period), credits(initial), shared_(shared) {}

void ZarnNetCreditDbIf::Update(tl_float32 dt) {
  timer -= dt;
  if (timer <= 0.0f) {
    // Time past zero is dropped, and one call earns at most one credit. With period 0.5 and dt 0.2
    // the timer runs 0.3, 0.1, -0.1, so a credit comes every third call.
    timer = Period();
    if (credits < Maximum()) ++credits;
  }
}

bool ZarnNetCreditDbIf::SpendCredit() {
  if (credits <= 0) return false;
  --credits;
  return true;
}

}  // namespace NS_ZARN
