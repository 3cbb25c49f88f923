// The environment-map maker's view of the field while play is in it: the area
// information comes from the area's light bank among the parameter tables (its name's
// first three characters and, per row, the environment-map numbers), the capture points
// from the light-map spot events of every active block layout, the environment textures
// from the texture manager's names, and the player from the world character manager.
//
// What the maker waits on while it walks the player from point to point: the world hit
// manager's collision parts, one frame after each warp, the player's controller and the
// view of the field area around the player.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "Source/DrawRender/GIMapMaker.h"

namespace NS_ZARN {

class FieldArea;
class MsbView;
class ParamResCap;

// The light bank of the area number: a light-bank table whose name begins with the
// area's name ("m15" for area 15); the first such name in text order when there are
// several. Null without the parameter manager or such a table.
const ParamResCap* FindGIMapAreaLightBank(tl_int32 areaNo);
// The area record of a light bank: the name's first three characters, the table's data
// version as its type, and per row the 16-bit fields 40 to 44 (a row too short for
// them has none). False for a table without data.
bool ReadGIMapAreaRecord(const ParamResCap& lightBank, GIMapMakerArea::AreaRecord* out);
// The capture points of one block layout: every light-map spot event in order, with
// its name, its row (the first word of its kind data, when it has kind data) and the
// position and entity id of the point its common data names (when that point exists).
void ReadGIMapCaptureGroup(const MsbView& layout, tl_uint32 mapId, GIMapMakerArea::Group* out);

class GIMapMakerField : public GIMapMakerArea {
 public:
  explicit GIMapMakerField(FieldArea* area) : area_(area) {}

  tl_uint32 GetFirstBlockMapId() override;
  const AreaRecord* FindAreaRecord(tl_int32 areaNo) override;
  // Read again from the blocks' active layouts at each call.
  const std::vector<Group>& GetCaptureGroups() override;
  tl_uint32 FindTextureHandle(const std::u16string& name) override;
  // The maker hands back what it took from the capsule: nothing to write while the
  // capsule still holds that texture; a capsule that has gone or holds another is left.
  void RestoreTextureHandle(const std::u16string& name, tl_uint32 handle) override;

  bool HasCharacterManager() override;
  bool HasPlayer() override;
  void WarpPlayer(const tl_float32 (&position)[4]) override;
  bool IsPlayerJustWarped() override { return justWarped_; }
  void ClearPlayerJustWarped() override { justWarped_ = false; }
  bool IsPlayerReady() override;
  bool IsPlayerBlockReady() override;
  void SetPlayerStateFlag1(bool on) override;
  bool IsWorldHitReady() override;
  void LoadAround(const tl_float32 (&position)[4], tl_uint32 mapId) override;

 private:
  FieldArea* area_;
  AreaRecord record_;
  std::vector<Group> groups_;
  bool justWarped_ = false;
};

}  // namespace NS_ZARN
