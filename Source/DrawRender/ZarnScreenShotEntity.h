// The game's screenshot entity: when the draw plan reaches it, it reads the pixels of a
// surface entity back and writes them as an uncompressed 24-bit BMP file, with a gamma
// adjustment. File names carry the local date and time ("win_zarn_yymmdd_hhmmss" under
// "cap_scrshot:/"); a numbered high-quality series shares one time stamp; a report
// capture writes once under its given name into "cap_dbgrep:/". A report name holding a
// path separator, a drive colon or ".." writes no file (traced): names come from
// outside and must not choose the folder.
//
// Graphics thread only; the file is written synchronously there. A file that cannot be
// written whole is removed.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ClassLibrary/Core/System/TLDateTime.h"

namespace NS_ZARN {

struct ZarnScreenShotRequest;
typedef bool (*ZarnScreenShotWriter)(const void* pixels, tl_int32 pitch, const ZarnScreenShotRequest& request);

// What the capture hands the writer: the pixels' size and engine format code, the file
// name (without ".bmp") and the gamma pair.
struct ZarnScreenShotRequest {
  static constexpr tl_uint32 kNameCapacity = 160;
  tl_uint32 width = 1;
  tl_uint32 height = 1;
  tl_uint32 format = 0;
  tl_wchar fileName[kNameCapacity] = {};
  ZarnScreenShotWriter writer = nullptr;
  tl_float32 sourceGamma = 2.2f;
  tl_float32 targetGamma = 1.8f;
};

class ZarnScreenShotEntity : public TLHG::HGScreenShotEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kReportNameLength = 64;

  ZarnScreenShotEntity(TLHG::HGSystem* owner, tl_uint32 handle);

  // 0x8066 gamma pair, 0x8067 high-quality index, 0x8068 report name; other kinds are
  // not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // 70: the source surface handle; other kinds go to the entity base.
  bool ExecuteCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // The plan's capture: Capture.
  void CaptureScreenShot() override { Capture(); }

  // Nothing without a source surface; otherwise reads the whole surface back and writes it.
  virtual void Capture();
  // The file name, writer and gamma pair; false when no file is to be written.
  virtual bool BuildRequest(ZarnScreenShotRequest* request);

  // The BMP writer. Formats 44 (three bytes blue, green, red as stored) and 45 to 48
  // (a little-endian word, blue in bits 0-7); any other format writes nothing. Rows are
  // read at the given pitch.
  static bool WriteBmp(const void* pixels, tl_int32 pitch, const ZarnScreenShotRequest& request);
  // The gamma table: j -> integer part of 255 (j / 255)^(source / target) + 0.5, or j
  // when the two are equal.
  static void MakeGammaTable(tl_float32 source, tl_float32 target, tl_uint8 out[256]);

  // The capture location (0 at start): 1 and 2 are the two fixed device folders.
  static tl_int32 GetCaptureLocation();
  static void SetCaptureLocation(tl_int32 location);
  // The local time the names use; a test may fix it (null returns to the clock).
  static void SetClockOverride(const TLDateTime* now);

  tl_uint32 GetSourceSurface() const { return source_; }
  tl_float32 GetSourceGamma() const { return gamma_[0]; }
  tl_float32 GetTargetGamma() const { return gamma_[1]; }
  tl_int32 GetHighQualityIndex() const { return highQuality_; }
  bool IsReportPending() const { return reportPending_ != 0; }
  const tl_wchar* GetReportName() const { return reportName_; }

 private:
  tl_uint32 source_ = 0;
  tl_float32 gamma_[2] = {2.2f, 1.8f};
  tl_int32 highQuality_ = -1;
  TLDateTime saved_;
  tl_uint8 reportPending_ = 0;
  tl_wchar reportName_[kReportNameLength + 1] = {};
};

class ZarnScreenShotEntitySeed : public TLHG::HGScreenShotEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

// The entity factory's operation: the game's screenshot entity (its seed word 0: no 2D
// texture), as RecordGameSeed records.
tl_uint32 CreateScreenShot(TLHG::HGSystem* system);

}  // namespace NS_ZARN
