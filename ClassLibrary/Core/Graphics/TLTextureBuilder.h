// Texture builders: a texture made from a file in memory, either a single image file
// that D3DX reads (PNG, DDS) or one texture of a TPF texture pack, the engine's
// container of named textures. TLTexture2D::Build / TLTextureCube::Build adopt what a
// builder made; TLCreateTexture2DFromMemory and TLCreateTextureCubeFromMemory do both
// steps for either kind of file.
//
// TPF pack (little-endian): a 16-byte header ("TPF\0", a word, the texture count, a
// byte that must be 0, two bytes, the flags byte: bit 0 = payloads compressed with the
// method of the 32-byte descriptor that follows the header); then one 20-byte record
// per texture (payload offset and size, format code, type 0 2D / 1 cube / 2 volume,
// mip count, flags: bit 1 = the payload is a compressed container; name offset, extra
// block count), each followed by its extra blocks (a word, a byte length, the bytes).
// Every offset, size and count is checked against the pack's bytes before it is used.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

class IDirect3DBaseTexture9;

namespace TLKR {
class TLAllocator;
}
namespace TLCM {
class TLDecompressor;
}

namespace TLGR {

class TLDrawDevice;
class TLTexture2D;
class TLTextureCube;

// The Direct3D format of a pack's format code (D3DFMT_UNKNOWN, 0: the image's own).
tl_uint32 TLTexturePackFormatToD3DFormat(tl_uint32 code);

class TLTextureBuilder {
 public:
  virtual ~TLTextureBuilder() {}
  virtual bool Build(TLDrawDevice* device, tl_uint32 reserved0, tl_uint32 reserved1, tl_uint32 reserved2) = 0;
  bool Build(TLDrawDevice* device) { return Build(device, 0, 0, 0); }
  // Hands out the made texture (null when none); the builder keeps its own reference.
  // True when the last build made it.
  virtual bool TakeTexture(IDirect3DBaseTexture9** texture, tl_uint32* word) = 0;
  virtual tl_uint32 Reserved() { return 0; }
};

class TLTextureBuilder_PNG : public TLTextureBuilder {
 public:
  TLTextureBuilder_PNG() {}
  TLTextureBuilder_PNG(const void* data, tl_uint32 size) : data_(data), size_(size) {}
  ~TLTextureBuilder_PNG() override;
  TLTextureBuilder_PNG(const TLTextureBuilder_PNG&) = delete;
  TLTextureBuilder_PNG& operator=(const TLTextureBuilder_PNG&) = delete;
  using TLTextureBuilder::Build;
  bool Build(TLDrawDevice* device, tl_uint32, tl_uint32, tl_uint32) override;
  bool TakeTexture(IDirect3DBaseTexture9** texture, tl_uint32* word) override;

 private:
  IDirect3DBaseTexture9* texture_ = nullptr;
  const void* data_ = nullptr;
  tl_uint32 size_ = 0;
  tl_uint32 word_ = 0;
  bool result_ = false;
};

class TLTextureBuilder_TPF : public TLTextureBuilder {
 public:
  static constexpr tl_uint32 kHeaderSize = 16;
  static constexpr tl_uint32 kDescriptorSize = 32;
  static constexpr tl_uint32 kRecordSize = 20;

  explicit TLTextureBuilder_TPF(TLKR::TLAllocator* allocator = nullptr);
  TLTextureBuilder_TPF(const void* pack, tl_uint32 size, TLKR::TLAllocator* allocator = nullptr);
  ~TLTextureBuilder_TPF() override;
  TLTextureBuilder_TPF(const TLTextureBuilder_TPF&) = delete;
  TLTextureBuilder_TPF& operator=(const TLTextureBuilder_TPF&) = delete;

  // The magic and a zero byte 12, within the size given.
  static bool IsTPF(const void* data, tl_uint32 size);
  // The record of a texture, or null: no pack, no textures, an index not below the
  // count, or records and extra blocks that run past the pack's bytes.
  static const tl_uint8* FindRecord(const void* pack, tl_uint32 size, tl_uint32 index);
  const tl_uint8* FindRecord(tl_uint32 index) const { return FindRecord(pack_, size_, index); }

  bool SetData(const void* pack, tl_uint32 size);
  void SetIndex(tl_uint32 index) { index_ = index; }
  tl_uint32 GetIndex() const { return index_; }
  // The number of textures of the pack (0 without one).
  tl_uint32 GetTextureCount() const;
  // The current texture's name, or null when the record or a terminated name inside the
  // pack is missing.
  const char* GetTextureName() const;
  // 0 2D, 2 cube, 1 volume; -1 for another type or a missing pack or record.
  tl_int32 GetTextureType() const;
  void SetKeepTexture(bool keep) { keep_ = keep; }

  using TLTextureBuilder::Build;
  bool Build(TLDrawDevice* device, tl_uint32, tl_uint32, tl_uint32) override;
  bool TakeTexture(IDirect3DBaseTexture9** texture, tl_uint32* word) override;

 private:
  void ReleaseTexture();
  void DestroyDecompressor();
  // The decoded payload in a buffer of the builder's allocator, or null.
  tl_uint8* DecodePackPayload(const tl_uint8* payload, tl_uint32 size, tl_uint32* decoded);
  tl_uint8* DecodeStreamPayload(const tl_uint8* payload, tl_uint32 size, tl_uint32* decoded);

  const tl_uint8* pack_ = nullptr;
  tl_uint32 size_ = 0;
  tl_uint32 word_ = 0;
  bool keep_ = false;
  IDirect3DBaseTexture9* texture_ = nullptr;
  TLKR::TLAllocator* allocator_ = nullptr;
  tl_uint8 state_[20] = {};
  tl_uint32 index_ = 0;
  TLCM::TLDecompressor* decompressor_ = nullptr;
};

// A new texture from a file in memory (a TPF pack's texture 0 of the right type, or an
// image file), or null.
TLTexture2D* TLCreateTexture2DFromMemory(TLDrawDevice* device, const void* data, tl_uint32 size,
                                         TLKR::TLAllocator* allocator);
TLTextureCube* TLCreateTextureCubeFromMemory(TLDrawDevice* device, const void* data, tl_uint32 size,
                                             TLKR::TLAllocator* allocator);

}  // namespace TLGR
