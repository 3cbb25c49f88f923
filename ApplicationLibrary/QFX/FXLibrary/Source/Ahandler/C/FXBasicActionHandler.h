// The effects library's own action handler: the built-in action ids 0 to 118, each
// carried out by a function of FXBasicActionTable. Ids without a function (and every id
// above 118, the game's among them) are refused, so that the manager offers them to the
// next handler. An action whose parameter list is shorter than the entries the action
// always reads is skipped (accepted, nothing done, one trace per id).
//
// Built here: child effects, deletion and action flow (5, 7, 14, 16, 22, 23, 41, 48, 52,
// 58, 79, 85, 87, 92-96, 98, 99, 103), the integer variables and the clock (21, 63, 88,
// 100-102, 109, 110, 112) and the world position in the instance's value entries (118);
// the draw-entity actions, the adapter requests and the movement, rotation, attachment and
// transform actions are in FXBasicActionFamilies, the spread emissions (4, 8, 9, 10, 18 and
// the path spread 116, which reads the positions 118 keeps) in FXBasicActionSpread.
//
// Random draws are the library's QfxRand (0 to 32767).
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"

namespace QFX {

class FXAdapter;
class FXBasicActionHandler;
class FXInstance;
class FXParamSet;

// One action: (handler, instance, parameter list, context); the result is not used. The
// context is null for an action the manager runs; composite actions hand their inner
// action one (each function says what it reads there).
// What a composite action hands its inner action as context.
enum FXActionContextKind : tl_int32 {
  kFXContextNone = 0,       // null: an action the manager runs
  kFXContextParameter = 1,  // a parameter object (actions 52 and 98)
  kFXContextCount = 2,      // one 32-bit integer (actions 56 and 114)
  kFXContextPacing = 3,     // an FXPacingRecord (actions 54 and 111)
};

typedef tl_int32 (*FXBasicActionFunc)(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                      void* context);

// The base of every action handler: the manager's handler whose request is an action id.
// The manager's dispatch reaches HandleAction; true when the handler took the action.
class FXActionHandler : public FXHandlerBase {
 public:
  FXActionHandler(FXManager* manager, FXAdapter* adapter) : FXHandlerBase(manager, adapter) {}
  // value points at the 32-bit action id.
  bool Handle(const void* value, FXInstance* instance, FXParamSet* params) final;
  virtual bool HandleAction(const tl_uint32& id, FXInstance* instance, FXParamSet* params) = 0;
  FXManager* GetManager() const { return manager_; }
  FXAdapter* GetAdapter() const { return adapter_; }
};

class FXBasicActionHandler : public FXActionHandler {
 public:
  static constexpr tl_uint32 kActionCount = 119;
  // The most candidates of the weighted choices.
  static constexpr tl_int32 kMostCandidates = 64;

  // The default curve: one key, 0.0 at time 0.0, its keys on the manager's heap.
  FXBasicActionHandler(FXManager* manager, FXAdapter* adapter);
  ~FXBasicActionHandler() override;

  // False for an id above 118 or without a function; otherwise the function runs (a list
  // too short for it skips it) and the answer is true.
  bool HandleAction(const tl_uint32& id, FXInstance* instance, FXParamSet* params) override;
  // The same with a context for the inner action, and what that context is (the inner
  // action reads it only as what it expects: GetContextKind while it runs).
  bool ExecuteAction(tl_uint32 id, FXInstance* instance, FXParamSet* params, void* context,
                     FXActionContextKind kind = kFXContextParameter);
  FXActionContextKind GetContextKind() const { return contextKind_; }
  // True when the instance's definition lets its actions emit (create effects).
  bool IsEmissionEnabled(FXInstance* instance) const;
  FXFloatSequenceParamReal* GetDefaultCurve() { return &defaultCurve_; }

  // The table: the function of an id, null for an empty entry or an id above 118.
  static FXBasicActionFunc GetActionFunc(tl_uint32 id);
  // The entries an action always reads; a shorter list skips it.
  static tl_int32 GetMinimumEntries(tl_uint32 id);

 private:
  FXFloatSequenceParamReal defaultCurve_;
  FXActionContextKind contextKind_ = kFXContextNone;
};

// Shared helpers of the action functions (every value for the running instance).
namespace FXActionArgs {
// Entry i of a list (null past its end or without a list) and the same resolved.
FXParam* Entry(FXParamSet* params, tl_int32 i);
FXParam* Resolved(FXParamSet* params, tl_int32 i, FXInstance* instance);
// An integer (sequences at the instance's clock); 0 for another kind.
tl_int32 Int(FXParam* p, FXInstance* instance);
// A time in seconds (tick, float, or their sequences at the clock); 0 for another kind.
tl_float32 Time(FXParam* p, FXInstance* instance);
// Stores into the variable an integer parameter refers to; nothing for another kind.
void Store(FXParam* p, FXInstance* instance, tl_int32 value);
// An effect parameter's effect id (0 when empty or another kind) and child list.
tl_int32 Effect(FXParam* p, FXInstance* instance, FXParamSet** list);
// An action parameter's action id (0 when empty or another kind) and its list.
tl_int32 Action(FXParam* p, FXInstance* instance, FXParamSet** list);
}  // namespace FXActionArgs

// A child of the instance from an effect id and its list (the manager's default
// placement, attached, relative position and orientation); null when the adapter knows no
// resource for the id (adapter operation 30) or the manager makes none. A child's first
// state may create children while it is set up; such nesting stops at
// kFXMostNestedCreations levels and kFXMostCreationsInChain children, so that an effect
// that creates itself cannot recurse without end.
constexpr tl_int32 kFXMostNestedCreations = 16;
constexpr tl_int32 kFXMostCreationsInChain = 1024;
FXInstance* FXCreateChildEffect(FXBasicActionHandler* handler, FXInstance* instance, tl_int32 effectId,
                                FXParamSet* list);
// The same at a placement (position and rotation; null: the manager's default), the
// position and rotation relative to the parent or not.
FXInstance* FXCreateChildEffectAt(FXBasicActionHandler* handler, FXInstance* instance, tl_int32 effectId,
                                  FXParamSet* list, const FXPosDir* placement, bool relativePosition,
                                  bool relativeRotation);

// The weighted choices behind actions 58, 93, 94, 96 (a child effect) and 7 (an action)
// among n candidates at entries 1 to n, weighted by the integer array at entry 0; more
// than 64 candidates is a fatal error.
tl_int32 FXBasicAction_RandomChild(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, tl_int32 n);
tl_int32 FXBasicAction_RandomAction(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                    tl_int32 n);

}  // namespace QFX
