/*
 * Converts decoded RGB24 samples into texture-format rows in a staging buffer, then copies that
 * buffer into two Direct3D textures in turn. SetMediaType has to succeed first: it fixes the sizes
 * and creates the textures and the buffer that DoRenderSample and CopyFrame use. Both work under
 * lock_, so CopyFrame does not pick up a half-converted picture.
 */
#include "Source/Movie/MVTextureRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Movie {

CTextureRenderer::CTextureRenderer(IDirect3DDevice9* device) : device_(device) {}

CTextureRenderer::~CTextureRenderer() { ReleaseTextures(); }

tl_int32 CTextureRenderer::CheckMediaType(const PFMovie::MediaType* type) {
  if (!type) return PFMovie::kErrPointer;
  if (type->formatType != PFMovie::kFormatVideoInfo) return PFMovie::kErrInvalidArg;
  if (type->major == PFMovie::kMajorVideo && type->subtype == PFMovie::kSubRGB24) return PFMovie::kOk;
  return PFMovie::kErrFail;
}

tl_int32 CTextureRenderer::SetMediaType(const PFMovie::MediaType* type) {
  const tl_int32 check = CheckMediaType(type);
  if (check != PFMovie::kOk) return check;
  const tl_int32 width = type->width;
  const tl_int32 height = std::abs(type->height);
  if (width <= 0 || height <= 0 || width > PFMovie::kMaxFrameEdge || height > PFMovie::kMaxFrameEdge) {
    return PFMovie::kErrTypeNotAccepted;
  }
  std::lock_guard<std::mutex> lk(lock_);
  accepted_ = *type;
  videoWidth_ = static_cast<tl_uint32>(width);
  videoHeight_ = static_cast<tl_uint32>(height);
  // RGB24 rows are padded to a multiple of four bytes: a width of 5 has 15 bytes of pixels and a
  // pitch of 16.
  sourcePitch_ = (videoWidth_ * 3 + 3) & ~3u;
  D3DCAPS9 caps = {};
  if (device_) device_->GetDeviceCaps(&caps);
  dynamic_ = allowDynamic_ && (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES);
  textureWidth_ = videoWidth_;
  textureHeight_ = videoHeight_;
  // A device limited to power-of-two sizes gets the next power that fits, so 1280 x 720 becomes
  // 2048 x 1024. With the conditional flag the video's size is kept, but the textures are managed
  // instead of dynamic.
  if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
    if (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) {
      dynamic_ = false;
    } else {
      textureWidth_ = 2;
      while (textureWidth_ < videoWidth_) textureWidth_ *= 2;
      textureHeight_ = 2;
      while (textureHeight_ < videoHeight_) textureHeight_ *= 2;
    }
  }
  return CreateTextures();
}

// Both callers hold lock_, which is not recursive, so this must not take it.
tl_int32 CTextureRenderer::CreateTextures() {
  if (!device_) return PFMovie::kErrFail;
  for (IDirect3DTexture9*& t : textures_) {
    if (t) t->Release();
    t = nullptr;
  }
  if (dynamic_) {
    if (device_->CreateTexture(textureWidth_, textureHeight_, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                               &textures_[0], nullptr) < 0) {
      // If the first dynamic texture is refused, both are created as managed ones below; if only
      // the second is refused, the call fails.
      dynamic_ = false;
    } else if (device_->CreateTexture(textureWidth_, textureHeight_, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8,
                                      D3DPOOL_DEFAULT, &textures_[1], nullptr) < 0) {
      return PFMovie::kErrFail;
    }
  }
  if (!dynamic_) {
    for (IDirect3DTexture9*& t : textures_) {
      if (t) t->Release();
      t = nullptr;
      if (device_->CreateTexture(textureWidth_, textureHeight_, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t, nullptr) <
          0) {
        return PFMovie::kErrFail;
      }
    }
  }
  // The driver chooses the pitch, so a texture is locked just to read it. The staging rows use the
  // same pitch, which lets CopyFrame copy them row by row without converting.
  D3DLOCKED_RECT locked = {};
  if (textures_[current_]->LockRect(0, &locked, nullptr, dynamic_ ? D3DLOCK_DISCARD : 0) < 0) return PFMovie::kErrFail;
  textures_[current_]->UnlockRect(0);
  texturePitch_ = static_cast<tl_uint32>(locked.Pitch);
  staging_.assign(static_cast<size_t>(videoHeight_) * texturePitch_, 0);
  D3DSURFACE_DESC desc = {};
  textures_[current_]->GetLevelDesc(0, &desc);
  if (desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_A1R5G5B5) return PFMovie::kErrTypeNotAccepted;
  format_ = desc.Format;
  return PFMovie::kOk;
}

