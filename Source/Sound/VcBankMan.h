// The game's sound banks. A bank is the set of files of one base name: the event project
// (".fev"), its ITL table (".itl") and, for banks kept in memory, the sample data
// (".fsb"); streamed banks leave their samples on disk. VcBankResCap is the capsule of one
// bank: it requests the file capsules, takes their bytes as they arrive, hands them to the
// sound library and gives everything back when its last user releases it. VcBankMan is
// the registry: the capsules by name and the 67 bank slots that registered banks occupy.
//
// Main thread only (the file capsules call back from the file manager's update).
#pragma once

#include "Source/Res/ResCap.h"

namespace NS_ZARN {

class DbgMenuItemNode;
class FsbFileCap;
class ItlFileCap;
class FevFileCap;

class VcBankResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // How many times an event project is offered to a busy sound library before the
  // capsule gives up on it (about ten seconds of frames).
  static constexpr tl_int32 kFevRetryLimit = 300;

  VcBankResCap() {}
  ~VcBankResCap() override;

  // Stores the slot, forms the three paths and requests the file capsules (no ".fsb"
  // for a streamed bank). The capsule must already be in the registry under its name.
  void Initialize(const tl_wchar* directory, tl_int32 slot, bool streamed);

  // The file-capsule callbacks. Each does nothing without its capsule, data or size
  // (OnFevLoaded settles the capsule then).
  static void OnFsbLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size);
  static void OnItlLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size);
  // False asks to be called again (the sound library is busy with the project).
  static bool OnFevLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size);
  static void OnVcwbLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size);
  static void OnVcibLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size);
  static void OnVcsbLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size);
  // Waits in 1 ms steps while the sound library reports the project pending; at most
  // kWaitFevIdleLimit steps (then a trace), and not at all while sound is off.
  static void WaitFevIdle(const tl_wchar* name);
  static constexpr tl_int32 kWaitFevIdleLimit = 10000;

  tl_int32 GetSlot() const { return slot_; }
  bool IsRegistered() const { return registered_ != 0; }
  bool IsSettled() const { return settled_ != 0; }
  bool HasFsb() const { return fsbFlag_ != 0; }
  bool HasItl() const { return itlFlag_ != 0; }
  bool HasFev() const { return fevFlag_ != 0; }
  bool IsFevRegistered() const { return fevRegistered_ != 0; }
  tl_uint32 GetFsbSize() const { return fsbSize_; }
  tl_uint32 GetFevSize() const { return fevSize_; }
  bool IsStreamed() const { return fsbFile_ == nullptr && streamed_ != 0; }
  FsbFileCap* GetFsbFile() const { return fsbFile_; }
  ItlFileCap* GetItlFile() const { return itlFile_; }
  FevFileCap* GetFevFile() const { return fevFile_; }
  // The bank debug page's line (0 to 3; "Unknown" past them) into out (capacity units).
  void FormatDebugLine(tl_int32 index, tl_wchar* out, tl_int32 capacity) const;

 private:
  void Register();
  void FreeItl();

  tl_int32 slot_ = 0;
  tl_uint8 registered_ = 0;
  tl_uint8 settled_ = 0;
  tl_uint8 streamed_ = 0;
  void* vcwbImage_ = nullptr;
  tl_uint32 vcwbSize_ = 0;
  void* vcibImage_ = nullptr;
  tl_uint32 vcibSize_ = 0;
  void* vcsbImage_ = nullptr;
  tl_uint32 vcsbSize_ = 0;
  void* itlImage_ = nullptr;
  tl_uint32 itlImageSize_ = 0;
  tl_uint8 fsbFlag_ = 0;
  tl_uint8 itlFlag_ = 0;
  tl_uint8 fevFlag_ = 0;
  tl_uint8 fevRegistered_ = 0;
  tl_uint32 fsbSize_ = 0;
  tl_uint32 itlSize_ = 0;
  tl_uint32 fevSize_ = 0;
  tl_int32 fevRetries_ = 0;
  FsbFileCap* fsbFile_ = nullptr;
  ItlFileCap* itlFile_ = nullptr;
  FevFileCap* fevFile_ = nullptr;
  DbgMenuItemNode* debugNode_ = nullptr;
};

class VcBankMan {
 public:
  static constexpr tl_int32 kSlotCount = 67;
  static constexpr tl_uint32 kBucketCount = 37;

  // The one registry; its debug node goes under the given parent when there is one.
  // It also becomes the sound side of the sound-bank file capsules.
  static VcBankMan* Create(DbgMenuItemNode* debugParent = nullptr);
  static void Destroy();
  static VcBankMan* GetInstance();

  virtual ~VcBankMan();

  // Get-or-create by name: one more reference; a new capsule is initialised.
  VcBankResCap* RequestSoundBank(const tl_wchar* directory, const tl_wchar* name, tl_int32 slot, bool streamed);
  // One reference less; the last (with no load count) removes and destroys it.
  void ReleaseSoundBank(VcBankResCap* capsule);
  VcBankResCap* Find(const tl_wchar* name) const;

  void SetSlot(tl_int32 slot, VcBankResCap* capsule);
  void ClearSlot(tl_int32 slot);
  VcBankResCap* GetSlot(tl_int32 slot) const;
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

 private:
  explicit VcBankMan(DbgMenuItemNode* debugParent);

  ResNameHashTable table_;
  tl_int32 slotCount_ = kSlotCount;
  VcBankResCap** slots_ = nullptr;
  DbgMenuItemNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
