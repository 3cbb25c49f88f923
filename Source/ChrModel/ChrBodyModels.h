// The program's body models of the characters: one ChrModel per character that has one,
// made from the FLVER capsule of its name, with the record of values the character code
// writes (ChrModelState). Each frame the model takes the controller's world matrix and
// the animated pose, the record's changed values, its physics step and its own update;
// a player's assembled model then follows the body. Installed with the player models'
// links (PlayerModelLinks.h). Main thread only.
#pragma once

#include <memory>
#include <unordered_map>

#include "Source/Chr/ChrModelLinks.h"
#include "Source/Chr/ChrWorldLinks.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class ChrModel;
class FlverModel;

class ChrBodyModels : public ChrModelLinks {
 public:
  struct Record {
    ChrModel* model = nullptr;
    ChrModelState state;
    tl_wchar name[16] = {};
    // The skeleton-to-bone map of the controller's skeleton, and that skeleton.
    AniSklToMdlMtx* sklToMdl = nullptr;
    const AnimPackageCapsule* sklSource = nullptr;
    ~Record();
  };

  ChrBodyModels() = default;
  ~ChrBodyModels() override;

  bool CreateBodyModel(ChrIns& chr, const tl_wchar* name, const tl_uint8 flags[4]) override;
  void ReleaseBodyModel(ChrIns& chr) override;
  ChrModelState* GetModelState(const ChrIns& chr) override;
  void UpdateModelFrame(ChrIns& chr, tl_float32 dt, bool reduced) override;
  void SetDisplayMask(ChrIns& chr, tl_uint32 a, tl_uint32 b) override;
  // The HKX capsule of the model's name offers the physics template; its bodies map to
  // the model's bones by name.
  bool BindPhysicsParts(ChrIns& chr, const EneDat* data, bool flag) override;
  tl_int32 GetDummyPolyMatrices(const ChrIns& chr, tl_int32 id, tl_float32* out, tl_int32 count) override;
  void QueueDrawCommand(tl_int32 command, void* payload, void* drawEntity) override;
  void* GetBlockDrawPayload(tl_int32 blockIndex) override;

  void CreateFaceModel(PlayerIns& player) override;
  void UpdateFaceModel(PlayerIns& player, bool hiddenHead) override;
  bool IsFaceModelReady(const PlayerIns& player) override;
  void CreateAsmResource(PlayerIns& player) override;
  bool HasAsmResource(const PlayerIns& player) override;
  void* GetAsmDrawEntity(const PlayerIns& player) override;
  void SyncAsmModel(PlayerIns& player) override;
  void FollowBodyLook(PlayerIns& player, const PlayerAsmLook& look) override;
  void UpdateAsmModel(PlayerIns& player, const PlayerAsmFrame& frame) override;
  void SetAsmModelValue(PlayerIns& player, tl_int32 which, tl_int32 value) override;
  MdlMtx* GetModelMdlMtx(const ChrIns& chr) override;
  const AniSklToMdlMtx* GetSkeletonToModelMap(const ChrIns& chr, const AnimPackageCapsule* skeleton) override;
  tl_int32 GetAsmDummyPolyMatrices(const PlayerIns& player, tl_int32 id, tl_int32 hand, tl_float32* out,
                                   tl_int32 count) override;

  Record* Find(const ChrIns& chr) const;
  ChrModel* GetModel(const ChrIns& chr) const;
  tl_size GetCount() const { return records_.size(); }
  // The graphics system the models record into and the draw commands go to (null: the
  // game's graphics manager's).
  void SetSystem(TLHG::HGSystem* system) { system_ = system; }
  // Hidden, no model is put into a scene (the harness's picture of the world alone).
  void SetHidden(bool hidden) { hidden_ = hidden; }
  TLHG::HGSystem* GetSystem() const;

  // The record's changed values into the model; the record's change bits are cleared.
  static void ApplyState(ChrModelState& state, ChrModel& model);
  // The draw entity handle as the record keeps it.
  static void* EntityPayload(tl_uint32 handle);

 private:
  static const FlverModel* FindFlver(const tl_wchar* name);
  std::unordered_map<const ChrIns*, std::unique_ptr<Record>> records_;
  TLHG::HGSystem* system_ = nullptr;
  bool hidden_ = false;
};

// Never destroyed: models still listed at exit would reach a graphics system that is
// already gone.
ChrBodyModels& GetChrBodyModels();

}  // namespace NS_ZARN
