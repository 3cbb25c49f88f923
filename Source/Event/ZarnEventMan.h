// The event manager: the root of the field's map-event machinery, one object while a
// field area exists, reached through one process-wide pointer. It owns the event proxy
// (with the event Lua state and the message map) and the observer of the registered
// conditions, and the per-frame records that other subsystems fill and the conditions
// read. Each frame of the in-world step it runs the received event messages, the event
// files, the observer's pass and its own tick.
//
// Two helpers of the manager live beside it: the per-frame pass over its simple-talk list
// and the timed message queue.
//
// The timed message queue shows talk messages one after another, each for its own
// time, through the menu manager's talk message fields; the talk dialog clears those
// fields every frame, so the queue's step writes them again while a message is up.
// Its one queue lives behind a global pointer that stays null until a creator makes
// one; the step runs every frame all the same and does nothing without a queue.
// Main thread only.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"

namespace NS_ZARN {

// A timed run of talk messages with optional voices that the event scripts register;
// the event scripting side supplies its update.
class SimpleTalkSequence {
 public:
  virtual ~SimpleTalkSequence() {}
  // One frame of the sequence; true in the frame in which it finishes.
  virtual bool Update(float frameTime) = 0;
};

typedef std::vector<SimpleTalkSequence*, TLKR::TLStdAllocator<SimpleTalkSequence*>> SimpleTalkList;

class EventBody;
class EventObserver;
class ZarnEventProxy;

class ZarnEventMan {
 public:
  static constexpr tl_int32 kEventCueCount = 20;
  static constexpr tl_float32 kTutorialPauseHold = 0.2f;
  // Flag 5001 on after an update: message 141210 is shown and these flags cleared.
  static constexpr tl_int32 kResetRequestFlag = 5001;
  static constexpr tl_int32 kResetMessageId = 141210;
  // The gesture menu's state, set to 1 by the pad's gesture input, and the state that
  // blocks that shortcut.
  static constexpr tl_int32 kGestureMenuState = 52;
  static constexpr tl_int32 kGestureShortcutBlockState = 175;

  // One damage report of the frame.
  struct DamageReport {
    tl_int32 victimHandle;
    tl_int32 victimEntityId;
    tl_int32 attackerHandle;
    tl_int32 attackerEntityId;
    tl_int32 amount;
    tl_int32 extra;  // the hit's second value (the fire amount of fire damage)
  };
  struct HitPair {
    tl_int32 entityId;
    tl_int32 partId;
  };
  struct HitTriple {
    tl_int32 entityId;
    tl_int32 partId;
    tl_int32 recordId;
  };
  template <class T>
  using ReportList = std::vector<T, TLKR::TLStdAllocator<T>>;

  // What the manager records for the debug pages and the program's report.
  struct DebugRecord {
    tl_int32 updates = 0;            // EventManUpdate calls
    tl_int32 initializeCalls = 0;    // successful calls of "g_Initialize"
    tl_int32 scriptLoads = 0;        // chunks run by the script loading
    tl_int32 handlerCalls = 0;       // Lua handlers called by the proxy's dispatches
    // The frame of the first handler call: the number of the update in progress or next
    // to come (1 while the first update has not finished); 0 before any.
    tl_int32 firstHandlerFrame = 0;
  };

  ZarnEventMan();
  ~ZarnEventMan();
  ZarnEventMan(const ZarnEventMan&) = delete;
  ZarnEventMan& operator=(const ZarnEventMan&) = delete;

  // The manager of the current field area, or null.
  static ZarnEventMan* GetInstance();

  // Updates every sequence of the list in storage order, finished ones included; the
  // results are not used.
  static void UpdateSimpleTalks(SimpleTalkList* list, float frameTime);

  // Frees the contents of the five per-frame report lists.
  void ClearReports();
  // Counts handler calls for the debug record.
  void NoteHandlerCalls(tl_int32 count);

