// The menus' model instances: a character assembled from an equipment assembly, shown by
// its own orbiting perspective camera into a named render texture that the layouts show.
// The menu renderer makes six once, in this order: the player's body ("SYSTEX_MENU_MDL"),
// the face ("SYSTEX_MENU_FACE") and four profile previews ("SYSTEX_MENU_PROF00".."03").
// The menus fill them, turn them and switch their rendering on and off. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Math/Random.h"
#include "Source/Draw/Render/EzTexRend.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/Model/Draw/EzMenuAsmMdlIns.h"

namespace NS_ZARN {

class FgModel;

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
  // The frame of the instance: false (not ready) while the model's parts are not all
  // loaded, and always without a part resource.
  virtual bool Update(tl_float32 dt);
  bool IsNotReady() const { return notReady_; }

  // The borrowed face-generated head (null: none).
  void SetFaceModel(FgModel* model) { faceModel = model; }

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
