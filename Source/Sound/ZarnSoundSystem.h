// The game's side of sound: one object, made by the system start-up and updated once per
// frame, that starts the sound library with its built-in configuration, owns the
// listener, turns the player's sound options into volumes, fades the five volume
// channels, applies the speaker setting, hands the dynamic-range tuning back to the
// library, moves the reverb room value towards its target, keeps the current map area's
// sound playing, and loads and releases the game's sound banks by area, cutscene and
// character through the bank registry. It also carries the play functions every game
// system makes its sounds with.
//
// When the library fails to start, sound is off for the whole run: every play function
// answers the invalid handle, queries answer their neutral values and nothing is posted.
//
// Main thread (the frame step); the play functions only post messages to the library.
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Stream/TLIOTypes.h"

namespace TLIO {
class TLInputStream;
}
namespace TLKR {
class TLAllocator;
}
namespace TLVC {
class VCListener;
}

namespace NS_ZARN {

class DbgMenuItemNode;

// What the sound system takes from the rest of the game, in one place. Without one (or
// where a game side is missing) there are no options and the area is 255.
class ZarnSoundLinks {
 public:
  virtual ~ZarnSoundLinks() {}
  // The game system's flag: while it is clear, music, effects and voice are silent.
  virtual bool IsSystemSoundActive() { return true; }
  // The player's option block (byte 7 the speaker setting, 8 to 10 the music, effects
  // and voice volumes 0 to 10), or null while there is none.
  virtual const tl_uint8* GetOptionBlock() { return nullptr; }
  // The focus character's room value and the area of its current map part; false when
  // there is no focus character.
  virtual bool GetFocusRoomAndArea(tl_uint8* room, tl_uint8* area) {
    (void)room;
    (void)area;
    return false;
  }
  // The downloadable content's cutscenes (120002, 120003, 120100, 120110 to 120140 in
  // steps of 10) and characters (none here; the title configuration knows them).
  virtual bool IsDlcCutsceneId(tl_int32 id);
  virtual bool IsDlcCharacterId(tl_int32 id);
  // The game's sound heap and its back end (null: the library's own default).
  virtual TLKR::TLAllocator* GetSoundHeap() { return nullptr; }
  virtual TLKR::TLAllocator* GetSoundBackHeap() { return nullptr; }
  // The parent of the sound debug node, or null.
  virtual DbgMenuItemNode* GetDebugRoot() { return nullptr; }
  // Start-up and shutdown of the library (the library's own by default).
  virtual bool StartLibrary(TLIO::TLInputStream* configuration);
  virtual void ShutdownLibrary();
};

class ZarnSoundSystem {
 public:
  enum Channel { kMaster, kInGameMaster, kBgm, kSe, kVoice, kChannelCount };
  static constexpr tl_int32 kMapSlotCount = 9;
  static constexpr tl_int32 kCharacterSlotCount = 16;
  static constexpr tl_float32 kRoomTransitionTime = 2.6f;

  struct VolumeChannel {
    tl_float32 current;
    tl_float32 target;
    tl_float32 remaining;
  };

  // ---- life ----
  // Makes the single instance (nothing when it exists), then the bank registry. The
  // links must outlive the instance; null takes a default set.
  static void Create(ZarnSoundLinks* links);
  static void Destroy();
  static ZarnSoundSystem* GetInstance();
  // The per-frame step.
  static void Update(tl_float32 elapsed);
  static bool IsSoundOff();
  ~ZarnSoundSystem();

  // ---- requests (each lasts one frame) ----
  void RequestSuspendPlayedCues() { suspendRequested_ = 1; }
  void RequestInGameMasterFadeOut() { fadeOutRequested_ = 1; }
  // Master target; a negative time jumps at once.
  void SetMasterFade(tl_float32 target, tl_float32 seconds);
  void SetReverbRoom(tl_uint8 value);
  void RequestAreaSound(tl_uint8 area);
  // The map step's per-frame requests from the focus character: its room and the area
  // of its map part (area 255 when there is no focus character).
  void RequestFromFocusCharacter();

