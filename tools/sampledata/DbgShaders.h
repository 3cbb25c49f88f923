// The debug drawer's shader programs in the project's own shader assembly: the font and
// primitive vertex programs ("DbgFont", "DbgPrim_Common", "DbgPrim_UVW") and fragment
// programs ("DbgFont", "DbgPrim_Col", "DbgPrim_ColTex", "DbgPrim_ColTex_Cube",
// "DbgPrim_ColTexNrmDcd"), assembled to byte code for the sample shader binder and for
// tests that draw the debug drawer's pixels.
//
// Registers, as the debug constant blocks upload them: the view-projection in c0-c3 (one
// column per register), the world matrix in c8-c10 (3x4 rows), the primitive colour in
// c12 (vertex bank).
#pragma once

#include <string>

namespace gwtools {

// The assembly source of the program of that name and kind; null when it is none of these.
const char* DbgProgramSource(const std::string& name, bool vertex);
// Its byte code; false (with the reason) for an unknown name or a failed assembly.
bool AssembleDbgProgram(const std::string& name, bool vertex, std::string* bytes, std::string* error);

// The sample's model programs, which every model program slot of the sample binders
// holds: the static transform through palette entry 0 and the view-projection, and the
// material's diffuse colour times the draw's colour multiplier (no lighting, no texture).
const char* ModelProgramSource(bool vertex);
bool AssembleModelProgram(bool vertex, std::string* bytes, std::string* error);
// The depth pass's pair (the slots whose names hold "Dep"): the same transform, and the
// fragment's z / w written into red, green and blue, each channel the remainder of the
// one before in 1/255 steps (what the depth of field and the camera blur read back).
const char* ModelDepthProgramSource(bool vertex);
bool AssembleModelDepthProgram(bool vertex, std::string* bytes, std::string* error);

}  // namespace gwtools
