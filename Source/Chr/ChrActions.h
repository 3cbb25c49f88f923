// The records of a character's actions: the use request that goods, spells and
// behaviours fill, the bullet launch record, the use record's operations, the throw hit
// record handed to the victim, and session packet 34 (special effect applied).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"

namespace NS_ZARN {

struct BehaviorUseRequest {
  tl_int32 magicId = -1;
  tl_int32 goodsId = -1;
  tl_int32 behaviorId = -1;
  tl_int32 bulletId = -1;
  tl_int32 extra = -1;  // the i32 after the bullet id (the value of a shot at a point)
  tl_int32 hand = -1;
  tl_int32 secondHand = -1;
  tl_uint8 fromItem = 0;
  tl_uint8 secondByte = 0;
  tl_int32 value = -1;  // dummy polygon of the launch; negative: the launch transform as it is
  tl_uint8 flagByte = 0;
  tl_float32 launchTransform[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  tl_float32 factorA = 1.0f;
  tl_float32 factorB = 1.0f;
  tl_int32 mpDelta = 0;
  tl_int32 magicUseDelta = 0;
  tl_int32 staminaDelta = 0;
  tl_int32 heroPointDelta = 0;
  tl_int32 durabilityDelta = 0;

  static void Init(BehaviorUseRequest& request) { request = BehaviorUseRequest(); }
  static void SetLaunchPoint(BehaviorUseRequest& request, const tl_float32 position[4], const tl_float32 angles[4]);
  static void SetDummyPoly(BehaviorUseRequest& request, tl_int32 id, tl_uint8 flag) {
    request.value = id;
    request.flagByte = flag;
  }
  // The launch radius: the bullet row's value scaled by the slot's weapon (byte 222) and
  // the special effects' sum (row byte 316); unscaled without a weapon.
  static tl_float32 ComputeLaunchRadius(const BehaviorUseRequest& request, const ChrIns& chr, tl_int32 slot);
  static void ComputeLaunchMatrix(const BehaviorUseRequest& request, tl_float32 out[12], ChrIns& chr, tl_int32 slot);
};

struct DmyPolyAttachRecord {
  tl_int32 ownerHandle = -1;
  tl_int32 behaviorId = -1, magicId = -1, bulletId = -1, goodsId = -1, dummyPoly = -1;
  tl_uint8 flagByte = 0;
  tl_int32 extra = -1, hand = -1, secondHand = -1;
  tl_float32 factorA = 1.0f, factorB = 1.0f;
  tl_uint8 fromItem = 0, secondByte = 0, thirdByte = 0;
  tl_float32 launch[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  tl_float32 orientation[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
};

// The use record's operations (the record is the character's `useRecord`).
struct UseRecord {
  static bool Start(ChrIns* chr, ChrUseRecord& record, const BehaviorUseRequest& request);
  static bool Launch(ChrIns& chr, const BehaviorUseRequest& request, ChrUseRecord& record);
  static bool LaunchBullet(const BehaviorUseRequest& request, ChrUseRecord& record, ChrIns& chr);
  static bool CreateBullet(ChrUseRecord& record, const DmyPolyAttachRecord& launch);
  static bool CanCreate(const ChrUseRecord& record, tl_int32 magicId) {
    return record.bulletEntry == -1 && (magicId == -1 || magicId != record.magicId);
  }
  static void ReleaseBullet(ChrUseRecord& record);
  static void PostUpdate(ChrUseRecord& record);
};

// The special-effect variants of a launch: the referenced effect applied to the
// character itself; true whatever the effect does.
bool ApplyMagicRefEffect(tl_int32 refId, tl_int32 rankKind, ChrIns& chr, const BehaviorUseRequest& request);
bool ApplyBehaviorRefEffect(tl_int32 refId, ChrIns& chr, const BehaviorUseRequest& request);
bool ApplyGoodsRefEffect(tl_int32 refId, tl_int32 rankKind, ChrIns& chr, const BehaviorUseRequest& request);

// The hit record of a throw as the victim's OnHitRecord receives it: what the thrower's
// side writes before the hit and reads after it (the throw id, network bytes, the two
// characters, hit position and directions; back: the flag group, weapon slot,
// guard-held byte and hit-effect kind).
using ChrThrowHitRecord = ChrHitRecord;

// The character's 3x4 matrices (axes in columns 0-2, translation in column 3): the
// Euler rotation (X, then Z, then Y) with a translation (null: none), and the look-at
// matrix whose third axis points along the direction, world up (0, 1, 0).
void ChrEulerMatrix(tl_float32 out[12], const tl_float32 translation[4], const tl_float32 angles[4]);
void ChrLookAtMatrix(tl_float32 out[12], const tl_float32 position[4], const tl_float32 direction[4]);
void AimSpherePoint(tl_float32 out[4], const tl_float32 a[4], const tl_float32 b[4], tl_float32 r,
                    const tl_float32 d[4]);
void ProjectOnto(tl_float32 out[4], const tl_float32 v[4], const tl_float32 d[4]);
// The process-wide aim-limit debug switch of the character control.
extern tl_uint8 g_chrAimLimitSwitch;

// Session packet 34: target (netSyncId, 0x10000 + session slot, 0x1FFFF none), effect id
// and time stamp (ms / 16), three little-endian 32-bit words.
constexpr tl_int32 kPacketSpecialEffect = 34;
constexpr tl_uint32 kSpecialEffectPacketSize = 12;
void WriteSpecialEffectPacket(tl_uint8 out[12], tl_uint32 target, tl_int32 effectId, tl_uint64 dateTimeMs);

}  // namespace NS_ZARN
