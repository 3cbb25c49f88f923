/*
 * Wraps Direct3D 9 textures, surfaces, buffers, declarations, shaders and queries in
 * reference-counted engine objects. The factory makes an empty wrapper bound to a device; a later
 * create, wrap, attach or build call gives it the Direct3D object, held as one COM reference.
 * Objects that Direct3D will not carry across a device reset register with the device: the lost
 * callback drops the COM references but keeps size, format and usage, and the reset callback
 * rebuilds from those fields. Managed-pool objects and wrapped ones are not registered. A
 * render-target texture also owns an array of level surfaces, which it releases and attaches again
 * itself, so pointers to those surfaces stay valid across a reset.
 */
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"

#include <cstring>

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGraphicsFormat.h"
#include "ClassLibrary/Core/Graphics/TLGraphicsThreadMemCopy.h"
#include "ClassLibrary/Core/Graphics/TLTextureBuilder.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Window/Win32Window.h"

namespace TLGR {

// ---- base ----------------------------------------------------------------------------

void TLGPUResource::ReleaseObject() {
  // The member is cleared before Release is called, so it never points at an object whose
  // reference has already been given up. Calling this on an empty wrapper does nothing, which lets
  // the create, wrap and lost paths use it freely.
  if (!object_) return;
  IUnknown9* o = object_;
  object_ = nullptr;
  o->Release();
}

// Looks for this object's address in the device's shadow bindings, so the answer reflects what
// went through the cached setters and not what Direct3D itself reports. Reading those private
// arrays relies on the friend declaration in TLDrawDevice.
bool TLGPUResource::IsBound(TLDrawDevice* d) const {
  const void* self = this;
  auto in = [self](auto* const* slots, int n) {
    for (int i = 0; i < n; ++i) {
      if (slots[i] == self) return true;
    }
    return false;
  };
  switch (GetKind()) {
    case kTLKindVertexBuffer: return in(d->streams_, 16);
    case kTLKindIndexBuffer: return d->indices_ == self;
    // A surface can be bound in two ways, as one of the four colour targets or as the
    // depth-stencil surface, so both places are searched.
    case kTLKindSurface: return in(d->renderTargets_, 4) || d->depthStencil_ == self;
    case kTLKindVertexDeclaration: return d->declaration_ == self;
    case kTLKindVertexShader: return d->vertexShader_ == self;
    case kTLKindPixelShader: return d->pixelShader_ == self;
    case kTLKindTexture2D: case kTLKindTextureCube: case kTLKindTextureLine:
      return in(d->textures_, static_cast<int>(kTLSamplerCount));
    // Kinds without a binding slot in the device, such as queries, are reported as not bound.
    default: return false;
  }
}

// ---- textures ------------------------------------------------------------------------

TLTextureBase::~TLTextureBase() { TLClearReferenceSlot(companion_); }

// Gives a borrowed pointer with no reference added. It is null before creation and also between
// device loss and a successful rebuild.
IDirect3DBaseTexture9* TLTextureBase::GetBaseTexture() const { return static_cast<IDirect3DBaseTexture9*>(object_); }

// Works from the stored format code and dimensions and does not ask Direct3D, so it still answers
// while the device is lost. A cube passes its width as the edge length.
tl_uint32 TLTextureBase::GetMemorySize() const {
  switch (GetKind()) {
    case kTLKindTextureCube: return TLTextureCubeMemorySize(code_, width_, levels_);
    case kTLKindTextureLine: return TLTextureLineMemorySize(code_, width_, levels_);
    default: return TLTexture2DMemorySize(code_, width_, height_, levels_);
  }
}

// Creates the Direct3D texture and records the dimensions it really got. D3DX may adjust the
// requested size, and a level count of 0 asks for the full mip chain, so width_, height_ and
// levels_ are read back from the result. object_ is overwritten without a release and should be
// empty on entry, as it is after ReleaseObject. On failure no field changes.
bool TLTextureBase::MakeD3DTexture(tl_uint32 width, tl_uint32 height, tl_uint32 levels, tl_uint32 usage,
                                   tl_uint32 format, bool defaultPool) {
  IDirect3DDevice9* device = device_->GetD3DDevice();
  const D3DPOOL pool = defaultPool ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
  D3DSURFACE_DESC desc;
  if (Faces() == 6) {
    IDirect3DCubeTexture9* cube = nullptr;
    if (D3DXCreateCubeTexture(device, width, levels, usage, static_cast<D3DFORMAT>(format), pool, &cube) < 0) {
      return false;
    }
    object_ = cube;
    cube->GetLevelDesc(0, &desc);
    levels_ = cube->GetLevelCount();
  } else {
    IDirect3DTexture9* texture = nullptr;
    if (D3DXCreateTexture(device, width, height, levels, usage, static_cast<D3DFORMAT>(format), pool, &texture) <
        0) {
      return false;
    }
    object_ = texture;
    texture->GetLevelDesc(0, &desc);
    levels_ = texture->GetLevelCount();
  }
  width_ = desc.Width;
  // A line texture is an ordinary 2D texture to Direct3D, so its height is pinned to 1 here
  // whatever the descriptor reports.
  height_ = GetKind() == kTLKindTextureLine ? 1 : desc.Height;
  return true;
}

bool TLTextureBase::CreateTextureImpl(tl_uint32 faces, tl_uint32 width, tl_uint32 height, tl_uint32 code,
                                      tl_uint32 levels, const TLTextureCreateParam* param) {
  (void)faces;
  const tl_uint32 usage = param ? param->usage : 0;
  // Direct3D 9 does not allow dynamic usage in the managed pool, so the dynamic flag also selects
  // the default pool. Default-pool textures must be released before a device reset, hence the
  // registration below; a managed texture is restored by the runtime and needs no callback.
  const bool dynamic = (usage & D3DUSAGE_DYNAMIC) != 0;
  if (!MakeD3DTexture(width, height, levels, usage, TLTextureFormatToD3D(code), dynamic)) return false;
  code_ = code;
  usage_ = usage;
  if (dynamic && !registered_) {
    device_->RegisterDeviceLostHandler(this);
    registered_ = true;
  }
  return true;
}

// Surfaces are stored face by face, with all levels of one face together: with 4 levels, face 2
// level 1 is at index 2 * 4 + 1 = 9. The indices are not checked here and no reference is added. A
// texture that was not made as a render target has no array and gives null.
TLSurface* TLTextureBase::LevelSurface(tl_uint32 face, tl_uint32 level) const {
  return levelSurfaces_ ? levelSurfaces_[face * levels_ + level] : nullptr;
}

// Points each existing TLSurface at the matching level of the current Direct3D texture. At
// creation the caller's info goes to every surface; after a reset useOwnInfo hands each surface
// the info it already keeps, or null if it had none. Stops at the first failure, leaving the
// earlier surfaces attached.
bool TLTextureBase::AttachLevelSurfaces(const TLSurfaceCreateInfo* info, bool useOwnInfo) {
  for (tl_uint32 face = 0; face < Faces(); ++face) {
    for (tl_uint32 level = 0; level < levels_; ++level) {
      TLSurface* s = LevelSurface(face, level);
      const TLSurfaceCreateInfo* i = useOwnInfo ? (s->HasCreateInfo() ? &s->GetCreateInfo() : nullptr) : info;
      const bool ok = Faces() == 6 ? s->AttachCubeFace(static_cast<IDirect3DCubeTexture9*>(object_), face, level, i)
                                   : s->AttachTextureLevel(static_cast<IDirect3DTexture9*>(object_), level, i);
      if (!ok) return false;
    }
  }
  return true;
}

bool TLTextureBase::CreateRenderTargetImpl(tl_uint32 faces, tl_uint32 width, tl_uint32 height,
                                           tl_uint32 surfaceFormat, tl_uint32 levels,
                                           const TLTextureCreateParam* param, const TLSurfaceCreateInfo* info) {
  // Surface formats above 16 are treated as depth-stencil formats, the rest as colour;
  // TLSurface::Create uses the same split. Either usage requires the default pool, which is why
  // MakeD3DTexture gets true below.
  const tl_uint32 usage =
      (param ? param->usage : 0) | (surfaceFormat > 16 ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET);
  if (!MakeD3DTexture(width, height, levels, usage, TLSurfaceFormatToD3D(surfaceFormat), true)) return false;
  code_ = TLSurfaceFormatToTextureFormat(surfaceFormat);
  usage_ = usage;
  // Uses levels_, the count the texture really has, and not the levels argument, which may be 0
  // for a full chain. A cube with 3 levels gets 6 * 3 = 18 surfaces.
  const tl_uint32 count = faces * levels_;
  levelSurfaces_ = static_cast<TLSurface**>(GetAllocator()->Allocate(sizeof(TLSurface*) * count));
  if (!levelSurfaces_) {
    ClearImpl();
    return false;
  }
  // The slots must be null before the loop: if a surface cannot be made part way through,
  // ClearImpl walks the whole array and skips the null ones.
  std::memset(levelSurfaces_, 0, sizeof(TLSurface*) * count);
  for (tl_uint32 i = 0; i < count; ++i) {
    levelSurfaces_[i] = device_->GetFactory()->CreateSurface(device_);
    if (!levelSurfaces_[i]) {
      ClearImpl();
      return false;
    }
  }
  if (!AttachLevelSurfaces(info, false)) {
    ClearImpl();
    return false;
  }
  // Registration comes last, so the lost and reset callbacks can rely on a full array with no null
  // slots. The failure paths above leave an unregistered texture.
  device_->RegisterDeviceLostHandler(this);
  registered_ = true;
  return true;
}

// Makes a texture with the source's size, format, level count and usage, then copies the pixels
// level by level through locks. Both textures must therefore be lockable. Any failed lock clears
// this texture, so no partly filled copy is left behind.
bool TLTextureBase::CreateCopyImpl(const TLTextureBase* source, TLKR::TLAllocator*) {
  if (!source || !source->object_) return false;
  const TLTextureCreateParam param = {{0, 0, 0}, source->usage_};
  if (!CreateTextureImpl(Faces(), source->width_, source->height_, source->code_, source->levels_, &param)) {
    return false;
  }
  const bool blocks = TLIsBlockCompressed(code_);
  for (tl_uint32 face = 0; face < Faces(); ++face) {
    for (tl_uint32 level = 0; level < levels_; ++level) {
      // Rows are counted in lines of memory, and a block-compressed format stores one line per 4
      // pixel rows. For a height of 10, level 0 has (10 + 3) / 4 = 3 block rows; at level 4 the
      // shift gives 0 and the count is raised to 1. An uncompressed level likewise has at least
      // one row.
      tl_uint32 rows = source->height_ >> level;
      rows = blocks ? (rows ? (rows + 3) / 4 : 1) : (rows ? rows : 1);
      D3DLOCKED_RECT from, to;
      bool ok;
      if (Faces() == 6) {
        auto* s = static_cast<IDirect3DCubeTexture9*>(source->object_);
        auto* d = static_cast<IDirect3DCubeTexture9*>(object_);
        const auto f = static_cast<D3DCUBEMAP_FACES>(face);
        ok = s->LockRect(f, level, &from, nullptr, D3DLOCK_READONLY) >= 0;
        // The source is already locked at this point, so it has to be unlocked here when the
        // destination lock fails; the common failure path below does not do it.
        if (ok && d->LockRect(f, level, &to, nullptr, 0) < 0) {
          s->UnlockRect(f, level);
          ok = false;
        }
        if (ok) {
          // Copies whole lines, padding included, in one block. This relies on both textures
          // having the same pitch for the level, which is why the copy is created with the same
          // format, size and usage.
          GraphicsThreadMemCopy(to.pBits, from.pBits, rows * static_cast<tl_uint32>(from.Pitch));
          d->UnlockRect(f, level);
          s->UnlockRect(f, level);
        }
      } else {
        auto* s = static_cast<IDirect3DTexture9*>(source->object_);
        auto* d = static_cast<IDirect3DTexture9*>(object_);
        ok = s->LockRect(level, &from, nullptr, D3DLOCK_READONLY) >= 0;
        if (ok && d->LockRect(level, &to, nullptr, 0) < 0) {
          s->UnlockRect(level);
          ok = false;
        }
        if (ok) {
          GraphicsThreadMemCopy(to.pBits, from.pBits, rows * static_cast<tl_uint32>(from.Pitch));
          d->UnlockRect(level);
          s->UnlockRect(level);
        }
      }
      if (!ok) {
        ClearImpl();
        return false;
      }
    }
  }
  return true;
}

// Drops whatever the texture held, then takes its own reference on the given one; the caller keeps
// its reference. A null argument leaves the texture empty and returns false. The texture is not
// registered with the device, so whoever supplied it has to deal with a device reset.
bool TLTextureBase::WrapImpl(IDirect3DBaseTexture9* texture) {
  ClearImpl();
  if (!texture) return false;
  texture->AddRef();
  object_ = texture;
  D3DSURFACE_DESC desc = {};
  // The descriptor call is not part of the base texture interface, so the resource type decides
  // which cast is valid.
  if (texture->GetType() == D3DRTYPE_CUBETEXTURE) {
    static_cast<IDirect3DCubeTexture9*>(texture)->GetLevelDesc(0, &desc);
  } else {
    static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(0, &desc);
  }
  levels_ = texture->GetLevelCount();
  width_ = desc.Width;
  height_ = desc.Height;
  usage_ = desc.Usage;
  code_ = TLTextureFormatFromD3D(desc.Format);
  return true;
}

// Returns the texture to its empty state and can be called at any stage of a failed creation.
// Unregistering comes first so that the device keeps no handler for an emptied texture.
void TLTextureBase::ClearImpl() {
  if (registered_) {
    device_->UnregisterDeviceLostHandler(this);
    registered_ = false;
  }
  if (levelSurfaces_) {
    // The array length is computed from levels_, so this loop has to run before the fields are
    // zeroed below. A surface that a caller still references outlives the array, and keeps the
    // Direct3D texture alive through its own owner reference.
    for (tl_uint32 i = 0; i < Faces() * levels_; ++i) {
      if (levelSurfaces_[i]) levelSurfaces_[i]->ReleaseReference();
    }
    GetAllocator()->Free(levelSurfaces_);
    levelSurfaces_ = nullptr;
  }
  ReleaseObject();
  code_ = kTLTextureFormatNone;
  levels_ = width_ = height_ = usage_ = 0;
}

// Level surfaces hold references both to their Direct3D surface and to the texture, so they must
// let go as well: a device reset fails while a default-pool resource is still alive. The TLSurface
// objects, the sizes, the format code and the usage stay in place for OnDeviceReset.
void TLTextureBase::OnDeviceLost() {
  if (levelSurfaces_) {
    for (tl_uint32 i = 0; i < Faces() * levels_; ++i) levelSurfaces_[i]->ReleaseD3D();
  }
  ReleaseObject();
}

// Rebuilds the texture from the fields kept through the loss; pixel contents are not restored
// here. If creation fails, object_ stays null and nothing is reported to the caller.
void TLTextureBase::OnDeviceReset() {
  const tl_uint32 levels = levels_;
  if (levelSurfaces_) {
    // code_ holds a texture format even for a render target, so it is converted back to a surface
    // format before the Direct3D format is looked up.
    const tl_uint32 format = TLSurfaceFormatToD3D(TLTextureFormatToSurfaceFormat(code_));
    if (MakeD3DTexture(width_, height_, levels, usage_, format, true)) AttachLevelSurfaces(nullptr, true);
  } else if (usage_ & D3DUSAGE_DYNAMIC) {
    MakeD3DTexture(width_, height_, levels, usage_, TLTextureFormatToD3D(code_), true);
  }
  // MakeD3DTexture overwrites levels_ with what it read back. The old value is put back because
  // levelSurfaces_ was allocated and is indexed with it.
  levels_ = levels;
}

TLTexture2D* TLTexture2D::Create(TLDrawDevice* device, TLKR::TLAllocator* allocator) {
  return device->GetFactory()->CreateTexture2D(device, allocator);
}

bool TLTexture2D::CreateTexture(tl_uint32 width, tl_uint32 height, tl_uint32 code, tl_uint32 levels,
                                TLKR::TLAllocator*, const TLTextureCreateParam* param) {
  return CreateTextureImpl(1, width, height, code, levels, param);
}

bool TLTexture2D::CreateRenderTarget(tl_uint32 width, tl_uint32 height, tl_uint32 surfaceFormat, tl_uint32 levels,
                                     const TLTextureCreateParam* param, const TLSurfaceCreateInfo* info) {
  return CreateRenderTargetImpl(1, width, height, surfaceFormat, levels, param, info);
}

bool TLTexture2D::Wrap(IDirect3DTexture9* texture) { return WrapImpl(texture); }

// Takes a builder's texture only when its resource type matches, since the derived classes later
// cast object_ to their own interface without checking. A failed build or a wrong type empties
// this texture, so earlier contents are not mistaken for the new result; a null builder leaves it
// untouched.
bool TLTextureBase::AdoptBuilt(TLTextureBuilder* builder, tl_uint32 type) {
  IDirect3DBaseTexture9* made = nullptr;
  tl_uint32 word = 0;
  if (!builder) return false;
  // A builder whose last build failed reports so; whatever it hands out then is not adopted.
  const bool built = builder->TakeTexture(&made, &word);
  if (!built || !made || made->GetType() != type) {
    ClearImpl();
    return false;
  }
  return WrapImpl(made);
}

bool TLTexture2D::Build(TLTextureBuilder* builder) { return AdoptBuilt(builder, D3DRTYPE_TEXTURE); }

// The surface is returned with an added reference that the caller must release. An out-of-range
// level, or a texture not created as a render target, gives null.
TLSurface* TLTexture2D::GetLevelSurface(tl_uint32 level) {
  TLSurface* s = level < levels_ ? LevelSurface(0, level) : nullptr;
  if (s) s->AddReference();
  return s;
}

IDirect3DTexture9* TLTexture2D::GetD3DTexture() const { return static_cast<IDirect3DTexture9*>(object_); }

TLTextureCube* TLTextureCube::Create(TLDrawDevice* device, TLKR::TLAllocator* allocator) {
  return device->GetFactory()->CreateTextureCube(device, allocator);
}

bool TLTextureCube::CreateTexture(tl_uint32 edge, tl_uint32 code, tl_uint32 levels, TLKR::TLAllocator*,
                                  const TLTextureCreateParam* param) {
  return CreateTextureImpl(6, edge, edge, code, levels, param);
}

bool TLTextureCube::CreateRenderTarget(tl_uint32 edge, tl_uint32 surfaceFormat, tl_uint32 levels,
                                       const TLTextureCreateParam* param, const TLSurfaceCreateInfo* info) {
  return CreateRenderTargetImpl(6, edge, edge, surfaceFormat, levels, param, info);
}

// Face and level are both checked before LevelSurface computes an index, because a level that is
// too large would otherwise land on a surface of the next face. The caller owns the added
// reference.
TLSurface* TLTextureCube::GetFaceLevelSurface(tl_uint32 face, tl_uint32 level) {
  TLSurface* s = face < 6 && level < levels_ ? LevelSurface(face, level) : nullptr;
  if (s) s->AddReference();
  return s;
}

bool TLTextureCube::Wrap(IDirect3DCubeTexture9* texture) { return WrapImpl(texture); }

bool TLTextureCube::Build(TLTextureBuilder* builder) { return AdoptBuilt(builder, D3DRTYPE_CUBETEXTURE); }

IDirect3DCubeTexture9* TLTextureCube::GetD3DTexture() const { return static_cast<IDirect3DCubeTexture9*>(object_); }

bool TLTextureLine::CreateTexture(tl_uint32 width, tl_uint32 code, tl_uint32 levels, TLKR::TLAllocator*,
                                  const TLTextureCreateParam* param) {
  return CreateTextureImpl(1, width, 1, code, levels, param);
}

// ---- surfaces ------------------------------------------------------------------------

TLSurface* TLSurface::Create(TLDrawDevice* device, TLKR::TLAllocator* allocator) {
  return device->GetFactory()->CreateSurface(device, allocator);
}

IDirect3DSurface9* TLSurface::GetD3DSurface() const { return static_cast<IDirect3DSurface9*>(object_); }

// Creates a standalone surface and stores its parameters, which OnDeviceReset later passes back
// in. object_ is replaced without a release, so the surface should be empty on entry. On failure
// the stored description is unchanged.
bool TLSurface::Create(tl_uint32 width, tl_uint32 height, tl_uint32 surfaceFormat, tl_uint32 multisample,
                       const TLSurfaceCreateInfo* info) {
  IDirect3DDevice9* device = device_->GetD3DDevice();
  const D3DFORMAT format = static_cast<D3DFORMAT>(TLSurfaceFormatToD3D(surfaceFormat));
  const D3DMULTISAMPLE_TYPE ms =
      multisample == 1 ? D3DMULTISAMPLE_2_SAMPLES : multisample == 2 ? D3DMULTISAMPLE_4_SAMPLES : D3DMULTISAMPLE_NONE;
  // The first info word is the multisample quality; without info the quality is 0.
  const DWORD quality = info ? info->words[0] : 0;
  IDirect3DSurface9* s = nullptr;
  // The FALSE argument differs in meaning between the two calls: for depth-stencil it turns off
  // discarding, for a colour target it makes the surface non-lockable. That is why CopyToTexture
  // reads such surfaces through a system-memory copy.
  const HRESULT hr = surfaceFormat > 16
                         ? device->CreateDepthStencilSurface(width, height, format, ms, quality, FALSE, &s, nullptr)
                         : device->CreateRenderTarget(width, height, format, ms, quality, FALSE, &s, nullptr);
  if (hr < 0) return false;
  object_ = s;
  width_ = width;
  height_ = height;
  format_ = surfaceFormat;
  multisample_ = multisample;
  if (info) {
    info_ = *info;
    hasInfo_ = true;
  }
  origin_ = kTLSurfaceCreated;
  // The call made from OnDeviceReset also passes here with registered_ already set, so a rebuild
  // does not register a second time.
  if (!registered_) {
    device_->RegisterDeviceLostHandler(this);
    registered_ = true;
  }
  return true;
}

// Shared end of the three attach paths: takes its own references and reads the description from
// Direct3D. The owner, when given, is the texture containing the level, and holding it keeps that
// texture alive as long as this surface is attached.
bool TLSurface::AttachCommon(IDirect3DSurface9* surface, IUnknown9* owner, const TLSurfaceCreateInfo* info,
                             tl_uint32 origin) {
  if (!surface) return false;
  // Both references are taken before the old ones are released. Attaching the surface that is
  // already held would otherwise risk destroying it in ReleaseD3D.
  surface->AddRef();
  if (owner) owner->AddRef();
  ReleaseD3D();
  object_ = surface;
  owner_ = owner;
  D3DSURFACE_DESC d;
  surface->GetDesc(&d);
  width_ = d.Width;
  height_ = d.Height;
  format_ = TLSurfaceFormatFromD3D(d.Format);
  // The reverse of the mapping in Create: Direct3D sample counts 2 and 4 become 1 and 2, none
  // stays 0, and any other count has no engine value and becomes 0x7FFFFFFF.
  multisample_ = d.MultiSampleType == 0 ? 0 : d.MultiSampleType == 2 ? 1 : d.MultiSampleType == 4 ? 2 : 0x7FFFFFFF;
  if (info) {
    info_ = *info;
    hasInfo_ = true;
  } else {
    info_ = {};
    info_.words[0] = d.MultiSampleQuality;
  }
  origin_ = origin;
  return true;
}

bool TLSurface::Attach(IDirect3DSurface9* surface) {
  level_ = face_ = 0;
  return AttachCommon(surface, nullptr, nullptr, kTLSurfaceWrapped);
}

bool TLSurface::AttachTextureLevel(IDirect3DTexture9* texture, tl_uint32 level, const TLSurfaceCreateInfo* info) {
  IDirect3DSurface9* s = nullptr;
  if (!texture || texture->GetSurfaceLevel(level, &s) < 0) return false;
  const bool ok = AttachCommon(s, texture, info, kTLSurfaceTextureLevel);
  // GetSurfaceLevel returned a reference and AttachCommon took another, so the local one is given
  // back and exactly one remains with this object.
  s->Release();
  level_ = level;
  face_ = 0;
  return ok;
}

bool TLSurface::AttachCubeFace(IDirect3DCubeTexture9* texture, tl_uint32 face, tl_uint32 level,
                               const TLSurfaceCreateInfo* info) {
  IDirect3DSurface9* s = nullptr;
  if (!texture || texture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, &s) < 0) return false;
  const bool ok = AttachCommon(s, texture, info, kTLSurfaceCubeFaceLevel);
  s->Release();
  level_ = level;
  face_ = face;
  return ok;
}

