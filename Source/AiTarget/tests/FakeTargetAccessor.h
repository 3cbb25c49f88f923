// A target for the AI tests: every query answers a field the test sets (header only, so
// that tests of modules below the targeting module can use it too).
#pragma once

#include "Source/AiTarget/TargetCharaAccessor.h"

namespace aifake {

using namespace NS_ZARN;

// Needs no character or manager behind it. Validity, height, event entity id, score bonus and name
// are constants, so a test that needs an invalid or taller target must override those methods.
class FakeTarget : public ITargetCharaAccessor {
 public:
  FakeTarget() {}
  // Sets a point (w = 1) and the radius; the other fields keep their defaults below.
  FakeTarget(tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 r = 0.0f) : position{x, y, z, 1.0f}, radius(r) {}
  tl_int32 GetTeamType() const override { return team; }
  bool IsGuard() const override { return guard; }
  bool IsValid() const override { return true; }
  bool IsBothHandMode() const override { return bothHands; }
  bool HasParalysis() const override { return paralysis; }
  // Matches exactly one value, as do the two id queries below. The default of -100 keeps 0 and -1
  // from matching by accident.
  bool HasSpecialEffectAttribute(tl_int32 k) const override { return k == effectAttribute; }
  bool HasSpecialEffectId(tl_int32 id) const override { return id == effectId; }
  bool IsSleepSpecialEffectId(tl_int32 id) const override { return id == sleepEffectId; }
  tl_int32 GetHp() const override { return hp; }
  // Shares hpRate with GetHpRate and is not computed from hp, so a test that sets hp to 40 still
  // reads a ratio of 0 until it sets hpRate too.
  tl_float32 GetHpRatio() const override { return hpRate; }
  tl_int32 GetMp() const override { return mp; }
  tl_int32 GetSp() const override { return sp; }
  tl_float32 GetHpRate() const override { return hpRate; }
  // Copies into the caller's vector and returns that same pointer, so out must not be null.
  Vec4* GetPosition(Vec4* out) const override { return *out = position, out; }
  Vec4* GetFrontDirection(Vec4* out) const override { return *out = front, out; }
  Vec4* GetRightDirection(Vec4* out) const override { return *out = right, out; }
  tl_float32 GetRadius() const override { return radius; }
  tl_float32 GetHeight() const override { return 1.0f; }
  tl_int32 GetHandle() const override { return handle; }
  tl_int32 GetEventEntityId() const override { return -1; }
  tl_float32 GetTargetScoreBonus() const override { return 0.0f; }
  tl_int32 GetCurrEquipMagicID() const override { return magic; }
  // Hand 0 is the right; every other value answers with the left.
  tl_int32 GetWeaponCategory(tl_int32 hand) const override { return hand == 0 ? weaponRight : weaponLeft; }
  tl_int32* GetMapId(tl_int32* out) const override { return *out = mapId, out; }
  NaviMeshParts* GetMeshPart() const override { return meshPart; }
  tl_int32 GetMeshNodeIndex() const override { return meshNode; }
  const tl_wchar* GetName() const override { return u""; }

  Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  // Independent of right: a test that turns the target has to set both directions.
  Vec4 front{0.0f, 0.0f, 1.0f, 0.0f};
  Vec4 right{1.0f, 0.0f, 0.0f, 0.0f};
  tl_float32 radius = 0.0f;
  // The -1 defaults mean no magic, no handle and no map.
  tl_int32 team = 0, hp = 0, mp = 0, sp = 0, magic = -1, handle = -1, mapId = -1;
  tl_int32 weaponRight = 0, weaponLeft = 0, effectAttribute = -100, effectId = -100, sleepEffectId = -100;
  tl_float32 hpRate = 0.0f;
  // Only handed out, never released here; the test keeps the part alive while the target is in
  // use.
  NaviMeshParts* meshPart = nullptr;
  tl_int32 meshNode = -1;
  bool guard = false, bothHands = false, paralysis = false;
};

}  // namespace aifake
