/*
 * Carries post-process settings from the command writers to the passes that draw with them. Each
 * writer packs its values into a packet for the parameter entity, whose ExecuteGameCommand reads
 * them back in the same order, checks them and keeps them. A pass entity looks up that parameter
 * entity once, when it is constructed. On Draw it puts its own textures there and calls the
 * routine for its kind. A writer and its matching case must therefore change together, field by
 * field, including the alignment of vectors and matrices.
 */
#include "Source/ImageProcess/ImageProcessEntities.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ImageProcessDrawEntity, "ImageProcessDrawEntity");
TL_RUNTIME_BASE_CLASS(ImageProcessDrawEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ImageProcessDrawEntitySeed, "ImageProcessDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(ImageProcessDrawEntitySeed, TLHG::HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ImageProcessSceneEntity, "ImageProcessSceneEntity");
TL_RUNTIME_BASE_CLASS(ImageProcessSceneEntity, ZarnDrawSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ImageProcessSceneEntitySeed, "ImageProcessSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(ImageProcessSceneEntitySeed, ZarnDrawSceneEntitySeed);

namespace {

// The alignment to 16 mirrors the Reserve call in PutVector; without it the read could start in
// padding and every later field of the packet would be shifted. Copying the bytes out avoids
// reading the stream through a cast pointer.
Vec4 ReadVector(TLHG::HGCommandReader* reader) {
  reader->Align(16);
  Vec4 v;
  std::memcpy(&v, reader->ReadBytes(sizeof v), sizeof v);
  return v;
}

Mtx44 ReadMatrix(TLHG::HGCommandReader* reader) {
  reader->Align(16);
  Mtx44 m;
  std::memcpy(&m, reader->ReadBytes(sizeof m), sizeof m);
  return m;
}

void PutVector(TLHG::HGCommandWriter* w, const Vec4& v) { std::memcpy(w->Reserve(sizeof v, 16), &v, sizeof v); }
void PutMatrix(TLHG::HGCommandWriter* w, const Mtx44& m) { std::memcpy(w->Reserve(sizeof m, 16), &m, sizeof m); }

bool Finite(tl_float32 f) { return std::isfinite(f); }
bool Finite(const Vec4& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z) && Finite(v.w); }
// One element that is infinite or NaN is enough to reject the whole matrix.
bool Finite(const Mtx44& m) {
  for (const auto& row : m.m)
    for (tl_float32 f : row)
      if (!Finite(f)) return false;
  return true;
}
// Folds the Finite overloads over a mix of floats, vectors and matrices, so one call can check a
// whole payload; it stops at the first bad value.
template <class... T>
bool AllFinite(const T&... values) {
  return (Finite(values) && ...);
}
// Turns -0.5 into 0 and leaves 2 alone. A NaN compares false and would pass through unchanged,
// which is why the callers test Finite first.
tl_float32 NotBelowZero(tl_float32 f) { return f < 0.0f ? 0.0f : f; }

// A null entry means that nothing is installed for that kind, and GetPassRoutine falls back to
// ImageProcessOwnRoutine.
ImageProcessPassRoutine g_routines[ImageProcessSceneEntity::kKinds] = {};
// The passes run of each kind (the graphics thread counts, anyone reads).
std::atomic<tl_uint32> g_runs[ImageProcessSceneEntity::kKinds] = {};

}  // namespace

// ---- the parameter entity

ImageProcessDrawEntity::ImageProcessDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnv,
                                               const ImageProcessTargets& t)
    : HGEntity(owner, handle), targets(t), drawEnv_(dynamic_cast<DrawEnvManEntity*>(LookupEntity(owner, drawEnv))) {
  // The cast gives null when the handle resolves to no entity of that type; the environment is
  // then left out and the parameter entity still works as a store of settings. Otherwise the
  // luminance index restarts at 0 together with the new pair of read-back textures.
  if (drawEnv_) {
    drawEnv_->luminancePingPong = 0;
    drawEnv_->luminanceReadBack[0] = targets.luminanceReadBack[0];
    drawEnv_->luminanceReadBack[1] = targets.luminanceReadBack[1];
  }
  // Identity gives both matrices a defined value until a camera blur command supplies the current
  // one.
  Mtx44SetIdentity(&previousViewProjection);
  Mtx44SetIdentity(&currentViewProjection);
}

