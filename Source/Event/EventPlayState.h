// The event system's play state: one record, made during the game manager's set-up
// before the event flag store. The store saves and restores its saved byte with the
// flags and marks it as written and read.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class EventPlayState {
 public:
  // Makes the one instance; null when it exists already. The true-death byte is the
  // system property "Game.Event.TrueDead" (default true).
  static EventPlayState* Create();
  static void Destroy();
  static EventPlayState* GetInstance();

  // ---- fields, in the record's order
  // 0, 1 or 2 as play goes on (set by the event manager).
  tl_int32 playState = 0;
  // Reset by a save-section read to 0 and -1: the flag-initialisation state (0 to 2,
  // written by "SetFlagInitState", read and reset by the event manager's set-up) and the
  // map id of the field area the event manager was set up in.
  tl_int32 flagInitState = 0;
  tl_int32 mapId = -1;
  tl_int32 words[4] = {};
  tl_uint8 byte0 = 0;
  // The alive-motion and revive-wait bytes the game flow reads while the player revives.
  tl_uint8 aliveMotion = 0;
  tl_uint8 reviveWait = 0;
  // Set when the save section was written; cleared when it is read.
  tl_uint8 written = 0;
  tl_uint8 trueDead = 1;
  // Saved and restored with the flags.
  tl_uint8 saved = 0;
  // Cleared when the save section is read.
  tl_uint8 lastByte = 0;
};

}  // namespace NS_ZARN
