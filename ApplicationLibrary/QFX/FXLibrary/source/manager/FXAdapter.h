// The boundary between the effects library and whatever draws effects. The library never
// allocates instance memory, loads resources or touches the renderer itself: the manager,
// the budget groups and the instances call the adapter. The interface keeps the order of
// its 100 operations (the numbers in the comments; 0 is the destructor) and gives every
// one a default, so an adapter overrides only what it needs. A null from 10 and 27 and a
// false from 8 are ordinary failures of a request; no other result is checked.
//
// The game's adapter table numbers the instance's draw objects (its movement, built in the
// instance block's draw region) differently from the comments below. The one mapping:
//   table 71, 79  StopMovement            (destroy the draw object)
//   table 72      StartMovement           (the five forms: follow, wander, none, forces, gravity)
//   table 73      StartInertMovement
//   table 74      StartCurvePathMovement
//   table 76      StartRotationMovement
//   table 77      StartCompositeMovement  (movement and rotation on the heap, the composite
//                                          forwarding to both in the draw region)
//   table 93      StartAttachMovement     (the model-matrix object: a pose in the view's frame)
//   table 75      nothing
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXCreatableEffect;
class FXInstance;
class FXManager;
class FXObjectType;
class FXParam;
class FXParamSet;
class FXInstanceGroup;

// What the manager tells the adapter of a new instance: the instance, word A (0), the
// flag (attached to its parent) and word B (the set-up's start argument).
struct FXInstanceCreateNotice {
  FXInstanceCreateNotice(FXInstance* newInstance, bool newFlag, tl_int32 a, tl_int32 b)
      : instance(newInstance), wordA(a), flag(newFlag ? 1 : 0), wordB(b) {}
  tl_uint8 GetFlag() const { return flag; }

  FXInstance* instance;
  tl_int32 wordA;
  tl_uint8 flag;
  tl_int32 wordB;
};

// The record of operation 60.
struct FXAdapterRequest {
  void* host;
  tl_int32 id;
  tl_int32 value;
  const void* data;
};