// Gives up the surface and the containing texture but leaves the description fields alone, since a
// rebuild after a device reset reads them.
void TLSurface::ReleaseD3D() {
  ReleaseObject();
  if (owner_) {
    IUnknown9* o = owner_;
    owner_ = nullptr;
    o->Release();
  }
}

void TLSurface::OnDeviceLost() { ReleaseD3D(); }

void TLSurface::OnDeviceReset() {
  // A wrapped surface belongs to someone else, and a texture level is attached again by its
  // texture, so a rebuild applies just to surfaces made by Create.
  if (origin_ != kTLSurfaceCreated) return;
  // Create assigns info_ from the pointer it receives, so it is given a local copy and not the
  // member itself. Null is passed when no info was supplied at creation, which keeps that
  // distinction across the reset.
  const TLSurfaceCreateInfo info = info_;
  Create(width_, height_, format_, multisample_, hasInfo_ ? &info : nullptr);
}

void TLSurface::Clear() {
  if (registered_) {
    device_->UnregisterDeviceLostHandler(this);
    registered_ = false;
  }
  ReleaseD3D();
  // Resetting the origin matters as well as releasing: OnDeviceReset rebuilds on the origin alone,
  // so an emptied surface must no longer count as created.
  origin_ = kTLSurfaceEmpty;
  width_ = height_ = level_ = face_ = 0;
  format_ = kTLSurfaceFormatNone;
  hasInfo_ = false;
}

