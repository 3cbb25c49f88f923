// Bank packs: the unit of sound data the library loads, serves cues from and unloads. A
// pack joins a sound bank (the event table of one kit event project: names, one playback
// record per event, parameter names, ITL entries) and a wave bank (the FSB samples, from
// a memory image, a stream or an event group's data). Either half may be absent.
#pragma once

#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCHash.h"
#include "ApplicationLibrary/Vellacord_fmod/VCInterfaces.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "Platform/Sound/SoundKit.h"

namespace TLKR {
class TLAllocator;
}

namespace TLVC {

class VCFmodSoundManager;
class VCFmodCue;

// One entry of an ITL table.
struct VCItlEntry {
  tl_float32 value = 0.0f;
  tl_uint32 id = 0;
  char name[25] = {};
};

// Reads an ITL table (little-endian): the size field at 0 must equal the size handed
// over; the entry array's offset is the 16-bit field at 4 for versions 0 to 2 (version
// byte at 45), the 32-bit field at 48 from version 3; the 16-bit count is at 10; entries
// are 32 bytes (float at 0, id at 4, name of at most 24 bytes at 8). A table whose array
// does not lie inside the image gives no entries. Answers the number of entries written
// to out (null out: only counted).
tl_uint32 VCReadItlTable(const void* image, tl_uint32 size, VCItlEntry* out, tl_uint32 capacity);

// The playback record of one event.
struct VCEventRecord {
  tl_float32 playDistance = 200.0f;
  tl_float32 stopDistance = 200.0f;
  tl_int32 property14 = 0;
  tl_int32 property35 = 0;
  tl_int32 returnType = 0;
  tl_int32 noHdr = 0;
  tl_uint16 parameterCount = 0;
  const char** parameterNames = nullptr;
};

class VCFmodSoundBank;

// What a bank pack may own besides its banks.
class VCBankPackAuxiliary {
 public:
  virtual ~VCBankPackAuxiliary() {}
};

struct VCEventIndexEntry {
  tl_uint32 systemId = 0;
  VCEventRecord* record = nullptr;
  tl_uint32* instanceCounter = nullptr;
  const VCItlEntry* itl = nullptr;
};

struct VCEventNameCursor {
  tl_uint32 count = 0;
  const char* first = nullptr;
  tl_uint32 zero0 = 0;
  const char* end = nullptr;
  tl_uint32 zero1 = 0;
};

class VCFmodSoundBank {
 public:
  VCFmodSoundBank(TLKR::TLAllocator* heap, const char* name, FMOD::EventProject* project);
  VCFmodSoundBank(const VCFmodSoundBank&) = delete;
  VCFmodSoundBank& operator=(const VCFmodSoundBank&) = delete;
  ~VCFmodSoundBank();

  // Takes a copy of the entries of the ITL table (ignored when it is damaged).
  void SetItlTable(const void* image, tl_uint32 size);
  bool BuildEventTable();
  void Detach() { project_ = nullptr; }
  const char* GetName() const { return name_ ? name_ : ""; }
  tl_uint32 GetNameLength() const { return nameLength_; }
  FMOD::EventProject* GetProject() const { return project_; }
  tl_uint32 GetEventCount() const { return eventCount_; }
  // The index entry of the event of that name; null when unknown.
  const VCEventIndexEntry* FindEntry(const char* name);
  tl_uint16 GetEventId(const char* name);
  void GetEventNames(VCEventNameCursor* out) const;
  tl_uint32 AddRef() { return ++cueReferences_; }
  tl_uint32 Release() {
    if (cueReferences_ > 0) --cueReferences_;
    return cueReferences_;
  }
  tl_uint32 GetCueReferences() const { return cueReferences_; }
  // Set when the pack starts unloading: the cues of the bank then end.
  void SetUnloading() { unloading_ = true; }
  bool IsUnloading() const { return unloading_; }
  tl_uint32 GetItlCount() const { return itlCount_; }
  tl_uint32 GetStreamNameCount() const { return static_cast<tl_uint32>(streamNames_.size()); }
  const char* GetStreamName(tl_uint32 i) const { return streamNames_[i]; }

 private:
  bool RebuildIds();
  void FreeTables();
  const VCItlEntry* MatchItl(const char* name) const;