  // ---- parameters and listener ----
  static void SetSoundParameter(const char* name, tl_float32 value);
  void SetSoundListenerMatrix(const tl_float32* matrix);  // 16 floats, row 3 the position
  const tl_float32* GetSoundListenerMatrix() const;       // null without a listener

  // ---- banks ----
  void LoadMainSoundBanks();
  void ReleaseMainSoundBanks();
  void LoadMapSoundBanks(tl_int32 mapSlot, tl_int32 area);
  void ReleaseMapSoundBanks(tl_int32 mapSlot);
  bool AreMapSoundBanksSettled(tl_int32 mapSlot) const;
  void LoadCutsceneSoundBank(tl_int32 id);
  void ReleaseCutsceneSoundBank(tl_int32 id);
  bool IsCutsceneSoundBankSettled(tl_int32 id) const;
  static bool IsSoundBankSettled(const tl_wchar* name);
  tl_int32 LoadCharacterSoundBank(tl_int32 id);
  void ReleaseCharacterSoundBank(tl_int32 id);

  // ---- play functions (the invalid handle while sound is off) ----
  // Told of each cue the play functions below start while sound is on: its name and
  // whether the library gave it a handle (null: no one is told). For the program's report.
  using PlayObserver = void (*)(const TLVC::VCSoundID& id, bool handled);
  static void SetPlayObserver(PlayObserver observer);
  static VCSoundHandle CreateSoundCue(const TLVC::VCSoundID& id);
  static VCSoundHandle CreateSoundCueAtPosition(const TLVC::VCSoundID& id, const Point3& position);
  static VCSoundHandle CreateSoundCueWithEmitter(const TLVC::VCSoundID& id, TLVC::IVCEmitter* emitter);
  static VCSoundHandle PlaySoundCue(const TLVC::VCSoundID& id);
  static VCSoundHandle PlaySoundCueAtPosition(const TLVC::VCSoundID& id, const Point3& position);
  static VCSoundHandle PlaySoundCueAtBox(const TLVC::VCSoundID& id, const Obb& box);
  static VCSoundHandle PlaySoundCueAtSphere(const TLVC::VCSoundID& id, const Vec4& sphere);
  static VCSoundHandle PlaySoundId(const TLVC::VCSoundID& id) { return PlaySoundCue(id); }
  static VCSoundHandle PlaySoundIdWithEmitter(const TLVC::VCSoundID& id, const Point3& position) {
    return PlaySoundCueAtPosition(id, position);
  }
  static VCSoundHandle PlaySoundIdAtBox(const TLVC::VCSoundID& id, const Obb& box) {
    return PlaySoundCueAtBox(id, box);
  }
  static VCSoundHandle PlaySoundIdAtSphere(const TLVC::VCSoundID& id, const Vec4& sphere) {
    return PlaySoundCueAtSphere(id, sphere);
  }
  // The cutscene's cue (category 4, number id x 1000 + 1), created, not started.
  static VCSoundHandle CreateCutsceneSound(tl_int32 cutsceneId);
  // The region's shape as the emitter: a sphere (2), a box (5), else its position.
  static VCSoundHandle PlayRegionSound(const ZarnRegion* region, tl_uint32 category, tl_int32 number);
  static VCSoundHandle PlaySoundIdAtRegion(const ZarnRegion* region, const TLVC::VCSoundID& id);
  static VCSoundHandle HandOverSoundHandle(const VCSoundHandle& handle);
  static tl_int32 ComposeSoundNumber(tl_int32 p1, tl_int32 p2, tl_int32 p3, tl_int32 p4, tl_int32 p5);

