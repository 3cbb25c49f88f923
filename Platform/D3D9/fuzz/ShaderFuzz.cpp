// Fuzz harness: shader byte code from outside, as token arrays of the length given,
// measured and translated as a vertex and as a pixel shader. A translation that succeeds
// must have read its program within the length and produce a GLSL main.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9Shader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The tokens in a buffer of their own, so that a read past the length is caught.
  std::vector<DWORD> tokens((size + 3) / 4);
  if (size) std::memcpy(tokens.data(), data, size);
  for (DWORD kind : {0xFFFEu, 0xFFFFu}) {
    bool marker = false;
    const std::size_t measured = tokens.empty() ? 0 : d3d9sh::Measure(tokens.data(), size, kind, &marker);
    if (measured > size || measured % 4 != 0) std::abort();
    // The kill-everything reading of a measured program stays within it.
    if (measured && d3d9sh::DiscardsEveryPixel(tokens.data(), measured / 4) && kind != 0xFFFFu) std::abort();
    d3d9sh::Translation t;
    std::string error;
    if (d3d9sh::Translate(tokens.data(), size, kind, &t, &error)) {
      if (measured != size || t.glsl.find("void main()") == std::string::npos) std::abort();
      if (t.vertex != (kind == 0xFFFEu)) std::abort();
      if (!t.vertex && t.glslWithoutAlphaTest.find("void main()") == std::string::npos) std::abort();
    } else if (error.empty()) {
      std::abort();
    }
  }
  return 0;
}
