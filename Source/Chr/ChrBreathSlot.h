// The dragon's fire breath over a long map object (a bridge): fire effects erupt along
// the object's dummy polygons in a wave that spreads from the dragon's mouth at 25 units
// a second, and attack volumes of the damage manager run along the same points. An
// event command starts it on a character's attach system (always a new slot); the slot
// lives until every effect and attack is gone.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "Source/Chr/ChrAttachSys.h"
#include "Source/Field/AttachFx.h"

namespace NS_ZARN {

struct ChrDmyPoly;

// What the breath needs of the world: the dragon and the map object by event entity id,
// the object's dummy polygons and the damage manager's attacks. The bases find the
// dragon through the world character manager and the object through the world object
// manager (which knows no object model yet: no dummy polygons), and make no attacks;
// the combat module installs the damage manager's side.
class ChrBreathLinks {
 public:
  virtual ~ChrBreathLinks() {}
  virtual ChrIns* FindCharacter(tl_int32 entityId);
  // An opaque map object (null when there is none).
  virtual void* FindMapObject(tl_int32 entityId);
  // The world matrices of the object model's dummy polygons with reference ids lo..hi,
  // in the model's order, with their ids: the number there are; at most `max` written.
  virtual tl_int32 CollectObjectDmyPolys(void* object, tl_int32 lo, tl_int32 hi, ChrDmyPoly* out, tl_int32 max) {
    (void)object, (void)lo, (void)hi, (void)out, (void)max;
    return 0;
  }
  // A new attack instance from an attack parameter id with the character as owner, under
  // `parent` (-1 none), with the time value: its handle, or -1 when refused.
  virtual tl_int32 CreateAttack(ChrIns& owner, tl_int32 attackId, tl_int32 parent, tl_float32 timeValue) {
    (void)owner, (void)attackId, (void)parent, (void)timeValue;
    return -1;
  }
  // The position of a live attack; false when the handle names none.
  virtual bool GetAttackPosition(tl_int32 handle, tl_float32 out[3]) {
    (void)handle, (void)out;
    return false;
  }
  // Moves a live attack (its translation only).
  virtual void SetAttackPosition(tl_int32 handle, const tl_float32 position[3]) { (void)handle, (void)position; }
  // Ends the attack of the handle (nothing for a stale one).
  virtual void EndAttack(tl_int32 handle) { (void)handle; }
};

ChrBreathLinks& GetChrBreathLinks();
// Installs the links (null: the bases).
void SetChrBreathLinks(ChrBreathLinks* links);

class ChrHellkiteBreathSlot : public ChrAttachSysSlot {
 public:
  struct FirePoint {
    AttachMatrix transform;
    AttachEffect effect;
    tl_int32 effectId = -1;
    tl_float32 delay = 0.0f;  // seconds until the eruption, then counting below 0
    tl_uint8 spawned = 0;
    tl_int16 pointId = -1;
  };
  struct Waypoint {
    AttachMatrix transform;
    tl_float32 remaining = 0.0f;
  };
  using Waypoints = std::vector<Waypoint, TLKR::TLStdAllocator<Waypoint>>;
  struct MovingAttack {
    tl_int32 attackHandle = -1;
    Waypoints waypoints;
  };

  ChrHellkiteBreathSlot() : ChrAttachSysSlot(32, -1) {}
  ~ChrHellkiteBreathSlot() override { StopAll(); }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;

  // Finds the dragon and the map object and builds the wave of the kind's row; nothing
  // on a reused slot, a missing dragon or object, or a kind outside the table.
  void Start(tl_int32 dragonEntity, tl_int32 kind, tl_int32 targetEntity);
  // Fire points of the object's dummy polygons 0..204 within the front and rear ranges.
  void BuildFirePoints(tl_float32 frontRange, tl_float32 rearRange);
  // The main attack, the lane attacks over the front and rear points and the path
  // attacks from the path points to the side points.
  void BuildAttacks(tl_int32 attackId);
  // Six attacks onto every dummy polygon 200 within the range (kind 3010).
  void BuildStrafeAttacks(tl_float32 range);

  tl_int32 breathKind = -1;
  tl_int32 dragonEntityId = -1;
  tl_int32 targetEntityId = -1;
  std::vector<FirePoint, TLKR::TLStdAllocator<FirePoint>> firePoints;
  std::vector<MovingAttack, TLKR::TLStdAllocator<MovingAttack>> attacks;
  tl_int32 mainAttack = -1;

 private:
  // The common values of the builders: the origin (the dragon's dummy polygon 10 at
  // height 9.54) and the facing; false without the dragon or that dummy polygon.
  bool Frame(AttachMatrix& origin, tl_float32 facing[4]) const;
  // A new moving attack at the origin (its waypoints still to come).
  MovingAttack& NewAttack(tl_int32 attackId, const AttachMatrix& origin);
  void StopAll();

  ChrIns* dragon_ = nullptr;
  void* object_ = nullptr;
};

}  // namespace NS_ZARN
