// The environment-map maker's graphics-thread entity. On 0x807A it reads the captured
// cube back, filters it into a lighting cube (GIMapConvolve), adds the area's registered
// map when there is one, writes the result into the destination cube and saves that cube
// as a TGA cross under "cap_EnvLightMap:/".
//
// The entity is made per area (the maker makes it when an area has loaded) and carries
// the area's name from its seed: the graphics thread never reads the maker's fields.
//
// Graphics thread only.
#pragma once

#include <string>

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ClassLibrary/Core/System/TLDateTime.h"

namespace NS_ZARN {

struct GIMapConvolveCommand;

class GIMapMakerEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  GIMapMakerEntity(TLHG::HGSystem* owner, tl_uint32 handle, const char16_t areaName[4]);

  // 0x807A runs Convolve on its payload (a payload that runs past its packet is traced
  // and skipped); other kinds are not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  bool ExecuteCommand2000(tl_uint32, TLHG::HGCommandReader*) override { return false; }
  bool ExecuteCommand4000(tl_uint32, TLHG::HGCommandReader*) override { return false; }

  // Filters the source cube into the destination cube and saves it. Nothing happens
  // (traced) when a handle names no cube texture, the two cubes differ in size or edge,
  // the edge differs from the command's, or the source format cannot be filtered.
  // Returns whether the destination was written.
  bool Convolve(const GIMapConvolveCommand& command);

  // Saves a result; the default writes the TGA at GIMapTgaPath's path, making its folder.
  // Nothing is written for an area name that is not three letters or digits.
  virtual bool SaveCubeAsTga(const tl_uint32* const faces[6], tl_int32 edge, tl_int32 number, tl_int32 slotValue,
                             tl_int32 dateWord, tl_int32 timeWord);

  const std::u16string& GetAreaName() const { return areaName_; }

  // The local time a single capture's file name carries; a test may fix it (null
  // returns to the clock).
  static void SetClockOverride(const TLDateTime* now);

 protected:
  // Where the result goes once its path is known.
  virtual bool WriteTga(const std::string& path, const tl_uint32* const faces[6], tl_int32 edge);

 private:
  std::u16string areaName_;
};

class GIMapMakerEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit GIMapMakerEntitySeed(const char16_t areaName[4] = nullptr);
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  char16_t areaName[4] = {};
};

// The entity factory's operation for the maker entity: the seed carries the area's
// three-letter name (null: none), as RecordGameSeed records.
tl_uint32 CreateGIMapMaker(TLHG::HGSystem* system, const char16_t areaName[4] = nullptr);

}  // namespace NS_ZARN

namespace NS_ZARN {

// The capture cube: a render-target cube of the surface format (7, X8R8G8B8), one level,
// kept by a plain texture entity.
class GIMapCaptureCubeSeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  GIMapCaptureCubeSeed(tl_uint32 edge = 32, tl_uint32 surfaceFormat = 7) : edge(edge), surfaceFormat(surfaceFormat) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 edge;
  tl_uint32 surfaceFormat;
};

// A surface entity over one face of the capture cube (level 0). A handle that names no
// cube gives a surface entity without surface (traced).
class GIMapCaptureFaceSeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  GIMapCaptureFaceSeed(tl_uint32 cube = 0, tl_uint32 face = 0) : cube(cube), face(face) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 cube;
  tl_uint32 face;
};

}  // namespace NS_ZARN
