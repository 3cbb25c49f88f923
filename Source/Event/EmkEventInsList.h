// The list of every event instance of the world (one per field area): the running and
// the pending instances, both in descending order of (event id, slot), equal keys in
// insertion order; the restart records of ended events that come back on a reload; the
// started files by map id; the wait synchronisation with the other players (session
// packet kind 47). The event manager's update runs its frame update; the world starts
// and stops the files' events (map id -1 for the common file, an area's map id with its
// low 24 bits set, a block's map id).
//
// Kind 47: a 16-byte header {0, type, payload size, event id, slot, serial} and the
// payload; type 1 (24 bytes) {progress index, latched mask}, type 2 (28 bytes) {entity,
// progress index + 1, latched mask}. Type 2 is taken only from the session host; both
// need a first header word of 0, a payload of at most 240 bytes and within what arrived,
// and an index from 0 to the instance's instruction count; type 2's entity must be 0 or
// above.
//
// Instances are deleted at the end of the frame update (or at once by a stop outside
// it). Main thread only.
#pragma once

#include <map>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;
class EmevdData;
struct EmevdEvent;
class ZarnEventIns;
class ZarnEmkEventIns;

class EmkEventInsList {
 public:
  static constexpr tl_int32 kSyncPacketBytes = 256;
  static constexpr tl_uint32 kSyncPayloadLimit = 240;
  static constexpr tl_uint32 kSyncHeaderBytes = 16;
  static constexpr tl_int32 kFirstNetPlayer = 10001;
  static constexpr tl_int32 kLastNetPlayer = 14095;
  // Instructions one instance may run in one update before it yields the frame.
  static constexpr tl_int32 kInstructionsPerUpdate = 10000;
  // Instances the list holds at most; a creation past it makes none (as when memory is
  // short), so a file whose events start themselves without end cannot exhaust memory.
  static constexpr size_t kMaxInstances = 1024;

  struct DebugRecord {
    tl_int32 updates = 0;
    tl_int32 created = 0;
    tl_int32 deleted = 0;
    tl_int32 reloads = 0;
    tl_int32 messagesTaken = 0;
    tl_int32 messagesRefused = 0;
    tl_int32 creationsRefused = 0;
  };

  // The field area's list: Create replaces (and deletes) an earlier one; its debug page
  // "ZarnEventSys" hangs under the game's debug node (none without one).
  static EmkEventInsList* Create();
  static void Destroy();
  static EmkEventInsList* GetInstance();

  EmkEventInsList() {}
  EmkEventInsList(const EmkEventInsList&) = delete;
  EmkEventInsList& operator=(const EmkEventInsList&) = delete;
  ~EmkEventInsList();

  // The instance of the event (or, for slot and id both 0 or above, the one already
  // running or pending with that key); run now updates it once at once.
  ZarnEmkEventIns* CreateInstance(EmevdData* data, const EmevdEvent& event, bool runNow, tl_int32 slot,
                                  const tl_uint8* params, tl_uint32 paramSize, tl_int32 mapId);
  // The event of that id of the file, when it has it (null otherwise).
  ZarnEmkEventIns* CreateInstanceById(EmevdData* data, tl_uint32 eventId, bool runNow, tl_int32 slot,
                                      const tl_uint8* params, tl_uint32 paramSize, tl_int32 mapId);
  ZarnEventIns* FindInstance(tl_int32 eventId, tl_int32 slot) const;
  // Ends or restarts the instance and advances it at once; false when not found.
  bool EndOrRestart(tl_int32 slot, tl_int32 eventId, bool restart);

  void StartFileEvents(EmevdData* data, tl_int32 mapId);
  void StopFileEvents(EmevdData* data, tl_int32 mapId);
  // Forgets the started file of the map id (the last step of stopping a map).
  void ForgetStartedFile(tl_int32 mapId) { started_.erase(mapId); }
  const std::map<tl_int32, EmevdData*>& GetStartedFiles() const { return started_; }

  void Update(tl_float32 dt);
  void Reload();

  void AddRestartRecord(tl_int32 eventId, tl_int32 slot, tl_int32 mapId, const std::vector<tl_uint8>* params,
                        EmevdData* data);
  tl_int32 GetRestartRecordCount() const { return static_cast<tl_int32>(restarts_.size()); }
  tl_uint16 TakeSerial() { return static_cast<tl_uint16>(counter_++ & 0x7FFF); }
  void OnPostConstructorGone() { --postConstructors_; }
  tl_int32 GetPostConstructorCount() const { return postConstructors_; }

  // The type-1 message of the instance's satisfied wait to every member.
  void SendWaitSatisfied(const ZarnEmkEventIns& instance);

  // ---- for the debug pages and tests
  const std::vector<ZarnEventIns*>& GetRunning() const { return running_; }
  const std::vector<ZarnEventIns*>& GetPending() const { return pending_; }
  // The running or pending instance of the event started by that map, or null.
  ZarnEventIns* FindForMap(tl_int32 eventId, tl_int32 mapId) const;
  DebugRecord debug;
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  void SetDebugParent(DbgMenuItemNode* parent);

 private:
  struct RestartRecord {
    tl_int32 eventId;
    tl_int32 slot;
    tl_int32 mapId;
    bool hasParams;
    std::vector<tl_uint8> params;
    EmevdData* data;
  };
  void InsertPending(ZarnEventIns* instance);
  void Merge();
  void ReceiveMessages();
  void DeleteInstance(ZarnEventIns* instance);

  std::vector<ZarnEventIns*> running_;
  std::vector<ZarnEventIns*> pending_;
  std::vector<RestartRecord> restarts_;
  tl_uint32 counter_ = 0;
  std::map<tl_int32, EmevdData*> started_;
  tl_int32 postConstructors_ = 0;
  bool updating_ = false;
  DbgMenuItemNode* debugNode_ = nullptr;
};

// Builds a kind-47 message (type 1 or 2) for the instance's key; answers its size.
tl_uint32 BuildEventSyncPacket(tl_uint8 (&out)[EmkEventInsList::kSyncPacketBytes], tl_uint16 type, tl_int32 eventId,
                               tl_int16 slot, tl_uint16 serial, tl_int32 entity, tl_int32 index, tl_uint16 mask);

}  // namespace NS_ZARN