namespace {

// Copies the rows of a rectangle between two locked rectangles. The row length comes
// from the format's pixel size: a pitch may hold more than the row.
void CopyRows(const D3DLOCKED_RECT& from, const D3DLOCKED_RECT& to, tl_uint32 rowBytes, tl_uint32 rows) {
  // Each side advances by its own pitch, so the two surfaces may be padded differently. For a row
  // of 3 pixels at 4 bytes, 12 bytes are copied per row even if one pitch is 16 and the other 256.
  for (tl_uint32 y = 0; y < rows; ++y) {
    GraphicsThreadMemCopy(static_cast<unsigned char*>(to.pBits) + static_cast<size_t>(y) * to.Pitch,
                          static_cast<const unsigned char*>(from.pBits) + static_cast<size_t>(y) * from.Pitch,
                          rowBytes);
  }
}

// Integer division gives 0 for a format of fewer than 8 bits per pixel. CopyToTexture turns a row
// length of 0 into a failure.
tl_uint32 BytesPerPixel(D3DFORMAT format) { return TLTextureFormatBits(TLTextureFormatFromD3D(format)) / 8; }

}  // namespace

// Stretches level 0 of the texture over the whole of this surface, with linear filtering when the
// sizes differ. A cube supplies its positive X face. StretchRect works between default-pool
// surfaces, so a managed texture makes this return false.
bool TLSurface::CopyFromTexture(TLTextureBase* texture, const CopyParameters&) {
  IDirect3DSurface9* dst = GetD3DSurface();
  if (!dst || !texture || !texture->GetBaseTexture()) return false;
  IDirect3DSurface9* src = nullptr;
  HRESULT hr;
  switch (texture->GetKind()) {
    case kTLKindTexture2D: case kTLKindTextureLine:
      hr = static_cast<IDirect3DTexture9*>(texture->GetBaseTexture())->GetSurfaceLevel(0, &src);
      break;
    case kTLKindTextureCube:
      hr = static_cast<IDirect3DCubeTexture9*>(texture->GetBaseTexture())
               ->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0, &src);
      break;
    default: return false;
  }
  if (hr < 0 || !src) return false;
  hr = GetDevice()->GetD3DDevice()->StretchRect(src, nullptr, dst, nullptr, D3DTEXF_LINEAR);
  src->Release();
  return hr >= 0;
}

