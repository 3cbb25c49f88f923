// Placed sounds: the layout's sound events (kind 1), one SoundIns each. A sound is
// heard while its map part is in the block's display groups, it is enabled, playing is
// allowed and the debug mute is off. An unbound sound (its event names no part) keeps
// one cue from load to release and is paused and resumed; a bound one gets a fresh cue
// each time it becomes audible and is stopped when it leaves. Main thread only.
#pragma once

#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldFeatureSeams.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuItem;
class DbgMenuItemNode;
struct DbgMenuInput;

struct SoundIns {
  enum : tl_uint32 {
    kUnbound = 0x01,
    kActive = 0x02,
    kEnabled = 0x04,
    kStateShift = 3,
    kStateMask = 0x38,
    kDebugDisplay = 0x40,
    kDebugMute = 0x80,
  };
  // Play states (bits 3 to 5).
  enum : tl_uint32 { kUntouched, kPrepared, kPlaySent, kPauseSent, kResumeSent, kStopSent };

  DrawGroupMask drawGroups = {};
  tl_int32 handle = kNoFeatureHandle;
  tl_uint32 flags = 0;
  WorldSoundHandle sound;
  MsbEntry event;  // none when the event has no point
  bool hasPoint = false;
  MapPointParam point;  // the event's region
  DbgMenuItem* debugItem = nullptr;

  tl_uint32 GetState() const { return (flags & kStateMask) >> kStateShift; }
  void SetState(tl_uint32 state) { flags = (flags & ~kStateMask) | ((state << kStateShift) & kStateMask); }
  const MapPointParam* GetPoint() const { return hasPoint ? &point : nullptr; }
};

// The debug name of a play state ("ストップ" for 6 and 7 too).
const char* GetSoundPlayStateName(tl_uint32 state);

class WorldBlockSound;
typedef WorldAreaFeature<WorldBlockSound> WorldAreaSound;

class WorldBlockSound : public WorldBlockFeature<SoundIns, WorldBlockSound, WorldAreaSound> {
 public:
  static constexpr tl_int32 kEventKind = kMapEventSound;

  DrawGroupMask& DispGroups() { return dispGroups_; }

  void InitIns(SoundIns& ins, const MsbView& layout, MsbEntry event, tl_int32 index);
  void ReleaseIns(SoundIns& ins);
  void SetDebugParent(DbgMenuItemNode* const* parent) { debugParent_ = parent; }
  void UpdateIns(SoundIns& ins, tl_uint8 playAllowed);

 private:
  bool Start(SoundIns& ins);
  bool Stop(SoundIns& ins);
  WorldSoundHandle CreateCue(const SoundIns& ins);

  void MakeDebugItem(SoundIns& ins, tl_int32 index);
  void RemoveDebugItem(SoundIns& ins);
  static void DebugItemUpdate(WorldBlockSound* block, const DbgMenuInput& input, tl_int32 index);
  static void DebugItemDraw(WorldBlockSound* block, DbgMenuDraw& draw, tl_int32 index);

  DrawGroupMask dispGroups_ = {};
  DbgMenuItemNode* const* debugParent_ = nullptr;
};

class WorldSoundManImp : public WorldInsFeatureMan<WorldAreaSound, WorldBlockSound, SoundIns> {
 public:
  explicit WorldSoundManImp(WorldInfo* world);
  ~WorldSoundManImp() override;

  static bool Create(WorldInfo* world);
  static void Destroy();
  static WorldSoundManImp* GetInstance();

  // Set to 1 by the in-world step at the start of every frame; 0 until then.
  void SetPlayAllowed(tl_uint8 on) { playAllowed_ = on; }
  tl_uint8 GetPlayAllowed() const { return playAllowed_; }

  void Update();
  bool EnableByHandle(tl_int32 handle);
  bool DisableByHandle(tl_int32 handle);
  // The "WORLD SOUND MAN" node with its counter line and the debug-draw switch under the debug
  // menu's parent for it (nothing without one); instances made from then on add their
  // items there.
  void BuildDebugPage(DbgMenuItemNode* parent);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  bool IsDebugDrawOn() const { return debugDraw_; }
  void SetDebugDraw(bool on) { debugDraw_ = on; }

  tl_int32 GetMaxNum() const { return maxNum_; }
  tl_int32 GetReadyNum() const { return readyNum_; }

 private:
  // The regions of the instances in view with their debug display bit (the switch on).
  void DrawDebugRegions();
  tl_uint8 playAllowed_ = 0;
  void RemoveDebugPage();
  static void DebugCountsDraw(WorldSoundManImp* man, DbgMenuDraw& draw, tl_int32 param);

  DbgMenuItemNode* debugNode_ = nullptr;
  bool debugDraw_ = false;
  tl_int32 maxNum_ = 0;
  tl_int32 readyNum_ = 0;
};

}  // namespace NS_ZARN
