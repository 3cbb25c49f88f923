// Fuzz harness: arbitrary bytes loaded as an effect image, with the file size they
// come with. A refused image gives null; an accepted one is walked: every object of the
// definition's sets is asked its data type, reference kind and (for stored values) its
// values, the cluster parts of its parameters are built, and the image goes again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

volatile tl_int64 gSink;

void Walk(const QFX::FXParamSet& set, int depth) {
  if (depth > 80) std::abort();  // the loader refuses deeper nesting
  for (tl_int32 i = 0; i < set.count; ++i) {
    QFX::FXParam* p = set.params[i];
    if (!p) continue;
    gSink = gSink + p->GetDataType() + p->GetReferenceKind();
    if (p->Resolve(nullptr) == p && p->GetDataType() == QFX::kFXDataInt) {
      gSink = gSink + static_cast<QFX::FXIntParam*>(p)->GetValue(nullptr);
    }
    if (p->GetDataType() == QFX::kFXDataFloatSequence) {
      auto* s = static_cast<QFX::FXFloatSequenceParam*>(p);
      for (tl_int32 k = 0; k < s->GetKeyCount(nullptr); ++k)
        gSink = gSink + static_cast<tl_int64>(s->GetKeyValue(nullptr, k));
    }
    if (p->GetDataType() == QFX::kFXDataAction) {
      auto* a = static_cast<QFX::FXActionParam*>(p);
      if (QFX::FXParamSet* o = a->GetOverrides(nullptr)) Walk(*o, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr);
  if (!started) std::abort();
  if (size > 1u << 20) return 0;
  // A copy of exactly the input: nothing may read past it.
  std::vector<std::uint8_t> copy(data, data + size);
  const int second = 0;
  QFX::FXEffectImage* image =
      QFX::FXLoadEffectImage(copy.data(), static_cast<tl_uint32>(copy.size()), &second, TLGetDefaultHeap());
  if (!image) return 0;
  if (QFX::FXCreatableEffect* definition = image->GetDefinition()) {
    if (QFX::FXObjectType* type = definition->GetObjectType(nullptr)) {
      Walk(type->localValues, 0);
      Walk(type->parameters, 0);
      type->parameters.CreateClusterParts(TLGetDefaultHeap());
    }
  }
  QFX::FXReleaseEffectImage(image);
  return 0;
}