  // ---- members (those that other subsystems and the proxy methods read and write)
  EventObserver* observer = nullptr;
  ZarnEventProxy* proxy = nullptr;
  void* onlineLinks[3] = {};
  ReportList<DamageReport> damageReports;
  ReportList<HitPair> hitPairs;
  ReportList<HitTriple> hitTriples;
  ReportList<HitPair> hitPairsA;
  ReportList<HitPair> hitPairsB;
  SimpleTalkList* simpleTalks = nullptr;
  // The item event of this frame.
  struct ItemReport {
    tl_int32 data = -1;
    tl_float32 position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    tl_int32 ids[2] = {-1, -1};
    tl_float32 value = 0.0f;
    tl_uint8 set = 0;
  } itemReport;
  tl_int32 clearSessionCount = 0;
  // The local player's own summon sign: the kind, position and rotation it was asked for
  // (kept when the player asks the sign menu), the marker that stands while the sign is
  // out (active), whether it is posted to the online database (valid), the marker's
  // effect (0 none) and the sign-wait byte the summon-sign condition writes.
  tl_int32 ownSignKind = -1;
  tl_int32 ownSignSubKind = 0;
  tl_float32 ownSignPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_float32 ownSignRotation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_uint8 ownSignActive = 0;
  tl_uint8 ownSignValid = 0;
  tl_uint32 ownSignEffect = 0;
  tl_uint8 signWait = 0;
  // The own-sign marker goes (its effect stopped, both bytes cleared) and the own signs
  // leave the online sign database; with allKinds every kind still posted.
  void WithdrawOwnSign(bool allKinds = false);
  // The player's sign went out through the sign menu: it is posted.
  void OnSignAccepted();
  // The marker (the sign effect) stands at the kept position, or goes without touching the
  // database.
  void CreateOwnSignMarker();
  void DropOwnSignMarker();
  tl_int32 summonMiniBlockIndex = -1;
  tl_int32 joinKind = 0;
  tl_uint8 movieFlag = 0;
  tl_uint8 tutorialPauseFlag = 0;
  tl_float32 tutorialPauseHold = 0.0f;
  tl_int32 multiWallMapId = -1;
  tl_int32 multiWallAreaIndex = 0;
  // -1/-1 at creation and at the end of every update; the object-action step writes
  // status 0 and the kick event id.
  tl_int32 objectActionStatus = -1;
  tl_int32 objectActionKickEventId = -1;
  // The event bodies: 40 slots of the bodies the events made (a slot is free while its
  // body id is -1).
  static constexpr tl_int32 kEventBodyCount = 40;
  struct EventBody {
    tl_int32 bodyId = -1;
    tl_int32 chrEntityId = -1;
    tl_int32 hp = 0;
    tl_int32 mapId = -1;
    // The script's body (hit-point pool, parts and rates) when a script made the slot;
    // owned by the slot, freed with it.
    ::NS_ZARN::EventBody* body = nullptr;
    // What the event files' rows keep with a slot: the maximum HP (the HP it was made
    // with until a row changes it), the two reaction words, the damage word, the two
    // scales and the three flag bytes of the making row.
    tl_int32 maxHp = 0;
    tl_int32 reactions[2] = {-1, -1};
    tl_int32 damage = 0;
    tl_float32 scales[2] = {1.0f, 1.0f};
    tl_uint8 flags[3] = {};
    // Set when its character is done with it (FinishEventBodiesOf); the manager's tick
    // then frees the slot.
    tl_uint8 finished = 0;
  };
  EventBody eventBodies[kEventBodyCount];
  // The last slot whose body id and character both match, or null.
  const EventBody* FindEventBody(tl_int32 bodyId, tl_int32 chrEntityId) const;
  EventBody* FindEventBody(tl_int32 bodyId, tl_int32 chrEntityId);
  // Files a body in the first free slot; null when all 40 are taken.
  EventBody* AddEventBody(tl_int32 bodyId, tl_int32 chrEntityId, tl_int32 hp, tl_int32 mapId);
  // Frees every body of the map id; with mapId kAllMaps every body.
  static constexpr tl_int32 kAllMaps = 0x7FFFFFFF;
  void DeleteEventBodies(tl_int32 mapId);
  // Frees every occupied slot whose body is finished.
  void DeleteFinishedEventBodies();
  // Hands the body to the first free slot (body id = its event id, character = its
  // owner); false, with the body freed, when all 40 are taken.
  bool AddScriptEventBody(::NS_ZARN::EventBody* body, tl_int32 mapId);
  // The script body of the last slot whose body belongs to the character, or null.
  ::NS_ZARN::EventBody* FindScriptEventBodyOf(tl_int32 chrEntityId) const;
  // Once a frame: every script body's update.
  void UpdateScriptEventBodies();
  // The effects the event scripts put on the camera, by slot (0: none).
  static constexpr tl_int32 kCamSfxSlots = 5;
  tl_uint32 camSfx[kCamSfxSlots] = {};
  // Cue handles started by the event scripts (0: none).
  tl_uint32 eventCues[kEventCueCount] = {};
  // The watches on characters and objects whose items (corpse, treasure) the scripts wait
  // to see go: 20 pairs of an event id and the instance's handle, both -1 when free.
  static constexpr tl_int32 kWatchPairCount = 20;
  struct WatchPair {
    tl_int32 eventId = -1;
    tl_int32 handle = -1;
  };
  WatchPair watchPairs[kWatchPairCount];
  // Files the pair in the first free place; false when all 20 are taken.
  bool AddWatchPair(tl_int32 eventId, tl_int32 handle);
  // Every pair of the handle is freed and its event's call message sent (kind 12 with
  // its event id and parameter 0, as "LuaCallStart" sends it); the number sent. A pair a
  // handler files meanwhile is kept. A handle of -1 names no pair.
  tl_int32 FireWatchPairs(tl_int32 handle);
  tl_int32 lastAreaCheck = -1;
  // The in-game load's and the first fade's pending bytes.
  tl_uint8 loadPending = 0;
  tl_uint8 messagePending = 0;
  // The event debug facility's pause switch: while set the in-world step only ticks.
  tl_uint8 debugPause = 0;
  DebugRecord debug;
  // The per-map event list: the event ids that instructions registered, by the map id of
  // the instance that registered them.
  std::map<tl_int32, std::vector<tl_int32>> mapEvents;