bool CTextureRenderer::ConvertFrame(const tl_uint8* source, tl_uint32 sourcePitch, tl_uint32 width,
                                    tl_uint32 height, tl_uint32 format, tl_uint8* dest, tl_uint32 destPitch) {
  if (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A1R5G5B5) return false;
  for (tl_uint32 i = 0; i < height; ++i) {
    const tl_uint8* src = source + static_cast<size_t>(i) * sourcePitch;
    // The first source row is the picture's bottom line: with a height of 720, row 0 lands in row
    // 719.
    tl_uint8* row = dest + static_cast<size_t>(height - 1 - i) * destPitch;
    for (tl_uint32 x = 0; x < width; ++x) {
      const tl_uint32 b = src[x * 3], g = src[x * 3 + 1], r = src[x * 3 + 2];
      if (format == D3DFMT_X8R8G8B8) {
        const tl_uint32 v = 0xFF000000u | r << 16 | g << 8 | b;
        std::memcpy(row + x * 4, &v, 4);
      } else {
        // Keeps the top five bits of each channel: r 255, g 128, b 0 become 31, 16, 0 and give
        // 0xFE00.
        const tl_uint16 v = static_cast<tl_uint16>(0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        std::memcpy(row + x * 2, &v, 2);
      }
    }
  }
  return true;
}

tl_int32 CTextureRenderer::DoRenderSample(const PFMovie::MediaSample* sample) {
  if (!sample) return PFMovie::kErrPointer;
  std::lock_guard<std::mutex> lk(lock_);
  // A sample too short for the accepted frame, or of another type, is not converted.
  if (!sample->data || staging_.empty() ||
      sample->size < static_cast<size_t>(videoHeight_) * sourcePitch_) {
    return PFMovie::kErrFail;
  }
  // A sample without a type is taken to be of the accepted one. A rejection here leaves the
  // previous frame in the staging buffer.
  const PFMovie::MediaType* type = sample->type;
  if (type && (type->major != accepted_.major || type->subtype != accepted_.subtype ||
               type->width != accepted_.width || type->height != accepted_.height)) {
    return PFMovie::kErrFail;
  }
  const tl_uint32 bytesPerPixel = format_ == D3DFMT_X8R8G8B8 ? 4 : 2;
  if (texturePitch_ < videoWidth_ * bytesPerPixel) return PFMovie::kErrFail;
  if (!ConvertFrame(sample->data, sourcePitch_, videoWidth_, videoHeight_, format_, staging_.data(), texturePitch_)) {
    return PFMovie::kErrFail;
  }
  haveFrame_ = true;
  return PFMovie::kOk;
}

bool CTextureRenderer::HasFrame() {
  std::lock_guard<std::mutex> lk(lock_);
  return haveFrame_;
}

IDirect3DTexture9* CTextureRenderer::CopyFrame() {
  std::lock_guard<std::mutex> lk(lock_);
  if (!haveFrame_) return nullptr;
  const tl_uint32 next = current_ ^ 1u;
  IDirect3DTexture9* texture = textures_[next];
  if (!texture) return nullptr;
  // Switched before the lock, so after a failed lock the next call tries the other texture.
  current_ = next;
  D3DLOCKED_RECT locked = {};
  if (texture->LockRect(0, &locked, nullptr, dynamic_ ? D3DLOCK_DISCARD : 0) < 0) return nullptr;
  // This lock's pitch may differ from the one read at creation, so the shorter one limits the
  // copy.
  const size_t row = std::min<size_t>(texturePitch_, static_cast<size_t>(locked.Pitch));
  for (tl_uint32 y = 0; y < videoHeight_; ++y) {
    std::memcpy(static_cast<tl_uint8*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                staging_.data() + static_cast<size_t>(y) * texturePitch_, row);
  }
  if (texture->UnlockRect(0) < 0) return nullptr;
  return texture;
}

// Direct3D 9 cannot reset a device while default-pool textures exist, so dynamic ones must be
// released first. The cleared pointers make CopyFrame return null until the textures are created
// again.
void CTextureRenderer::ReleaseTextures() {
  for (IDirect3DTexture9*& t : textures_) {
    if (t) t->Release();
    t = nullptr;
  }
}

bool CTextureRenderer::RecreateTextures() {
  ReleaseTextures();
  if (videoWidth_ == 0) return false;
  std::lock_guard<std::mutex> lk(lock_);
  return CreateTextures() == PFMovie::kOk;
}

}  // namespace Movie
