// Who besides the local player takes part in the current world: up to four members
// (networked players, AI phantoms, the local player) with the counts the game reads to
// know whether it is in multiplay, and the process-wide multiplay record that keeps the
// player's own character type and soul while visiting another world.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class PlayerGameData;

// What the party asks of the characters (the base: none exist).
class PartyLinks {
 public:
  virtual ~PartyLinks() {}
  // The character type of the character with the field-instance handle; -1 without one.
  virtual tl_int32 GetChrType(tl_int32 handle) {
    (void)handle;
    return -1;
  }
  // An action-event message with the NPC name of the character in message tag 318.
  virtual void ShowJoinMessage(tl_int32 handle, tl_int32 textId, tl_int32 displaySlot) {
    (void)handle;
    (void)textId;
    (void)displaySlot;
  }
};
void SetPartyLinks(PartyLinks* links);
PartyLinks& GetPartyLinks();

struct MultiplayRecord {
  tl_int32 soulSnapshot = 0;
  tl_int32 savedChrType = 0;
  tl_int32 reserved = 0;
};
MultiplayRecord& GetMultiplayRecord();

class PartyMemberInfo {
 public:
  enum Type : tl_int32 { kLocal = 0, kNet = 1, kAi = 2 };
  static constexpr tl_int32 kMembers = 4;
  struct Member {
    tl_int32 handle = -1;
    tl_int32 type = kNet;
    tl_int32 state = 0;
    tl_int32 initFlag = -1;
    tl_int32 endFlag = -1;
  };

  PartyMemberInfo() {}
  virtual ~PartyMemberInfo() {}

  tl_int32 GetMemberHandle(tl_int32 index) const;
  bool HasMember(tl_int32 handle) const;
  const Member& GetRecord(tl_int32 index) const { return members_[index & 3]; }
  tl_int32 GetCount() const { return withCharacter_; }
  tl_int32 GetConnectedCount() const { return connected_; }
  tl_int32 GetWhiteCount() const { return white_; }
  tl_int32 GetBlackCount() const { return black_; }
  tl_int32 GetInvadedNpc() const { return invadedNpc_; }

  // False for a full party, a duplicate or more members than the session allows
  // (memberLimit).
  bool AddMember(tl_int32 handle, tl_int32 chrType, tl_int32 type, tl_int32 initFlag, tl_int32 endFlag,
                 tl_int32 npcJoin, tl_int32 memberLimit, bool onlineMode);
  bool RemoveMember(tl_int32 handle);
  void ResetMembers();
  // Once a frame: the connected count from the session's member count.
  void UpdateConnectedCount(tl_int32 sessionMembers);

  // The text and display slot of an NPC phantom joining with npcJoin below 0.
  static void JoinMessageFor(tl_int32 npcJoin, bool onlineMode, tl_int32* textId, tl_int32* displaySlot);
  // The character type a join code gives the player, and whether it marks a multiplay visit.
  static tl_int32 JoinKindOf(tl_int32 joinCode, bool* multiplayVisit);
  // The join kind of the code given to the local player's game data as its character type,
  // the soul snapshot of the multiplay record taken; answers the kind.
  static tl_int32 ApplyJoinKindToPlayer(PlayerGameData* data, tl_int32 joinCode, bool* multiplayVisit);
  // A phantom (character type 1, 2, 12 or 13) goes back to the saved character type;
  // false when the type was no phantom's.
  static bool RestoreChrType(PlayerGameData* data);

 private:
  void Recount();

  Member members_[kMembers];
  tl_int32 npcHandles_[3] = {-1, -1, -1};
  tl_int32 npcCount_ = 0;
  tl_int32 white_ = 0;
  tl_int32 black_ = 0;
  tl_int32 detected_ = 0;
  tl_int32 withCharacter_ = 0;
  tl_int32 connected_ = 0;
  tl_int32 invadedNpc_ = -1;
  tl_int32 invasionState_ = 0;
};

}  // namespace NS_ZARN
