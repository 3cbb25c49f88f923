/*
 * Makes the shaders ready during boot as a state machine: state_ indexes kStates, and a state's
 * method does its work and stores the next number. The binder files load first, with state 1
 * waiting until link_ is free; program slots, constants, contexts and vertex declarations then go
 * to ShaderMan. States 6 to 11 share one method that hands its state number to
 * BuildShaderSetsOfState and gets the sets back through ManagerSink. The sets name slots filled by
 * earlier states, and the final state gives back files and programs. A missing manager skips the
 * work, not the move onward.
 */
#include "Source/Task/ShaderStep.h"

#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Shader/ShaderConstantEntity.h"
#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderConstantImage.h"
#include "Source/Shader/ShaderConstantLight.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/ShaderContext.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Task/ShaderStepTables.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(ShaderStep);

// binders_ uses the same index, which lets the destructor look a file up again by its path.
const tl_wchar* const ShaderStep::kBinderPaths[kBinderCount] = {
    u"shader:/DbgFont.shaderbnd",       u"shader:/ZARN_Filter.shaderbnd", u"shader:/ZARN_Flver_vpo.shaderbnd",
    u"shader:/ZARN_Flver_fpo.shaderbnd", u"shader:/ZARN_Menu.shaderbnd",   u"shader:/ZARN_Sfx.shaderbnd",
};

// The position in this table is the number the methods store in state_, so moving an entry means
// changing those numbers too. The CreateShaderSets entries stand at 6 to 11 and must match the
// cases of BuildShaderSetsOfState.
const ShaderStep::StateFunction ShaderStep::kStates[kStateCount] = {
    &ShaderStep::RegisterBinders,   &ShaderStep::WaitBinders,      &ShaderStep::FillProgramSlots,
    &ShaderStep::CreateConstants,   &ShaderStep::CreateContexts,   &ShaderStep::CreateDeclarations,
    &ShaderStep::CreateShaderSets,  &ShaderStep::CreateShaderSets, &ShaderStep::CreateShaderSets,
    &ShaderStep::CreateShaderSets,  &ShaderStep::CreateShaderSets, &ShaderStep::CreateShaderSets,
    &ShaderStep::RegisterMaterialNames, &ShaderStep::Release,
};

namespace {

// The shader manager's hold on a program capsule: one reference, given back through the
// capsule's own manager (which deletes the capsule at zero).
template <class Cap, class Man, void (Man::*ReleaseFn)(Cap*)>
class ProgramHold : public ShaderProgramCap {
 public:
  // This AddRef pairs with the one release in ReleaseProgramReference. The capsule must not be
  // null.
  explicit ProgramHold(Cap* capsule) : capsule_(capsule) { capsule_->AddRef(); }
  tl_uint32 GetShaderEntityHandle() const override { return capsule_->GetEntity(); }
  // Ends the hold, which deletes itself here: it must come from the heap and must not be touched
  // after this call. If the manager is already gone, the capsule is not accessed.
  void ReleaseProgramReference() override {
    if (Man* man = Man::GetInstance()) (man->*ReleaseFn)(capsule_);
    TLDelete(this);
  }

 private:
  Cap* capsule_;
};

using VertexHold = ProgramHold<VpoResCap, VpoMan, &VpoMan::ReleaseVpo>;
using FragmentHold = ProgramHold<FpoResCap, FpoMan, &FpoMan::ReleaseFpo>;

// Widens byte by byte and cuts what does not fit: a capacity of 96 keeps at most 95 characters
// plus the terminator. The capacity must be at least 1. The cast through unsigned char keeps bytes
// above 127 from being sign-extended.
void ToWide(const char* in, tl_wchar* out, tl_uint32 capacity) {
  tl_uint32 i = 0;
  for (; in[i] && i + 1 < capacity; ++i) out[i] = static_cast<tl_wchar>(static_cast<unsigned char>(in[i]));
  out[i] = 0;
}

TLHG::HGSystem* ShaderSystem() {
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  return env ? env->GetSystem() : nullptr;
}

// The pointer is kept, not a copy of the struct, so the makers must stay alive until states 3 and
// 4 have read them, and must be installed before state 3 runs.
const ShaderStepEffectMakers* g_effectMakers = nullptr;

// A constant block made by its operation, announced under its slot.
void MakeConstant(ShaderMan* man, TLHG::HGSystem* system, tl_uint32 (*create)(TLHG::HGSystem*), tl_uint32 slot,
                  bool refresh) {
  // A create function that returns 0 leaves the slot untouched.
  if (const tl_uint32 handle = create(system)) man->SetConstant(slot, handle, refresh);
}

class ManagerSink : public ShaderSetSink {
 public:
  explicit ManagerSink(ShaderMan* man) : man_(man) {}
  // The builder reuses def for its next set, so it is passed on within this call. A velocity set
  // travels without its context slot or pass count; its builder must therefore fill the same two
  // passes every time.
  void OnShaderSet(const ShaderSetDef& def) override {
    if (def.velocity) {
      man_->CreateVelocityShaderSet(def.set, def.passes);
    } else {
      man_->CreateShaderSet(def.set, def.contextSlot, def.passes, def.count);
    }
  }

