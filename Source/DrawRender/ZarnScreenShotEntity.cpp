/*
 * Reads a surface entity's pixels back through Direct3D 9 and writes them as a BMP file, named
 * from the clock, a series index or a one-shot report name. Replayed commands only store state in
 * the entity: the source handle, the gamma pair, the index and the report name. Capture uses that
 * state: it resolves the handle, lets BuildRequest fill a request, copies the surface to system
 * memory and passes the locked pixels to the request's writer, here WriteBmp. The commands must
 * therefore be replayed before Capture runs. The capture location and the fixed clock are shared
 * by all entities.
 */
#include "Source/DrawRender/ZarnScreenShotEntity.h"

#include <cmath>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGraphicsFormat.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/D3D9/D3D9.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"

namespace NS_ZARN {

using TLHG::HGEntity;
using TLHG::HGSystem;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnScreenShotEntity, "ZarnScreenShotEntity");
TL_RUNTIME_BASE_CLASS(ZarnScreenShotEntity, TLHG::HGScreenShotEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnScreenShotEntitySeed, "ZarnScreenShotEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnScreenShotEntitySeed, TLHG::HGScreenShotEntitySeed);
TL_RUNTIME_CONSTRUCTOR(ZarnScreenShotEntitySeed, "ZarnScreenShotEntitySeed");

namespace {

tl_int32 g_location = 0;
// While this is set, BuildRequest takes g_clock in place of the local time; while it is clear,
// whatever g_clock still holds is ignored.
bool g_clockFixed = false;
TLDateTime g_clock;

// Appends text to a name, keeping the terminator inside the capacity.
void Append(tl_wchar* name, const tl_wchar* text) {
  tl_uint32 n = 0;
  while (name[n]) ++n;
  // The name must already be terminated, since the scan above looks for its end. One slot stays
  // free for the terminator, so a capacity of 160 keeps at most 159 characters and the rest is
  // dropped silently.
  for (; *text && n + 1 < ZarnScreenShotRequest::kNameCapacity; ++text) name[n++] = *text;
  name[n] = 0;
}

void AppendNarrow(tl_wchar* name, const char* text) {
  tl_wchar wide[64] = {};
  // At most 63 characters are taken. Going through unsigned char keeps a byte above 127 from being
  // sign-extended into a different wide character.
  for (tl_uint32 i = 0; text[i] && i < 63; ++i) wide[i] = static_cast<tl_wchar>(static_cast<unsigned char>(text[i]));
  Append(name, wide);
}

void AppendTwoDigits(tl_wchar* name, tl_int32 value) {
  // The second remainder brings negative values into 0 to 99: 2031 gives 31, 7 gives "07", and -3
  // gives 97, so the digits stay valid.
  const tl_int32 v = ((value % 100) + 100) % 100;
  const tl_wchar digits[3] = {static_cast<tl_wchar>(u'0' + v / 10), static_cast<tl_wchar>(u'0' + v % 10), 0};
  Append(name, digits);
}

void AppendNumber(tl_wchar* name, tl_int32 value) {
  char text[16];
  tl_uint32 n = 0;
  // Negating value + 1 first avoids overflow for the smallest integer: -2147483648 becomes
  // 2147483647, and the unsigned + 1 makes it 2147483648. Digits come out last first and are
  // reversed below; the do loop makes 0 print as "0".
  tl_uint32 v = value < 0 ? static_cast<tl_uint32>(-(value + 1)) + 1 : static_cast<tl_uint32>(value);
  do {
    text[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  char out[17];
  tl_uint32 o = 0;
  if (value < 0) out[o++] = '-';
  while (n) out[o++] = text[--n];
  out[o] = 0;
  AppendNarrow(name, out);
}

// A report name may not choose the folder.
bool IsSafeReportName(const tl_wchar* name) {
  for (const tl_wchar* c = name; *c; ++c) {
    if (*c == u'/' || *c == u'\\' || *c == u':') return false;
    // Looking at c[1] stays inside the string, because c[0] is not the terminator. A single dot
    // passes, so "a.b" is accepted and "a..b" is refused.
    if (c[0] == u'.' && c[1] == u'.') return false;
  }
  return true;
}

void PutU16(tl_uint8* p, tl_uint32 v) {
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
}
// BMP fields are little-endian, so the bytes are stored by shifting, whatever the machine's own
// order: 86 is written as 56 00 00 00 in hex.
void PutU32(tl_uint8* p, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(v >> (8 * i));
}

}  // namespace

tl_int32 ZarnScreenShotEntity::GetCaptureLocation() { return g_location; }
void ZarnScreenShotEntity::SetCaptureLocation(tl_int32 location) { g_location = location; }
void ZarnScreenShotEntity::SetClockOverride(const TLDateTime* now) {
  g_clockFixed = now != nullptr;
  if (now) g_clock = *now;
}

ZarnScreenShotEntity::ZarnScreenShotEntity(HGSystem* owner, tl_uint32 handle)
    : HGScreenShotEntity(owner, handle, 0) {}

bool ZarnScreenShotEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kCmdScreenShotGamma:
      gamma_[0] = reader->ReadF32();
      gamma_[1] = reader->ReadF32();
      return true;
    case kCmdScreenShotHighQualityIndex:
      highQuality_ = static_cast<tl_int32>(reader->ReadU32());
      return true;
    case kCmdScreenShotReportName: {
      constexpr tl_uint32 kBytes = 128;
      // The name field has a fixed size of 64 two-byte units. A packet too short for it still
      // returns true, because the command was recognised; the previous name and pending flag stay
      // as they were.
      if (!reader->Fits(kBytes, 2)) {
        TLTrace("ZarnScreenShotEntity: a report name runs past its packet; ignored");
        return true;
      }
      reader->Align(2);
      const tl_uint8* at = reader->cursor;
      tl_uint32 n = 0;
      // A name that fills all 64 units needs no terminator in the packet: n ends at 64, and the
      // array's extra slot takes the zero.
      for (; n < kReportNameLength; ++n) {
        tl_wchar c;
        std::memcpy(&c, at + 2 * n, 2);
        if (!c) break;
        reportName_[n] = c;
      }
      reportName_[n] = 0;
      // The cursor skips the whole field, not just the characters used, so whatever follows is
      // read from the right place.
      reader->cursor += kBytes;
      if (n) reportPending_ = 1;
      return true;
    }
    default:
      return false;
  }
}

bool ZarnScreenShotEntity::ExecuteCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  // Only the handle is kept; it is looked up at each Capture, so the surface may be replaced or
  // released in between. Other codes go straight to HGEntity, past the direct base class.
  if (code == 70) {
    source_ = reader->ReadU32();
    return true;
  }
  return HGEntity::ExecuteCommand(code, reader);
}

