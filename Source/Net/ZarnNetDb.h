// The common frame of the online databases: the database base (ZarnNetDb) with its list
// of attached per-peer interfaces, the record base (ZarnNetDbItem), the packet a database
// sends to the same database of a peer (ZarnNetDbPacket) and the per-peer interface base
// (ZarnNetDbIf) with its send and receive queues. A database sends by queueing a packet
// on an interface; the peer link carries it; the peer's database takes it from its
// interface's receive queue in its update (ProcessAllReceived). Everything allocates from
// the online heap; a failed allocation skips the one packet or list entry. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLIO {
class TLInputStream;
}

namespace NS_ZARN {

class ZarnNetDataChunk;
struct ZarnNetConnectNodeInfo;
class DbgMenuNode;

// An ordered list of pointers whose nodes come from the online heap.
class ZarnNetPtrList {
 public:
  struct Node {
    Node* prev;
    Node* next;
    void* value;
  };
  ZarnNetPtrList() {}
  ~ZarnNetPtrList() { Clear(); }
  ZarnNetPtrList(const ZarnNetPtrList&) = delete;
  ZarnNetPtrList& operator=(const ZarnNetPtrList&) = delete;
  // False when the node could not be allocated.
  bool PushBack(void* value);
  // The first value, taken off the list; null when empty.
  void* PopFront();
  // Removes the first entry equal to the value; false when absent.
  bool Remove(void* value);
  bool Empty() const { return head_ == nullptr; }
  tl_int32 Count() const { return count_; }
  Node* First() const { return head_; }
  void Clear();

 private:
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  tl_int32 count_ = 0;
};

class ZarnNetDbItem {
 public:
  virtual ~ZarnNetDbItem() {}
};

class ZarnNetDbPacket {
 public:
  ZarnNetDbPacket() {}
  virtual ~ZarnNetDbPacket();
  ZarnNetDbPacket(const ZarnNetDbPacket&) = delete;
  ZarnNetDbPacket& operator=(const ZarnNetDbPacket&) = delete;
  // The current buffer when the size is unchanged (the type too stays); otherwise a new
  // buffer of the size (null when it could not be allocated or the size is 0).
  tl_uint8* Resize(tl_uint16 size, tl_uint8 type);
  // Reads exactly `size` bytes from the stream; false when the buffer could not be
  // allocated or the stream gave fewer.
  bool ReadFrom(TLIO::TLInputStream& stream, tl_uint16 size, tl_uint8 type);
  bool Assign(tl_uint16 size, tl_uint8 type, const void* source);

  tl_uint8 type = 0;
  tl_uint16 size = 0;
  tl_uint8* data = nullptr;

 private:
  void Free();
  bool Allocate();
};

// A new packet on the online heap with a copy of the payload; null on failure.
ZarnNetDbPacket* MakeDbPacket(tl_uint8 type, const void* payload, tl_uint16 size);
void DeleteDbPacket(ZarnNetDbPacket* packet);

class ZarnNetDbIf;

class ZarnNetDb {
 public:
  ZarnNetDb() {}
  // Interfaces still attached (a peer link that outlives its databases) are let go: they
  // forget the database and are no longer attached.
  virtual ~ZarnNetDb();
  ZarnNetDb(const ZarnNetDb&) = delete;
  ZarnNetDb& operator=(const ZarnNetDb&) = delete;

  // Takes the packet; the one it returns (the same, another or null) the caller deletes.
  virtual ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet);
  virtual void NotifyTitle() {}
  virtual void Reset() {}
  virtual void NotifyReload() {}
  virtual tl_uint16 GetSaveVersion() { return 0; }
  // The base writes only the end record of the database's stream.
  virtual bool WriteSaveData(ZarnNetDataChunk& chunk);
  virtual bool ReadSaveData(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion);
  // Once per frame from the online manager; the base only takes what arrived.
  virtual void Update(tl_float32 dt) {
    (void)dt;
    ProcessAllReceived();
  }

  // The database's page under the online manager's debug page (nothing for null or when
  // it has one); the page goes with the database.
  virtual void BuildDebugPage(DbgMenuNode* root) { (void)root; }
  DbgMenuNode* GetDebugPage() const { return debugPage_; }

  bool AttachInterface(ZarnNetDbIf* face);
  bool DetachInterface(ZarnNetDbIf* face);
  void ProcessReceived(ZarnNetDbIf* face);
  void ProcessAllReceived();
  const ZarnNetPtrList& Interfaces() const { return interfaces_; }

 protected:
  DbgMenuNode* debugPage_ = nullptr;

 private:
  ZarnNetPtrList interfaces_;
};

class ZarnNetDbIf {
 public:
  ZarnNetDbIf(ZarnNetConnectNodeInfo* ownNode, ZarnNetConnectNodeInfo* remoteNode, ZarnNetDb* db);
  virtual ~ZarnNetDbIf();
  ZarnNetDbIf(const ZarnNetDbIf&) = delete;
  ZarnNetDbIf& operator=(const ZarnNetDbIf&) = delete;
  virtual void Update(tl_float32 dt) { (void)dt; }

  void Attach();
  void Detach();
  bool IsAttached() const { return (flags & 1u) != 0; }
  // The interface owns the packet from then on (it is deleted when it cannot be queued).
  void Send(ZarnNetDbPacket* packet);
  void Deliver(ZarnNetDbPacket* packet);
  ZarnNetDbPacket* TakeSend() { return static_cast<ZarnNetDbPacket*>(sendQueue.PopFront()); }
  ZarnNetDbPacket* TakeReceived() { return static_cast<ZarnNetDbPacket*>(receiveQueue.PopFront()); }

  ZarnNetDb* db;
  tl_uint32 flags = 0;
  ZarnNetConnectNodeInfo* ownNode;
  ZarnNetConnectNodeInfo* remoteNode;
  ZarnNetPtrList sendQueue;
  ZarnNetPtrList receiveQueue;
};

// An interface that earns one send credit per period up to a maximum.
class ZarnNetCreditDbIf : public ZarnNetDbIf {
 public:
  // Period and maximum from a setting shared by all interfaces of a database.
  struct Setting {
    tl_float32 period;
    tl_int32 maximum;
  };
  ZarnNetCreditDbIf(ZarnNetConnectNodeInfo* ownNode, ZarnNetConnectNodeInfo* remoteNode, ZarnNetDb* db,
                    tl_float32 period, tl_int32 maximum, tl_int32 initial);
  ZarnNetCreditDbIf(ZarnNetConnectNodeInfo* ownNode, ZarnNetConnectNodeInfo* remoteNode, ZarnNetDb* db,
                    const Setting* shared, tl_int32 initial);
  void Update(tl_float32 dt) override;
  tl_float32 Period() const { return shared_ ? shared_->period : period_; }
  tl_int32 Maximum() const { return shared_ ? shared_->maximum : maximum_; }
  // Spends one credit; false without one.
  bool SpendCredit();

  tl_float32 timer;
  tl_int32 credits;

 private:
  const Setting* shared_ = nullptr;
  tl_float32 period_ = 0.0f;
  tl_int32 maximum_ = 0;
};

}  // namespace NS_ZARN
