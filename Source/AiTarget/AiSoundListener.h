// The normal listener of an AI character: whether the character hears a sound source and
// whether it replaces the sound it already holds.
//
// A sound is heard from hostile sources only. Its range, less the row's hearing reduction
// (0x34), reaches the character's surface in every direction; beyond it the ear area adds
// an extension (hearing rate 0x32 in percent times the sound's factor) within the ear's
// half-angles (vertical 0x53, horizontal 0x54; 90 and 180 degrees without a row), a fan in
// front of the character. The nearest heard sound stays in the result.
//
// One thread: the targeting update of the character.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/AiTarget/AiSoundSource.h"

namespace NS_ZARN {

class SoundTarget;
class TargetingSystemOwner;

namespace npcthink {
enum : tl_uint32 { kHearingReduction = 0x34, kEarVerticalHalfAngle = 0x53, kEarHorizontalHalfAngle = 0x54 };
}  // namespace npcthink

// The source of a sound: whether its handle names a character, that character's team
// type and body radius. The default resolves through the world character manager.
typedef bool (*AiSoundSourceLookup)(tl_int32 handle, tl_int32* teamType, tl_float32* radius);
bool LookUpAiSoundSource(tl_int32 handle, tl_int32* teamType, tl_float32* radius);

class AiSoundNormalListener : public AiSoundListenerBase {
 public:
  AiSoundNormalListener(const TargetingSystemOwner* owner, SoundTarget* result,
                        AiSoundSourceLookup lookup = &LookUpAiSoundSource)
      : owner_(owner), result_(result), lookup_(lookup) {}
  void OnSound(const AiSoundEntry& sound) override;

  // The hearing test of a sound at P with range R, factor f and source radius r.
  static bool Hears(const TargetingSystemOwner& owner, const Vec4& p, tl_float32 range, tl_float32 factor,
                    tl_float32 sourceRadius);

 private:
  const TargetingSystemOwner* owner_;
  SoundTarget* result_;
  AiSoundSourceLookup lookup_;
};

}  // namespace NS_ZARN