// Returns true for every code it knows, even when the values are refused, and false only for an
// unknown code. A refused command leaves the earlier settings wholly in place.
bool ImageProcessDrawEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  // Every payload is read whole before it is checked, so that a refused command still
  // consumes what its writer wrote.
  auto refuse = [code] {
    TLTrace("ImageProcessDrawEntity: command 0x%04x carries a value that is not finite; ignored", code);
    return true;
  };
  switch (code) {
    case kCmdImageProcessDof: {
      Vec4 v[4];
      // All four vectors go into a local array first, so a NaN in the last one cannot leave dof
      // half updated.
      for (Vec4& x : v) x = ReadVector(reader);
      if (!AllFinite(v[0], v[1], v[2], v[3])) return refuse();
      for (int i = 0; i < 4; ++i) dof[i] = v[i];
      return true;
    }
    case kCmdImageProcessBrightPass: {
      // Declarators in one statement are evaluated from left to right, so a is the first vector in
      // the packet. Reading both as arguments of one call would not guarantee that order.
      const Vec4 a = ReadVector(reader), b = ReadVector(reader);
      if (!AllFinite(a, b)) return refuse();
      brightPass[0] = a;
      brightPass[1] = b;
      return true;
    }
    case kCmdImageProcessBlurWidth: {
      const tl_float32 w = reader->ReadF32();
      if (!Finite(w)) return refuse();
      // The half width is derived here so that the two always change together: a width of 5 gives
      // 2.5, and a width of -1 gives 0 for both.
      blurWidth = NotBelowZero(w);
      halfBlurWidth = blurWidth * 0.5f;
      return true;
    }
    case kCmdImageProcessWideGauss:
      // Taken as it comes, since a byte has no non-finite value to refuse.
      wideGauss = reader->ReadU8();
      return true;
    case kCmdImageProcessAdaptation0: {
      const tl_float32 a = reader->ReadF32();
      if (!Finite(a)) return refuse();
      adaptation[0] = NotBelowZero(a);
      return true;
    }
    case kCmdImageProcessAdaptation12: {
      // Slots 1 and 2 share a packet, so either both change or neither does.
      const tl_float32 a = reader->ReadF32(), b = reader->ReadF32();
      if (!AllFinite(a, b)) return refuse();
      adaptation[1] = NotBelowZero(a);
      adaptation[2] = NotBelowZero(b);
      return true;
    }
    case kCmdImageProcessAdaptation3: {
      const tl_float32 a = reader->ReadF32();
      if (!Finite(a)) return refuse();
      adaptation[3] = NotBelowZero(a);
      return true;
    }
    case kCmdImageProcessCameraBlur: {
      const Vec4 v = ReadVector(reader);
      const Mtx44 m = ReadMatrix(reader);
      if (!AllFinite(v, m)) return refuse();
      cameraBlur = v;
      // Only the current matrix is replaced; previousViewProjection is not touched by this
      // command.
      currentViewProjection = m;
      return true;
    }
    case kCmdImageProcessColorAdjustOn:
      colorAdjustOn = reader->ReadU8();
      return true;
    case kCmdImageProcessColorAdjust: {
      const Vec4 a = ReadVector(reader), b = ReadVector(reader);
      if (!AllFinite(a, b)) return refuse();
      colorAdjust[0] = a;
      colorAdjust[1] = b;
      return true;
    }
    case kCmdImageProcessToneMap: {
      const Vec4 v = ReadVector(reader);
      // The two scales follow the vector with no alignment step between them, just as the writer
      // puts them.
      const tl_float32 s0 = reader->ReadF32(), s1 = reader->ReadF32();
      if (!AllFinite(v, s0, s1)) return refuse();
      toneMap = v;
      toneMapScale[0] = s0;
      toneMapScale[1] = s1;
      return true;
    }
    case kCmdImageProcessLightShaft: {
      const Vec4 v = ReadVector(reader);
      if (!Finite(v)) return refuse();
      lightShaft = v;
      return true;
    }
    case kCmdImageProcessLightShaftSource: {
      const Vec4 v = ReadVector(reader);
      if (!Finite(v)) return refuse();
      lightShaftSource = v;
      return true;
    }
    case kCmdImageProcessSceneInTargetA:
      sceneInTargetA = reader->ReadU8();
      // Leaving target A drops the camera blur history. A later non-zero value does not make it
      // valid again by itself.
      if (sceneInTargetA == 0) cameraBlurHistoryValid = 0;
      return true;
    case kCmdImageProcessResetCameraBlur:
      // Clears just the flag; both stored matrices keep their values.
      cameraBlurHistoryValid = 0;
      return true;
    case kCmdImageProcessDofSourceAlternate:
      dofSourceAlternate = reader->ReadU8();
      return true;
    default:
      // Nothing has been read from the payload at this point, so the caller gets the reader back
      // as it was.
      return false;
  }
}

