/*
 * Makes Direct3D 9 textures from bytes in memory. The two creation functions at the end look at
 * the first four bytes: a pack goes through a local pack builder, which finds the record, decodes
 * the payload if needed and hands it to D3DX, after which an engine texture adopts the result;
 * other data goes straight to D3DX and is wrapped. A builder needs its data before Build, and
 * TakeTexture reports what the last Build left. Builders keep a pointer to the caller's bytes and
 * no copy, so those bytes must outlive their use.
 */
#include "ClassLibrary/Core/Graphics/TLTextureBuilder.h"

#include <cstring>

#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"
#include "ClassLibrary/Core/Compression/TLSimpleDecompressionUtility.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/D3D9/D3D9.h"

namespace TLGR {

namespace {

// Reading byte by byte works at any alignment, which matters because names and extra blocks can
// put records at odd offsets. The bytes 10 01 00 00 (hex) give 0x110, or 272.
tl_uint32 Load32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}

constexpr tl_uint32 kPackCompressed = 0x01;    // header byte 15
constexpr tl_uint32 kRecordCompressed = 0x02;  // record byte 11
// Deflate, the only method the registry offers, expands at most 1032 times: a declared
// size beyond that cannot come from the bytes given.
constexpr tl_uint64 kMaxExpansion = 1032;
constexpr tl_uint64 kExpansionSlack = 1024;

// Bounds the size a payload declares before memory is allocated for it. Ten compressed bytes allow
// at most 10 * 1032 + 1024 = 11344 decoded bytes. The product is computed in 64 bits, so a large
// compressed size cannot wrap it.
bool DecodedSizeFits(tl_uint64 decoded, tl_uint32 compressed) {
  return decoded != 0 && decoded <= compressed * kMaxExpansion + kExpansionSlack;
}

// 48 when the pack is compressed, because the descriptor sits between header and records,
// otherwise 16.
tl_uint32 FirstRecordOffset(const tl_uint8* pack) {
  return (pack[15] & kPackCompressed) ? TLTextureBuilder_TPF::kHeaderSize + TLTextureBuilder_TPF::kDescriptorSize
                                      : TLTextureBuilder_TPF::kHeaderSize;
}

D3DFORMAT FormatOf(tl_uint32 code) { return static_cast<D3DFORMAT>(TLTexturePackFormatToD3DFormat(code)); }

}  // namespace

// Several codes share a format (0, 30 and 32 are all D3DFMT_DXT1), so the mapping cannot be turned
// round.
tl_uint32 TLTexturePackFormatToD3DFormat(tl_uint32 code) {
  static const tl_uint32 kTable[35] = {
      D3DFMT_DXT1,     D3DFMT_UNKNOWN, D3DFMT_DXT2,          D3DFMT_DXT3,     D3DFMT_DXT4,
      D3DFMT_DXT5,     D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,     D3DFMT_R5G6B5,   D3DFMT_A8R8G8B8,
      D3DFMT_R8G8B8,   D3DFMT_X1R5G5B5, D3DFMT_P8,           D3DFMT_A8P8,     D3DFMT_UNKNOWN,
      D3DFMT_UNKNOWN,  D3DFMT_A8,       D3DFMT_CxV8U8,       D3DFMT_V8U8,     D3DFMT_A8L8,
      D3DFMT_A32B32G32R32F, D3DFMT_R32F, D3DFMT_A16B16G16R16F, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN,
      D3DFMT_UNKNOWN,  D3DFMT_L8,       D3DFMT_UNKNOWN,      D3DFMT_UNKNOWN,  D3DFMT_UNKNOWN,
      D3DFMT_DXT1,     D3DFMT_DXT5,     D3DFMT_DXT1,         D3DFMT_DXT5,     D3DFMT_X8R8G8B8,
  };
  return code < 35 ? kTable[code] : static_cast<tl_uint32>(D3DFMT_UNKNOWN);
}

// ---- single image files ----

TLTextureBuilder_PNG::~TLTextureBuilder_PNG() {
  if (texture_) texture_->Release();
}

bool TLTextureBuilder_PNG::Build(TLDrawDevice* device, tl_uint32, tl_uint32, tl_uint32) {
  // Dropping the earlier texture first means a failed build leaves null and not a stale texture.
  if (texture_) {
    texture_->Release();
    texture_ = nullptr;
  }
  // The result TakeTexture reports is this build's.
  result_ = false;
  if (!device || !device->GetD3DDevice() || !data_) return false;
  IDirect3DTexture9* made = nullptr;
  if (D3DXCreateTextureFromFileInMemory(device->GetD3DDevice(), data_, size_, &made) < 0) return false;
  texture_ = made;
  result_ = true;
  return true;
}