// Copies a rectangle of this surface to a point in one texture level, unscaled; a null rectangle
// means the whole surface and a null point the top left corner. The memory pools of the two sides
// decide the route, because default-pool render targets generally cannot be locked. The locked
// routes move raw bytes without converting, so both formats must then have the same pixel layout.
bool TLSurface::CopyToTexture(const RECT* sourceRect, TLTextureBase* texture, const POINT* destPoint,
                              tl_uint32 level, tl_uint32 face) {
  IDirect3DSurface9* src = GetD3DSurface();
  if (!src || !texture || !texture->GetBaseTexture()) return false;
  IDirect3DSurface9* dst = nullptr;
  HRESULT hr;
  switch (texture->GetKind()) {
    case kTLKindTexture2D: case kTLKindTextureLine:
      hr = static_cast<IDirect3DTexture9*>(texture->GetBaseTexture())->GetSurfaceLevel(level, &dst);
      break;
    case kTLKindTextureCube:
      hr = static_cast<IDirect3DCubeTexture9*>(texture->GetBaseTexture())
               ->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, &dst);
      break;
    default: return false;
  }
  if (hr < 0) return false;
  D3DSURFACE_DESC sd, dd;
  src->GetDesc(&sd);
  dst->GetDesc(&dd);
  const RECT sr = sourceRect ? *sourceRect : RECT{0, 0, static_cast<LONG>(sd.Width), static_cast<LONG>(sd.Height)};
  const LONG dx = destPoint ? destPoint->x : 0, dy = destPoint ? destPoint->y : 0;
  // The destination rectangle has the size of the source one. Source {10, 20, 74, 52} with point
  // (4, 8) gives {4, 8, 68, 40}; at 4 bytes per pixel that is 32 rows of 64 * 4 = 256 bytes.
  const RECT dr = {dx, dy, dx + sr.right - sr.left, dy + sr.bottom - sr.top};
  const tl_uint32 rowBytes = static_cast<tl_uint32>(sr.right - sr.left) * BytesPerPixel(sd.Format);
  const tl_uint32 rows = static_cast<tl_uint32>(sr.bottom - sr.top);
  IDirect3DDevice9* device = device_->GetD3DDevice();
  IDirect3DSurface9* temp = nullptr;
  bool ok = false;
  D3DLOCKED_RECT from, to;
  const bool srcDefault = sd.Pool == D3DPOOL_DEFAULT, dstDefault = dd.Pool == D3DPOOL_DEFAULT;
  if (srcDefault && dstDefault) {
    ok = device->StretchRect(src, &sr, dst, &dr, D3DTEXF_LINEAR) >= 0;
  } else if (srcDefault) {
    // GetRenderTargetData needs a system-memory surface with the same size and format as the
    // target, so the whole source is read back even when a small rectangle is wanted. The chained
    // conditions stop at the first failure, so the body runs only with temp locked.
    if (device->CreateOffscreenPlainSurface(sd.Width, sd.Height, sd.Format, D3DPOOL_SYSTEMMEM, &temp, nullptr) >= 0 &&
        device->GetRenderTargetData(src, temp) >= 0 && temp->LockRect(&from, &sr, D3DLOCK_READONLY) >= 0) {
      if (dst->LockRect(&to, &dr, 0) >= 0) {
        CopyRows(from, to, rowBytes, rows);
        dst->UnlockRect();
        ok = true;
      }
      temp->UnlockRect();
    }
  } else if (!dstDefault) {
    if (src->LockRect(&from, &sr, D3DLOCK_READONLY) >= 0) {
      if (dst->LockRect(&to, &dr, 0) >= 0) {
        CopyRows(from, to, rowBytes, rows);
        dst->UnlockRect();
        ok = true;
      }
      src->UnlockRect();
    }
  } else {
    // The destination is read back first because UpdateSurface below writes the entire surface:
    // without this, pixels outside the copied rectangle would be replaced by undefined contents of
    // temp.
    if (device->CreateOffscreenPlainSurface(dd.Width, dd.Height, dd.Format, D3DPOOL_SYSTEMMEM, &temp, nullptr) >= 0 &&
        device->GetRenderTargetData(dst, temp) >= 0 && src->LockRect(&from, &sr, D3DLOCK_READONLY) >= 0) {
      if (temp->LockRect(&to, &dr, 0) >= 0) {
        CopyRows(from, to, rowBytes, rows);
        // temp has to be unlocked before UpdateSurface, which does not accept a locked source.
        temp->UnlockRect();
        ok = device->UpdateSurface(temp, nullptr, dst, nullptr) >= 0;
      }
      src->UnlockRect();
    }
  }
  // temp is null on the routes that need no staging surface, or when its creation failed. dst came
  // with a reference from the level lookup, so it is released on every route that gets this far.
  if (temp) temp->Release();
  dst->Release();
  return ok && rowBytes != 0;
}

