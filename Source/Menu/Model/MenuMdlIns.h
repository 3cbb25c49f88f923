// The menus' model instances: a character assembled from an equipment assembly, shown by
// its own orbiting perspective camera into a named render texture that the layouts show.
// The menu renderer makes six once, in this order: the player's body ("SYSTEX_MENU_MDL"),
// the face ("SYSTEX_MENU_FACE") and four profile previews ("SYSTEX_MENU_PROF00".."03").
// The menus fill them, turn them and switch their rendering on and off. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Math/Random.h"
#include "Source/DrawRender/EzTexRend.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/ModelDraw/EzMenuAsmMdlIns.h"

namespace NS_ZARN {

class FgModel;
class MenuAsmMdlIns;
class PlayerGameData;

// The model side of the instances, which the program's character models provide: the
// part resource and assembled model an instance builds, the part requests of its frame,
// and the face-generated heads of the profile previews. Without one installed nothing is
// built and every instance stays not ready behind its plate.
class MenuModelParts {
 public:
  virtual ~MenuModelParts() {}
  // Builds the instance's part resource (held as its resource 0, so that releasing the
  // model gives it back) and its assembled model over the body base "c0000", placed by
  // the instance's world matrix and drawn into its render target's scene. Nothing when
  // the body base is not loaded (the next frame's build tries again).
  virtual void BuildModel(MenuAsmMdlIns& instance) = 0;
  // The frame's part work of a built instance: requests the assembly's parts, applies
  // them, gives the model the face model's head (or none) and the two colours, places it
  // and runs its frame. True when every part is loaded.
  virtual bool UpdateModel(MenuAsmMdlIns& instance, tl_float32 dt) = 0;
  // A face-generated head for a preview's player data (null when none can be made), its
  // per-frame update, and its release (deferred past the commands recorded for it).
  virtual FgModel* CreateFaceModel(PlayerGameData& data) = 0;
  virtual void UpdateFaceModel(FgModel* model) = 0;
  virtual void ReleaseFaceModel(FgModel* model) = 0;

  static void Install(MenuModelParts* parts);
  static MenuModelParts* Get();
};

class MenuAsmMdlIns : public EzTexRend, public EzMenuAsmMdlIns {
 public:
  static constexpr tl_int16 kDrawId = 2817;
  static constexpr tl_int32 kEquipAnimation = 9990;

  MenuAsmMdlIns(const tl_float32 clearColour[4], const tl_wchar* textureName, tl_int32 width, tl_int32 height);
  ~MenuAsmMdlIns() override {}

  // Copies the assembly; unless the menu manager's "show equipment in face making" switch
  // is on, the weapons (ids 0-7) go and the protectors become the bare ones
  // (900000, 901000, 902000, 903000); then animation 9990.
  void SetEquipment(const ChrAsm& source);
  // The sex (1 male, 0 female); an animation started for the other one restarts from the
  // other bank on its next start.
  void SetSex(tl_uint8 value) {
    sex = value;
    SetAnimMode(value);
  }
  // Builds the model over the installed model side; nothing once a part resource exists.
  void BuildModel();
  bool HasPartResource() const { return GetResource(0) != nullptr; }
  // The frame of the instance: false (not ready) while the model's parts are not all
  // loaded, and always without a part resource.
  virtual bool Update(tl_float32 dt);
  bool IsNotReady() const { return notReady_; }

  // The borrowed face-generated head (null: none).
  void SetFaceModel(FgModel* model) { faceModel = model; }
  // The instance's placement (the model's world matrix).
  const Mtx34& GetPlacement() const { return placement_; }

  // The orbit camera: target, distance, yaw about the vertical axis, pitch about the
  // horizontal one; the camera's matrix looks from the orbit's eye at the target.
  Vec4 target = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_float32 distance = 1.0f;
  tl_float32 yaw = 0.0f;
  tl_float32 pitch = 0.0f;
  // The lens the camera is given (aspect from the class, the face's narrower view).
  tl_float32 fov = 0.7504916f;
  tl_float32 aspect = 1.0f;
  // The last camera matrix (row 3 the eye).
  const Mtx44& GetCameraMatrix() const { return cameraMatrix_; }
  // Recomputes the orbit's matrix into the camera.
  void ApplyCamera();

  ChrAsm assembly;
  tl_uint8 sex = 1;
  tl_uint8 partFlagA = 0;
  tl_uint8 partFlagB = 0;
  tl_int16 drawIds[3] = {kDrawId, kDrawId, kDrawId};
  tl_float32 colourA[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  tl_float32 colourB[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  ChrBodyScale bodyScale;
  FgModel* faceModel = nullptr;

 protected:
  // Turns by (dx, dy): yaw + 1.5 dx wrapped into -pi..pi, pitch + 1.5 dy clamped.
  void Turn(tl_float32 dx, tl_float32 dy, tl_float32 minPitch, tl_float32 maxPitch);

 private:
  Mtx44 cameraMatrix_ = Mtx44Identity;
  Mtx34 placement_ = Mtx34Identity;
  bool notReady_ = true;
};

// A profile preview of the profile list (128 x 128).
class MenuProfMdlIns : public MenuAsmMdlIns {
 public:
  // "SYSTEX_MENU_PROF%02d" of the index 0-3.
  explicit MenuProfMdlIns(tl_int32 index);
  ~MenuProfMdlIns() override {}
  static const tl_wchar* TextureName(tl_int32 index);
};

// The head on the face-edit screen (512 x 512), looking around by itself.
class MenuFaceMdlIns : public MenuAsmMdlIns {
 public:
  static constexpr tl_float32 kResetYaw = -0.26197392f;
  static constexpr tl_float32 kResetPitch = 0.08726646f;
  static constexpr tl_float32 kMinPitch = -0.5235988f;
  static constexpr tl_float32 kMaxPitch = 1.2217305f;

  MenuFaceMdlIns();
  ~MenuFaceMdlIns() override {}

  void ResetView();
  void Rotate(tl_float32 dx, tl_float32 dy) { Turn(dx, dy, kMinPitch, kMaxPitch); }
  // The look-around, the cycle of the base animation, then the instance's frame.
  bool Update(tl_float32 dt) override;
  // The generator of the look-around (not owned; null: the instance's own, seeded 5489).
  void SetRandom(MersenneTwister* random) { random_ = random ? random : &ownRandom_; }

  tl_float32 lookOffset[2] = {0.0f, 0.0f};
  tl_float32 lookTimer = 0.0f;
  tl_float32 cycleTime = 0.0f;

 private:
  tl_float32 NextUnit() { return random_->NextUnitFloat(); }

  MersenneTwister ownRandom_;
  MersenneTwister* random_ = &ownRandom_;
};

// The whole body on the character sheet (512 x 512).
class MenuPlayerMdlIns : public MenuAsmMdlIns {
 public:
  static constexpr tl_float32 kMinPitch = -0.34906584f;
  static constexpr tl_float32 kMaxPitch = 1.2217305f;
  // The distance of new body previews (a tunable of the menus).
  static tl_float32 defaultDistance;

  MenuPlayerMdlIns();
  ~MenuPlayerMdlIns() override {}

  void ResetView();
  void Rotate(tl_float32 dx, tl_float32 dy) { Turn(dx, dy, kMinPitch, kMaxPitch); }
};

}  // namespace NS_ZARN