// The pointer is handed out without an added reference. It stays valid only until the next Build
// or the builder's end, unless the receiver adds its own.
bool TLTextureBuilder_PNG::TakeTexture(IDirect3DBaseTexture9** texture, tl_uint32* word) {
  if (texture) *texture = texture_;
  if (word) *word = 0;
  return result_;
}

// ---- texture packs ----

TLTextureBuilder_TPF::TLTextureBuilder_TPF(TLKR::TLAllocator* allocator)
    : allocator_(allocator ? allocator : TLGfxDefaultAllocator()) {}

// The result of SetData is not reported here; a refused pack shows as a texture count of 0.
TLTextureBuilder_TPF::TLTextureBuilder_TPF(const void* pack, tl_uint32 size, TLKR::TLAllocator* allocator)
    : TLTextureBuilder_TPF(allocator) {
  SetData(pack, size);
}

TLTextureBuilder_TPF::~TLTextureBuilder_TPF() {
  // With keep_ set, the builder's reference outlives it and belongs to whoever took the pointer.
  // The flag matters only here: a further Build still releases the earlier texture.
  if (!keep_) ReleaseTexture();
  DestroyDecompressor();
}

void TLTextureBuilder_TPF::ReleaseTexture() {
  if (texture_) texture_->Release();
  texture_ = nullptr;
}

void TLTextureBuilder_TPF::DestroyDecompressor() {
  if (decompressor_) TLDelete(decompressor_);
  decompressor_ = nullptr;
}

bool TLTextureBuilder_TPF::IsTPF(const void* data, tl_uint32 size) {
  if (!data || size < kHeaderSize) return false;
  const tl_uint8* p = static_cast<const tl_uint8*>(data);
  // Comparing four bytes includes the terminator of the literal, so the fourth byte of the pack
  // must be zero.
  return std::memcmp(p, "TPF", 4) == 0 && p[12] == 0;
}

// Records vary in length through their extra blocks, so the index cannot be multiplied out and the
// walk starts at the first record. In an uncompressed pack whose record 0 has one block of 12
// bytes, record 1 is at 16 + 20 + 8 + 12 = 56.
const tl_uint8* TLTextureBuilder_TPF::FindRecord(const void* pack, tl_uint32 size, tl_uint32 index) {
  if (!IsTPF(pack, size)) return nullptr;
  const tl_uint8* p = static_cast<const tl_uint8*>(pack);
  if (index >= Load32(p + 8)) return nullptr;
  // 64 bits keep the sums below from wrapping when a block declares a length near the 32-bit
  // limit.
  tl_uint64 at = FirstRecordOffset(p);
  for (tl_uint32 i = 0;; ++i) {
    // The whole record must fit before any of it is read. This also ends the walk when the header
    // declares far more textures than the bytes hold.
    if (at + kRecordSize > size) return nullptr;
    if (i == index) return p + at;
    const tl_uint32 blocks = Load32(p + at + 16);
    at += kRecordSize;
    for (tl_uint32 b = 0; b < blocks; ++b) {
      // Only the block's word and length need to fit here; data that runs past the end is caught
      // by the next check, before anything else is read.
      if (at + 8 > size) return nullptr;
      at += 8 + static_cast<tl_uint64>(Load32(p + at + 4));
    }
  }
}

// A pack that fails the header test leaves the current one in place, while a compressed pack
// without a usable decompressor clears it. Neither the index nor a texture already built changes.
bool TLTextureBuilder_TPF::SetData(const void* pack, tl_uint32 size) {
  if (!IsTPF(pack, size)) return false;
  pack_ = static_cast<const tl_uint8*>(pack);
  size_ = size;
  // A decompressor from an earlier pack may remain here; Build uses it only when the current
  // pack's flag asks for it.
  if (!(pack_[15] & kPackCompressed)) return true;
  DestroyDecompressor();
  if (size_ >= kHeaderSize + kDescriptorSize) {
    TLCM::TLCompressionParameter descriptor;
    std::memcpy(descriptor.bytes, pack_ + kHeaderSize, kDescriptorSize);
    decompressor_ = TLCM::CreateDecompressor(&descriptor, TLGfxDefaultAllocator());
  }
  if (decompressor_) return true;
  pack_ = nullptr;
  size_ = 0;
  return false;
}

// This is the count the header declares; FindRecord still has to confirm that a given record
// exists.
tl_uint32 TLTextureBuilder_TPF::GetTextureCount() const { return pack_ ? Load32(pack_ + 8) : 0; }