  TLKR::TLAllocator* heap_;
  char* name_ = nullptr;
  tl_uint32 nameLength_ = 0;
  FMOD::EventProject* project_;
  bool unloading_ = false;
  VCHash index_;
  char* names_ = nullptr;
  tl_uint32 namesSize_ = 0;
  char* parameterNames_ = nullptr;
  tl_uint32 parameterNamesSize_ = 0;
  const char** slots_ = nullptr;
  tl_uint32 slotCount_ = 0;
  tl_uint32 eventCount_ = 0;
  bool built_ = false;
  VCEventRecord* records_ = nullptr;
  tl_uint32* counters_ = nullptr;
  VCEventIndexEntry* entries_ = nullptr;
  tl_uint32 cueReferences_ = 0;
  std::vector<char*, TLKR::TLStdAllocator<char*>> streamNames_;
  VCItlEntry* itl_ = nullptr;
  tl_uint16 itlCount_ = 0;
};

class VCFmodWaveBank {
 public:
  explicit VCFmodWaveBank(TLKR::TLAllocator* heap);
  VCFmodWaveBank(const VCFmodWaveBank&) = delete;
  VCFmodWaveBank& operator=(const VCFmodWaveBank&) = delete;
  ~VCFmodWaveBank();

  bool LoadGroup(const char* name);
  bool LoadMemory(const void* data, tl_uint32 size, const char* name, bool secondary);
  bool LoadStream(const char* path, const char* name);
  void Release();
  bool IsReleased() const { return data_ == nullptr || released_ != 0; }
  bool IsUnreferenced() const;
  const char* GetName() const { return name_; }
  bool IsPreloaded() const { return preloaded_ != 0; }
  tl_uint32 GetReleaseCount() const { return releaseCount_; }

 private:
  bool CopyName(const char* name);
  TLKR::TLAllocator* heap_;
  const void* data_ = nullptr;
  tl_uint32 size_ = 0;
  char* name_ = nullptr;
  char* groupPath_ = nullptr;
  tl_uint8 released_ = 1;
  tl_uint8 preloaded_ = 0;
  FMOD::Sound* sound_ = nullptr;
  tl_uint32 releaseCount_ = 0;
};

class VCFmodBankPack : public IVCBankPack {
 public:
  // Joins the pack with its halves (either may be null); the pack owns them.
  VCFmodBankPack(tl_int32 id, VCFmodSoundBank* soundBank, VCFmodWaveBank* waveBank);
  ~VCFmodBankPack() override;

  // Makes a pack with both halves from the heap; null (nothing left over) when any of
  // them cannot be made.
  static VCFmodBankPack* Create(TLKR::TLAllocator* heap, tl_int32 id, const char* name, FMOD::EventProject* project);

  bool FinishLoad();
  void Unload();
  bool Update(tl_float32 dt) override;
  tl_int32 SetupCue(const char* soundId, IVCCue* cue) override;
  bool BindCue(const char* soundId, IVCCue* cue) override;
  bool LoadWaveGroup(const char* name);
  bool LoadWaveStream(const char* path, const char* name);
  bool LoadWaveMemory(const void* data, tl_uint32 size, const char* name, bool secondary);
  bool IsResident() const { return resident_ != 0; }
  tl_uint16 GetEventId(const char* soundId);
  bool ReleaseStreamReferences();
  void GetEventNames(VCEventNameCursor* out) const;
  bool RebuildEventTable() override;
  void DetachFromProject() override;
  bool IsBusy() const override;
  const char* GetName() const override;
  tl_uint32 GetNameLength() const override;
  tl_int32 GetState() const override { return state_; }
  void SetState(tl_int32 state) override {
    state_ = state;
    if (state == kVCBankUnloading && soundBank_) soundBank_->SetUnloading();
  }
  tl_int32 GetId() const { return id_; }
  VCFmodSoundBank* GetSoundBank() const { return soundBank_; }
  VCFmodWaveBank* GetWaveBank() const { return waveBank_; }
  // An owned object destroyed with the pack (after its banks); the pack itself never
  // fills the slot.
  void SetAuxiliary(VCBankPackAuxiliary* object);
  VCBankPackAuxiliary* GetAuxiliary() const { return auxiliary_; }

 private:
  tl_int32 id_;
  tl_int32 state_ = kVCBankRegistered;
  VCFmodSoundBank* soundBank_;
  VCFmodWaveBank* waveBank_;
  VCBankPackAuxiliary* auxiliary_ = nullptr;
  tl_uint8 resident_ = 0;
};

}  // namespace TLVC
