// The character code's gates to the neighbours that are not built yet: one narrow
// interface per neighbour, installed by that neighbour (tests install fakes). Each
// base answers as the program does while the neighbour is absent.
//
//   ChrCtrlLinks       the character controller and its manipulators
//   ChrInsFactoryLinks the character factory's player and replay-ghost creation
//   ChrOnlineLinks     the session manager and the peers of online play
//   ChrGameDataLinks   the game data manager
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

class ChrCtrl;
class ChrIns;
class ChrManipulator;
class PlayerIns;
struct ChrActionFlagBlock;
struct WorldChrEntry;

class ChrCtrlLinks {
 public:
  virtual ~ChrCtrlLinks() {}
  // The input source of kind 0..6 (4 never reaches here) for the character; the AI kind
  // with its think and NPC parameter ids. Null: none.
  // Default: null: the character makes its own manipulators when the link makes none.
  virtual ChrManipulator* CreateManipulator(ChrIns& chr, tl_int32 kind, tl_int32 thinkId, tl_int32 npcParamId) {
    (void)chr, (void)kind, (void)thinkId, (void)npcParamId;
    return nullptr;
  }
  // Destroys a controller the character owns and frees it to its heap.
  virtual void DestroyCtrl(ChrCtrl* ctrl);
  // One physics-proxy step of the controller's physics character.
  virtual void UpdatePhysicsProxy(ChrCtrl* ctrl);
  // The position of the controller's physics character; false without one.
  virtual bool GetPhysicsPosition(const ChrCtrl* ctrl, tl_float32 out[4]);
  // The address of the action controller's state block; null without one.
  virtual ChrActionFlagBlock* GetActionFlagBlock(ChrCtrl* ctrl);
  // Clears the controller's flag word.
  // Default: nothing: the controller's flag-word clear is not specified beyond its name.
  virtual void ClearFlags(ChrCtrl* ctrl) { (void)ctrl; }
  // Clears bit 6 (dead) of the collision-state flags and recomputes the filter.
  virtual void ReviveCollisionFilter(ChrCtrl* ctrl) { (void)ctrl; }
};

class ChrInsFactoryLinks {
 public:
  virtual ~ChrInsFactoryLinks() {}
  // A player in the entry with the handle, from the factory's two creation values: for
  // the local player CHR_TYPE and player number, for a remote one player number and
  // CHR_TYPE with its peer handle. The base has the character factory build it.
  virtual PlayerIns* CreatePlayerIns(WorldChrEntry* entry, tl_int32 handle, tl_int32 valueA, tl_int32 valueB,
                                     const void* peer, bool local);
  // A replay ghost likewise (the creation value -1 when none was given).
  virtual PlayerIns* CreateReplayGhostIns(WorldChrEntry* entry, tl_int32 handle, tl_int32 value);
};

class ChrOnlineLinks {
 public:
  virtual ~ChrOnlineLinks() {}
  // The session manager's state (0 none).
  // Default is right: it forwards to the installed session gate.
  virtual tl_int32 GetSessionState() { return GetGameSessionGate() ? GetGameSessionGate()->GetState() : 0; }
  // The game manager's multiplayer byte (false without a game manager).
  virtual bool IsGameManMultiplay();
  // The session slot number of a player (-1 without one).
  virtual tl_int32 GetSessionSlot(const PlayerIns& player) {
    (void)player;
    return -1;
  }
  // Whether the player's peer reference names the same member as `peer`.
  virtual bool IsSamePeer(const PlayerIns& player, const void* peer) {
    (void)player, (void)peer;
    return false;
  }
};

class ChrGameDataLinks {
 public:
  virtual ~ChrGameDataLinks() {}
  // Drops what the game data manager holds for a character leaving its entry: the
  // AI-player record of a player-bodied character (its chara-init id is 0 or more), which
  // the character then no longer names. A test-only base: the program installs the
  // game data manager's.
  virtual void ReleaseChrData(ChrIns& chr) { (void)chr; }
};

// The installed gates; the bases when none (or null) is installed.
ChrCtrlLinks& GetChrCtrlLinks();
void SetChrCtrlLinks(ChrCtrlLinks* links);
ChrInsFactoryLinks& GetChrInsFactoryLinks();
void SetChrInsFactoryLinks(ChrInsFactoryLinks* links);
ChrOnlineLinks& GetChrOnlineLinks();
void SetChrOnlineLinks(ChrOnlineLinks* links);
ChrGameDataLinks& GetChrGameDataLinks();
void SetChrGameDataLinks(ChrGameDataLinks* links);

}  // namespace NS_ZARN
