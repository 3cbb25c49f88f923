// The engine's 3x4 matrices as the physics kit's transforms.
#pragma once

struct Mtx34;
struct hkTransform;

namespace NS_ZARN {

// The kit's rigid transform of a 3x4 row matrix, by transposition: the matrix's first
// three columns become the rotation columns (w 0), its fourth the translation (w 1).
hkTransform Matrix34ToKitTransform(const Mtx34& matrix);

}  // namespace NS_ZARN
