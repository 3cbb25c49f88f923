/*
 * Runs the filter commands that the map maker records. ExecuteGameCommand unpacks a command and
 * hands it to Convolve, which resolves the handles to cubes, copies the faces into memory, lets
 * GIMapConvolve compute six result faces, writes them into the destination cube and saves them as
 * a TGA file. The seeds at the end make the entities this needs: the maker itself, the capture
 * render-target cube and a drawable surface for a face. Cubes are looked up by handle, so the cube
 * entity has to be live before its face entities are made.
 */
#include "Source/DrawRender/GIMapMakerEntity.h"

#include <cstring>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/D3D9/D3D9.h"
#include "Source/DrawRender/GIMapMaker.h"
#include "Source/DrawRender/GIMapMakerMath.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/Draw/ZarnEntityFactory.h"

namespace NS_ZARN {

using TLHG::HGEntity;
using TLHG::HGSystem;

TL_IMPLEMENT_RUNTIME_CLASS(GIMapMakerEntity, "GIMapMakerEntity");
TL_RUNTIME_BASE_CLASS(GIMapMakerEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(GIMapMakerEntitySeed, "GIMapMakerEntitySeed");
TL_RUNTIME_BASE_CLASS(GIMapMakerEntitySeed, TLHG::HGEntitySeed);
TL_RUNTIME_CONSTRUCTOR(GIMapMakerEntitySeed, "GIMapMakerEntitySeed");
TL_IMPLEMENT_RUNTIME_CLASS(GIMapCaptureCubeSeed, "GIMapCaptureCubeSeed");
TL_RUNTIME_BASE_CLASS(GIMapCaptureCubeSeed, TLHG::HGEntitySeed);
TL_RUNTIME_CONSTRUCTOR(GIMapCaptureCubeSeed, "GIMapCaptureCubeSeed");
TL_IMPLEMENT_RUNTIME_CLASS(GIMapCaptureFaceSeed, "GIMapCaptureFaceSeed");
TL_RUNTIME_BASE_CLASS(GIMapCaptureFaceSeed, TLHG::HGEntitySeed);
TL_RUNTIME_CONSTRUCTOR(GIMapCaptureFaceSeed, "GIMapCaptureFaceSeed");

namespace {

// Shared by all maker entities: while set, SaveCubeAsTga takes its time stamp from g_gimapClock
// and not from the local time, so the stamp is repeatable.
bool g_gimapClockFixed = false;
TLDateTime g_gimapClock;

typedef std::vector<tl_uint32> Plane;

// The cube texture a handle names, or null.
TLGR::TLTextureCube* FindCube(HGSystem* system, tl_uint32 handle) {
  if (!handle) return nullptr;
  auto* entity = dynamic_cast<TLHG::HGTextureEntity*>(system->GetEntityManager()->FindLiveEntity(handle));
  TLGR::TLTextureBase* texture = entity ? entity->GetTexture() : nullptr;
  // The kind check is what makes the static_cast below valid; a handle to another kind of texture
  // counts as no cube.
  if (!texture || texture->GetKind() != TLGR::kTLKindTextureCube) return nullptr;
  return static_cast<TLGR::TLTextureCube*>(texture);
}

// Both formats take 4 bytes a texel, which CopyRows and the write-back in Convolve rely on.
bool Is32Bit(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

// Copies a locked 32-bit face into a plane of width x height texels.
void CopyRows(const D3DLOCKED_RECT& locked, UINT width, UINT height, Plane* out) {
  out->assign(static_cast<size_t>(width) * height, 0);
  const auto* bytes = static_cast<const tl_uint8*>(locked.pBits);
  // Rows are copied one at a time because the pitch may exceed the row: at width 32 a row is 128
  // bytes, and with a pitch of 256 row 1 is read at byte 256 but stored at texel 32.
  for (UINT y = 0; y < height; ++y)
    std::memcpy(out->data() + static_cast<size_t>(y) * width, bytes + static_cast<size_t>(y) * locked.Pitch,
                static_cast<size_t>(width) * 4);
}

// Reads level 0 of one face of a 32-bit cube: a lockable face directly, a render-target
// face through a system-memory copy. False when it cannot be read.
bool ReadFace(IDirect3DDevice9* device, IDirect3DCubeTexture9* cube, tl_uint32 face, Plane* out, UINT* width,
              UINT* height) {
  D3DSURFACE_DESC desc = {};
  if (cube->GetLevelDesc(0, &desc) < 0 || !Is32Bit(desc.Format)) return false;
  *width = desc.Width;
  *height = desc.Height;
  const auto f = static_cast<D3DCUBEMAP_FACES>(face);
  D3DLOCKED_RECT locked = {};
  if (cube->LockRect(f, 0, &locked, nullptr, D3DLOCK_READONLY) >= 0) {
    CopyRows(locked, desc.Width, desc.Height, out);
    cube->UnlockRect(f, 0);
    return true;
  }
  // The lock fails for a render target in the default pool, such as the capture cube.
  // GetRenderTargetData then fetches the pixels, and it needs a system-memory surface of the same
  // size and format.
  if (!device) return false;
  IDirect3DSurface9* surface = nullptr;
  if (cube->GetCubeMapSurface(f, 0, &surface) < 0 || !surface) return false;
  IDirect3DSurface9* copy = nullptr;
  bool ok = false;
  if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) >=
      0) {
    if (device->GetRenderTargetData(surface, copy) >= 0 && copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) >= 0) {
      CopyRows(locked, desc.Width, desc.Height, out);
      copy->UnlockRect();
      ok = true;
    }
    copy->Release();
  }
  // GetCubeMapSurface added a reference, so the surface is released whether or not the copy
  // worked.
  surface->Release();
  return ok;
}

}  // namespace