  // ---- forwarding ----
  static bool PlayHandle(const VCSoundHandle& handle);
  static bool StopHandle(const VCSoundHandle& handle);
  static bool SendCommand9(const VCSoundHandle& handle);
  static bool SendCommand10(const VCSoundHandle& handle);
  static bool IsHandleStopped(const VCSoundHandle& handle);
  static bool IsHandleNotStopped(const VCSoundHandle& handle) { return !IsHandleStopped(handle); }
  // The cue whose end the game waits on (a talk page's voice; the last one given counts):
  // the fixed-step clock's frames wait for the sound thread while it is live.
  static void SetAwaitedCue(const VCSoundHandle& handle);
  static bool IsAwaitedCueLive();
  static void StopAllSoundCues();
  static void DisableOctrees();
  static bool TryStartSoundLibrary(ZarnSoundLinks* links, TLIO::TLInputStream* configuration);
  // "fmod:/zdlc..." becomes "fmod_dlc:/zdlc..." (widened); always false.
  static tl_uint8 DlcSoundPathHook(const char* path, TLIO::TLWString& out);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  void ReleaseDebugNode();
  // The sound debug page's label (0 to 3, 10 to 14; "unknown" otherwise).
  void FormatDebugLabel(tl_int32 index, tl_wchar* out, tl_int32 capacity) const;

  // ---- reads ----
  const VolumeChannel& GetChannel(tl_int32 channel) const { return channels_[channel]; }
  tl_float32 GetRoomValue() const { return roomCurrent_; }
  tl_float32 GetRoomRemaining() const { return roomRemaining_; }
  const VCSoundHandle& GetAreaSound() const { return areaHandle_; }
  tl_int32 GetMapArea(tl_int32 mapSlot) const { return mapAreas_[mapSlot]; }
  tl_int32 GetCharacterId(tl_int32 slot) const { return characterIds_[slot]; }
  tl_int32 GetCharacterCount(tl_int32 slot) const { return characterCounts_[slot]; }
  tl_int32 GetCutsceneId() const { return cutsceneId_; }
  tl_int32 GetSpeakerSent() const { return speakerSent_; }
  bool IsDynamicRangeOn() const { return drEnabled_ != 0; }
  bool IsLimiterOn() const { return limiterEnabled_ != 0; }
  tl_float32 GetCullingMark() const { return cullingMark_; }
  tl_float32 GetMinTop() const { return minTop_; }
  tl_float32 GetAttack() const { return attack_; }
  tl_float32 GetRelease() const { return release_; }

 private:
  struct Category {
    tl_uint16 index;
    tl_int32 channel;
    tl_float32 lastSent;
  };

  explicit ZarnSoundSystem(ZarnSoundLinks* links);
  void Step(tl_float32 dt);
  void ApplySpeakerLayout(tl_int32 setting);
  void ReleaseBank(const tl_wchar* name);

  ZarnSoundLinks* links_;
  TLVC::VCListener* listener_ = nullptr;
  TLKR::TLAllocator* heap_ = nullptr;
  TLKR::TLAllocator* backHeap_ = nullptr;
  tl_uint8 mainBanks_[5] = {};
  tl_int32 mapAreas_[kMapSlotCount];
  tl_int32 dlcAreas_[kMapSlotCount];
  tl_int32 cutsceneId_ = -1;
  tl_int32 characterIds_[kCharacterSlotCount];
  tl_int32 characterCounts_[kCharacterSlotCount] = {};
  VolumeChannel channels_[kChannelCount];
  Category categories_[5];
  tl_float32 lastMasterVolume_ = 0.0f;
  tl_int32 speakerSent_ = 2;
  tl_int32 speakerRequested_ = 2;
  tl_uint8 fadeOutRequested_ = 0;
  tl_uint8 suspendRequested_ = 0;
  tl_uint8 suspendActive_ = 0;
  tl_uint8 roomTarget_ = 0;
  tl_float32 roomCurrent_ = 0.0f;
  tl_float32 roomRemaining_ = 0.0f;
  tl_float32 roomTransition_ = kRoomTransitionTime;
  tl_uint8 drEnabled_ = 1;
  tl_uint8 limiterEnabled_ = 1;
  tl_float32 cullingMark_ = 0.01f;
  tl_float32 minTop_ = 0.46f;
  tl_float32 attack_ = 0.06f;
  tl_float32 release_ = 0.02f;
  tl_uint8 areaRequested_ = 0;
  tl_uint8 requestedPair_[2] = {255, 255};
  tl_uint8 areaActive_ = 0;
  tl_uint8 currentPair_[2] = {255, 255};
  VCSoundHandle areaHandle_;
  // The area cue was seen sounding since it was played.
  tl_uint8 areaSeenSounding_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
