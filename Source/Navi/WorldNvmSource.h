// What the world navigation records read of the rest of the game: the world
// information's areas and blocks, the navigation-mesh parts of a block's map layout, the
// block's navigation files (MCG, MCP and the navigation-mesh binder) and the loaded
// navigation meshes by name. The field installs one over its world tables and file
// capsules; tests give their own.
#pragma once

#include <string>

#include "Source/Navi/NaviMeshParts.h"

namespace NS_ZARN {

class FileCap;
class MsbView;
class NvmResCap;

// One navigation-mesh part of a map layout.
struct NvmLayoutPart {
  std::string name;
  std::string modelPath;  // the file path of the part's model entry
  NaviPartPlacement placement;
  // The first 16 bytes of the part's type data (zero when it has none).
  tl_uint8 layoutValue[16] = {};
};

class NvmWorldSource {
 public:
  enum FileKind : tl_int32 { kMcg, kMcp, kNvmbnd };

  virtual ~NvmWorldSource() {}

  // ---- the world information
  virtual tl_int32 GetAreaCount() const = 0;
  virtual tl_int32 GetAreaNumber(tl_int32 area) const = 0;
  virtual tl_int32 GetAreaFirstBlock(tl_int32 area) const = 0;
  virtual tl_int32 GetAreaBlockCount(tl_int32 area) const = 0;
  virtual tl_int32 GetBlockCount() const = 0;
  virtual tl_int32 GetBlockArea(tl_int32 block) const = 0;
  virtual tl_int32 GetBlockNumber(tl_int32 block) const = 0;
  // The block's loaded map layout, or null.
  virtual const MsbView* GetBlockLayout(tl_int32 block) const = 0;
  virtual tl_int32 FindBlockIndexByMapId(tl_uint32 mapId) const = 0;

  // ---- a map layout
  virtual tl_int32 GetNavPartCount(const MsbView* layout) const = 0;
  // False when the part or its model entry is missing.
  virtual bool GetNavPart(const MsbView* layout, tl_int32 index, NvmLayoutPart* out) const = 0;
  virtual tl_uint32 GetLayoutMapId(const MsbView* layout) const = 0;
  // "m10_00_00_00"
  virtual std::u16string GetLayoutMapName(const MsbView* layout) const = 0;

  // ---- files
  // A request with one reference taken, or null.
  virtual FileCap* RequestFile(FileKind kind, const std::u16string& path) = 0;
  virtual void AddFileRef(FileCap* file) = 0;
  virtual void ReleaseFile(FileCap* file) = 0;
  // The file is loaded (its capsule complete).
  virtual bool IsFileLoaded(const FileCap* file) const = 0;
  // The parsed layout of a loaded map-layout file, or null.
  virtual const MsbView* GetLoadedLayout(const FileCap* msb) const = 0;
  // The private copy of a loaded MCG or MCP file; false when it has none.
  virtual bool GetFileData(const FileCap* file, FileKind kind, const tl_uint8** bytes, tl_uint32* size) const = 0;

  // ---- the loaded navigation meshes
  // The mesh resource of that name (case-insensitive) with one reference taken, or null.
  virtual NvmResCap* AcquireNvm(const std::u16string& name) = 0;
  virtual void ReleaseNvm(NvmResCap* resource) = 0;
  // The resource's copy, its size and its version word; null when it has none.
  virtual tl_uint8* GetNvmData(NvmResCap* resource, tl_uint32* size, tl_uint32* version) const = 0;
};

}  // namespace NS_ZARN