// ---- buffers, declarations, shaders, queries -----------------------------------------

bool TLVertexBuffer::Create(tl_uint32 length) {
  IDirect3DVertexBuffer9* b = nullptr;
  if (device_->GetD3DDevice()->CreateVertexBuffer(length, 0, 0, D3DPOOL_MANAGED, &b, nullptr) < 0) return false;
  ReleaseObject();
  object_ = b;
  return true;
}

bool TLVertexBuffer::CreateWithData(const void* data, tl_uint32 length) {
  if (!Create(length)) return false;
  void* p = nullptr;
  // Offset and size 0 lock the whole buffer. If the lock fails, the new buffer stays in place
  // without the data, although the method returns false. The data must hold at least length bytes.
  if (GetD3DBuffer()->Lock(0, 0, &p, 0) < 0) return false;
  std::memcpy(p, data, length);
  GetD3DBuffer()->Unlock();
  return true;
}

bool TLVertexBuffer::Wrap(IDirect3DVertexBuffer9* buffer) {
  if (!buffer) return false;
  // Adding the reference before releasing the old buffer makes it harmless to wrap the buffer
  // already held. The index buffer and shader versions keep the same order.
  buffer->AddRef();
  ReleaseObject();
  object_ = buffer;
  return true;
}

tl_uint32 TLVertexBuffer::GetSize() const {
  D3DVERTEXBUFFER_DESC d = {};
  return object_ && GetD3DBuffer()->GetDesc(&d) >= 0 ? d.Size : 0;
}

