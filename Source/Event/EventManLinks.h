// The event manager's gate to what other subsystems own: the observer of the registered
// conditions, the event files, the menu manager's event words, the game data, the world's
// received object states, the sound cues of the event scripts and the session's join
// phase. The base makes the real observer and answers as the program does while the
// rest are absent: no event files, menu state 0, play id 0, nothing to apply or stop. The subsystems (and
// tests) install their own. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnEventProxy;

// The observer of the registered conditions, as the manager and the proxy drive it.
class EventObserver {
 public:
  virtual ~EventObserver() {}
  // One pass over the conditions.
  virtual void Update(ZarnEventProxy* proxy, tl_float32 dt) = 0;
  // Offers a message received from another player; true when a condition took it.
  virtual bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) = 0;
  // Flags every condition of the event id for removal ("DeleteEvent").
  virtual void MarkDeletedById(tl_int32 eventId) = 0;
  // The built-in time condition: after the seconds, the message (kind of the time
  // condition, event id, param) runs functionName, registered with the proxy's modes as
  // they stand; false when it cannot be made.
  virtual bool AddTimedHandler(ZarnEventProxy* proxy, tl_int32 eventId, tl_float32 seconds, tl_int32 param,
                               const char* functionName, bool once) {
    return (void)proxy, (void)eventId, (void)seconds, (void)param, (void)functionName, (void)once, false;
  }
};

class EventManLinks {
 public:
  virtual ~EventManLinks() {}

  // ---- the observer: made by the set-up (null: none), freed by the teardown.
  // The base makes the event observer (ZarnEventObserver) and frees it.
  virtual EventObserver* CreateObserver();
  virtual void DestroyObserver(EventObserver* observer);
  // The game manager's party record: the number of players (0 without one).
  virtual tl_int32 GetPartySize() { return 0; }

  // ---- the event files: the running instances' update (the field area's instance list).
  virtual void UpdateEventFiles(tl_float32 dt);

  // ---- the menu manager
  virtual tl_uint32 GetMenuStateFlags() { return 0; }
  // The event-request words: two request ids to -1, three values to 0, three further ids
  // to -1, three further values to 0.
  // Default: no rule: the menu manager keeps no event-request words, and nothing in this program reads them.
  virtual void ResetMenuEventRequests() {}
  // The menu-event operation: the message's text with the value to the in-game menu's
  // recall window (RecallMenuEvent).
  virtual void ShowMenuEventMessage(tl_int32 messageId, tl_int32 value);
  // The event text display: the session member's name in the first player-name tag, then
  // the action-event text of the message as the one pending information message, which
  // the next update hands to a free information-dialog slot of the menu.
  virtual void ShowEventText(tl_int32 messageId, tl_int32 member);
  // The menu-manager states the per-frame update reads and writes (0 and nothing without
  // the manager).
  virtual tl_int32 GetMenuState(tl_int32 index) { return (void)index, 0; }
  virtual void SetMenuState(tl_int32 index, tl_int32 value) { (void)index, (void)value; }
  // The pad's gesture input as the input queries gate it: no open menu, talk or blocking
  // state, and the player character alive.
  virtual bool IsGestureInputPressed() { return false; }
  // The tutorial flag (set between the scripts' "Tutorial_begin" and "Tutorial_end").
  virtual bool IsTutorialRunning() { return false; }

  // ---- the game data and the game manager
  // The local player's play id (0 without game data).
  virtual tl_int32 GetLocalPlayId() { return 0; }
  // The saved 14-word record back into the game data (flag-initialisation state 2).
  // Default: no rule: the game data in this program keeps no 14-word play record and no map-start copy of it.
  virtual void RestoreSavedPlayRecord() {}
  // The current 14-word record into its map-start copy.
  // Default: no rule: the game data in this program keeps no 14-word play record and no map-start copy of it.
  virtual void SaveMapStartPlayRecord() {}
  // The game manager's pending join kind when the party counts more than one player and
  // the player's game data exists (clearing the game manager's copy); false otherwise.
  // Default: no rule: nothing in this program writes the game manager's pending join kind; none is pending.
  virtual bool TakePendingJoinKind(tl_int32* kind) { return (void)kind, false; }
  // The session manager's join phase (3: joining, the flags stay as they are).
  // Default: no rule: the session manager's join phase word is not laid out; 0 is no join under way.
  virtual tl_int32 GetSessionJoinPhase() { return 0; }
  // The two session bytes of the local player's game data cleared.
  // Default: no rule: the game data's two session bytes are not laid out; nothing to clear.
  virtual void ClearSessionBytes() {}

  // ---- the world
  // The object states received from the other players (entity id, enable bits, position,
  // rotation) applied to the objects, then the list freed.
  // Default: nothing: no session packet of this program carries object states (the list
  // is named with its fields, without a packet kind, a layout or a sender), so the list is
  // always empty; the objects' breaks and animations travel in their own packets.
  virtual void ApplyNetObjectStates() {}
  // Default: nothing: the received list is always empty (see ApplyNetObjectStates).
  virtual void ClearNetObjectStates() {}
  // The action-button manager's lock byte (its blocked byte; nothing without it).
  virtual void SetActionButtonLock(tl_uint8 lock);

  // ---- sound cues of the event scripts (handles; 0 is none)
  virtual bool IsCuePlaying(tl_uint32 cue) { return (void)cue, false; }
  virtual void StopCue(tl_uint32 cue) { (void)cue; }

  // The installed links (a base instance until Set gives others; null restores it).
  static EventManLinks& Get();
  static void Set(EventManLinks* links);
};

}  // namespace NS_ZARN