class FXAdapter {
 public:
  // 0
  virtual ~FXAdapter();
  // 1: update the roots: once per manager update
  virtual void UpdateRoots(tl_float32 /*timeStep*/, FXInstanceGroup* /*firstRoot*/, FXManager* /*manager*/) {}
  // 2: one root record (the HG adapter calls it from slot 1)
  virtual void UpdateRoot(FXInstanceGroup* /*record*/) {}
  // 3
  virtual tl_int32 GetFrameNumber() { return 0; }
  // 4: the time of group budgets and statistics
  virtual tl_float32 GetCurrentTime() { return 0.0f; }
  // 5
  virtual void Reserved05() {}
  // 6
  virtual bool IsResourceReady(const void* /*resource*/) { return false; }
  // 7: the base load that slot 8 defaults to
  virtual bool LoadResourceEntry(TLKR::TLAllocator* /*heap*/, FXCreatableEffect** /*entry*/, const void* /*resource*/) {
    return false;
  }
  // 8: load a resource: true and an entry; on failure *retry says whether to try again
  virtual bool LoadResource(TLKR::TLAllocator* heap, const void* resource, FXCreatableEffect** entry, bool* retry);
  // 9: a loaded entry leaves the manager's table
  virtual bool ReleaseResource(const void* /*resourceKey*/) { return false; }
  // 10: instance memory from the instance heap: the library's record and the host part
  virtual bool AllocateInstance(void* /*parentHost*/, bool /*flagA*/, bool /*flagB*/, FXObjectType* /*definition*/,
                                FXInstance** /*instance*/, void** /*host*/) {
    return false;
  }
  // 11: the same flags as at allocation
  virtual void ReleaseInstance(FXInstance* /*instance*/, bool /*flagA*/, bool /*flagB*/) {}
  // 12: fills the adapter's side of a new instance
  virtual void BindInstance(void* /*host*/, const FXInstanceCreateNotice* /*setUp*/, FXInstance* /*parent*/,
                            FXInstanceGroup* /*record*/) {}
  // 13: advances an instance's host object
  virtual bool UpdateHost(void* /*host*/, FXManager* /*manager*/, tl_float32 /*time*/) { return true; }
  // 14: once, before the instance is retired
  virtual void OnInstanceDeleted(void* /*host*/) {}
  // 15
  virtual bool CanDeleteInstance(void* /*host*/, FXManager* /*manager*/) { return false; }
  // 16: the instance stops being shown
  virtual void HideInstance(void* /*host*/) {}
  // 17: the instance becomes shown
  virtual void ShowInstance(void* /*host*/) {}
  // 18
  virtual void Reserved18() {}
  // 19: the instance's local transform, 8 floats: position (x, y, z, w), rotation quaternion
  virtual void SetInstanceTransform(void* /*host*/, const tl_float32* /*transform*/) {}
  // 20
  virtual void Reserved20() {}
  // 21
  virtual void SetFollowOwner(void* /*host*/, bool /*follow*/) {}
  // 22: the same 8 floats
  virtual void GetInstanceTransform(tl_float32* /*transform*/, void* /*host*/) {}
  // 23
  virtual void Reserved23() {}
  // 24
  virtual void SetHostData(void* /*host*/, const void* /*data*/, tl_uint32 /*size*/) {}
  // 25
  virtual void SetHostDataSecond(void* /*host*/, const void* /*data*/, tl_uint32 /*size*/) {}
  // 26
  virtual void Reserved26() {}
  // 27: a record or null
  virtual FXInstanceGroup* CreateSharedDrawRecord(FXManager* /*manager*/) { return nullptr; }
  // 28: its reference count reached 0
  virtual void ReleaseSharedDrawRecord(FXInstanceGroup* /*record*/) {}
  // 29
  virtual void Reserved29() {}
  // 30
  virtual void* FindHostResource(void* /*host*/, tl_int32 /*id*/) { return nullptr; }
  // 31
  virtual void Reserved31() {}
  // 32
  virtual void Reserved32() {}
  // 33
  virtual void StartMovement(void* /*host*/, const void* /*request*/) {}
  // 34: slot 33 less the last argument
  virtual void StartMovementWith(void* host, const void* request, tl_int32 /*option*/) { StartMovement(host, request); }
  // 35: a movement request and a rotation request (a rotation after the movement)
  virtual void StartCompositeMovement(void* /*host*/, const void* /*request*/, const void* /*rotation*/) {}
  // 36: slot 35 less the last argument
  virtual void StartCompositeMovementWith(void* host, const void* request, tl_int32 /*option*/) {
    StartCompositeMovement(host, request, nullptr);
  }
  // 37
  virtual void StartCurvePathMovement(void* /*host*/, const void* /*request*/) {}
  // 38: slot 37 less the last argument
  virtual void StartCurvePathMovementWith(void* host, const void* request, tl_int32 /*option*/) {
    StartCurvePathMovement(host, request);
  }
  // 39
  virtual void StartInertMovement(void* /*host*/, const void* /*request*/) {}
  // 40: slot 39 less the last argument
  virtual void StartInertMovementWith(void* host, const void* request, tl_int32 /*option*/) {
    StartInertMovement(host, request);
  }
  // 41
  virtual void Reserved41() {}
  // 42: a 16-byte value
  virtual void SetHostVector(void* /*host*/, const tl_float32* /*value*/) {}
  // 43
  virtual void Reserved43() {}
  // 44
  virtual void Reserved44() {}
  // 45
  virtual void SetHostFlag(void* /*host*/, bool /*flag*/) {}
  // 46
  virtual void Reserved46() {}
  // 47
  virtual void Reserved47() {}
  // 48
  virtual void Reserved48() {}
  // 49
  virtual void Reserved49() {}
  // 50
  virtual void Reserved50() {}
  // 51
  virtual void PlaySound(void* /*host*/, const void* /*request*/) {}
  // 52: slot 51 less the last argument
  virtual void PlaySoundWith(void* host, const void* request, tl_int32 /*option*/) { PlaySound(host, request); }
  // 53
  virtual void PlaySoundAt(void* /*host*/, const void* /*request*/) {}
  // 54: slot 53 less the last argument
  virtual void PlaySoundAtWith(void* host, const void* request, const tl_float32* /*position*/) {
    PlaySoundAt(host, request);
  }
  // 55
  virtual void Reserved55() {}
  // 56
  virtual void Reserved56() {}
  // 57
  virtual void Reserved57() {}
  // 58
  virtual void Reserved58() {}
  // 59
  virtual void Reserved59() {}
  // 60: slot 97 with the record's fields and four factors of 1.0
  virtual void SubmitRequest(const FXAdapterRequest& request);
  // 61
  virtual void Reserved61() {}
  // 62
  virtual void Reserved62() {}
  // 63
  virtual void Reserved63() {}
  // 64
  virtual void Reserved64() {}
  // 65
  virtual void Reserved65() {}
  // 66
  virtual void Reserved66() {}
  // 67
  virtual void Reserved67() {}
  // 68
  virtual void Reserved68() {}
  // 69
  virtual void Reserved69() {}
  // 70
  virtual void Reserved70() {}
  // 71
  virtual void Reserved71() {}
  // 72
  virtual void Reserved72() {}
  // 73
  virtual void Reserved73() {}
  // 74
  virtual void Reserved74() {}
  // 75
  virtual void RegisterGroupItems(tl_int32 /*groupIndex*/, tl_int32 /*itemCount*/, const void* /*items*/) {}
  // 76: slot 75 with the definition's group index, item count and items
  virtual void RegisterDefinition(const FXObjectType* definition);
  // 77
  virtual void Reserved77() {}
  // 78
  virtual void Reserved78() {}
  // 79
  virtual void Reserved79() {}
  // 80
  virtual void Reserved80() {}
  // 81
  virtual void CreatePointLight(void* /*host*/, const void* /*request*/) {}
  // 82: slot 81 with its arguments
  virtual void CreatePointLightAgain(void* host, const void* request) { CreatePointLight(host, request); }
  // 83
  virtual void Reserved83() {}
  // 84
  virtual void StartRotationMovement(void* /*host*/, const void* /*request*/) {}
  // 85: slot 84 less the last argument
  virtual void StartRotationMovementWith(void* host, const void* request, tl_int32 /*option*/) {
    StartRotationMovement(host, request);
  }
  // 86
  virtual void Reserved86() {}
  // 87
  virtual void Reserved87() {}
  // 88
  virtual void StartAttachMovement(void* /*host*/, bool /*flag1*/, bool /*flag2*/) {}
  // 89: slot 88 less the last argument
  virtual void StartAttachMovementWith(void* host, bool flag1, bool flag2, const FXParamSet* /*params*/) {
    StartAttachMovement(host, flag1, flag2);
  }
  // 90
  virtual void Reserved90() {}
  // 91
  virtual void Reserved91() {}
  // 92
  virtual void Reserved92() {}
  // 93
  virtual void Reserved93() {}
  // 94
  virtual void Reserved94() {}
  // 95: the current camera matrix, 16 floats row by row (the camera position in elements
  // 12-14); the game's frame update stores its camera there. The default is one static
  // matrix, all zeros, built on first use.
  virtual tl_float32* GetCameraMatrix();
  // 96: true while the emitters bound to the host still run
  virtual bool AreEmittersRunning(void* /*host*/) { return true; }
  // 97
  virtual void SubmitScaledRequest(void* /*host*/, tl_int32 /*id*/, tl_int32 /*value*/, const void* /*data*/,
                                   tl_float32 /*f0*/, tl_float32 /*f1*/, tl_float32 /*f2*/, tl_float32 /*f3*/) {}
  // 98
  virtual void Reserved98() {}
  // 99
  virtual void Reserved99() {}