IDirect3DVertexBuffer9* TLVertexBuffer::GetD3DBuffer() const { return static_cast<IDirect3DVertexBuffer9*>(object_); }

bool TLIndexBuffer::Create(tl_uint32 length, tl_uint32 indexFormat) {
  IDirect3DIndexBuffer9* b = nullptr;
  // Format 1 selects 32-bit indices and any other value 16-bit. length is in bytes: 300 indices
  // need 600 bytes in the 16-bit format.
  const D3DFORMAT format = indexFormat == 1 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
  if (device_->GetD3DDevice()->CreateIndexBuffer(length, 0, format, D3DPOOL_MANAGED, &b, nullptr) < 0) return false;
  ReleaseObject();
  object_ = b;
  return true;
}

bool TLIndexBuffer::CreateWithData(const void* data, tl_uint32 length, tl_uint32 indexFormat) {
  if (!Create(length, indexFormat)) return false;
  void* p = nullptr;
  if (GetD3DBuffer()->Lock(0, 0, &p, 0) < 0) return false;
  std::memcpy(p, data, length);
  GetD3DBuffer()->Unlock();
  return true;
}

bool TLIndexBuffer::Wrap(IDirect3DIndexBuffer9* buffer) {
  if (!buffer) return false;
  buffer->AddRef();
  ReleaseObject();
  object_ = buffer;
  return true;
}

