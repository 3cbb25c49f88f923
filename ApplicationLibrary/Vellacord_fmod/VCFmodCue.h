// The cue over the sound kit as far as creation and binding need it: its name, group and
// emitter, and the definition and event a bank pack binds to it. Playing, following the
// emitter, volume, parameters and the end of the event come with the cue's update.
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCInterfaces.h"
#include "Platform/Sound/SoundKit.h"

namespace TLVC {

struct VCEventRecord;
struct VCItlEntry;
class VCFmodSoundBank;

class VCFmodCue : public IVCCue {
 public:
  static constexpr tl_uint32 kNameCapacity = 256;

  VCFmodCue();
  ~VCFmodCue() override;  // gives back the bank reference and the emitter reference

  // Copies at most 256 characters of the name.
  void SetName(const char* name);
  const char* GetName() const { return name_; }
  void SetGroup(tl_int32 group) { group_ = group; }
  tl_int32 GetGroup() const { return group_; }
  // Takes a counted reference on the emitter (the previous one is given back).
  void AttachEmitter(IVCEmitter* emitter);

  // The bank's definition of the cue's event; the cue holds a reference on the bank.
  void AttachDefinition(VCEventRecord* record, tl_uint32* counter, const VCItlEntry* itl, VCFmodSoundBank* bank);
  bool BindEvent(FMOD::Event* event, tl_uint16 id);
  bool CheckInitialRange() const { return true; }
  bool IsCulledByDynamicRange() const { return false; }
  bool TakeEvent(tl_uint16 id);
  const VCEventRecord* GetRecord() const { return record_; }
  const VCItlEntry* GetItl() const { return itl_; }
  VCFmodSoundBank* GetSoundBank() const { return bank_; }
  tl_uint16 GetEventId() const { return eventId_; }

  // Until the cue's update exists, a cue ends at its first update.
  bool Update(tl_float32) override { return false; }
  tl_uint32 GetState() const override { return 0x1; }
  bool HasStarted() const override { return false; }
  bool IsLoading() const override { return false; }
  void SetVolumeDirty() override {}
  tl_uint32 GetDefinitionKey() const override { return 0; }
  IVCEmitter* GetEmitter() const override { return emitter_; }
  void GetLevelDb(tl_float32* current, tl_float32* previous) const override {
    *current = -60.0f;
    *previous = -60.0f;
  }
  tl_int32 GetAutoParameter(tl_float32* value) const override {
    *value = -1.0f;
    return 0;
  }

 private:
  char name_[kNameCapacity + 1] = {};
  tl_int32 group_ = 0;
  IVCEmitter* emitter_ = nullptr;
  VCEventRecord* record_ = nullptr;
  tl_uint32* counter_ = nullptr;
  const VCItlEntry* itl_ = nullptr;
  VCFmodSoundBank* bank_ = nullptr;
  FMOD::Event* event_ = nullptr;
  tl_uint16 eventId_ = 0xFFFF;
};

}  // namespace TLVC