TLHG::HGEntity* ImageProcessDrawEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ImageProcessDrawEntity>(system, handle, drawEnv, targets);
}

// ---- the pass entity

ImageProcessSceneEntity::ImageProcessSceneEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32,
                                                 tl_uint32 groupMask, tl_uint32 sceneHandle, tl_uint32 params,
                                                 tl_uint32 kind, const tl_uint32 textures[5])
    : ZarnDrawSceneEntity(owner, handle, kStageMask, groupMask, sceneHandle),
      params_(dynamic_cast<ImageProcessDrawEntity*>(LookupEntity(owner, params))),
      kind_(kind) {
  for (int i = 0; i < 5; ++i) textures_[i] = textures[i];
}

void ImageProcessSceneEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) {
  selector->Reset();
  selector->MatchCollectors(this, 0);
}

void ImageProcessSceneEntity::Draw(TLHG::HGDrawContext* context, tl_uint32) {
  // The context is tested before its stage mask is read. A pass skipped here changes no shared
  // state and is not counted as a run.
  if (!params_ || !context || (context->stageMask & kStageMask) == 0) return;
  // The passes share this one array, so it is rewritten in full before each routine runs, zeros
  // included. A pass with one texture thus clears the other four left by the pass before it, and a
  // routine has to read the array during its own call.
  for (tl_uint32 i = 0; i < ImageProcessDrawEntity::kPassTextures; ++i) params_->passTextures[i] = textures_[i];
  if (ImageProcessPassRoutine routine = GetPassRoutine(kind_)) {
    routine(*this, *params_, context);
    // The index is in range because GetPassRoutine gives null for a kind of kKinds or above.
    // Relaxed order is enough for a plain tally that publishes no other data.
    g_runs[kind_].fetch_add(1, std::memory_order_relaxed);
  }
}

tl_uint32 ImageProcessSceneEntity::GetRuns(tl_uint32 kind) {
  // A kind out of range reports 0 runs instead of reading past the table.
  return kind < kKinds ? g_runs[kind].load(std::memory_order_relaxed) : 0;
}

// Passing null removes an installed routine and brings back the built-in choice for that kind; a
// kind out of range is ignored.
void ImageProcessSceneEntity::SetPassRoutine(tl_uint32 kind, ImageProcessPassRoutine routine) {
  if (kind < kKinds) g_routines[kind] = routine;
}

ImageProcessPassRoutine ImageProcessSceneEntity::GetPassRoutine(tl_uint32 kind) {
  if (kind >= kKinds) return nullptr;
  // An installed routine takes precedence over the built-in one. The table is read on each call,
  // so a change takes effect from the next draw of that kind.
  return g_routines[kind] ? g_routines[kind] : ImageProcessOwnRoutine(kind);
}

ImageProcessSceneEntitySeed::ImageProcessSceneEntitySeed(tl_uint32 stage, tl_uint32 group, tl_uint32 scene,
                                                         tl_uint32 p, tl_uint32 k, const tl_uint32 t[5])
    : ZarnDrawSceneEntitySeed(stage, group, scene), params(p), kind(k) {
  // The seed keeps copies, so it does not depend on the caller's array, which in RecordDepthPass
  // is a local. A null list copies nothing and leaves the seed's initial values.
  for (int i = 0; t && i < 5; ++i) textures[i] = t[i];
}

TLHG::HGEntity* ImageProcessSceneEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeSceneEntity<ImageProcessSceneEntity>(system, handle, *this, params, kind,
                                                  static_cast<const tl_uint32*>(textures));
}

// ---- the factory's operations

namespace {
tl_uint32 EnvHandle() {
  const DrawEnvMan* env = DrawEnvMan::GetInstance();
  // Without a draw environment manager the handle is 0, and it is passed on as such to the seeds
  // below.
  return env ? env->GetEntityHandle() : 0;
}
}  // namespace

tl_uint32 CreateImageProcessDraw(TLHG::HGSystem* system, const ImageProcessTargets& targets) {
  return RecordGameSeed<ImageProcessDrawEntitySeed>(system, EnvHandle(), targets);
}

tl_uint32 CreateImageProcessScene(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 kind,
                                  const tl_uint32 textures[5]) {
  // The stage is given as 0 because the pass entity's constructor ignores that argument and hands
  // kStageMask to its base. The group mask has all its bits set, and the environment's handle
  // serves as the scene.
  return RecordGameSeed<ImageProcessSceneEntitySeed>(system, 0u, 0xFFFFFFFFu, EnvHandle(), params, kind, textures);
}

