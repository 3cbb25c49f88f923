#include "ApplicationLibrary/Vellacord_fmod/VCFmodCue.h"

#include <cstring>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodBankPack.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodEmitter.h"

namespace TLVC {

VCFmodCue::VCFmodCue() {}

VCFmodCue::~VCFmodCue() {
  if (bank_) bank_->Release();
  if (emitter_) emitter_->ReleaseReference();
}

void VCFmodCue::SetName(const char* name) {
  const tl_size length = name ? strnlen(name, kNameCapacity) : 0;
  if (length) std::memcpy(name_, name, length);
  name_[length] = 0;
}

void VCFmodCue::AttachEmitter(IVCEmitter* emitter) {
  if (emitter) emitter->AddReference();
  if (emitter_) emitter_->ReleaseReference();
  emitter_ = emitter;
}

void VCFmodCue::AttachDefinition(VCEventRecord* record, tl_uint32* counter, const VCItlEntry* itl,
                                 VCFmodSoundBank* bank) {
  if (bank) bank->AddRef();
  if (bank_) bank_->Release();
  record_ = record;
  counter_ = counter;
  itl_ = itl;
  bank_ = bank;
}

bool VCFmodCue::BindEvent(FMOD::Event* event, tl_uint16 id) {
  if (!event) return false;
  event_ = event;
  eventId_ = id;
  return true;
}

bool VCFmodCue::TakeEvent(tl_uint16 id) { return event_ != nullptr && id == eventId_; }

}  // namespace TLVC
