// Effect-definition resources: one capsule per effect definition of the effects
// library, named by the file's base name. A file is either an in-place resource image
// (bytes 0-3 "FXR" and 0), used as one buffer, or a serialized object graph whose byte
// 5 tells its byte order (0 this program's, else the other).
//
// The capsule keeps its own copy of the file (16-byte aligned) as the definition and
// records its form; a reload replaces the copy. An in-place image is also made into the
// effects library's objects (FXLoadEffectImage); an image the library refuses keeps its
// bytes and has no effect image.
#pragma once

#include "Source/Res/ResKindMan.h"

namespace QFX {
class FXCreatableEffect;
class FXEffectImage;
}  // namespace QFX

namespace NS_ZARN {

enum QfxForm : tl_uint8 {
  kQfxNone = 0,
  kQfxInPlace = 1,           // "FXR\0": the definition is the image itself
  kQfxSerialized = 2,        // an object graph in this program's byte order
  kQfxSerializedForeign = 3, // an object graph in the other byte order
};

// True when the bytes start with "F", "X", "R", 0.
bool QfxIsInPlaceResource(const void* bytes, tl_uint32 size);

class QfxResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ~QfxResCap() override;
  // Nothing for missing bytes; a second call (a reload) frees the earlier definition
  // first.
  void LoadImage(const void* bytes, tl_uint32 size);

  const tl_uint8* GetDefinition() const { return definition_; }
  tl_uint32 GetSize() const { return size_; }
  // 1 for an in-place resource image, 0 otherwise.
  tl_uint8 GetInPlaceFlag() const { return form_ == kQfxInPlace ? 1 : 0; }
  QfxForm GetForm() const { return form_; }
  // The library's objects of an in-place image; null for other forms and refused images.
  QFX::FXEffectImage* GetEffectImage() const { return image_; }
  // The definition: the effect image's, or the one read from a serialized file (null
  // without one).
  QFX::FXCreatableEffect* GetEffectDefinition() const;

  // Whether serialized definitions keep the effects debugger's resource lists (the
  // "Sfx.Debugger" property; false until set).
  static void SetKeepDebugData(bool keep);
  // Deletes the definition read from a serialized file (its objects live on the effects
  // library's heap: this runs before the library shuts down); the bytes stay.
  void ReleaseSerializedDefinition();
  static bool GetKeepDebugData();
  // Told the resource key of a definition just before the capsule frees it (a reload or
  // the capsule's end), so that the effects running it can go first; null: nobody.
  typedef void (*ReleaseListener)(const void* resourceKey);
  static void SetReleaseListener(ReleaseListener listener);

 private:
  void Free();

  QFX::FXEffectImage* image_ = nullptr;
  QFX::FXCreatableEffect* serialized_ = nullptr;
  tl_uint8* definition_ = nullptr;
  tl_uint32 size_ = 0;
  QfxForm form_ = kQfxNone;
};

class QfxMan : public ResKindMan<QfxMan, QfxResCap> {
 public:
  static bool Create() { return CreateInstance(251); }
  static void Destroy() { DestroyInstance(); }

  QfxResCap* LoadQfx(const tl_wchar* name, const void* bytes, tl_uint32 size);
  QfxResCap* FindQfx(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseQfx(QfxResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<QfxMan, QfxResCap>;
  QfxMan() {}
};

}  // namespace NS_ZARN