const char* TLTextureBuilder_TPF::GetTextureName() const {
  const tl_uint8* record = FindRecord(index_);
  if (!record) return nullptr;
  const tl_uint32 at = Load32(record + 12);
  // The first test keeps size_ - at from wrapping, and the search proves that the name ends inside
  // the pack. The returned pointer points into the pack's bytes.
  if (at >= size_ || !std::memchr(pack_ + at, 0, size_ - at)) return nullptr;
  return reinterpret_cast<const char*>(pack_ + at);
}

// The answer swaps two of the stored types: a record's 1 (cube) is reported as 2, and its 2
// (volume) as 1. Build tests the stored byte, so the two numberings must not be mixed.
tl_int32 TLTextureBuilder_TPF::GetTextureType() const {
  const tl_uint8* record = FindRecord(index_);
  if (!record) return -1;
  switch (record[9]) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    default: return -1;
  }
}

// The payload starts with its decoded size in four bytes, followed by the compressed data. A
// length of 104 therefore leaves 100 compressed bytes. On success the caller owns the buffer and
// frees it through allocator_.
tl_uint8* TLTextureBuilder_TPF::DecodePackPayload(const tl_uint8* payload, tl_uint32 size, tl_uint32* decoded) {
  if (size < 4) return nullptr;
  const tl_uint32 want = Load32(payload);
  if (!DecodedSizeFits(want, size - 4)) return nullptr;
  tl_uint8* buffer = static_cast<tl_uint8*>(allocator_->AllocateAligned(want, 16));
  if (!buffer) return nullptr;
  TLCM::TLCompressionSizeInfo info;
  // Status 0 alone is not enough: when the decompressor can report its size, that must equal the
  // declared one, or a short result would pass as complete.
  if (decompressor_->Decompress(buffer, want, payload + 4, size - 4) != 0 ||
      (decompressor_->GetSizeInfo(&info) && info.GetUncompressedSize() != want)) {
    allocator_->Free(buffer);
    return nullptr;
  }
  *decoded = want;
  return buffer;
}

tl_uint8* TLTextureBuilder_TPF::DecodeStreamPayload(const tl_uint8* payload, tl_uint32 size, tl_uint32* decoded) {
  TLCM::TLSimpleDecompressionUtility stream(nullptr);
  if (!stream.OpenMemory(payload, size, nullptr)) return nullptr;
  const tl_uint32 want = stream.GetUncompressedSize();
  tl_uint8* buffer = nullptr;
  if (DecodedSizeFits(want, size)) buffer = static_cast<tl_uint8*>(allocator_->AllocateAligned(want, 16));
  // Starting at -1 sends a refused size, a failed allocation and a refused buffer through the same
  // cleanup as a decoding error.
  tl_int32 status = -1;
  if (buffer && stream.SetOutputBuffer(buffer, want)) {
    // Process answers 0 while there is more to do; of the other answers, only 1 is accepted as
    // finished.
    do {
      status = stream.Process(0);
    } while (status == 0);
  }
  stream.Close();
  if (status != 1) {
    if (buffer) allocator_->Free(buffer);
    return nullptr;
  }
  *decoded = want;
  return buffer;
}

bool TLTextureBuilder_TPF::Build(TLDrawDevice* device, tl_uint32, tl_uint32, tl_uint32) {
  // The earlier texture goes first: a build that fails leaves no texture to hand out.
  ReleaseTexture();
  const tl_uint8* record = IsTPF(pack_, size_) ? FindRecord(index_) : nullptr;
  if (!record || !device || !device->GetD3DDevice() || !allocator_) return false;
  const D3DFORMAT format = FormatOf(record[8]);
  const tl_uint32 offset = Load32(record), length = Load32(record + 4);
  // Subtracting avoids a sum that could wrap. With 1000 bytes and offset 900, a length of 200
  // fails because 200 > 100.
  if (offset > size_ || length > size_ - offset) return false;
  const tl_uint8* payload = pack_ + offset;
  tl_uint32 payloadSize = length;
  tl_uint8* decoded = nullptr;
  // The pack's flag takes precedence over the record's, so a payload is decoded at most once.
  if (pack_[15] & kPackCompressed) {
    if (!decompressor_) return false;
    decoded = DecodePackPayload(payload, length, &payloadSize);
    if (!decoded) return false;
  } else if (record[11] & kRecordCompressed) {
    decoded = DecodeStreamPayload(payload, length, &payloadSize);
    if (!decoded) return false;
  }
  if (decoded) payload = decoded;

  // The byte is signed so that D3DX's special values survive the widening: 0xFF becomes
  // 0xFFFFFFFF, which is D3DX_DEFAULT, and 0xFD becomes D3DX_FROM_FILE.
  const UINT mips = static_cast<UINT>(static_cast<tl_int32>(static_cast<tl_int8>(record[10])));
  IDirect3DDevice9* d3d = device->GetD3DDevice();
  // A failure code to start with, so a type that matches neither branch ends as a failed build.
  HRESULT hr = D3DERR_NOTAVAILABLE;
  if (record[9] == 1) {
    IDirect3DCubeTexture9* cube = nullptr;
    hr = D3DXCreateCubeTextureFromFileInMemoryEx(d3d, payload, payloadSize, D3DX_DEFAULT, mips, 0, format,
                                                 D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                 &cube);
    if (hr >= 0) texture_ = cube;
  } else if (record[9] == 0) {
    IDirect3DTexture9* flat = nullptr;
    // D3DX_DEFAULT_NONPOW2 keeps the image's own width and height, where D3DX_DEFAULT would round
    // them up to powers of two.
    hr = D3DXCreateTextureFromFileInMemoryEx(d3d, payload, payloadSize, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2,
                                             mips, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             nullptr, nullptr, &flat);
    if (hr >= 0) texture_ = flat;
  }
  // Volume records (type 2) and unknown types make nothing and so fail, rather than
  // report a texture that is not there.
  if (decoded) allocator_->Free(decoded);
  return hr >= 0 && texture_;
}

