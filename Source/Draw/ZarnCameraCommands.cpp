// The camera and draw-parameter bank recorders of the game's command writer.
#include "Math/MathTypes.h"
#include "Source/Draw/ZarnCommandWriter.h"

namespace NS_ZARN {

// Kind 58 lies below 0x8000, so it is an engine command, not one of the draw layer's own. The
// handler reads the four floats in this order.
void HGCommandWriter::SetCameraPerspective(Writer* w, tl_uint32 camera, tl_float32 fov, tl_float32 aspect,
                                           tl_float32 zNear, tl_float32 zFar) {
  w->BeginPacket(58, camera);
  w->PutF32(fov);
  w->PutF32(aspect);
  w->PutF32(zNear);
  w->PutF32(zFar);
  w->EndPacket();
}

void HGCommandWriter::SetCameraLinkedEntity(Writer* w, tl_uint32 camera, tl_uint32 linked) {
  w->BeginPacket(kCmdCameraLinkedEntity, camera);
  w->PutU32(linked);
  w->EndPacket();
}

// Records two packets for the same eye, the projection first. The near and far distances travel
// only in the first packet, while the field of view and aspect are sent in both.
void HGCommandWriter::SetCameraStereo(Writer* w, tl_uint32 eye, tl_uint8 firstEye, tl_float32 separationScale,
                                      tl_float32 eyeSeparation, tl_float32 convergence, tl_float32 viewShift,
                                      tl_float32 fov, tl_float32 aspect, tl_float32 zNear, tl_float32 zFar) {
  SetCameraPerspective(w, eye, fov, aspect, zNear, zFar);
  tl_float32 s = separationScale;
  if (s < 0.0f) s = 0.0f;
  if (s > 1.0f) s = 1.0f;
  // The sign is applied after the clamp, since a negative scale would have been raised to 0. A
  // scale of 1.5 becomes 1 and is sent as -1 for the first eye and 1 for the other.
  if (firstEye) s = -s;
  tl_float32 e = eyeSeparation;
  // The lower bound is compared in double precision.
  if (static_cast<tl_float64>(e) < 0.055) e = 0.055f;
  if (e > 0.078f) e = 0.078f;
  // Zero, negative and NaN distances all fail the comparison and become 0.001.
  const tl_float32 v = convergence > 0.001f ? convergence : 0.001f;
  w->BeginPacket(kCmdCameraStereo, eye);
  w->PutF32(s);
  w->PutF32(e);
  w->PutF32(v);
  w->PutF32(fov);
  w->PutF32(aspect);
  // The view shift goes last, after the aspect, although it comes before the field of view in the
  // parameter list.
  w->PutF32(viewShift);
  w->EndPacket();
}

void HGCommandWriter::SetShadowMapMatrix(Writer* w, tl_uint32 camera, const Mtx44& matrix) {
  w->BeginPacket(kCmdShadowMapMatrix, camera);
  WriteMatrix44(w, matrix);
  w->EndPacket();
}

void HGCommandWriter::DrawParamSetBankEntry(Writer* w, tl_uint32 target, tl_uint32 row, tl_uint32 bank,
                                            tl_uint32 kind, tl_uint32 bankEntity) {
  w->BeginPacket(kCmdDrawParamSetBankEntry, target);
  w->PutU32(row);
  w->PutU32(bank);
  w->PutU32(kind);
  w->PutU32(bankEntity);
  w->EndPacket();
}

// Carries the same key as the set command, row, bank and kind, but no entity word.
void HGCommandWriter::DrawParamClearBankEntry(Writer* w, tl_uint32 target, tl_uint32 row, tl_uint32 bank,
                                              tl_uint32 kind) {
  w->BeginPacket(kCmdDrawParamClearBankEntry, target);
  w->PutU32(row);
  w->PutU32(bank);
  w->PutU32(kind);
  w->EndPacket();
}

void HGCommandWriter::DrawParamSelectBank(Writer* w, tl_uint32 target, tl_uint32 row, tl_uint32 bank) {
  w->BeginPacket(kCmdDrawParamSelectBank, target);
  w->PutU32(row);
  w->PutU32(bank);
  w->EndPacket();
}

}  // namespace NS_ZARN
