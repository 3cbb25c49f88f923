// The shoot request a character's bullet event fills, and what the emitters ask of the
// shooter and the world: its body, dummy polygons, special effects, magic uses, the
// physics rays and the navigation paths. The bases answer from the character, its player
// game data (the magic uses) and the physics world; the program's navigation links answer
// the navigation-mesh path query (the base finds no path). The Magic statistic and the MP
// are not reached yet and answer as absent.
//
// The emitter record itself (BulletEmitter) lives with the manager (BulletManImpl.h).
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ChrIns;
class FieldInsBase;
struct BulletTargetPoint;

struct BulletShootRequest {
  tl_uint32 owner = 0xFFFFFFFFu;
  tl_int32 behaviorId = -1;
  tl_int32 magicId = -1;
  tl_int32 bulletId = -1;  // -1: the behaviour row's
  tl_int32 goodsId = -1;
  tl_int32 dmyPolyId = -1;
  tl_uint8 dmyPolySelect = 0;
  tl_uint32 target = 0xFFFFFFFFu;
  tl_int32 equipIds[2] = {-1, -1};
  tl_float32 damageScales[2] = {1.0f, 1.0f};
  tl_uint8 oneShot = 0;
  tl_uint8 fixedVolley = 0;
  tl_uint8 flag = 0;
  Mtx34 frameA;  // the emitting frame (the dummy polygon's world frame)
  Mtx34 frameB;  // the shooter's own world frame
  BulletShootRequest();
};

class BulletEmitterLinks {
 public:
  virtual ~BulletEmitterLinks() {}

  // ---- the shooter
  // The field instance of a handle, and its character when it is one.
  virtual FieldInsBase* FindOwner(tl_uint32 handle);
  ChrIns* FindChr(tl_uint32 handle);
  // The two field-instance query values a launch record copies (the second selects
  // BehaviorParam_PC when 1).
  virtual void GetOwnerValues(FieldInsBase* owner, tl_int16 out[2]);
  virtual void GetPosition(ChrIns* chr, Vec4* out);
  virtual tl_float32 GetHeight(ChrIns* chr);
  // The character's own world frame (axes in the columns).
  virtual void GetWorldFrame(ChrIns* chr, Mtx34* out);
  // The third column of the controller's orientation.
  virtual Vec4 GetCtrlZAxis(ChrIns* chr);
  virtual tl_int32 GetTeamType(ChrIns* chr);
  virtual tl_int32 GetChrType(ChrIns* chr);
  // The character's dummy-polygon frame for a launch (range, angle in radians, the
  // selection byte); false without that dummy polygon.
  virtual bool GetDmyPolyFrame(ChrIns* chr, tl_int32 id, tl_float32 range, tl_float32 angle, tl_uint8 select,
                               Mtx34* out);
  // The target point the controller offers (false when it offers none).
  // Default: none: the controller's target-point provider is named without its record or a writer, so no
  // controller offers a point and the launch takes the owner's forward point.
  virtual bool GetCtrlTargetPoint(ChrIns* chr, BulletTargetPoint* out) { return (void)chr, (void)out, false; }
  // The weapon id of a shoot request's equipment id: the character's equipment of that
  // slot (-1 without a character or equipment there).
  virtual tl_int32 ResolveWeaponId(ChrIns* chr, tl_int32 equipId);
  // The sum of the active special effects' range bonus x 0.01 (clamped -1..9.99).
  virtual tl_float32 GetRangeBonus(ChrIns* chr);
  virtual bool HasActiveState(ChrIns* chr, tl_int32 kind);
  virtual void ApplySelfEffect(ChrIns* chr, tl_int32 effectId);
  virtual bool IsRemotePlayer(ChrIns* chr);

  // ---- player game data
  // The Magic statistic of a player character (not a ghost numbered 10000000-10000039);
  // false for others.
  virtual bool GetMagicStat(ChrIns* chr, tl_int32* magic);
  // The character's MP (0 without a character).
  virtual tl_float32 GetMp(ChrIns* chr);
  // Whether the magic slots hold k more uses of the magic, and their consumption. The
  // bases ask the character's player game data through the character links; a character
  // without game data has nothing to count and always may.
  virtual bool CanPayMagicUses(ChrIns* chr, tl_int32 magicId, tl_int32 uses);
  virtual void ConsumeMagicUses(ChrIns* chr, tl_int32 magicId, tl_int32 uses);

  // ---- the world
  // The closest hit of a ray of filter kind 40 from `from` to `to`: point and normal.
  virtual bool RayCast(const Vec4& from, const Vec4& to, Vec4* point, Vec4* normal);
  // A navigation-mesh path from a to b no longer than `limit`.
  virtual bool HasNavPath(ChrIns* a, ChrIns* b, tl_float32 limit) { return (void)a, (void)b, (void)limit, false; }
  // The nearest hostile character of the team type around the centre (NearEnemyFinder).
  virtual ChrIns* FindNearEnemy(const Vec4& centre, tl_int32 team);
};

BulletEmitterLinks& GetBulletEmitterLinks();
void SetBulletEmitterLinks(BulletEmitterLinks* links);

}  // namespace NS_ZARN