void GIMapMakerEntity::SetClockOverride(const TLDateTime* now) {
  // The time is copied, so the caller's object need not outlive the call; null returns to the
  // local clock.
  g_gimapClockFixed = now != nullptr;
  if (now) g_gimapClock = *now;
}

GIMapMakerEntity::GIMapMakerEntity(HGSystem* owner, tl_uint32 handle, const char16_t areaName[4])
    : HGEntity(owner, handle) {
  for (int i = 0; areaName && i < 3 && areaName[i]; ++i) areaName_.push_back(areaName[i]);
}

// The result says whether the code belongs to this entity, not whether the filter worked: a
// truncated packet or a failed Convolve still returns true.
bool GIMapMakerEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kCmdGIMapConvolve) return false;
  GIMapConvolveCommand command;
  if (!ReadGIMapConvolve(reader, &command)) {
    TLTrace("GIMapMakerEntity: a filter command runs past its packet; ignored");
    return true;
  }
  Convolve(command);
  return true;
}

bool GIMapMakerEntity::Convolve(const GIMapConvolveCommand& c) {
  HGSystem* system = GetOwner();
  TLGR::TLTextureCube* source = FindCube(system, c.source);
  TLGR::TLTextureCube* destination = FindCube(system, c.destination);
  if (!source || !destination || !source->GetD3DTexture() || !destination->GetD3DTexture()) {
    TLTrace("GIMapMakerEntity: the filter's cubes 0x%08x and 0x%08x are not both there", c.source, c.destination);
    return false;
  }
  const tl_uint32 edge = source->GetWidth();
  // The two cubes must agree in edge and memory size and also match the command's edge, which
  // defaults to 32. With that default a pair of 64-texel cubes is refused although they match each
  // other.
  if (edge == 0 || edge != destination->GetWidth() || source->GetMemorySize() != destination->GetMemorySize() ||
      static_cast<tl_int32>(edge) != c.edge || !GIMapFilterAcceptsFormat(source->GetFormat())) {
    TLTrace("GIMapMakerEntity: the capture cube (format %d, edge %d) cannot be filtered into its destination",
            static_cast<tl_int32>(source->GetFormat()), static_cast<tl_int32>(edge));
    return false;
  }
  TLGR::TLDrawDevice* drawDevice = system->GetDrawDevice();
  IDirect3DDevice9* device = drawDevice ? drawDevice->GetD3DDevice() : nullptr;

  Plane sourceFaces[6];
  const tl_uint32* sourcePtr[6];
  for (tl_uint32 f = 0; f < 6; ++f) {
    UINT w = 0, h = 0;
    if (!ReadFace(device, source->GetD3DTexture(), f, &sourceFaces[f], &w, &h) || w != edge || h != edge) {
      TLTrace("GIMapMakerEntity: face %d of the capture cube cannot be read", static_cast<tl_int32>(f));
      return false;
    }
    sourcePtr[f] = sourceFaces[f].data();
  }

  // The registered map, when it is a 32-bit cube; any other texture adds nothing.
  Plane additiveFaces[6];
  GIMapAdditiveFace additive[6];
  bool haveAdditive = false;
  if (TLGR::TLTextureCube* add = FindCube(system, c.additive); add && add->GetD3DTexture()) {
    // A format whose linear twin is a different format is passed on as morton; one that is its own
    // twin is not.
    const bool morton = GIMapLinearTwinFormat(add->GetFormat()) != add->GetFormat();
    haveAdditive = true;
    // The map's faces may differ in size from the capture cube, so their width and height go
    // along. One unreadable face drops the whole map, since the filter is given either all six
    // faces or a null pointer.
    for (tl_uint32 f = 0; f < 6 && haveAdditive; ++f) {
      UINT w = 0, h = 0;
      haveAdditive = ReadFace(device, add->GetD3DTexture(), f, &additiveFaces[f], &w, &h);
      additive[f] = {additiveFaces[f].data(), static_cast<tl_int32>(w), static_cast<tl_int32>(h), morton};
    }
    if (!haveAdditive) TLTrace("GIMapMakerEntity: the registered map 0x%08x adds nothing", c.additive);
  }

  GIMapFilterParams params;
  params.edge = static_cast<tl_int32>(edge);
  params.exponent = c.exponent;
  params.scale = c.scale;
  params.contrast = c.contrast;
  for (int i = 0; i < 4; ++i) params.colourScale[i] = c.colourScale[i];
  Plane result[6];
  tl_uint32* resultPtr[6];
  for (int f = 0; f < 6; ++f) {
    result[f].assign(static_cast<size_t>(edge) * edge, 0);
    resultPtr[f] = result[f].data();
  }
  // The destination has not been touched yet, so a refusal here leaves its old contents.
  if (!GIMapConvolve(sourcePtr, haveAdditive ? additive : nullptr, params, resultPtr)) return false;

  IDirect3DCubeTexture9* out = destination->GetD3DTexture();
  D3DSURFACE_DESC desc = {};
  // Checked on the Direct3D surface itself because the rows below are written as edge times 4
  // bytes; a smaller surface would be overrun.
  if (out->GetLevelDesc(0, &desc) < 0 || !Is32Bit(desc.Format) || desc.Width != edge || desc.Height != edge) {
    TLTrace("GIMapMakerEntity: the destination cube 0x%08x is not a 32-bit cube of edge %d", c.destination,
            static_cast<tl_int32>(edge));
    return false;
  }
  // Faces are replaced in turn: a lock that fails at face 3 leaves faces 0 to 2 already new.
  for (tl_uint32 f = 0; f < 6; ++f) {
    const auto face = static_cast<D3DCUBEMAP_FACES>(f);
    D3DLOCKED_RECT locked = {};
    if (out->LockRect(face, 0, &locked, nullptr, 0) < 0) {
      TLTrace("GIMapMakerEntity: face %d of the destination cube cannot be written", static_cast<tl_int32>(f));
      return false;
    }
    auto* bytes = static_cast<tl_uint8*>(locked.pBits);
    for (tl_uint32 y = 0; y < edge; ++y)
      std::memcpy(bytes + static_cast<size_t>(y) * locked.Pitch, result[f].data() + static_cast<size_t>(y) * edge,
                  static_cast<size_t>(edge) * 4);
    out->UnlockRect(face, 0);
  }
  const tl_uint32* saved[6] = {result[0].data(), result[1].data(), result[2].data(),
                               result[3].data(), result[4].data(), result[5].data()};
  // The file is made from the computed planes, with no read-back of the cube. A failed save does
  // not change the result, as the cube is already filled by then.
  SaveCubeAsTga(saved, static_cast<tl_int32>(edge), c.number, c.slot, c.runTime[2], c.runTime[3]);
  return true;
}