  // The scripts' generator bindings: enemy-generator id -> message id (the first
  // registration of an id stays), and the field-instance filter's character handles.
  std::map<tl_int32, tl_int32> generatorMessages;
  std::vector<tl_int32> fieldInsFilter;

  // Appends the event id to the map's list (made when missing).
  void RecordMapEvent(tl_int32 mapId, tl_int32 eventId);
  // Removes the first entry of the event id from the map's list.
  void ForgetMapEvent(tl_int32 mapId, tl_int32 eventId);
  // The observer deletes its conditions of every event id of the map's list; then the
  // map's record goes. A map without a record changes nothing.
  void ForgetMap(tl_int32 mapId);
};

// ---- the manager's life and frame (the field area and the in-world step call these)
// Makes the manager once and installs it; nothing when one exists. A failed allocation
// leaves the pointer null.
void CreateEventMan();
// The field-area set-up: observer, proxy with its initialisation, the flag-initialisation
// state and the map id (mapId: the field's current area's, -1 without one). False.
bool EventManSetUp(ZarnEventMan* man, tl_int32 mapId);
// Runs "event_define" and "global_event" with "g_Initialize"; false as soon as a chunk is
// missing or the call fails.
bool EventManLoadScripts(ZarnEventMan* man);
// The pending join kind and the map-start copy of the play record.
void EventManStartMap(ZarnEventMan* man);
void EventManUpdate(ZarnEventMan* man, tl_float32 dt);
void EventManTick(ZarnEventMan* man, tl_float32 dt);
// The teardown; the manager itself is then freed by DestroyEventMan.
void EventManDestroy(ZarnEventMan* man);
// Tears the manager down, frees it and clears the pointer.
void DestroyEventMan();
// The event Lua state's collection countdown (every frame, paused or not).
void EventManTickGarbage(tl_float32 dt);

struct TimedMessageEntry {
  tl_int32 messageId;
  float duration;
};

class TimedMessageQueue {
 public:
  typedef std::list<TimedMessageEntry, TLKR::TLStdAllocator<TimedMessageEntry>> EntryList;

  // Makes the queue on the heap and installs it (nothing when one exists: that one is
  // returned); null when the heap is exhausted.
  static TimedMessageQueue* Create(TLKR::TLAllocator* heap);
  // Appends an entry; the first one also starts the remaining time with its duration.
  void Push(tl_int32 messageId, float duration);

  // The frame's step: shows the front entry, moves to the next when its time is up,
  // and ends the queue (clearing the display) when the last one runs out.
  static void Step(float frameTime);
  // Zeroes the remaining time and empties the queue's list (the queue stays).
  static void Reset();
  // The front entry's message id and duration: -1 and 0 without a queue or entry.
  static tl_int32 GetFrontMessageId();
  static float GetFrontDuration();
  // Removes the front entry; nothing without a queue or entry.
  static void PopFront();

  static TimedMessageQueue* GetQueue();
  static float GetRemaining();
  const EntryList& GetEntries() const { return entries_; }

  ~TimedMessageQueue();

 private:
  explicit TimedMessageQueue(TLKR::TLAllocator* heap);

  tl_uint32 reserved_ = 0;
  EntryList entries_;
  TLKR::TLAllocator* heap_;
};

}  // namespace NS_ZARN
