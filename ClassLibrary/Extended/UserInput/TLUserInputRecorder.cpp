#include "ClassLibrary/Extended/UserInput/TLUserInputRecorder.h"

#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"

namespace TLUI {

TLUserInputRecorder::~TLUserInputRecorder() {}

void TLUserInputRecorder::Record(const TLUID::VirtualInputData& layer, float dt) {
  elapsed_ = elapsed_ + dt;
  if (recording_ && !paused_) record_.Append(elapsed_, layer);
}

void TLUserInputRecorder::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*, TLUID::InputTraits*,
                                           float dt) {
  if (device) Record(device->GetWorking(), dt);
}

void TLUserInputRecorder::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                    TLUID::InputTraits*, float dt) {
  if (device) Record(device->GetPublished(), dt);
}

TLUserInputPlayer::~TLUserInputPlayer() {}

void TLUserInputPlayer::Play(TLUID::VirtualInputData& layer, TLUID::InputTraits* traits, float dt) {
  elapsed_ = elapsed_ + dt;
  if (!playing_ || paused_ || !traits) return;
  TLUserInputPlayerSetting* setting = traits->GetSetting<TLUserInputPlayerSetting>(false);
  if (!setting) return;
  const float t = elapsed_ + offset_;
  for (TLUserInputPlayerSetting::Iterator it = setting->AnalogIterator(); it.HasCurrent(); it.Next()) {
    layer.SetAnalog(it.Current(), record_.GetAnalogAt(it.Current(), t));
  }
  for (TLUserInputPlayerSetting::Iterator it = setting->BitIterator(); it.HasCurrent(); it.Next()) {
    layer.bits.Assign(it.Current(), record_.GetBitAt(it.Current(), t));
  }
}

void TLUserInputPlayer::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                         TLUID::InputTraits* traits, float dt) {
  if (device) Play(device->GetWorking(), traits, dt);
}

void TLUserInputPlayer::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                  TLUID::InputTraits* traits, float dt) {
  if (device) Play(device->GetPublished(), traits, dt);
}

TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputRecorder, "TLUserInputRecorder");
TL_RUNTIME_BASE_CLASS(TLUserInputRecorder, TLUID::UserInputExtension);
TL_RUNTIME_CONSTRUCTOR(TLUserInputRecorder, "TLUserInputRecorder", TLKR::TLAllocator*);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputPlayer, "TLUserInputPlayer");
TL_RUNTIME_BASE_CLASS(TLUserInputPlayer, TLUID::UserInputExtension);
TL_RUNTIME_CONSTRUCTOR(TLUserInputPlayer, "TLUserInputPlayer", TLKR::TLAllocator*);

}  // namespace TLUI
