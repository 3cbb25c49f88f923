// The world navigation records' view of the field: the world information of the field's
// world, the navigation-mesh parts of the blocks' map layouts (parts of type 8 over their
// models), the block files through the world's file source and the loaded navigation
// meshes of the mesh manager.
#pragma once

#include "Source/Navi/WorldNvmSource.h"

namespace NS_ZARN {

class WorldRes;

// The navigation-mesh part type and the offsets of a part record that navigation reads.
constexpr tl_int32 kMsbNavmeshPartType = 8;

class FieldNvmSource : public NvmWorldSource {
 public:
  explicit FieldNvmSource(WorldRes* world) : world_(world) {}

  tl_int32 GetAreaCount() const override;
  tl_int32 GetAreaNumber(tl_int32 area) const override;
  tl_int32 GetAreaFirstBlock(tl_int32 area) const override;
  tl_int32 GetAreaBlockCount(tl_int32 area) const override;
  tl_int32 GetBlockCount() const override;
  tl_int32 GetBlockArea(tl_int32 block) const override;
  tl_int32 GetBlockNumber(tl_int32 block) const override;
  const MsbView* GetBlockLayout(tl_int32 block) const override;
  tl_int32 FindBlockIndexByMapId(tl_uint32 mapId) const override;
  tl_int32 GetNavPartCount(const MsbView* layout) const override;
  bool GetNavPart(const MsbView* layout, tl_int32 index, NvmLayoutPart* out) const override;
  tl_uint32 GetLayoutMapId(const MsbView* layout) const override;
  std::u16string GetLayoutMapName(const MsbView* layout) const override;
  FileCap* RequestFile(FileKind kind, const std::u16string& path) override;
  void AddFileRef(FileCap* file) override;
  void ReleaseFile(FileCap* file) override;
  bool IsFileLoaded(const FileCap* file) const override;
  const MsbView* GetLoadedLayout(const FileCap* msb) const override;
  bool GetFileData(const FileCap* file, FileKind kind, const tl_uint8** bytes, tl_uint32* size) const override;
  NvmResCap* AcquireNvm(const std::u16string& name) override;
  void ReleaseNvm(NvmResCap* resource) override;
  tl_uint8* GetNvmData(NvmResCap* resource, tl_uint32* size, tl_uint32* version) const override;

 private:
  WorldRes* world_;
};

}  // namespace NS_ZARN
