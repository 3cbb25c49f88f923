/*
 * Builds sound names and turns map regions and object placements into the spheres, boxes and
 * matrices the math library works with. Both text constructors fill the same 256-byte terminated
 * buffer, and FormatSoundIdName goes through the narrow one. The shape functions only read their
 * input and return plain values, with null pointers taken as zeros.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"

#include <cstring>

#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "Math/Matrix.h"
#include "Math/Orientation.h"

namespace TLVC {

VCSoundID::VCSoundID(const char* name) { AssignNarrow(name); }

VCSoundID::VCSoundID(const tl_wchar* name) {
  name_[0] = 0;
  if (!name) return;
  // Through a temporary of at most 255 characters, as the engine's fixed strings do.
  tl_size length = TLWcslen(name);
  if (length > kNameBytes - 1) length = kNameBytes - 1;
  if (length == 0) return;
  // One byte is held back from the encoder, so the terminator below fits even when the text fills
  // the buffer.
  const tl_size written = TLTextEncode(kTLTextEncodingNative, name_, kNameBytes - 1, name, &length);
  name_[written < kNameBytes ? written : kNameBytes - 1] = 0;
}

VCSoundID::VCSoundID(const VCSoundID& other) { std::memcpy(name_, other.name_, sizeof name_); }

VCSoundID& VCSoundID::operator=(const VCSoundID& other) {
  std::memcpy(name_, other.name_, sizeof name_);
  return *this;
}

void VCSoundID::AssignNarrow(const char* name) {
  name_[0] = 0;
  if (!name) return;
  tl_size n = 0;
  while (n < kNameBytes - 1 && name[n]) ++n;
  std::memcpy(name_, name, n);
  name_[n] = 0;
}

VCSoundID FormatSoundIdName(tl_int32 number, tl_uint32 category) {
  static const char kLetters[] = "acfopsmvxbgy";
  char text[11];
  text[0] = category < 12 ? kLetters[category] : '?';
  // The unsigned copy keeps the remainders from going negative: -1 becomes 4294967295 and prints
  // as 294967295. Number 1234 with category 1 gives c000001234.
  tl_uint32 rest = static_cast<tl_uint32>(number);
  for (int i = 9; i >= 1; --i) {
    text[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  text[10] = 0;
  return VCSoundID(text);
}

Vec4 SphereFromRegion(const ZarnRegion& region) {
  const tl_float32 radius = region.dimensions ? region.dimensions[0] : 0.0f;
  return Vec4{region.position.x, region.position.y, region.position.z, radius};
}

Vec4 RegionPosition(const ZarnRegion& region) {
  return Vec4{region.position.x, region.position.y, region.position.z, 0.0f};
}

Mtx44 MatrixFromPlacement(const ZarnPlacement& object) {
  static const Point3 kOrigin = {0, 0, 0};
  Mtx44 out;
  Mtx44FromTranslationEuler(&out, object.position ? object.position : &kOrigin, &object.angles);
  return out;
}

namespace {

// The region's own transform: about Z, then X, then Y, then translated.
Mtx44 RegionTransform(const ZarnRegion& region) {
  Mtx44 z, x, y, t, zx, zxy, out;
  Mtx44RotationZ(&z, region.angles.z);
  Mtx44RotationX(&x, region.angles.x);
  Mtx44RotationY(&y, region.angles.y);
  Mtx44Translation(&t, region.position.x, region.position.y, region.position.z);
  Mtx44Multiply(&zx, &z, &x);
  Mtx44Multiply(&zxy, &zx, &y);
  Mtx44Multiply(&out, &zxy, &t);
  return out;
}

}  // namespace

Obb BoxFromRegion(const ZarnRegion& region) {
  static const tl_float32 kNone[3] = {0, 0, 0};
  const tl_float32* d = region.dimensions ? region.dimensions : kNone;
  // The second and third dimensions swap places because the height runs along Y: 4, 6, 3 gives
  // half extents 2, 1.5, 3.
  const Vec4 half{d[0] / 2, d[2] / 2, d[1] / 2, 0.0f};
  Mtx44 lift, frame;
  Mtx44Translation(&lift, 0.0f, d[2] / 2, 0.0f);
  const Mtx44 own = RegionTransform(region);
  // The lift is applied before the region's rotation, so it follows the box's own up axis and a
  // tilted box still stands on its point.
  Mtx44Multiply(&frame, &lift, &own);
  Obb box;
  ObbSet(&box, &half, &frame);
  return box;
}

}  // namespace TLVC

const VCSoundHandle VCSoundHandle::kInvalid;
