// The program's links of the shaders: the shader manager's per-frame refresh ends every
// graphics step, and the shader step makes the effects binding's constant sets and shader
// context. Installed from the program's list.
#include "Source/Gfx/HgManImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Sfx/ShaderContext_ZarnFxNormal.h"
#include "Source/Task/ShaderStep.h"

namespace NS_ZARN {

namespace {

// The shader step makes the effects binding's constant sets and shader context.
const ShaderStepEffectMakers kEffectMakers = {&CreateFxShaderConstants, &CreateShaderContext_ZarnFxNormal};

}  // namespace

namespace programlinks {

// The shader manager's constant blocks and contexts are refreshed last in every graphics
// step (the graphics manager's module cannot link the shader module).
void InstallShaderFrameEnd() { HgManImp::SetFrameEndHook(&ShaderMan::RefreshPerFrame); }
bool ShaderFrameEndInstalled() { return HgManImp::GetFrameEndHook() == &ShaderMan::RefreshPerFrame; }
void InstallShaderStepEffectMakers() { SetShaderStepEffectMakers(&kEffectMakers); }
bool ShaderStepEffectMakersInstalled() { return GetShaderStepEffectMakers() == &kEffectMakers; }

}  // namespace programlinks

}  // namespace NS_ZARN
