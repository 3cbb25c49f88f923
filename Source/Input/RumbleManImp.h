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

// One entry of a rumble bank: its id and its duration in seconds come first. The
// vibration curve and the shake animation arrive with the rumble resources.
struct RumbleBankEntry {
  tl_int32 id;
  float duration;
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

// The output of one frame: the shake transform (row-major 4 x 4) and the large and
// small motor strengths.
struct RumbleOutput {
  float transform[16];
  float largeStrength;
  float smallStrength;
};

// One running rumble.
class RumbleIns {
 public:
  RumbleIns();
  virtual ~RumbleIns() {}

  // Flags: byte 0 positional, byte 1 expires, byte 2 group mask, byte 3 unread.
  void Start(const RumbleBankEntry* entry, const float (&parameters)[2], tl_uint32 flags, const float (&position)[4]);
  bool HasEntryTimeLeft() const;
  // Adds the instance's pad strengths and shake to out while its time has not run
  // out. The strengths and the shake come from the entry's vibration curve and shake
  // animation, which the bank entries do not carry yet: until then nothing is added.
  void AddContribution(const float (&listener)[4], RumbleOutput& out) const;
  // The entry id (-1 without one) at the position, for a positional running instance.
  void PrintLabel(EzDrawLink& drawer) const;

  float position[4];
  float parameters[2];
  tl_uint8 positional;
  tl_uint8 expires;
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

  // Starts the rumble of that id; dropped without a bank, for an unknown id, or while
  // all 256 instances run.
  void StartRumble(tl_int32 rumbleId, const float (&position)[4], const float (&parameters)[2], tl_uint32 flags);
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
