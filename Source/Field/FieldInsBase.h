// The base of every field instance (characters, map objects, bullets, map hit parts):
// its runtime class, its 32-bit handle, whose bits 28-29 give the kind, and the first
// seven operations that every field instance answers. GetFieldInsBaseClass is the
// record of the base itself (registered as "FieldInsBase"), which the kinds without a
// class of their own answer.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

class FieldInsBase {
 public:
  enum Kind : tl_int32 { kKindHit = 0, kKindChr = 1, kKindObject = 2, kKindBullet = 3 };

  explicit FieldInsBase(tl_int32 handle) : handle_(handle) {}
  FieldInsBase(const FieldInsBase&) = delete;
  FieldInsBase& operator=(const FieldInsBase&) = delete;

  // 0
  virtual ::TLRF::TLRuntimeClass* GetRuntimeClass() const = 0;
  // 1
  virtual ~FieldInsBase() {}
  // 2
  virtual tl_int32 GetKind() const = 0;
  // 3
  virtual tl_int32 Query3() const { return 0; }
  // 4: the attack parameters of a behaviour; false when there are none.
  virtual bool GetBehaviorAttackParam(tl_int32 behaviorId, void* out) {
    (void)behaviorId, (void)out;
    return false;
  }
  // 5: 0 the NPC behaviour parameters, 1 the player's.
  virtual tl_int32 GetBehaviorParamKind() const { return 0; }
  // 6: the instance's name for debug output.
  virtual void GetDebugName(TLTX::TLString& out) const { out.clear(); }

  tl_int32 GetHandle() const { return handle_; }
  void SetHandle(tl_int32 handle) { handle_ = handle; }
  tl_int32 GetHandleKind() const { return static_cast<tl_int32>((static_cast<tl_uint32>(handle_) >> 28) & 3); }

 protected:
  tl_int32 handle_;
};

::TLRF::TLRuntimeClass* GetFieldInsBaseClass();

}  // namespace NS_ZARN
