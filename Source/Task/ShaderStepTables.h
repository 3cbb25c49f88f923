// The tables behind the shader step: the names of the vertex and fragment program slots,
// the 48 vertex declarations and the shader-set catalogue, most of it built by rules over
// the program slots and declarations. Pure data; the step feeds it to the shader manager.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/ShaderNames/ShaderProgramNames.h"

namespace NS_ZARN {

constexpr tl_uint32 kShaderStepDeclarations = 48;
constexpr tl_uint32 kShaderStepMaxPasses = 8;

// The elements of declaration id (1..48); null with count 0 for any other id.
const VertexElementDesc* ShaderStepDeclaration(tl_uint32 id, tl_uint32* count);

// One shader set of the catalogue: its slot, base context slot and passes. A velocity
// set is a pair of passes over context 7 built without copies for passes 30 and 31.
struct ShaderSetDef {
  tl_uint32 set = 0;
  tl_uint32 contextSlot = 0;
  bool velocity = false;
  tl_uint32 count = 0;
  ShaderPassDesc passes[kShaderStepMaxPasses] = {};
};

class ShaderSetSink {
 public:
  virtual ~ShaderSetSink() {}
  virtual void OnShaderSet(const ShaderSetDef& def) = 0;
};

// The sets the shader step creates in one of its states 6..11, in creation order.
void BuildShaderSetsOfState(tl_int32 state, ShaderSetSink& sink);

// A material shader name and the base set it stands for, in registration order.
struct MaterialShaderNameDef {
  const char* name;
  tl_uint32 base;
};
const MaterialShaderNameDef* ShaderStepMaterialNames(tl_uint32* count);

}  // namespace NS_ZARN
