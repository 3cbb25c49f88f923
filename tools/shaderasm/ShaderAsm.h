// The project's shader assembly (Direct3D 9 assembly: vs_1_1 .. vs_3_0, ps_1_1 .. ps_3_0)
// to Direct3D 9 byte code, with MojoShader's assembler. A plain host library for the
// build-time program gw_shaderasm and for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shaderasm {

// The token array of the source; false with the assembler's text. With presentMarker the
// program carries the present shaders' marker comment after its version token.
bool Assemble(const std::string& source, std::vector<std::uint32_t>* tokens, std::string* error,
              bool presentMarker = false);

}  // namespace shaderasm