bool GIMapMakerEntity::SaveCubeAsTga(const tl_uint32* const faces[6], tl_int32 edge, tl_int32 number,
                                     tl_int32 slotValue, tl_int32 dateWord, tl_int32 timeWord) {
  const TLDateTime now = g_gimapClockFixed ? g_gimapClock : TLDateTime::GetLocalNow();
  GIMapStamp stamp;
  stamp.hour = now.GetHour();
  stamp.minute = now.GetMinute();
  stamp.second = now.GetSecond();
  const std::string path = GIMapTgaPath(areaName_, number, slotValue, dateWord, timeWord, stamp);
  if (path.empty()) {
    TLTrace("GIMapMakerEntity: the area has no name of three letters or digits; nothing saved");
    return false;
  }
  return WriteTga(path, faces, edge);
}

bool GIMapMakerEntity::WriteTga(const std::string& path, const tl_uint32* const faces[6], tl_int32 edge) {
  // For a\b\c.tga the folder is a\b; a path with no backslash skips this step. A folder that could
  // not be created shows up as the failed write below.
  const size_t folderEnd = path.rfind('\\');
  if (folderEnd != std::string::npos) {
    const std::string folder = path.substr(0, folderEnd);
    TLIO::TLFileHandle dir(folder.c_str(), nullptr, 0, false);
    if (!dir.IsAvailable()) dir.CreateDirectory();
  }
  const bool ok = GIMapSaveCubeTga(path, faces, edge);
  if (!ok) TLTrace("GIMapMakerEntity: %s could not be written", path.c_str());
  return ok;
}

