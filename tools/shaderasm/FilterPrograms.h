// The post-process chain's programs ("ZARN_Fil_*", "ZARN_FIL_*") in the project's shader
// assembly, for the filter shader binder of the sample set and for tests that draw the
// chain's pixels.
//
// Vertex programs: the screen quad's position through the view-projection (c0-c3, one
// column a register) with its texture coordinates; "ZARN_Fil_HDR" adds the noise
// coordinates (vertex c68: scale in xy, offset in zw).
// Pixel programs read the registers and samplers their passes state: offsets c22-c37,
// weights c38-c53, adaptation c54, bright-pass threshold c55, luminance scale c56,
// bright-pass vectors c11 and c71, colour matrix c62-c65, tone-map vector c68,
// light-shaft source and factors c69 and c70. Luminance targets keep the luminance in red.
#pragma once

#include <string>

namespace gwtools {

// The source of the program of that name and kind; empty when the chain has none.
std::string FilterProgramSource(const std::string& name, bool vertex);
// Its byte code; false (with the reason) for an unknown name or a failed assembly.
bool AssembleFilterProgram(const std::string& name, bool vertex, std::string* bytes, std::string* error);

}  // namespace gwtools
