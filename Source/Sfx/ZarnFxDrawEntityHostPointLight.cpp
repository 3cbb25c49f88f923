/*
 * Drives one point light from an effect instance's parameters and world transform. Each Update
 * evaluates the colour, scalar and radius at the given time, then either allocates the light or
 * moves the one it holds and sends the new values as a command. The light index is the state the
 * methods share: it is negative while no light is held, and hiding or destroying the host gives
 * the light back.
 */
#include "Source/Sfx/ZarnFxDrawEntityHostPointLight.h"

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/DrawParam/PointLightManImp.h"

namespace NS_ZARN {

namespace {

// The pointer must have been an FXInstance pointer when it became void*, since this cast checks
// and adjusts nothing.
QFX::FXInstance* AsInstance(void* instance) { return static_cast<QFX::FXInstance*>(instance); }

// A float of a value or a sequence parameter at the time; 0 for anything else.
tl_float32 FloatAt(QFX::FXParam* p, QFX::FXInstance* instance, tl_float32 t) {
  if (!p) return 0.0f;
  // The reported type selects the unchecked cast, so it must agree with the parameter's real
  // class. Only the sequence depends on t.
  switch (p->GetDataType()) {
    case QFX::kFXDataFloat:
      return static_cast<QFX::FXFloatParam*>(p)->GetValue(instance);
    case QFX::kFXDataFloatSequence:
      return static_cast<QFX::FXFloatSequenceParam*>(p)->Evaluate(instance, t);
    default:
      return 0.0f;
  }
}

QFX::FXColorRGBA ColourAt(QFX::FXParam* p, QFX::FXInstance* instance, tl_float32 t) {
  if (!p) return {0.0f, 0.0f, 0.0f, 0.0f};
  switch (p->GetDataType()) {
    case QFX::kFXDataRGBA:
      return static_cast<QFX::FXRGBAParam*>(p)->GetValue(instance);
    case QFX::kFXDataRGBASequence:
      return static_cast<QFX::FXRGBASequenceParam*>(p)->Evaluate(instance, t);
    default:
      return {0.0f, 0.0f, 0.0f, 0.0f};
  }
}

}  // namespace

// The parameters are kept as plain pointers and never deleted here; they must outlive the host,
// because Update reads them again each time.
ZarnFxDrawEntityHostPointLight::ZarnFxDrawEntityHostPointLight(tl_float32 createdAt, QFX::FXParam* colour,
                                                               QFX::FXParam* scalar, QFX::FXParam* radius)
    : colour_(colour), scalar_(scalar), radius_(radius) {
  builtAt = createdAt;
}

ZarnFxDrawEntityHostPointLight::~ZarnFxDrawEntityHostPointLight() { ReleaseLight(); }

// Runs the destructor without freeing memory, as the host is built in place inside the instance's
// block. The object must not be used afterwards.
void ZarnFxDrawEntityHostPointLight::Destroy(tl_uint32) { this->~ZarnFxDrawEntityHostPointLight(); }

// Can be called repeatedly: the index becomes -1 after the first release, even when the manager no
// longer exists.
void ZarnFxDrawEntityHostPointLight::ReleaseLight() {
  if (light_ < 0) return;
  if (PointLightManImp* lights = PointLightManImp::GetInstance()) lights->FreePointLight(light_);
  light_ = -1;
}

// Only records the state; the light is freed by the next Update. Hiding and showing again before
// that keeps the same light.
void ZarnFxDrawEntityHostPointLight::SetVisible(tl_uint32 flag, TLHG::HGCommandWriter*) {
  enabled_ = flag ? 1 : 0;
}

void ZarnFxDrawEntityHostPointLight::Update(const Mtx34& world, const tl_float32* time, TLHG::HGCommandWriter* writer,
                                            void* instance) {
  if (!enabled_) {
    ReleaseLight();
    return;
  }
  PointLightManImp* lights = PointLightManImp::GetInstance();
  if (!lights) return;
  const tl_float32 t = time ? *time : 0.0f;
  QFX::FXInstance* i = AsInstance(instance);
  const tl_float32 scalar = FloatAt(scalar_, i, t);
  const tl_float32 radius = FloatAt(radius_, i, t);
  const QFX::FXColorRGBA c = ColourAt(colour_, i, t);
  const tl_float32 f = ColourFactor(c.a);
  // Alpha acts only through the factor: red 0.5 with a factor of 2 gives 1.0. The fourth component
  // carries the scalar instead.
  const Vec4 colour = {c.r * f, c.g * f, c.b * f, scalar};
  // The translation is the fourth column of the world matrix.
  const Vec4 position = {world.m[0][3], world.m[1][3], world.m[2][3], 0.0f};
  // The allocation already carries this frame's values, so nothing more is sent. If it returns -1,
  // the next Update tries again.
  if (light_ < 0) {
    light_ = static_cast<tl_int16>(lights->AllocDirectPointLight(position, colour, scalar, radius));
    return;
  }
  lights->SetPointLightPosition(light_, position);
  const tl_uint32 entity = lights->GetPointLightEntity(light_);
  if (entity && writer) {
    // Here the fourth component is the radius, unlike the 0 in the position given to the manager.
    const Vec4 positionFar = {position.x, position.y, position.z, radius};
    HGCommandWriter::SetDirectPointLight(writer, entity, positionFar, colour);
  }
}

}  // namespace NS_ZARN
