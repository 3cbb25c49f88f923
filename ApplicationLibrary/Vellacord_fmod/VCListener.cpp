/*
 * Keeps the ear's right row in step with its up and forward rows: setting either one recomputes
 * the cross product, whereas SetMatrix copies 16 floats as given and derives nothing.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCListener.h"

#include <cstring>

namespace TLVC {

VCListener::VCListener() : matrix_{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, velocity_{0, 0, 0},
                           weights_{1, 1, 1, 0, 1, 1} {}

void VCListener::SetMatrix(const tl_float32* matrix) { std::memcpy(matrix_, matrix, sizeof matrix_); }

void VCListener::SetVelocity(const tl_float32* vector) { std::memcpy(velocity_, vector, sizeof velocity_); }

void VCListener::SetPosition(const tl_float32* vector) {
  matrix_[3][0] = vector[0];
  matrix_[3][1] = vector[1];
  matrix_[3][2] = vector[2];
  matrix_[3][3] = 1.0f;
}

void VCListener::SetUp(const tl_float32* vector) {
  std::memcpy(matrix_[1], vector, 3 * sizeof(tl_float32));
  UpdateRight();
}

// After a SetUp, row 0 mixes the new up with the old forward until this runs, so a full turn needs
// both calls, in either order.
void VCListener::SetForward(const tl_float32* vector) {
  std::memcpy(matrix_[2], vector, 3 * sizeof(tl_float32));
  UpdateRight();
}

void VCListener::SetChannelWeights(const tl_float32* weights) { std::memcpy(weights_, weights, sizeof weights_); }

// The offset's fourth float must be 0 to keep the position's w at 1.
void VCListener::Move(const tl_float32* offset) {
  for (int i = 0; i < 4; ++i) {
    matrix_[3][i] = static_cast<tl_float32>(static_cast<tl_float64>(matrix_[3][i]) + static_cast<tl_float64>(offset[i]));
  }
}

// Up (0,1,0) and forward (0,0,1) give right (1,0,0). Nothing is normalized, so parallel inputs
// give a zero row.
void VCListener::UpdateRight() {
  const tl_float32* u = matrix_[1];
  const tl_float32* f = matrix_[2];
  matrix_[0][0] = u[1] * f[2] - u[2] * f[1];
  matrix_[0][1] = u[2] * f[0] - u[0] * f[2];
  matrix_[0][2] = u[0] * f[1] - u[1] * f[0];
  matrix_[0][3] = 0.0f;
}

}  // namespace TLVC