// Asks Direct3D for the format, so wrapped buffers are answered too. Gives 0 for 16-bit and 1 for
// 32-bit, the values Create accepts, and 0x7FFFFFFF when there is no buffer or its description
// cannot be read.
tl_uint32 TLIndexBuffer::GetIndexFormat() const {
  D3DINDEXBUFFER_DESC d = {};
  if (!object_ || GetD3DBuffer()->GetDesc(&d) < 0) return 0x7FFFFFFF;
  return d.Format == D3DFMT_INDEX16 ? 0 : d.Format == D3DFMT_INDEX32 ? 1 : 0x7FFFFFFF;
}

tl_uint32 TLIndexBuffer::GetSize() const {
  D3DINDEXBUFFER_DESC d = {};
  return object_ && GetD3DBuffer()->GetDesc(&d) >= 0 ? d.Size : 0;
}

IDirect3DIndexBuffer9* TLIndexBuffer::GetD3DBuffer() const { return static_cast<IDirect3DIndexBuffer9*>(object_); }

// Translates engine element types to D3DDECLTYPE values. The engine numbers have gaps and a
// different order (19 becomes 8 while 21 becomes 6), so no fixed offset would do. An unlisted type
// gives D3DDECLTYPE_UNUSED.
tl_uint32 TLVertexElementTypeToD3D(tl_uint32 type) {
  switch (type) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 16: return 4;
    case 17: return 5;
    case 19: return 8;
    case 21: return 6;
    case 22: return 7;
    case 25: return 9;
    case 26: return 10;
    case 27: return 11;
    case 28: return 12;
    case 29: return 13;
    case 32: return 14;
    case 45: return 15;
    case 46: return 16;
    default: return D3DDECLTYPE_UNUSED;
  }
}

bool TLVertexDeclaration::Create(const TLVertexElement* elements, tl_uint32 count) {
  // The factory can make a declaration without a device, but the Direct3D object cannot exist
  // without one.
  if (!device_) return false;
  // One D3DVERTEXELEMENT9 takes 8 bytes, and the extra 8 are for the end marker: 3 elements need 3
  // * 8 + 8 = 32 bytes.
  auto* out = static_cast<D3DVERTEXELEMENT9*>(GetAllocator()->Allocate(count * 8 + 8));
  if (!out) return false;
  for (tl_uint32 i = 0; i < count; ++i) {
    // The engine fields are narrowed to 16 and 8 bits here, so stream, offset, usage and usage
    // index must fit. The 0 after the type is the default tessellator method.
    out[i] = {static_cast<WORD>(elements[i].stream), static_cast<WORD>(elements[i].offset),
              static_cast<BYTE>(TLVertexElementTypeToD3D(elements[i].type)), 0,
              static_cast<BYTE>(elements[i].usage), static_cast<BYTE>(elements[i].usageIndex)};
  }
  // Stream 0xFF with an unused type is the terminator Direct3D looks for, since the create call
  // takes no element count.
  out[count] = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
  IDirect3DVertexDeclaration9* d = nullptr;
  const HRESULT hr = device_->GetD3DDevice()->CreateVertexDeclaration(out, &d);
  GetAllocator()->Free(out);
  if (hr < 0) return false;
  ReleaseObject();
  object_ = d;
  return true;
}

