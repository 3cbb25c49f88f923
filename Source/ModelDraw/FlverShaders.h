// The project's own shader programs of the FLVER materials, assembled from Shaders/ at
// build time: the static and skinned vertex shaders (palette from VS c8, view-projection
// VS c0-c3) and the diffuse-textured pixel shader (texel x PS c100 x PS c139). The shader
// step puts them into the shader sets of the FLVER materials.
#pragma once

namespace NS_ZARN {

extern const unsigned int kFlverStaticVertexShader[];
extern const unsigned int kFlverStaticVertexShader_bytes;
extern const unsigned int kFlverSkinnedVertexShader[];
extern const unsigned int kFlverSkinnedVertexShader_bytes;
extern const unsigned int kFlverColDifPixelShader[];
extern const unsigned int kFlverColDifPixelShader_bytes;

}  // namespace NS_ZARN
