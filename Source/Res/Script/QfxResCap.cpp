#include "Source/Res/Script/QfxResCap.h"

#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(QfxResCap, "QfxResCap");
TL_RUNTIME_BASE_CLASS(QfxResCap, ResCap);

bool QfxIsInPlaceResource(const void* bytes, tl_uint32 size) {
  return bytes && size >= 4 && std::memcmp(bytes, "FXR\0", 4) == 0;
}

QfxResCap::~QfxResCap() { Free(); }

QFX::FXCreatableEffect* QfxResCap::GetEffectDefinition() const { return image_ ? image_->GetDefinition() : nullptr; }

void QfxResCap::Free() {
  QFX::FXReleaseEffectImage(image_);
  image_ = nullptr;
  if (definition_) TLDeallocate(definition_);
  definition_ = nullptr;
  size_ = 0;
  form_ = kQfxNone;
}

void QfxResCap::LoadImage(const void* bytes, tl_uint32 size) {
  if (!bytes || !size) return;
  Free();
  const tl_uint8* b = static_cast<const tl_uint8*>(bytes);
  QfxForm form;
  if (QfxIsInPlaceResource(bytes, size)) {
    form = kQfxInPlace;
  } else if (size < 6) {
    TLTrace("QfxResCap: %ls refused: %u bytes is too short for an effect definition", GetName(), size);
    return;
  } else {
    form = b[5] == 0 ? kQfxSerialized : kQfxSerializedForeign;
  }
  definition_ = static_cast<tl_uint8*>(TLAllocate(size, 16, TLGetDefaultHeap()));
  if (!definition_) {
    TLTrace("QfxResCap: %ls: no memory for a copy of %u bytes", GetName(), size);
    return;
  }
  std::memcpy(definition_, bytes, size);
  size_ = size;
  form_ = form;
  if (form == kQfxInPlace) {
    // The image's objects live beside the capsule's copy, on the default heap.
    image_ = QFX::FXLoadEffectImage(definition_, size_, definition_, TLGetDefaultHeap());
    if (!image_) TLTrace("QfxResCap: %ls: the effect image was refused", GetName());
  }
}

QfxResCap* QfxMan::LoadQfx(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](QfxResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN
