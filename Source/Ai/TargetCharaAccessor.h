// What the AI looks at, read through one interface: an enemy or friend, its own
// character, the place a noise came from, a point. Every accessor answers every query;
// where nothing stands behind it (not a character, or gone) it gives the neutral answer
// of NullTargetCharaAccessor. None of the queries changes the target.
//
// One thread: the character pass (the thinks, the targeting systems and the scripts).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ChrIns;
class NaviMeshParts;
struct WorldChrEntry;

class ITargetCharaAccessor {
 public:
  virtual ~ITargetCharaAccessor() {}
  virtual tl_int32 GetTeamType() const = 0;
  virtual bool IsGuard() const = 0;
  virtual bool IsValid() const = 0;
  virtual bool IsBothHandMode() const = 0;
  virtual bool HasParalysis() const = 0;
  virtual bool HasSpecialEffectAttribute(tl_int32 stateKind) const = 0;
  virtual bool HasSpecialEffectId(tl_int32 effectId) const = 0;
  virtual bool IsSleepSpecialEffectId(tl_int32 effectId) const = 0;
  virtual tl_int32 GetHp() const = 0;
  virtual tl_float32 GetHpRatio() const = 0;
  virtual tl_int32 GetMp() const = 0;
  virtual tl_int32 GetSp() const = 0;
  virtual tl_float32 GetHpRate() const = 0;
  virtual Vec4* GetPosition(Vec4* out) const = 0;
  virtual Vec4* GetFrontDirection(Vec4* out) const = 0;
  virtual Vec4* GetRightDirection(Vec4* out) const = 0;
  virtual tl_float32 GetRadius() const = 0;
  virtual tl_float32 GetHeight() const = 0;
  virtual tl_int32 GetHandle() const = 0;
  virtual tl_int32 GetEventEntityId() const = 0;
  virtual tl_float32 GetTargetScoreBonus() const = 0;
  virtual tl_int32 GetCurrEquipMagicID() const = 0;
  virtual tl_int32 GetWeaponCategory(tl_int32 hand) const = 0;
  virtual tl_int32* GetMapId(tl_int32* out) const = 0;
  virtual NaviMeshParts* GetMeshPart() const = 0;
  virtual tl_int32 GetMeshNodeIndex() const = 0;
  virtual const tl_wchar* GetName() const = 0;
};

// The neutral answers: 0, false, (0, 0, 0, 0), front (0, 0, 1, 0), right (1, 0, 0, 0),
// handle and ids -1, no mesh part, an empty name.
class NullTargetCharaAccessor : public ITargetCharaAccessor {
 public:
  tl_int32 GetTeamType() const override { return 0; }
  bool IsGuard() const override { return false; }
  bool IsValid() const override { return false; }
  bool IsBothHandMode() const override { return false; }
  bool HasParalysis() const override { return false; }
  bool HasSpecialEffectAttribute(tl_int32) const override { return false; }
  bool HasSpecialEffectId(tl_int32) const override { return false; }
  bool IsSleepSpecialEffectId(tl_int32) const override { return false; }
  tl_int32 GetHp() const override { return 0; }
  tl_float32 GetHpRatio() const override { return 0.0f; }
  tl_int32 GetMp() const override { return 0; }
  tl_int32 GetSp() const override { return 0; }
  tl_float32 GetHpRate() const override { return 0.0f; }
  Vec4* GetPosition(Vec4* out) const override;
  Vec4* GetFrontDirection(Vec4* out) const override;
  Vec4* GetRightDirection(Vec4* out) const override;
  tl_float32 GetRadius() const override { return 0.0f; }
  tl_float32 GetHeight() const override { return 0.0f; }
  tl_int32 GetHandle() const override { return -1; }
  tl_int32 GetEventEntityId() const override { return -1; }
  tl_float32 GetTargetScoreBonus() const override { return 0.0f; }
  tl_int32 GetCurrEquipMagicID() const override { return -1; }
  tl_int32 GetWeaponCategory(tl_int32) const override { return 0; }
  tl_int32* GetMapId(tl_int32* out) const override;
  NaviMeshParts* GetMeshPart() const override { return nullptr; }
  tl_int32 GetMeshNodeIndex() const override { return -1; }
  const tl_wchar* GetName() const override;
};

// A stored point with a direction and a radius; never valid, handle -1. The direction is
// read only through GetDirection.
class FixedPosTarget : public NullTargetCharaAccessor {
 public:
  Vec4* GetPosition(Vec4* out) const override;
  tl_float32 GetRadius() const override { return radius_; }
  void SetPosition(const Vec4& p) { position_ = p; }
  void SetDirection(const Vec4& d) { direction_ = d; }
  void SetRadius(tl_float32 r) { radius_ = r; }
  Vec4 GetDirection() const { return direction_; }

