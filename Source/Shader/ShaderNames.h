// The material shader names and the base shader-set number each stands for, as the
// shader step registers them before any material loads. Every "ZARN_" name is also
// registered with "GW_" in its place, at the same base.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ShaderMan;

struct MaterialShaderName {
  const char* name;  // without its "ZARN_" / "GW_" prefix
  tl_uint32 base;
};

// The names in registration order (one entry per name without prefix); count in *count.
const MaterialShaderName* GetMaterialShaderNames(tl_uint32* count);
// Registers every name with both prefixes.
void RegisterMaterialShaderNames(ShaderMan* man);

}  // namespace NS_ZARN
