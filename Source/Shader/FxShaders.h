// The project's own effect shader programs, assembled from Shaders/ at build time: the
// billboards' vertex shader (48-byte billboard vertex, view-projection in VS c8-c11 of
// the effects' view-clip set) and pixel shader (texel x vertex colour).
#pragma once

namespace NS_ZARN {

extern const unsigned int kFxBillboardVertexShader[];
extern const unsigned int kFxBillboardVertexShader_bytes;
extern const unsigned int kFxBillboardPixelShader[];
extern const unsigned int kFxBillboardPixelShader_bytes;

}  // namespace NS_ZARN