bool ZarnScreenShotEntity::BuildRequest(ZarnScreenShotRequest* request) {
  const bool report = reportPending_ != 0;
  // A capture location of 1 or 2 takes precedence over the report folder, so a report then lands
  // in the device folder under its own name.
  const tl_wchar* folder = g_location == 1   ? u"/dev_hdd0/game/ZARN00000/capture/"
                           : g_location == 2 ? u"/dev_usb006/capture/"
                           : report          ? u"cap_dbgrep:/"
                                             : u"cap_scrshot:/";
  request->fileName[0] = 0;
  Append(request->fileName, folder);
  if (report) {
    // Cleared before the name is checked, so a refused name costs one capture and the next one
    // goes back to time-stamped names.
    reportPending_ = 0;
    if (!IsSafeReportName(reportName_)) {
      TLTrace("ZarnScreenShotEntity: the report name may not hold a folder; no file written");
      return false;
    }
    Append(request->fileName, reportName_);
  } else {
    TLDateTime stamp;
    // The clock is read once, so the stamp in the name and the one saved for the series cannot
    // differ by a second.
    const TLDateTime now = g_clockFixed ? g_clock : TLDateTime::GetLocalNow();
    // A negative index means a single shot. Index 0 starts a series and saves its time; higher
    // indices reuse it, so shot 3 has the same stamp as shot 0 and differs only in its "_HQSS_3"
    // ending. Index 0 must therefore be captured first, by the same entity.
    if (highQuality_ < 0) {
      stamp = now;
    } else if (highQuality_ == 0) {
      stamp = now;
      saved_ = now;
    } else {
      stamp = saved_;
    }
    AppendNarrow(request->fileName, "win_zarn_");
    AppendTwoDigits(request->fileName, stamp.GetYear());
    AppendTwoDigits(request->fileName, stamp.GetMonth());
    AppendTwoDigits(request->fileName, stamp.GetDay());
    AppendNarrow(request->fileName, "_");
    AppendTwoDigits(request->fileName, stamp.GetHour());
    AppendTwoDigits(request->fileName, stamp.GetMinute());
    AppendTwoDigits(request->fileName, stamp.GetSecond());
    if (highQuality_ >= 0) {
      AppendNarrow(request->fileName, "_HQSS_");
      AppendNumber(request->fileName, highQuality_);
    }
  }
  request->writer = &ZarnScreenShotEntity::WriteBmp;
  request->sourceGamma = gamma_[0];
  request->targetGamma = gamma_[1];
  return true;
}

