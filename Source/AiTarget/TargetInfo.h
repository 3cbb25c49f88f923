// The AI target record: one remembered target (a character through its handle, or a
// position), the awareness state (0 NONE, 1 CAUTION, 2 FIND, 3 BATTLE), its memory life,
// the ranking score and the focus and hit bonus timers. The target list keeps one per
// entry and ages it every frame.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/AiTarget/TargetCharaAccessor.h"

namespace NS_ZARN {

class EzDraw;
class TargetingSystemOwner;

class TargetInfo {
 public:
  enum : tl_int32 { kStateNone = 0, kStateCaution = 1, kStateFind = 2, kStateBattle = 3 };
  enum : tl_int32 { kKindNone = 0, kKindCharacter = 1, kKindPosition = 2 };
  static constexpr tl_float32 kFocusTime = 8.0f;
  static constexpr tl_float32 kHitTime = 10.0f;

  TargetInfo() = default;
  TargetInfo(const TargetInfo& other) { Assign(other); }
  TargetInfo& operator=(const TargetInfo& other) { return Assign(other); }

  static TargetInfo MakePosition(const Vec4& position);
  static TargetInfo MakeCharacter(tl_int32 handle);
  static TargetInfo MakeCharacterFocused(tl_int32 handle);
  static TargetInfo MakeCharacterTop(tl_int32 handle);
  static TargetInfo MakeCharacterBattle(tl_int32 handle);
  static TargetInfo MakeCharacterHit(tl_int32 handle, tl_float32 rate);

  TargetInfo& Assign(const TargetInfo& other);
  void Reset();
  const ITargetCharaAccessor* GetAccessor() const;
  bool IsValid() const;
  bool IsBattle() const { return state == kStateBattle; }
  bool IsScoreFixed() const { return score > 100.0f; }
  bool IsCharacter(tl_int32 handle) const;
  bool IsAtPosition(const Vec4& p) const { return kind == kKindPosition && pos.IsAt(p); }
  bool IsSameTarget(const TargetInfo& other) const;
  void SetPosition(const Vec4& p) {
    if (kind == kKindPosition) pos.SetPosition(p);
  }
  void StartFocus();
  void SetLife(tl_float32 seconds);
  void SetSeen();
  void SetHit(tl_float32 rate);
  void SetHitBattle(tl_float32 rate);
  // Folds this fresh record into the one remembered for the same target: the larger hit
  // timer with its rate, a state only raised (and only to 0..3), the character handle.
  void MergeInto(TargetInfo& destination) const;
  // One frame: life and timers count down, the state steps, the score is recomputed.
  void Update(tl_float32 dt, const TargetingSystemOwner* owner);
  tl_float32 CalcScore(const TargetingSystemOwner* owner) const;
  // "%S{%S} <%S>(%.2f)(hit:%.2f rate:%.2f)[%.2f]<%S>" while valid; empty otherwise.
  void DebugText(tl_wchar* out, tl_int32 capacity, const tl_wchar* prefix) const;
  // While valid: a capsule of size 0.3 from the owner's position to the target's, in
  // (0.945, 0.411, 0.101, 1).
  void DebugDraw(EzDraw* ez, const Vec4& ownerPosition) const;

  tl_int32 state = kStateFind;
  tl_int32 prevState = kStateNone;
  tl_int32 kind = kKindNone;
  tl_float32 life = 0.0f;
  tl_float32 score = 0.0f;
  tl_float32 focusTimer = 0.0f;
  tl_float32 hitTimer = 0.0f;
  tl_float32 hitRate = 1.0f;
  bool seen = false;
  bool focused = false;
  ChrInsHandleTargetCharaAccessor chara;
  SoundTarget pos;
};

}  // namespace NS_ZARN