IDirect3DVertexDeclaration9* TLVertexDeclaration::GetD3DDeclaration() const {
  return static_cast<IDirect3DVertexDeclaration9*>(object_);
}

// Serves vertex and pixel shaders alike and cannot tell them apart, so the caller must pass the
// interface that fits the wrapper's kind.
bool TLShader::Wrap(IUnknown9* shader) {
  if (!shader) return false;
  shader->AddRef();
  ReleaseObject();
  object_ = shader;
  return true;
}

TLQuery* TLQuery::Create(TLDrawDevice* device) { return TLGfxMake<TLQuery>(nullptr, device); }

// Takes over the caller's reference without adding one, unlike the Wrap methods. Null just drops
// the current query.
void TLQuery::SetD3DQuery(IDirect3DQuery9* query) {
  if (query_) query_->Release();
  query_ = query;
}

namespace {
D3DQUERYTYPE QueryType(tl_int32 kind) {
  // Every kind other than the time stamp is made as an occlusion query.
  return kind == kTLQueryTimeStamp ? D3DQUERYTYPE_TIMESTAMP : D3DQUERYTYPE_OCCLUSION;
}
}  // namespace

bool TLQuery::Create(tl_int32 kind) {
  // The kind is stored because OnDeviceReset needs it to make the same query again.
  kind_ = kind;
  if (device_->GetD3DDevice()->CreateQuery(QueryType(kind_), &query_) < 0) {
    query_ = nullptr;
    return false;
  }
  if (!registered_) {
    device_->RegisterDeviceLostHandler(this);
    registered_ = true;
  }
  return true;
}

void TLQuery::Clear() {
  if (registered_) {
    device_->UnregisterDeviceLostHandler(this);
    registered_ = false;
  }
  // Dropping the Direct3D query is the same work as on device loss. Since the handler is already
  // gone, no reset will bring it back.
  OnDeviceLost();
}

void TLQuery::OnDeviceLost() {
  if (query_) query_->Release();
  query_ = nullptr;
}

void TLQuery::OnDeviceReset() {
  // The replacement is a fresh query: a result still pending at the time of the loss is gone. On
  // failure query_ is null, so code using it after a reset must allow for that.
  if (device_->GetD3DDevice()->CreateQuery(QueryType(kind_), &query_) < 0) query_ = nullptr;
}

void TLTextureAttributes::Set(tl_uint32 state, tl_uint32 value) {
  // States from 23 up are ignored silently.
  if (state >= 23) return;
  values_[state] = value;
  // The mask records which states were given a value, so a state set to 0 differs from one never
  // set. Setting state 5 turns on bit 0x20.
  mask_ |= 1u << state;
}

void TLTextureAttributes::Reset() {
  std::memset(values_, 0, sizeof values_);
  mask_ = 0;
}

// ---- the factory ---------------------------------------------------------------------

TLTexture2D* TLSDObjectFactory::CreateTexture2D(TLDrawDevice* d, TLKR::TLAllocator* a) {
  // TLGfxMake takes the allocator first and the constructor argument after it, the reverse of the
  // order in the factory's own methods. The creators below follow the same pattern and make the
  // wrapper alone, with no Direct3D call of their own.
  return TLGfxMake<TLTexture2D>(a, d);
}
TLTextureCube* TLSDObjectFactory::CreateTextureCube(TLDrawDevice* d, TLKR::TLAllocator* a) {
  return TLGfxMake<TLTextureCube>(a, d);
}
TLTextureLine* TLSDObjectFactory::CreateTextureLine(TLDrawDevice* d, TLKR::TLAllocator* a) {
  return TLGfxMake<TLTextureLine>(a, d);
}
TLTextureArray* TLSDObjectFactory::CreateTextureArray(TLDrawDevice* d, TLKR::TLAllocator* a) {
  return TLGfxMake<TLTextureArray>(a, d);
}
TLSurface* TLSDObjectFactory::CreateSurface(TLDrawDevice* d, TLKR::TLAllocator* a) {
  return TLGfxMake<TLSurface>(a, d);
}
TLVertexBuffer* TLSDObjectFactory::CreateVertexBuffer(TLDrawDevice* d, TLKR::TLAllocator* a) {
  return TLGfxMake<TLVertexBuffer>(a, d);
}
TLIndexBuffer* TLSDObjectFactory::CreateIndexBuffer(TLDrawDevice* d, TLKR::TLAllocator* a) {
  return TLGfxMake<TLIndexBuffer>(a, d);
}
TLVertexDeclaration* TLSDObjectFactory::CreateVertexDeclaration(TLDrawDevice* d, TLKR::TLAllocator* a) {
  return TLGfxMake<TLVertexDeclaration>(a, d);
}
TLVertexShader* TLSDObjectFactory::CreateVertexShader(TLDrawDevice* d, TLKR::TLAllocator* a) {
  return TLGfxMake<TLVertexShader>(a, d);
}
TLPixelShader* TLSDObjectFactory::CreatePixelShader(TLDrawDevice* d, TLKR::TLAllocator* a) {
  return TLGfxMake<TLPixelShader>(a, d);
}
TLQuery* TLSDObjectFactory::CreateQuery(TLDrawDevice* d, TLKR::TLAllocator* a) { return TLGfxMake<TLQuery>(a, d); }
TLTextureAttributes* TLSDObjectFactory::CreateTextureAttributes(TLKR::TLAllocator* a) {
  return TLGfxMake<TLTextureAttributes>(a);
}

}  // namespace TLGR