// ---- writers

void HGCommandWriter::ImageProcessSetDof(Writer* w, tl_uint32 entity, const Vec4 values[4]) {
  w->BeginPacket(kCmdImageProcessDof, entity);
  // Four vectors in index order, matching the loop that reads them.
  for (int i = 0; i < 4; ++i) PutVector(w, values[i]);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetBrightPass(Writer* w, tl_uint32 entity, const Vec4 values[2]) {
  w->BeginPacket(kCmdImageProcessBrightPass, entity);
  PutVector(w, values[0]);
  PutVector(w, values[1]);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetBlurWidth(Writer* w, tl_uint32 entity, tl_float32 width) {
  w->BeginPacket(kCmdImageProcessBlurWidth, entity);
  // The width is sent unchecked; the parameter entity refuses non-finite values, raises negative
  // ones to 0 and works out the half width.
  w->PutF32(width);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetWideGauss(Writer* w, tl_uint32 entity, tl_uint8 on) {
  w->BeginPacket(kCmdImageProcessWideGauss, entity);
  w->PutU8(on);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetAdaptation0(Writer* w, tl_uint32 entity, tl_float32 value) {
  w->BeginPacket(kCmdImageProcessAdaptation0, entity);
  w->PutF32(value);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetAdaptation12(Writer* w, tl_uint32 entity, tl_float32 second, tl_float32 third) {
  w->BeginPacket(kCmdImageProcessAdaptation12, entity);
  // The order decides the slot: second ends up in adaptation[1] and third in adaptation[2].
  w->PutF32(second);
  w->PutF32(third);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetAdaptation3(Writer* w, tl_uint32 entity, tl_float32 value) {
  w->BeginPacket(kCmdImageProcessAdaptation3, entity);
  w->PutF32(value);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetCameraBlur(Writer* w, tl_uint32 entity, const Vec4& values,
                                                const Mtx44& viewProjection) {
  w->BeginPacket(kCmdImageProcessCameraBlur, entity);
  PutVector(w, values);
  // The matrix has to follow the vector. Swapping them would keep the packet's size but make the
  // reader take the first matrix row as the blur values.
  PutMatrix(w, viewProjection);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetColorAdjustOn(Writer* w, tl_uint32 entity) {
  w->BeginPacket(kCmdImageProcessColorAdjustOn, entity);
  // This writer can only switch the adjustment on, although the receiving case stores whatever
  // byte it is given.
  w->PutU8(1);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetColorAdjust(Writer* w, tl_uint32 entity, const Vec4 values[2]) {
  w->BeginPacket(kCmdImageProcessColorAdjust, entity);
  PutVector(w, values[0]);
  PutVector(w, values[1]);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetToneMap(Writer* w, tl_uint32 entity, const Vec4& values, tl_float32 scale0,
                                             tl_float32 scale1) {
  w->BeginPacket(kCmdImageProcessToneMap, entity);
  // The vector goes before the two floats because the reader takes them in that order.
  PutVector(w, values);
  w->PutF32(scale0);
  w->PutF32(scale1);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetLightShaft(Writer* w, tl_uint32 entity, const Vec4& values) {
  w->BeginPacket(kCmdImageProcessLightShaft, entity);
  PutVector(w, values);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetLightShaftSource(Writer* w, tl_uint32 entity, const Vec4& source) {
  w->BeginPacket(kCmdImageProcessLightShaftSource, entity);
  PutVector(w, source);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetSceneInTargetA(Writer* w, tl_uint32 entity, tl_uint8 inA) {
  w->BeginPacket(kCmdImageProcessSceneInTargetA, entity);
  // More than a flag: when a 0 is executed, the camera blur history is dropped as well.
  w->PutU8(inA);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessResetCameraBlur(Writer* w, tl_uint32 entity) {
  // The code alone is the message; the receiving case reads no payload, so the packet is closed at
  // once.
  w->BeginPacket(kCmdImageProcessResetCameraBlur, entity);
  w->EndPacket();
}

void HGCommandWriter::ImageProcessSetDofSourceAlternate(Writer* w, tl_uint32 entity, tl_uint8 alternate) {
  // The byte is stored as given, so any non-zero value reaches the passes unchanged.
  w->BeginPacket(kCmdImageProcessDofSourceAlternate, entity);
  w->PutU8(alternate);
  w->EndPacket();
}

}  // namespace NS_ZARN
