// The party record's character operations over the world character manager: what the
// per-frame steps of the members read of their characters (fully loaded, playing an
// event animation, death finished, gone), the event animations they start (an NPC
// phantom's entrance, the send-off of flag 4200), special effects given to the members,
// the lookup of a character by its event entity id and the invaded NPC made the owner of
// the world. The program's party links build on these.
#pragma once

#include "Source/Net/PartyMemberInfo.h"

namespace NS_ZARN {

class ChrIns;

class WorldPartyLinks : public PartyLinks {
 public:
  // An NPC phantom's entrance: event animation 6952 for a white phantom of category 3,
  // 6951 for any other.
  static constexpr tl_int32 kEntranceWhiteOfCategory3 = 6952;
  static constexpr tl_int32 kEntrance = 6951;

  bool IsReady(tl_int32 handle) override;
  bool PlaysEventAnimation(tl_int32 handle) override;
  void PlayEventAnimation(tl_int32 handle, tl_int32 animId) override;
  // The world's entry of the character is marked dead (its death has run its course).
  bool IsDeathFinished(tl_int32 handle) override;
  // No character answers the handle any more.
  bool IsGone(tl_int32 handle) override;
  void StartNpcEntrance(tl_int32 handle) override;
  // The effect from the source character (none when the handle names none), all three
  // factors 1.0.
  void ApplyEffect(tl_int32 handle, tl_int32 effectId, tl_int32 source) override;
  tl_int32 FindEntityHandle(tl_int32 entityId) override;
  // Character type 0 (the owner of the world) with its team recomputed.
  void MakeWorldOwner(tl_int32 handle) override;

 protected:
  static ChrIns* Chr(tl_int32 handle);
};

}  // namespace NS_ZARN