void ZarnScreenShotEntity::Capture() {
  if (!source_) return;
  // The cast gives null for a handle that names another kind of entity, which then takes the same
  // traced exit as a surface with no Direct3D object.
  auto* entity = dynamic_cast<TLHG::HGSurfaceEntity*>(GetOwner()->GetEntityManager()->FindLiveEntity(source_));
  TLGR::TLSurface* surface = entity ? entity->GetSurface() : nullptr;
  IDirect3DSurface9* d3d = surface ? surface->GetD3DSurface() : nullptr;
  TLGR::TLDrawDevice* device = GetOwner()->GetDrawDevice();
  if (!d3d || !device) {
    TLTrace("ZarnScreenShotEntity: surface 0x%08x has nothing to read back", source_);
    return;
  }
  ZarnScreenShotRequest request;
  // This class's BuildRequest clears the name again, so this default lasts only when an override
  // leaves fileName alone.
  Append(request.fileName, u"ScreenShot");
  request.width = surface->GetWidth() ? surface->GetWidth() : 1;
  request.height = surface->GetHeight() ? surface->GetHeight() : 1;
  request.format = TLGR::TLSurfaceFormatToTextureFormat(surface->GetSurfaceFormat());
  if (!BuildRequest(&request) || !request.writer) return;

  D3DSURFACE_DESC desc = {};
  d3d->GetDesc(&desc);
  IDirect3DDevice9* d = device->GetD3DDevice();
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData needs a system-memory surface of the same size and format as its source,
  // hence the values from GetDesc rather than those of the engine surface.
  if (d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) < 0) {
    TLTrace("ZarnScreenShotEntity: no read-back surface");
    return;
  }
  D3DLOCKED_RECT locked = {};
  if (d->GetRenderTargetData(d3d, copy) >= 0 && copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) >= 0) {
    // The size now comes from the surface really locked, replacing the engine's figures set before
    // BuildRequest. The writer must finish before UnlockRect, as pBits is valid only while the
    // lock is held.
    request.width = desc.Width ? desc.Width : 1;
    request.height = desc.Height ? desc.Height : 1;
    request.writer(locked.pBits, locked.Pitch, request);
    copy->UnlockRect();
  } else {
    TLTrace("ZarnScreenShotEntity: the surface could not be read back");
  }
  copy->Release();
}

void ZarnScreenShotEntity::MakeGammaTable(tl_float32 source, tl_float32 target, tl_uint8 out[256]) {
  for (tl_uint32 j = 0; j < 256; ++j) {
    // Equal values give an exact identity table, and a pair of zeros never reaches the division.
    if (source == target) {
      out[j] = static_cast<tl_uint8>(j);
      continue;
    }
    // Adding 0.5 makes the cast round to nearest. With 2.2 and 1.8 the exponent is about 1.222, so
    // 128 maps to 109.8 and is stored as 110; 0 stays 0 and 255 stays 255.
    const double v = 255.0 * std::pow(j / 255.0, static_cast<double>(source) / target) + 0.5;
    out[j] = static_cast<tl_uint8>(v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v);
  }
}