GIMapMakerEntitySeed::GIMapMakerEntitySeed(const char16_t name[4]) {
  // The name is copied into the seed because CreateEntity needs it later, when the caller's array
  // may be gone. Copying stops at three letters or at the first zero, and a null name copies
  // nothing.
  for (int i = 0; name && i < 3 && name[i]; ++i) areaName[i] = name[i];
}

HGEntity* GIMapMakerEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<GIMapMakerEntity>(system, handle, areaName);
}

tl_uint32 CreateGIMapMaker(HGSystem* system, const char16_t areaName[4]) {
  return RecordGameSeed<GIMapMakerEntitySeed>(system, areaName);
}

HGEntity* GIMapCaptureCubeSeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  TLGR::TLDrawDevice* device = system->GetDrawDevice();
  TLGR::TLTextureCube* cube = device ? device->GetFactory()->CreateTextureCube(device) : nullptr;
  // A failure here still yields an entity, so the handle already given out has something behind
  // it; Convolve checks for the Direct3D texture before using the cube.
  if (cube && !cube->CreateRenderTarget(edge, surfaceFormat, 1, nullptr, nullptr))
    TLTrace("GIMapMakerEntity: the capture cube could not be made");
  HGEntity* e = MakeEntity<TLHG::HGTextureEntity>(system, handle, cube);
  // The entity takes over the cube; if none was made, the reference has to be dropped here or the
  // cube would leak.
  if (!e) TLGR::TLClearReferenceSlot(cube);
  return e;
}

HGEntity* GIMapCaptureFaceSeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  TLGR::TLTextureCube* texture = FindCube(system, cube);
  TLGR::TLSurface* surface = texture ? texture->GetFaceLevelSurface(face, 0) : nullptr;
  if (!surface) TLTrace("GIMapMakerEntity: 0x%08x has no face %d to draw into", cube, static_cast<tl_int32>(face));
  // Without a surface the entity is still made, with a size of 1 by 1 in place of the real one.
  tl_uint32 width = 1, height = 1, format = 7;
  TLGR::TLSurfaceCreateInfo info = {};
  if (surface) {
    width = surface->GetWidth();
    height = surface->GetHeight();
    format = surface->GetSurfaceFormat();
    info = surface->GetCreateInfo();
  }
  HGEntity* e = MakeEntity<ZarnTextureSurfaceEntity>(system, handle, surface, width, height, format, info, nullptr);
  if (!e) TLGR::TLClearReferenceSlot(surface);
  return e;
}

}  // namespace NS_ZARN
