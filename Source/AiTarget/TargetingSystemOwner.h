// What a targeting system asks of whoever owns it: where it is and looks, its team, its
// think parameters, its team and platoon. The AI think and the homing bullets are owners.
//
// The targeting reads these fields of the NpcThinkParam row (lengths in metres, times in
// frames of 1/30 s): eye distance 0x30, ear value 0x32, near-sense distance 0x36, sight
// forget 0x44, sound forget 0x46, battle start distance 0x48 (all uint16), hit rate in
// percent 0x4E (uint16), vertical and horizontal half-angles of sight 0x51 and 0x52
// (uint8, degrees). A missing row reads 0 everywhere.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ITargetCharaAccessor;
struct NpcThinkParamRef;

namespace npcthink {
enum : tl_uint32 {
  kEyeDistance = 0x30,
  kEarValue = 0x32,
  kNearSenseDistance = 0x36,
  kSightForgetFrames = 0x44,
  kSoundForgetFrames = 0x46,
  kBattleStartDistance = 0x48,
  kHitRate = 0x4E,
  kSightVerticalHalfAngle = 0x51,
  kSightHorizontalHalfAngle = 0x52,
};
}  // namespace npcthink

class TargetingSystemOwner {
 public:
  virtual ~TargetingSystemOwner() {}
  virtual tl_int32 GetTeamType() const = 0;
  virtual Vec4 GetPosition() const = 0;
  virtual Vec4 GetRotation() const = 0;
  virtual Vec4 GetForward() const = 0;
  virtual tl_float32 GetEyeHeight() const = 0;
  virtual tl_float32 GetBodyRadius() const = 0;
  virtual const NpcThinkParamRef* GetThinkParam() const = 0;
  virtual bool UsesFullConcealment() const = 0;
  virtual bool CanSearch() const = 0;
  virtual bool HasSpEffectPredicate2() const = 0;
  virtual bool HasSpEffectPredicate1() const = 0;
  virtual bool HasHearingBlock(tl_int32 kind) const = 0;
  virtual void GetHearingBlocks(bool out[3]) const = 0;
  virtual void* GetTeamAi() const { return nullptr; }
  virtual tl_int32 GetHandle() const { return -1; }
  virtual void OnBattleTarget(const ITargetCharaAccessor* target) { (void)target; }
  virtual void* GetPlatoon() const { return nullptr; }
  virtual bool IsOnLadder() const { return false; }

  // The row's fields (0 without a row).
  tl_uint16 ThinkU16(tl_uint32 offset) const;
  tl_uint8 ThinkU8(tl_uint32 offset) const;
  bool HasThinkRow() const;
  // The sight forget time in seconds, and the hit rate (1.0 without a row).
  tl_float32 GetSightForgetTime() const { return static_cast<tl_float32>(ThinkU16(npcthink::kSightForgetFrames)) * (1.0f / 30.0f); }
  tl_float32 GetHitRate() const;
};

}  // namespace NS_ZARN