 private:
  ShaderMan* man_;
};

}  // namespace

ShaderStep::ShaderStep() : Step(kStates, kStateCount) {}

ShaderStep::~ShaderStep() {
  // The link is a member of this step, so it has to be unhooked before its memory goes away.
  if (!link_.IsFree()) FileMan::DetachLink(&link_);
  // A step torn down before its last state gives its files back: those still registered
  // (a shutdown that drained the queues has deleted the ones still loading).
  if (FileMan* files = FileMan::GetInstance()) {
    for (tl_int32 i = 0; i < kBinderCount; ++i) {
      // The lookup by path comes first because the stored pointer may refer to a deleted file; it
      // is compared here, not dereferenced, and released on a match.
      if (binders_[i] && files->FindFileCap(kBinderPaths[i]) == binders_[i]) files->ReleaseFileCap(binders_[i]);
      binders_[i] = nullptr;
    }
  }
}

void ShaderStep::RegisterBinders(float, TaskItem*) {
  if (FileMan* files = FileMan::GetInstance()) {
    for (tl_int32 i = 0; i < kBinderCount; ++i) {
      // All six loads share one link, so the next state has a single thing to wait for.
      binders_[i] = files->LoadShaderbndFile(kBinderPaths[i], &link_);
    }
  } else {
    TLTrace("ShaderStep: no file manager; the shader binders are not loaded\n");
  }
  state_ = 1;
}

void ShaderStep::WaitBinders(float, TaskItem*) {
  // Stays in state 1 and tests again on the next run. If no load was started, the link is still
  // free and the wait ends at once.
  if (!link_.IsFree()) return;
  state_ = 2;
  changed_ = 1;
}

void ShaderStep::FillProgramSlots(float, TaskItem*) {
  // The next state is stored before the early return, so a missing shader manager cannot hold up
  // the boot.
  state_ = 3;
  ShaderMan* man = ShaderMan::GetInstance();
  if (!man) return;
  char name[96];
  tl_wchar wide[96];
  VpoMan* vertex = VpoMan::GetInstance();
  // Slots count from 1, and 0 stands for no program. A slot without a name, or whose program is
  // not found, stays empty.
  for (tl_uint32 slot = 1; vertex && slot <= kShaderStepVertexSlots; ++slot) {
    if (!ShaderStepVertexProgramName(slot, name, sizeof(name))) continue;
    ToWide(name, wide, 96);
    if (VpoResCap* capsule = vertex->FindVpo(wide)) {
      man->SetVertexProgram(slot, new (TLGetDefaultHeap()) VertexHold(capsule));
    }
  }
  FpoMan* fragment = FpoMan::GetInstance();
  for (tl_uint32 slot = 1; fragment && slot <= kShaderStepFragmentSlots; ++slot) {
    if (!ShaderStepFragmentProgramName(slot, name, sizeof(name))) continue;
    ToWide(name, wide, 96);
    if (FpoResCap* capsule = fragment->FindFpo(wide)) {
      man->SetFragmentProgram(slot, new (TLGetDefaultHeap()) FragmentHold(capsule));
    }
  }
}

void SetShaderStepEffectMakers(const ShaderStepEffectMakers* makers) { g_effectMakers = makers; }
const ShaderStepEffectMakers* GetShaderStepEffectMakers() { return g_effectMakers; }

void ShaderStep::CreateConstants(float, TaskItem*) {
  state_ = 4;
  changed_ = 1;
  ShaderMan* man = ShaderMan::GetInstance();
  TLHG::HGSystem* system = ShaderSystem();
  if (!man || !system) return;
  MakeConstant(man, system, &CreateShaderConstant_DbgFont, 1, true);
  MakeConstant(man, system, &CreateShaderConstant_DbgPrim, 2, true);
  MakeConstant(man, system, &CreateShaderConstant_Menu, 3, true);
  MakeConstant(man, system, &CreateShaderConstant_WorldViewClipMtx, 4, true);
  MakeConstant(man, system, &CreateShaderConstant_CameraMtx, 5, true);
  MakeConstant(man, system, &CreateShaderConstant_LocalWorldMtx, 6, true);
  MakeConstant(man, system, &CreateShaderConstant_LocalWorldMtx_WithPrev, 7, true);
  MakeConstant(man, system, &CreateShaderConstant_DirLight, 8, true);
  MakeConstant(man, system, &CreateShaderConstant_Fog, 10, true);
  MakeConstant(man, system, &CreateShaderConstant_LightScattering, 11, true);
  MakeConstant(man, system, &CreateShaderConstant_PointLight, 12, true);
  MakeConstant(man, system, &CreateShaderConstant_Water, 13, true);
  MakeConstant(man, system, &CreateShaderConstant_ClipPlane, 14, true);
  MakeConstant(man, system, &CreateShaderConstant_ToneMap, 15, true);
  MakeConstant(man, system, &CreateShaderConstant_GhostParam, 16, true);
  MakeConstant(man, system, &CreateShaderConstant_Normal2AlphaParam, 17, true);
  MakeConstant(man, system, &CreateShaderConstant_DofParam, 18, true);
  // Slots 19 to 22: the effect layer's common, distortion, view-clip and world-view-clip
  // sets (no per-frame reset: they keep nothing between draws).
  tl_uint32 fx[4] = {};
  // fx starts as zeros, so an entry the makers leave alone is skipped below and its slot stays
  // empty.
  if (g_effectMakers && g_effectMakers->constants) g_effectMakers->constants(system, fx);
  for (tl_uint32 i = 0; i < 4; ++i) {
    if (fx[i]) man->SetConstant(19 + i, fx[i], false);
  }
  MakeConstant(man, system, &CreateShaderConstant_Sfx, 23, false);
}

