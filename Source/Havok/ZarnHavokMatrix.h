// The engine's 3x4 and 4x4 matrices as the physics kit's transforms.
#pragma once

struct Mtx34;
struct Mtx44;
struct hkTransform;
struct hkQsTransform;

namespace NS_ZARN {

// The kit's rigid transform of a 3x4 row matrix, by transposition: the matrix's first
// three columns become the rotation columns (w 0), its fourth the translation (w 1).
hkTransform Matrix34ToKitTransform(const Mtx34& matrix);
// The same conversion in the out-parameter form of the damage code.
void Mtx34ToHkTransform(const Mtx34* matrix, hkTransform* out);
// A 4x4 row matrix (three axes, then the translation): its rows become the kit's
// columns, the rotation columns with w 0, the translation with w 1.
void Mtx44ToHkTransform(const Mtx44* matrix, hkTransform* out);
// A 3x4 row matrix taken apart into the kit's translation, rotation and scale: the same
// columns as the rigid conversion, through the kit's decomposing 4x4 set.
void Mtx34ToHkQsTransform(const Mtx34* matrix, hkQsTransform* out);

}  // namespace NS_ZARN
