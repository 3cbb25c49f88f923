// The draw-entity actions (the instance's draw entity from the primitive of the action's
// list, counted and paced emissions), the adapter request actions (values handed to the
// game through the adapter) and the movement and transform actions (requests from which
// the adapter starts, replaces or stops the instance's movement, and offsets of its
// local transform), as functions of the basic action table.
//
// Contexts: a composite action tells the handler what its context is
// (FXBasicActionHandler::ExecuteAction's kind); an action that expects a count or a
// pacing record reads one only when that is what it was given, so data that runs such an
// action through another composite action gets nothing done instead of a misread.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionHandler.h"
#include "Math/MathTypes.h"

namespace QFX {

// The context of the counted draw entities: count limit (-1 for none), scale, base (a
// negative base: the limit alone decides).
struct FXPacingRecord {
  tl_int32 limit;
  tl_float32 scale;
  tl_int32 base;
};

// The capacity a pacing record gives for a primitive (its header floats f1, f2, f3 at 24,
// 28, 32): the limit when base < 0; else trunc(scale x (f2 + f3) x f1 + 1) + base, at
// most the limit when there is one. Saturating; a primitive of null counts as zeros.
tl_int32 FXBasicAction_ComputeEntityCapacity(const FXPacingRecord& record, const void* primitive);
// The most particles a cluster of the primitive's appearance holds: 65536 over its
// vertices per particle.
tl_int32 FXClusterCapacityLimit(const void* primitive);
// The pacing record of actions 54 (b false) and 111 (b true) for the instance.
FXPacingRecord FXBasicAction_BuildPacing(FXInstance* instance, FXParamSet* params, bool b);

// Requests handed to the adapter (each starts with the action's list).
struct FXPointLightRequest {
  FXParamSet* list;
  FXParam* curves[10];  // entries 2, 0, 1, 6, 7, 8, 9, 10, 11, 5
  tl_int32 int3;
  tl_float32 float4;
  tl_float32 clockTime;
};
struct FXRequest42 {
  FXParamSet* list;
  tl_float32 float0, float1;
  tl_int32 flag2;
  tl_float32 float3, float4, float5;
};
struct FXRequest49 {
  FXParamSet* list;
  tl_int32 int0, int1;
  tl_uint8 flag2;
  tl_float32 startTime;
  tl_float32 float4;
  tl_float32 seconds3;
};
struct FXSoundRequest {
  FXParamSet* list;
  tl_int32 sound;
  tl_float32 float1;
  tl_uint8 flag;
};
struct FXRequest104 {
  FXParamSet* list;
  FXParam* curves[4];
};

// The movement request: what the adapter chooses and starts the instance's movement from.
struct FXMovementRequest {
  FXParamSet* list = nullptr;
  Vec4 direction = {0.0f, 0.0f, 0.0f, 0.0f};  // unit, w 0
  Vec4 velocity = {0.0f, 0.0f, 0.0f, 0.0f};
  FXParam* speedCurve = nullptr;       // over the movement's age
  FXParam* speedScaleCurve = nullptr;  // evaluated once, or none
  FXParam* gravityCurve = nullptr;     // along world -Y
  tl_float32 creationTime = 0.0f;
  tl_int32 forceIds[1] = {0};
  tl_int32 forceIdCount = 0;
  tl_uint32 orient = 0;  // read as a byte
  tl_float32 wind = 0.0f;
  FXParam* turnCurve = nullptr;  // none: no turning
  tl_int32 turnInterval = 0;
  tl_float32 followRatio = 0.0f;
  FXParam* followCurve = nullptr;
};
struct FXCurvePathRequest {
  FXParamSet* list;
  FXParam* positionCurve;
  tl_float32 startTime;
};
struct FXInertRequest {
  FXParamSet* list;
  FXParam* kind;
  tl_float32 velocity[3];
  tl_int32 value;
  tl_float32 extra;
  tl_float32 creationTime;
  tl_uint8 flag;
};
// Curves A, B, C and their scales: the rotation's rates are B, C and A over the three
// Euler angles in this order.
struct FXRotationRequest {
  FXParamSet* list;
  FXParam* curveA;
  FXParam* curveB;
  FXParam* curveC;
  tl_float32 scaleA, scaleB, scaleC;
};

// Entry 0 as a colour at the instance's clock, packed 0xAARRGGBB (each component clamped
// to 0-1, x 255, a half rounding up).
tl_uint32 FXBasicAction_PackColour(FXInstance* instance, FXParamSet* params);

tl_int32 FXBasicAction_CreateDrawEntity(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_CreateCountedDrawEntity(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_BindPrimitive(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_SendPrimitive(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_RunWithCount(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_RunPaced(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_RunPacedB(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_FollowOwnerOn(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_FollowOwnerOff(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_FollowOwner(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_CreatePointLight(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request37(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request38(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request42(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request44(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request49(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request62(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request64(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request65(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_PlaySound(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request76(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request80(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_PlaySoundAtInstance(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request89(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request90(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request91(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request104(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_Request115(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_MoveAlongAxis(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_MoveFromInstance(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_MoveWithOffset(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_MoveWithOffsetB(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_MoveAlongVector(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_MoveComposite(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_MoveAlongCurve(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_StartInertMovement(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_StopMovement(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_StartRotation(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_StartAttachment(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_OffsetTransform(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_RandomOffsetTransform(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
// Spread emissions: the context (an effect parameter, from action 52 or 98) created
// several times, each child placed and turned by random draws.
tl_int32 FXBasicAction_SpreadEmission(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_SpreadEmissionB(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_SpreadEmissionC(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_SpreadEmissionD(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_SpreadEmissionE(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);
tl_int32 FXBasicAction_SpreadEmissionF(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void* c);

}  // namespace QFX