void ShaderStep::CreateContexts(float, TaskItem*) {
  state_ = 5;
  changed_ = 1;
  ShaderMan* man = ShaderMan::GetInstance();
  TLHG::HGSystem* system = ShaderSystem();
  if (!man || !system) return;
  // The instance needs no test of its own: ShaderSystem returns null without a DrawEnvMan, and
  // that case has already left.
  const tl_uint32 env = DrawEnvMan::GetInstance()->GetEntityHandle();
  auto set = [man](tl_uint32 slot, tl_uint32 handle, bool refresh) {
    if (handle) man->SetContext(slot, handle, refresh);
  };
  set(kShaderContextDbgFont, CreateShaderContext_DbgFont(system), true);
  set(kShaderContextDbgPrim, CreateShaderContext_DbgPrim(system), true);
  set(kShaderContextMenu, CreateShaderContext_Menu(system), true);
  set(kShaderContextFlver, CreateShaderContext_Flver(system, env), true);
  set(kShaderContextGWFilter, CreateShaderContext_GW_Filter(system), true);
  if (g_effectMakers && g_effectMakers->context) set(kShaderContextFx, g_effectMakers->context(system, env), true);
  set(kShaderContextFlverVelocity, CreateShaderContext_FlverVelocity(system, env), true);
}

void ShaderStep::CreateDeclarations(float, TaskItem*) {
  state_ = 6;
  ShaderMan* man = ShaderMan::GetInstance();
  if (!man) return;
  for (tl_uint32 id = 1; id <= kShaderStepDeclarations; ++id) {
    tl_uint32 count = 0;
    const VertexElementDesc* elements = ShaderStepDeclaration(id, &count);
    man->CreateVertexDeclaration(id, elements, count);
  }
}

void ShaderStep::CreateShaderSets(float, TaskItem*) {
  if (ShaderMan* man = ShaderMan::GetInstance()) {
    ManagerSink sink(man);
    // state_ picks the group, so it may be raised only after the build. The last call, in state
    // 11, leaves 12 for RegisterMaterialNames.
    BuildShaderSetsOfState(state_, sink);
  }
  ++state_;
}

void ShaderStep::RegisterMaterialNames(float, TaskItem*) {
  state_ = 13;
  changed_ = 1;
  ShaderMan* man = ShaderMan::GetInstance();
  if (!man) return;
  tl_uint32 count = 0;
  const MaterialShaderNameDef* names = ShaderStepMaterialNames(&count);
  tl_wchar wide[64];
  for (tl_uint32 i = 0; i < count; ++i) {
    // The longest name in the table has 27 characters, so 64 cuts nothing; a longer name would be
    // registered shortened.
    ToWide(names[i].name, wide, 64);
    man->RegisterShaderName(wide, names[i].base);
  }
}

void ShaderStep::Release(float, TaskItem*) {
  if (FileMan* files = FileMan::GetInstance()) {
    for (FileCap*& binder : binders_) {
      files->ReleaseFileCap(binder);
      // Clearing the entry keeps the destructor from releasing the same file a second time.
      binder = nullptr;
    }
  }
  if (ShaderMan* man = ShaderMan::GetInstance()) {
    // Covers every slot of the range, including those FillProgramSlots left empty. This has to
    // follow the set states, which refer to programs by these slots.
    for (tl_uint32 slot = 1; slot <= kShaderStepVertexSlots; ++slot) man->ReleaseVertexProgram(slot);
    for (tl_uint32 slot = 1; slot <= kShaderStepFragmentSlots; ++slot) man->ReleaseFragmentProgram(slot);
  }
  state_ = -1;
}

}  // namespace NS_ZARN
