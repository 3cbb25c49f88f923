// The player camera's view of a character instance: its physics proxy (position and
// matrix), the active manipulator's camera input and camera angles, the model's
// orientation, the aim posture and special-effect states, and the aim-camera matrix.
#pragma once

#include "Source/CameraPlayer/ChrCamLinks.h"

namespace NS_ZARN {

class ChrIns;

class ChrInsCamChr : public ChrCamChr {
 public:
  explicit ChrInsCamChr(ChrIns* chr) : chr_(chr) {}

  Vec4 GetProxyPosition() const override;
  void GetProxyMatrix(Mtx44* out) const override;
  Vec4 GetCameraInput() const override;
  void GetOrientation(Mtx44* out) const override;
  bool IsAiming() const override;
  bool HasEffectState(tl_int32 kind) const override;
  void SetAimCameraMatrix(const Mtx44& matrix) override;
  void ClearAimCameraMatrixValid() override;
  void SetCameraAngles(const Vec4& angles) override;

  // A character's 3x4 matrix (axes in columns, translation in column 3) as a camera
  // world matrix (axes and position in rows), and back.
  static void RowsFromColumns(const tl_float32 m[12], Mtx44* out);
  static void ColumnsFromRows(const Mtx44& m, Mtx34* out);

 private:
  ChrIns* chr_;
};

}  // namespace NS_ZARN