 private:
  Vec4 position_{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 direction_{0.0f, 0.0f, 0.0f, 0.0f};
  tl_float32 radius_ = 0.0f;
};

// A position with a validity flag (where a sound came from, where a target was last
// seen): radius 0.5, height 1.0, name "SoundTarget". Distances are 3-D and strict.
class SoundTarget : public NullTargetCharaAccessor {
 public:
  bool IsValid() const override { return valid_; }
  Vec4* GetPosition(Vec4* out) const override;
  tl_float32 GetRadius() const override { return 0.5f; }
  tl_float32 GetHeight() const override { return 1.0f; }
  const tl_wchar* GetName() const override;
  void Clear();
  void SetPosition(const Vec4& p);
  // Valid and closer than 0.5 to the point / to the other (both valid).
  bool IsAt(const Vec4& p) const;
  bool IsSamePosition(const SoundTarget& other) const;
  const Vec4& Position() const { return position_; }

 private:
  Vec4 position_{0.0f, 0.0f, 0.0f, 0.0f};
  bool valid_ = false;
};

// The character queries over a character and its manager entry (GetChrIns and
// GetChrEntry); either missing gives the neutral answer.
class ChrInsTargetCharaAccessorBase : public NullTargetCharaAccessor {
 public:
  tl_int32 GetTeamType() const override;
  bool IsGuard() const override;
  bool IsBothHandMode() const override;
  bool HasParalysis() const override;
  bool HasSpecialEffectAttribute(tl_int32 stateKind) const override;
  bool HasSpecialEffectId(tl_int32 effectId) const override;
  bool IsSleepSpecialEffectId(tl_int32 effectId) const override;
  tl_int32 GetHp() const override;
  tl_float32 GetHpRatio() const override;
  tl_int32 GetMp() const override;
  tl_int32 GetSp() const override;
  tl_float32 GetHpRate() const override;
  Vec4* GetPosition(Vec4* out) const override;
  Vec4* GetFrontDirection(Vec4* out) const override;
  Vec4* GetRightDirection(Vec4* out) const override;
  tl_float32 GetRadius() const override;
  tl_float32 GetHeight() const override;
  tl_int32 GetHandle() const override;
  tl_int32 GetEventEntityId() const override;
  tl_float32 GetTargetScoreBonus() const override;
  tl_int32 GetCurrEquipMagicID() const override;
  tl_int32* GetMapId(tl_int32* out) const override;
  // The part and triangle of the character's navigation record (while the world
  // navigation manager holds that part).
  NaviMeshParts* GetMeshPart() const override;
  tl_int32 GetMeshNodeIndex() const override;
  const tl_wchar* GetName() const override;

  virtual ChrIns* GetChrIns() const = 0;
  virtual WorldChrEntry* GetChrEntry() const = 0;
};

// A character named by its handle, its manager entry cached when the handle is assigned.
class ChrInsHandleTargetCharaAccessor : public ChrInsTargetCharaAccessorBase {
 public:
  bool IsValid() const override;
  ChrIns* GetChrIns() const override;
  WorldChrEntry* GetChrEntry() const override;
  // The handle and its entry (null for -1 or a handle outside the manager's tables).
  void SetHandle(tl_int32 handle);
  tl_int32 GetStoredHandle() const { return handle_; }

 private:
  tl_int32 handle_ = -1;
  WorldChrEntry* entry_ = nullptr;
};

// A character through a bound manager entry (the think's own character); never valid.
class EntryTargetCharaAccessor : public ChrInsTargetCharaAccessorBase {
 public:
  ChrIns* GetChrIns() const override;
  WorldChrEntry* GetChrEntry() const override { return entry_; }
  void Bind(WorldChrEntry* entry) { entry_ = entry; }

 private:
  WorldChrEntry* entry_ = nullptr;
};

// The targeting system's filter of candidates: false for none and for an inactive
// character; mode 0 alive, 1 dead, 2 any; other modes false.
bool IsCharacterSelectable(const ChrIns* chr, tl_int32 mode);
// The world character manager's entry of a handle through its bounded lookup (null for
// -1, a handle outside its tables or without a manager).
WorldChrEntry* ResolveChrEntry(tl_int32 handle);

// The awareness state names, seven characters each: "NONE   " .. "BATTLE ".
const tl_wchar* TargetStateName(tl_int32 state);

}  // namespace NS_ZARN
