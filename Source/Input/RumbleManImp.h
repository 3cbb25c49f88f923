// The rumble manager: the rumbles the game has started (pad vibration and camera shake
// described by entries of the rumble bank "Default"), kept in a fixed pool of 256
// instances. Game code starts a rumble by its id; every frame the game renderer ages
// and retires them by group, sums their output for the camera's position and sends the
// two motor strengths to the active user's pad. One instance for the whole run, made
// by the renderer on first need. Main thread only; nothing is allocated after
// construction.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

class EzDrawLink;

// A vibration curve: per motor a list of 8-byte segments (start frame, length in frames,
// start and end value); frames are 1/30 s.
struct RumbleSegment {
  tl_int16 startFrame;
  tl_int16 length;
  tl_uint8 startValue;
  tl_uint8 endValue;
  tl_uint8 unused[2];
};
struct RumbleVibrationCurve {
  tl_uint16 lowCount;
  tl_uint16 highCount;
  const RumbleSegment* lowSegments;
  const RumbleSegment* highSegments;
};

// A shake animation: the animation binding evaluated to a transform (row-major 4 x 4)
// at a time in seconds.
class RumbleShakeAnimation {
 public:
  virtual ~RumbleShakeAnimation() {}
  virtual void EvaluateTransform(float time, float (&out)[16]) const = 0;
};

// One entry of a rumble bank: its id, its duration in seconds, its shake animation and
// its vibration curve (either may be absent).
struct RumbleBankEntry {
  tl_int32 id;
  float duration;
  const RumbleShakeAnimation* shakeAnimation = nullptr;
  const RumbleVibrationCurve* vibrationCurve = nullptr;
};

// A loaded rumble bank: its entries in bank order.
struct RumbleBank {
  const RumbleBankEntry* entries;
  tl_int32 count;
};

// Where the rumble manager finds its bank: the rumble-bank manager's lookup by name
// (case-insensitive for A to Z); null when no bank of that name is loaded.
class RumbleBankSource {
 public:
  virtual ~RumbleBankSource() {}
  virtual const RumbleBank* FindBank(const tl_wchar* name) const = 0;
};

// The first entry of the bank with that id, or null.
const RumbleBankEntry* FindEntry(const RumbleBank* bank, tl_int32 id);

// The output of one frame: the shake transform (row-major 4 x 4) and the low (large)
// and high (small) motor strengths in 0..1.
struct RumbleOutput {
  float transform[16];
  float largeStrength;
  float smallStrength;
};

// One running rumble: filled by Start, aged by Advance, and asked each frame to add its
// shake and vibration (Evaluate). A positional instance adds at full strength up to
// nearRadius from the listener and nothing from farRadius on.
class RumbleIns {
 public:
  // The two motor values of a curve at a time, and whether a segment covered it.
  struct Vibration {
    tl_uint8 low;
    tl_uint8 high;
    bool found;
  };

  RumbleIns();
  virtual ~RumbleIns() {}

  // Flags: bits 0-7 positional, 8-15 timed, 16-23 group mask, 24-31 the spare byte.
  void Start(const float (&positionSource)[4], const float (&radii)[2], tl_uint32 flags, const RumbleBankEntry* entry);
  // Ages by dt; true (expired) when timed and past the entry's duration.
  bool Advance(float dt);
  // Adds the instance's shake and strengths to the result while its time has not run out.
  void Evaluate(const float (&listenerPosition)[4], RumbleOutput& result) const;
  // The segment of each motor covering the frame of the time (the last segment of a
  // motor is never tested); zero and not found without a curve.
  static Vibration SampleVibration(float time, const RumbleVibrationCurve* curve);
  // For a positional instance within its duration: a sphere of farRadius, and the entry
  // id ("ID:%d", -1 without an entry) at the position.
  void DrawDebugSphere(EzDrawLink& draw) const;
  void DrawDebugLabel(EzDrawLink& draw) const;
  bool HasEntryTimeLeft() const;

  float position[4];
  float nearRadius;
  float farRadius;
  tl_uint8 positional;
  tl_uint8 timed;
  tl_uint8 groupMask;
  tl_uint8 spare;
  const RumbleBankEntry* entry;
  float elapsed;
};

class RumbleManImp {
 public:
  static constexpr tl_int32 kCapacity = 256;

  // Builds the pool and looks the bank "Default" up in the bank source (none: no bank).
  RumbleManImp();
  virtual ~RumbleManImp();
  RumbleManImp(const RumbleManImp&) = delete;
  RumbleManImp& operator=(const RumbleManImp&) = delete;

  // The process-wide manager: made (16-byte aligned, on the heap) when none exists.
  static RumbleManImp* Create(TLKR::TLAllocator* heap);
  static RumbleManImp* GetInstance();
  static void Destroy();
  // The rumble-bank manager's lookup (null: no bank is ever found).
  static void SetBankSource(const RumbleBankSource* source);
  static const RumbleBankSource* GetBankSource();

  // Starts the rumble of that id, answering its instance; dropped (null) without a bank,
  // for an unknown id, or while all 256 instances run.
  RumbleIns* StartRumble(tl_int32 rumbleId, const float (&position)[4], const float (&parameters)[2], tl_uint32 flags);
  // Ages the instances of the group mask and retires the expired ones; instances
  // outside the mask pause, or are retired when their group mask has bit 1.
  void Update(float elapsed, tl_uint32 groupMask);
  // The identity and zero strengths plus every running instance of the group mask.
  void GetOutput(RumbleOutput& out, tl_uint32 groupMask, const float (&listener)[4]) const;
  void DrawDebug(EzDrawLink& drawer) const;

  tl_int32 GetActiveCount() const { return activeCount_; }
  // The slot of running instance i (0 <= i < active count).
  tl_int32 GetRunningSlot(tl_int32 i) const { return order_[i]; }
  const RumbleIns& GetRumble(tl_int32 slot) const { return instances_[slot]; }
  const RumbleBank* GetBank() const { return bank_; }

 private:
  RumbleIns instances_[kCapacity];
  tl_int32 activeCount_ = 0;
  tl_uint16 order_[kCapacity];
  const RumbleBank* bank_ = nullptr;
};

}  // namespace NS_ZARN
