// One ear of the 3D sound scene: a row-major 4x4 matrix (row 0 right, always up x
// forward with w 0; row 1 up; row 2 forward; row 3 the position), a velocity and six
// channel weights that the listener commands set and nothing else reads.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLVC {

class alignas(16) VCListener {
 public:
  VCListener();
  virtual ~VCListener() {}

  void SetMatrix(const tl_float32* matrix);    // 16 floats
  void SetVelocity(const tl_float32* vector);  // 3 floats
  // Row 3 = (x, y, z, 1).
  void SetPosition(const tl_float32* vector);
  // The x, y, z of row 1 (its w kept), then row 0 again.
  void SetUp(const tl_float32* vector);
  // The x, y, z of row 2 (its w kept), then row 0 again.
  void SetForward(const tl_float32* vector);
  void SetChannelWeights(const tl_float32* weights);  // 6 floats
  // Adds the 4 floats of the offset to row 3, each sum in double precision.
  void Move(const tl_float32* offset);

  const tl_float32* GetMatrix() const { return &matrix_[0][0]; }
  const tl_float32* GetRow(tl_uint32 row) const { return matrix_[row & 3]; }
  const tl_float32* GetVelocity() const { return velocity_; }
  const tl_float32* GetChannelWeights() const { return weights_; }

 private:
  void UpdateRight();

  tl_float32 matrix_[4][4];
  tl_float32 velocity_[3];
  tl_float32 weights_[6];
};

}  // namespace TLVC