bool ZarnScreenShotEntity::WriteBmp(const void* pixels, tl_int32 pitch, const ZarnScreenShotRequest& request) {
  const tl_uint32 format = request.format;
  const tl_uint32 bytesPerPixel = format == 44 ? 3 : (format >= 45 && format <= 48) ? 4 : 0;
  // Refused before the file is opened, so an unsupported format leaves no empty file behind.
  if (bytesPerPixel == 0 || !pixels) return false;
  const tl_uint32 width = request.width ? request.width : 1;
  const tl_uint32 height = request.height ? request.height : 1;
  tl_uint8 gamma[256];
  MakeGammaTable(request.sourceGamma, request.targetGamma, gamma);

  // The 8 extra units hold the extension: a full name of 159 characters plus ".bmp" and the
  // terminator takes 164 of 168.
  tl_wchar path[ZarnScreenShotRequest::kNameCapacity + 8] = {};
  std::memcpy(path, request.fileName, sizeof request.fileName);
  path[ZarnScreenShotRequest::kNameCapacity - 1] = 0;
  tl_uint32 n = 0;
  while (path[n]) ++n;
  for (const tl_wchar* c = u".bmp"; *c; ++c) path[n++] = *c;
  path[n] = 0;

  bool ok = false;
  TLIO::TLFileHandle file(path, nullptr, 0, false);
  {
    TLIO::TLFileOutputStream stream(&file, false, false);
    if (stream.IsOpen()) {
      ok = true;
      // After the first short write ok stays false and later calls do nothing. Empty requests are
      // skipped, so flushing an empty buffer is harmless.
      auto put = [&stream, &ok](const void* data, tl_uint32 bytes) {
        if (ok && bytes && stream.Write(data, static_cast<tl_int32>(bytes)) != static_cast<tl_int32>(bytes)) ok = false;
      };
      // Rows are rounded up to a multiple of four bytes. For 5 by 2 pixels, 15 bytes become 16,
      // the image takes 32 and the file 86.
      const tl_uint32 imageSize = ((width * 3 + 3) & ~3u) * height;
      tl_uint8 header[54] = {'B', 'M'};
      PutU32(header + 2, 54 + imageSize);
      PutU32(header + 10, 54);
      PutU32(header + 14, 40);
      PutU32(header + 18, width);
      PutU32(header + 22, height);
      PutU16(header + 26, 1);
      PutU16(header + 28, 24);
      PutU32(header + 34, imageSize);
      PutU32(header + 38, 2834);
      PutU32(header + 42, 2834);
      put(header, sizeof header);

      tl_uint8 buffer[1024 * 3];
      tl_uint32 buffered = 0;
      const tl_uint8 pad[3] = {0, 0, 0};
      // A positive height in the header means the bottom row is stored first, so the source is
      // walked from its last row up.
      for (tl_uint32 row = height; row-- > 0 && ok;) {
        const tl_uint8* src = static_cast<const tl_uint8*>(pixels) + static_cast<tl_size>(row) * pitch;
        for (tl_uint32 x = 0; x < width; ++x, src += bytesPerPixel) {
          // Both kinds store blue, green, red in their first three bytes.
          buffer[buffered * 3 + 0] = gamma[src[0]];
          buffer[buffered * 3 + 1] = gamma[src[1]];
          buffer[buffered * 3 + 2] = gamma[src[2]];
          if (++buffered == 1024) {
            put(buffer, buffered * 3);
            buffered = 0;
          }
        }
        // Three bytes per pixel make the padding equal to width modulo 4: 5 pixels need 1 byte, 6
        // need 2, 7 need 3. The buffer is flushed first because the padding bypasses it; rows that
        // need none simply run on into the next.
        if (width & 3) {
          put(buffer, buffered * 3);
          buffered = 0;
          put(pad, width & 3);
        }
      }
      put(buffer, buffered * 3);
      stream.Close();
      // Read after Close, so an error recorded while closing also fails the file.
      ok = ok && stream.GetLastError() >= 0;
    }
  }
  // The inner scope has ended, so the stream is already destroyed when the file is deleted.
  if (!ok && file.IsAvailable()) file.Delete();
  return ok;
}

HGEntity* ZarnScreenShotEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnScreenShotEntity>(system, handle);
}

// Only records the seed; the entity appears when the stream is replayed and CreateEntity runs.
tl_uint32 CreateScreenShot(HGSystem* system) { return RecordGameSeed<ZarnScreenShotEntitySeed>(system); }

}  // namespace NS_ZARN
