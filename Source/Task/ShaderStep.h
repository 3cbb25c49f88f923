// The boot step that makes the game's shaders available: it loads the six shader
// binders, fills the shader manager's program slots by name, creates the constant
// blocks, contexts, vertex declarations and the shader-set catalogue, registers the
// material shader names and finally drops the references it held on the files and
// programs. Everything it creates is recorded into the graphics commands and lives for
// the rest of the program (held by the shader manager and the sets).
#pragma once

#include "Source/Res/File/FileCap.h"
#include "Source/Task/Step.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

// The effects binding's shader objects, which the step makes when the program installed
// their makers: the four effect constant sets (shader-constant slots 19-22, handles in the
// order common, distortion, view-clip, world-view-clip) and the effects' shader context
// (context slot 6, over the draw environment's handle). Without makers the slots stay
// empty.
struct ShaderStepEffectMakers {
  void (*constants)(TLHG::HGSystem* system, tl_uint32 out[4]);
  tl_uint32 (*context)(TLHG::HGSystem* system, tl_uint32 drawEnv);
};
void SetShaderStepEffectMakers(const ShaderStepEffectMakers* makers);
const ShaderStepEffectMakers* GetShaderStepEffectMakers();

class ShaderStep : public Step<ShaderStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kBinderCount = 6;
  static constexpr tl_int32 kStateCount = 14;
  // The binder paths in registration order.
  static const tl_wchar* const kBinderPaths[kBinderCount];

  ShaderStep();
  // Unhooks the load-wait link when the loads are still outstanding.
  ~ShaderStep() override;

  FileCap* GetBinder(tl_int32 i) const { return i >= 0 && i < kBinderCount ? binders_[i] : nullptr; }
  bool IsWaitingForFiles() const { return !link_.IsFree(); }

 private:
  void RegisterBinders(float dt, TaskItem* item);
  void WaitBinders(float dt, TaskItem* item);
  void FillProgramSlots(float dt, TaskItem* item);
  void CreateConstants(float dt, TaskItem* item);
  void CreateContexts(float dt, TaskItem* item);
  void CreateDeclarations(float dt, TaskItem* item);
  void CreateShaderSets(float dt, TaskItem* item);
  void RegisterMaterialNames(float dt, TaskItem* item);
  void Release(float dt, TaskItem* item);

  static const StateFunction kStates[kStateCount];

  FileCapWaitLink link_;
  FileCap* binders_[kBinderCount] = {};
};

}  // namespace NS_ZARN
