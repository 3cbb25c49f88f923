// What AI characters can hear: the sound sources registered with each block AI.
//
// Game code does not hand the AI the audio it plays: characters, attacks and projectiles
// register sound sources with every block AI (WorldAiManImpl::AddSoundTarget,
// AddSoundFromSpEffect), each block keeping them in its AiSoundTargetManager. A source
// gets its hearing range and life from its key's row; a repeated noise of the same source
// near the same place refreshes the entry it already has. Every frame the ranges shrink by
// 1 % and the lives count down; an expired entry goes. The listeners of the thinks are
// handed the entries of one type at a time.
//
// Registration numbers (the cycle) come from one counter of all blocks, set back to 0
// whenever a block's registry empties; they are compared within one registry only.
//
// One thread: the one that runs the thinks and the block updates (the world lock's
// holder); debug builds assert it. Nothing here is locked.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Ai/AiSoundSource.h"

namespace NS_ZARN {

class DbgMenuItemNode;
class DbgMenuNode;
class EzDraw;

class AiSoundTargetManager {
 public:
  struct KeyRow {
    tl_int32 key;
    tl_float32 baseRange;
    tl_float32 life;
  };
  // The row of a key, null when it has none (key 6 and keys outside the table).
  static const KeyRow* FindKey(tl_int32 key);
  // A registration stamped with the shared counter (which then moves on).
  static AiSoundEntry MakeRegistration(tl_int8 type, const tl_float32 position[4], tl_int32 source,
                                       tl_float32 loudness, tl_float32 loudnessAlt);
  static tl_uint32 PeekCycle();

  // Registers one sound; false when it could not be kept (the entry could not grow).
  bool AddSound(const AiSoundEntry& registration, tl_int32 key, tl_float32 scale);
  void Update(tl_float32 dt);
  void ForEachSoundOfType(AiSoundListenerBase& listener, tl_int8 type) const;
  const std::vector<AiSoundEntry>& GetEntries() const { return entries_; }

  // The debug colour of an entry type; the debug list, "Type:%d Life:%.1f Cycle:%u
  // Range:%.1f" one line an entry.
  static void ColourOfType(tl_int8 type, tl_float32 rgba[4]);
  std::string DebugListText() const;

  // Debug: the page "通常AI音" under the parent (the switch "音源描画: %s", the count of
  // active sounds, the entry list and "Create Sound[push enter]", which registers a test
  // sound: type 0 at the local player's position with the player's handle, both loudness
  // values 1, key 4, scale 1; nothing without a local player); the page's removal; and,
  // while the draw flag is set, every entry as a sphere of its range at its position in
  // its type's colour.
  typedef bool (*LocalPlayerFn)(tl_float32 position[4], tl_int32* handle);
  void BuildDebugPage(DbgMenuNode* parent, LocalPlayerFn localPlayer);
  void DeleteDebugPage();
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  bool AddTestSound();
  void DrawSounds(EzDraw* ez) const;

  bool drawFlag = false;

 private:
  std::vector<AiSoundEntry> entries_;
  DbgMenuItemNode* debugNode_ = nullptr;
  LocalPlayerFn localPlayer_ = nullptr;
};

// Asserts (debug builds) that the sound registries are touched only from the thread that
// first touched them since the last reset (the one that runs the thinks).
void AiSoundCheckThread();
void AiSoundResetThread();

}  // namespace NS_ZARN
