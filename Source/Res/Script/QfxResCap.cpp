/*
 * Tells the form of an effect file from its first bytes, keeps an aligned copy and builds the
 * effect definition from that copy. In-place images go through FXLoadEffectImage, serialized
 * graphs through FXSerializer, and the latter only while the effects library is started. LoadImage
 * empties the capsule first, so at most one of image_ and serialized_ is set. The release listener
 * is told a definition's resource key while the definition still exists.
 */
#include "Source/Res/Script/QfxResCap.h"

#include <cstring>

#include <atomic>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializer.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(QfxResCap, "QfxResCap");
TL_RUNTIME_BASE_CLASS(QfxResCap, ResCap);

bool QfxIsInPlaceResource(const void* bytes, tl_uint32 size) {
  return bytes && size >= 4 && std::memcmp(bytes, "FXR\0", 4) == 0;
}

namespace {
// Read when a serialized file is loaded, so a change affects later loads only.
std::atomic<bool> g_keepDebugData{false};
QfxResCap::ReleaseListener g_releaseListener = nullptr;

// The listener hears of a definition before it goes.
void Announce(QFX::FXCreatableEffect* definition) {
  if (g_releaseListener && definition && definition->resourceKey) g_releaseListener(definition->resourceKey);
}
}  // namespace

void QfxResCap::SetReleaseListener(ReleaseListener listener) { g_releaseListener = listener; }

void QfxResCap::SetKeepDebugData(bool keep) { g_keepDebugData.store(keep); }
bool QfxResCap::GetKeepDebugData() { return g_keepDebugData.load(); }

QfxResCap::~QfxResCap() { Free(); }

void QfxResCap::ReleaseSerializedDefinition() {
  Announce(serialized_);
  delete serialized_;
  serialized_ = nullptr;
}

QFX::FXCreatableEffect* QfxResCap::GetEffectDefinition() const {
  if (serialized_) return serialized_;
  return image_ ? image_->GetDefinition() : nullptr;
}

void QfxResCap::Free() {
  // This must come before the deletes: it reads the key from whichever definition the capsule has.
  Announce(GetEffectDefinition());
  // The image was made over the bytes in definition_, so it is released before them.
  QFX::FXReleaseEffectImage(image_);
  image_ = nullptr;
  delete serialized_;
  serialized_ = nullptr;
  if (definition_) TLDeallocate(definition_);
  definition_ = nullptr;
  size_ = 0;
  form_ = kQfxNone;
}

void QfxResCap::LoadImage(const void* bytes, tl_uint32 size) {
  if (!bytes || !size) return;
  // From here the earlier definition is gone, even if the new file is then refused. The bytes
  // passed must not lie in the capsule's own copy, which this frees before the memcpy.
  Free();
  const tl_uint8* b = static_cast<const tl_uint8*>(bytes);
  QfxForm form;
  if (QfxIsInPlaceResource(bytes, size)) {
    form = kQfxInPlace;
  } else if (size < 6) {
    TLTrace("QfxResCap: %ls refused: %u bytes is too short for an effect definition", GetName(), size);
    return;
  } else {
    // Byte 5 is why at least 6 bytes are needed; a 5-byte file without the FXR mark is refused
    // above.
    form = b[5] == 0 ? kQfxSerialized : kQfxSerializedForeign;
  }
  definition_ = static_cast<tl_uint8*>(TLAllocate(size, 16, TLGetDefaultHeap()));
  if (!definition_) {
    TLTrace("QfxResCap: %ls: no memory for a copy of %u bytes", GetName(), size);
    return;
  }
  std::memcpy(definition_, bytes, size);
  // Size and form are set only once the copy exists, so a failed allocation leaves size 0 and
  // kQfxNone.
  size_ = size;
  form_ = form;
  if (form == kQfxInPlace) {
    // The image's objects live beside the capsule's copy, on the default heap.
    image_ = QFX::FXLoadEffectImage(definition_, size_, definition_, TLGetDefaultHeap());
    if (!image_) TLTrace("QfxResCap: %ls: the effect image was refused", GetName());
  } else if (QFX::FXIsSystemStarted()) {
    // The archive reader finds the file's byte order itself.
    TLIO::TLMemoryInputStream stream(definition_, size_);
    TLIO::TLEndianInputStreamReader reader(&stream, 1);
    // A refusal here leaves the bytes and the form in place; only the definition is lacking.
    if (!QFX::FXSerializer(serialized_, &reader, TLGetDefaultHeap(), GetKeepDebugData())) {
      TLTrace("QfxResCap: %ls: the effect definition was refused", GetName());
    }
  } else {
    TLTrace("QfxResCap: %ls: the effects library is not started; the definition is kept as bytes", GetName());
  }
}

QfxResCap* QfxMan::LoadQfx(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  // A name already in the table keeps its old definition; to replace it, call LoadImage on the
  // capsule itself.
  return LoadCap(name, [&](QfxResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN
