// The program's links of the shaders: the shader manager's per-frame refresh ends every
// graphics step, and the shader step makes the effects binding's constant sets and shader
// context. Installed before the program entry.
#include "Source/Gfx/HgManImp.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Sfx/ShaderContext_ZarnFxNormal.h"
#include "Source/Task/ShaderStep.h"

namespace NS_ZARN {

namespace {

// The shader manager's constant blocks and contexts are refreshed last in every graphics
// step (the graphics manager's module cannot link the shader module).
[[maybe_unused]] const bool g_shaderRefreshHooked = (HgManImp::SetFrameEndHook(&ShaderMan::RefreshPerFrame), true);

// The shader step makes the effects binding's constant sets and shader context.
const ShaderStepEffectMakers kEffectMakers = {&CreateFxShaderConstants, &CreateShaderContext_ZarnFxNormal};
[[maybe_unused]] const bool g_effectMakersHooked = (SetShaderStepEffectMakers(&kEffectMakers), true);

}  // namespace

}  // namespace NS_ZARN
