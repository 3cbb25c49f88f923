// The movie's video renderer: the graph hands it bottom-up BGR24 samples on its
// streaming thread; it turns each one upright into a staging buffer in the texture's
// format (X8R8G8B8 or A1R5G5B5), and the graphics thread copies the newest frame into
// the other of two Direct3D textures (CopyFrame). The staging buffer and the have-frame
// flag are only touched under the renderer's lock.
#pragma once

#include <mutex>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Movie/MovieGraph.h"

namespace Movie {

class CTextureRenderer final : public PFMovie::BaseRenderer {
 public:
  explicit CTextureRenderer(IDirect3DDevice9* device);
  ~CTextureRenderer() override;

  tl_int32 CheckMediaType(const PFMovie::MediaType* type) override;
  tl_int32 SetMediaType(const PFMovie::MediaType* type) override;
  tl_int32 DoRenderSample(const PFMovie::MediaSample* sample) override;

  // Graphics thread: the newest frame in the other texture (no new reference); null when
  // there is no frame yet or the lock fails.
  IDirect3DTexture9* CopyFrame();
  // Device loss.
  void ReleaseTextures();
  bool RecreateTextures();

  // Converts bottom-up BGR24 rows into upright rows of the format (22: 32-bit
  // 0xFF000000 | r << 16 | g << 8 | b; 25: 16-bit 0x8000 | r5 << 10 | g5 << 5 | b5);
  // false for any other format.
  static bool ConvertFrame(const tl_uint8* source, tl_uint32 sourcePitch, tl_uint32 width, tl_uint32 height,
                           tl_uint32 format, tl_uint8* dest, tl_uint32 destPitch);

  void SetAllowDynamic(bool allow) { allowDynamic_ = allow ? 1 : 0; }
  bool IsDynamic() const { return dynamic_; }
  bool HasFrame();
  tl_uint32 GetVideoWidth() const { return videoWidth_; }
  tl_uint32 GetVideoHeight() const { return videoHeight_; }
  tl_uint32 GetSourcePitch() const { return sourcePitch_; }
  tl_uint32 GetTextureFormat() const { return format_; }
  tl_uint32 GetTexturePitch() const { return texturePitch_; }
  tl_uint32 GetTextureWidth() const { return textureWidth_; }
  tl_uint32 GetTextureHeight() const { return textureHeight_; }

 private:
  // Steps 2 and 3 of texture creation: the two textures, the pitch, the staging buffer.
  tl_int32 CreateTextures();

  IDirect3DDevice9* device_;
  IDirect3DTexture9* textures_[2] = {nullptr, nullptr};
  tl_uint32 current_ = 0;
  std::vector<tl_uint8> staging_;
  bool haveFrame_ = false;
  bool dynamic_ = false;
  tl_uint32 allowDynamic_ = 1;
  tl_uint32 videoWidth_ = 0;
  tl_uint32 videoHeight_ = 0;
  tl_uint32 sourcePitch_ = 0;
  tl_uint32 format_ = 0;
  tl_uint32 texturePitch_ = 0;
  tl_uint32 textureWidth_ = 0;
  tl_uint32 textureHeight_ = 0;
  PFMovie::MediaType accepted_;
  std::mutex lock_;
};

}  // namespace Movie
