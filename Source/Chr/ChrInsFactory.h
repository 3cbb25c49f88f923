// The character factory: which class a placed character part of a map layout becomes
// (EnemyIns, or PlayerIns for a part naming a chara-init id), its handle and network
// synchronisation id, building it anew or in place over the character it replaces, and
// its placement at the part (position, rotation, the collision part it is bound to).
//
// A layout's character parts are its parts of type 2; character part i is entry i of the
// block's character table. The part's type data, as read here: think id at 8, NPC
// parameter id at 12, talk id at 16, chara-init id at 24, collision-part index (into the
// whole parts list) at 28.
//
// The factory has no state; each caller makes one on the stack. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

class ChrIns;
class PlayerIns;
struct MsbPartRef;
struct WorldChrEntry;

constexpr tl_int32 kMsbCharacterPartType = 2;
constexpr tl_int32 kMsbCollisionPartType = 5;

// Offsets in a character part's type data.
enum ChrPartData : tl_uint32 {
  kChrPartThinkId = 8,
  kChrPartNpcParamId = 12,
  kChrPartTalkId = 16,
  kChrPartCharaInitId = 24,
  kChrPartCollisionIndex = 28,
};

// The i32 of a part's type data at the offset; `fallback` without type data.
tl_int32 ReadChrPartWord(const MsbView& layout, MsbEntry part, tl_uint32 offset, tl_int32 fallback);

class ChrInsFactory {
 public:
  virtual ~ChrInsFactory() {}

  // Character part i of the layout into the entry of table `slot` (null: out of range, no
  // model entry, or no game data for an NPC player; a trace says which).
  ChrIns* CreateFromPart(tl_int32 i, tl_int32 slot, const MsbView* layout, ChrIns* old, WorldChrEntry* entry);
  ChrIns* CreateEnemy(tl_int32 i, tl_int32 slot, ChrIns* old, WorldChrEntry* entry, const MsbView* layout, MsbEntry part,
                      MsbEntry model);
  ChrIns* CreateNpcPlayer(WorldChrEntry* entry, ChrIns* old, tl_int32 slot, tl_int32 i, const MsbView* layout, MsbEntry part,
                          tl_int32 charaInitId);

  // The players not placed from a map: the local player (pad manipulator, the local
  // player's game data) and a remote player (network manipulator, the game data of its
  // player number, its peer handle, then put where its input source says it starts).
  // Both run Init. Null without an entry.
  PlayerIns* CreateLocalPlayer(WorldChrEntry* entry, tl_int32 handle, tl_int32 chrType, tl_int32 playerNo);
  PlayerIns* CreateRemotePlayer(WorldChrEntry* entry, tl_int32 handle, tl_int32 playerNo, tl_int32 chrType,
                                const void* peer);
  // The controller's input source (its override when set) names a start position and
  // rotation: the character warps there and turns; then physics and model are synced.
  void PlaceAtInputSourceStart(ChrIns* chr);

  // Places character part i's character (the NPC parameter id of a player-like one, the
  // collision binding, position and rotation), then Init.
  void PlaceFromPart(tl_int32 i, const MsbView* layout, ChrIns* chr, tl_int32 hitKey);
  void BindToCollisionPart(const MsbView* layout, tl_int32 collisionIndex, ChrIns* chr, tl_int32 hitKey);
  void PlaceAtPart(const MsbView& layout, MsbEntry part, ChrIns* chr);
};

}  // namespace NS_ZARN
