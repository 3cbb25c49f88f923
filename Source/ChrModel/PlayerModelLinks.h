// The program's models of a player character: the body model of the character's own
// model name and, where the FLVER capsules hold "c0000", the assembled model with its
// part-file resource over the file manager and the parameter rows. They answer the model
// hooks of PlayerInsLinks; the combat family's installed links hand those hooks here once
// InstallPlayerModelLinks has run. Main thread only.
#pragma once

#include <memory>
#include <unordered_map>

#include "Source/Chr/PlayerInsLinks.h"
#include "Source/ChrModel/ChrAsmPartFiles.h"

namespace NS_ZARN {

class ChrAsmModel;
class ChrModel;
class FlverModel;
class MdlObjIdxTrans;
class FgModel;

class PlayerModelLinks : public PlayerInsLinks {
 public:
  // The models of one player.
  struct Models {
    ChrModel* body = nullptr;  // the character's body model (ChrBodyModels keeps it)
    FileManPartLoader loader;
    ChrAsmModelRes* resource = nullptr;
    ChrAsmModel* assembled = nullptr;
    // The body model's bones found in the assembled model's skeleton, by name.
    MdlObjIdxTrans* boneTrans = nullptr;
    // The face-generated head and the face generator's animation offered as its part file.
    FgModel* face = nullptr;
    ChrAsmPartFile* faceAnim = nullptr;
    ~Models();
  };

  PlayerModelLinks() = default;
  ~PlayerModelLinks() override;

  bool HasAsmModel(const PlayerIns& player) override;
  void CreateModels(PlayerIns& player, const tl_uint8 flags[4]) override;
  void ReleaseModels(PlayerIns& player) override;
  bool RequestParts(PlayerIns& player, const ChrAsm& assembly, const ChrAsmPartsRequest& request) override;
  void ApplyEquipParts(PlayerIns& player, const ChrAsm& assembly, bool special) override;
  void UpdateBasePart(PlayerIns& player, bool on, tl_float32 time) override;
  void UpdatePartPhysics(PlayerIns& player, tl_float32 dt, bool stop) override;
  void ShowModels(PlayerIns& player, bool asmShown, bool bodyShown) override;
  void GetModelColour(const PlayerIns& player, tl_float32 out[4]) override;
  void GetModelColour2(const PlayerIns& player, tl_float32 out[4]) override;

  // The resource side of the assembly (when the base model "c0000" is loaded), made
  // once; CreateModels then adds the models to it.
  void CreateResource(PlayerIns& player);
  // The face-generated head of the player's game data, made once while the face
  // generator holds its data set (its head model); its update each frame; its readiness.
  void CreateFace(PlayerIns& player);
  void UpdateFace(PlayerIns& player, bool hiddenHead);
  bool IsFaceReady(const PlayerIns& player) const;
  // The face handed to the assembled model: the head model and its animation part file.
  void HandOverFace(Models& models);
  // The player's models; null before CreateResource or CreateModels and after
  // ReleaseModels.
  Models* Find(const PlayerIns& player) const;
  tl_size GetPlayerCount() const { return models_.size(); }

 private:
  // The model of a FLVER capsule's name; null when none is loaded.
  static const FlverModel* FindModel(const tl_wchar* name);
  std::unordered_map<const PlayerIns*, std::unique_ptr<Models>> models_;
};

PlayerModelLinks& GetPlayerModelLinks();
// Hands the player characters' model hooks and the characters' body-model gate
// (ChrBodyModels.h) to the program's models.
void InstallPlayerModelLinks();

}  // namespace NS_ZARN