bool TLTextureBuilder_TPF::TakeTexture(IDirect3DBaseTexture9** texture, tl_uint32* word) {
  if (texture) *texture = texture_;
  if (word) *word = 0;
  return texture_ != nullptr;
}

// ---- from any file in memory ----

namespace {

// Texture 0 of a pack when its type query answers `type`, made by a TPF builder.
template <class T>
T* FromPack(TLDrawDevice* device, const void* data, tl_uint32 size, TLKR::TLAllocator* allocator, tl_int32 type) {
  // The builder is local and keep_ stays false, so its reference is dropped on return; the engine
  // texture must hold its own by then.
  TLTextureBuilder_TPF builder(allocator);
  if (!builder.SetData(data, size) || builder.GetTextureCount() == 0) return nullptr;
  builder.SetIndex(0);
  // Checking the type first avoids decoding a payload of the wrong kind.
  if (builder.GetTextureType() != type || !builder.Build(device)) return nullptr;
  T* texture = T::Create(device, allocator);
  if (texture && !texture->Build(&builder)) {
    texture->ReleaseReference();
    texture = nullptr;
  }
  return texture;
}

}  // namespace

TLTexture2D* TLCreateTexture2DFromMemory(TLDrawDevice* device, const void* data, tl_uint32 size,
                                         TLKR::TLAllocator* allocator) {
  if (!device || !device->GetD3DDevice() || !data) return nullptr;
  // Once the magic matches there is no falling back to D3DX: a damaged pack, or one whose first
  // texture is not 2D, gives null.
  if (size >= 4 && std::memcmp(data, "TPF", 4) == 0) return FromPack<TLTexture2D>(device, data, size, allocator, 0);
  IDirect3DTexture9* made = nullptr;
  if (D3DXCreateTextureFromFileInMemoryEx(device->GetD3DDevice(), data, size, D3DX_DEFAULT_NONPOW2,
                                          D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                          D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &made) < 0) {
    return nullptr;
  }
  TLTexture2D* texture = TLTexture2D::Create(device, allocator);
  if (texture && !texture->Wrap(made)) {
    texture->ReleaseReference();
    texture = nullptr;
  }
  // Drops the reference from creation whether or not the wrapper was made, so on success the
  // wrapper must hold its own and on failure the Direct3D texture goes away.
  made->Release();
  return texture;
}

TLTextureCube* TLCreateTextureCubeFromMemory(TLDrawDevice* device, const void* data, tl_uint32 size,
                                             TLKR::TLAllocator* allocator) {
  if (!device || !device->GetD3DDevice() || !data) return nullptr;
  // The 2 is GetTextureType's answer for a cube, not the type byte stored in the record, which is
  // 1.
  if (size >= 4 && std::memcmp(data, "TPF", 4) == 0) return FromPack<TLTextureCube>(device, data, size, allocator, 2);
  IDirect3DCubeTexture9* made = nullptr;
  if (D3DXCreateCubeTextureFromFileInMemoryEx(device->GetD3DDevice(), data, size, D3DX_DEFAULT, D3DX_FROM_FILE, 0,
                                              D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                              nullptr, nullptr, &made) < 0) {
    return nullptr;
  }
  TLTextureCube* texture = TLTextureCube::Create(device, allocator);
  if (texture && !texture->Wrap(made)) {
    texture->ReleaseReference();
    texture = nullptr;
  }
  made->Release();
  return texture;
}

}  // namespace TLGR