  // The request operations of the basic actions (after the numbered ones): the actions
  // hand over their evaluated values and, as `object`, the per-instance value objects of
  // their entries for the adapter to evaluate later. Nothing happens here.
  virtual void OnBasicAction37(void* /*host*/, FXParam* /*object*/, tl_int32 /*one*/) {}
  virtual void OnBasicAction38(void* /*host*/, FXParam* /*object*/, tl_int32 /*one*/) {}
  virtual void OnBasicAction42(void* /*host*/, const void* /*request*/) {}
  virtual void OnBasicAction44(void* /*host*/, tl_int32 /*a*/, tl_int32 /*b*/, const tl_float32* /*time*/) {}
  virtual void OnBasicAction49(void* /*host*/, const void* /*request*/) {}
  virtual void OnBasicAction62(void* /*host*/, tl_float32 /*a*/, tl_float32 /*b*/, tl_float32 /*c*/, FXParam* /*o2*/,
                               FXParam* /*o1*/, FXParam* /*o0*/, tl_int32 /*one*/) {}
  virtual void OnBasicAction64(void* /*host*/, tl_float32 /*a*/, tl_float32 /*b*/, FXParam* /*o0*/, FXParam* /*o1*/,
                               tl_int32 /*one*/) {}
  virtual void OnBasicAction65(void* /*host*/, tl_int32 /*a*/, tl_int32 /*b*/, FXParam* /*o0*/, tl_int32 /*zero*/) {}
  virtual void OnBasicAction76(void* /*host*/, void* /*context*/) {}
  virtual void OnBasicAction80(void* /*host*/) {}
  virtual void OnBasicAction89(void* /*host*/, FXParam* /*o0*/, FXParam* /*o1*/, tl_float32 /*f0*/, tl_float32 /*f1*/,
                               tl_int32 /*i0*/, tl_int32 /*i1*/) {}
  virtual void OnBasicAction90(void* /*host*/, const tl_float32* /*vector*/) {}
  virtual void OnBasicAction104(void* /*host*/, const void* /*request*/, bool /*flag*/) {}
  virtual void OnBasicAction115(void* /*host*/, FXParam* /*o0*/, tl_float32 /*seconds*/) {}
  // The packed colour 0xAARRGGBB of the instance.
  virtual void SetInstanceColor(void* /*host*/, tl_uint32 /*colour*/) {}
  // Ends the instance's movement (nothing when it has none).
  virtual void StopMovement(void* /*host*/) {}
};

}  // namespace QFX
