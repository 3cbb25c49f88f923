// What the attach slots of characters and map objects need of the effects and sound
// layers: effect instances placed from a world matrix and followed through a handle,
// and sounds played at a point whose emitter can be moved. Both layers come later; the
// slots talk to them through this backend, which the program or a test installs. With
// no backend every spawn and play is refused (empty handles) and every other call does
// nothing, so the slots run and end as they do when the layers refuse their requests.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// A world placement: rows of four, the 3x3 rotation at the left, the translation in the
// last column (m[3], m[7], m[11]); the fourth row is 0 0 0 1.
struct AttachMatrix {
  tl_float32 m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static AttachMatrix FromRows34(const tl_float32 r[12]);
  static AttachMatrix Translation(tl_float32 x, tl_float32 y, tl_float32 z);
  tl_float32 X() const { return m[3]; }
  tl_float32 Y() const { return m[7]; }
  tl_float32 Z() const { return m[11]; }
};

class AttachFxBackend {
 public:
  virtual ~AttachFxBackend() {}
  // A new effect instance at the placement: its handle, or -1 when refused.
  virtual tl_int32 SpawnEffect(tl_int32 effectId, const AttachMatrix& placement) = 0;
  // The handle's current instance: itself, the instance that took over from it when it
  // died (the fallback), or -1 when neither lives.
  virtual tl_int32 ResolveEffect(tl_int32 handle) = 0;
  virtual void SetEffectTransform(tl_int32 handle, const AttachMatrix& placement) = 0;
  virtual void SetEffectVisible(tl_int32 handle, bool visible) = 0;
  virtual void SetEffectScale(tl_int32 handle, tl_float32 scale) = 0;
  // A float parameter slot of the instance.
  virtual void SetEffectFloatSlot(tl_int32 handle, tl_int32 slot, tl_float32 value) { (void)handle, (void)slot, (void)value; }
  // The instance stops emitting and ends once what it emitted has finished.
  virtual void StopEmission(tl_int32 handle) = 0;
  // The instance goes at once; its successor (fallback) stays.
  virtual void DeleteInstance(tl_int32 handle) = 0;
  // The instance and everything it made go at once.
  virtual void DeleteInstanceTree(tl_int32 handle) = 0;
  // An effect nobody holds (a spark): it runs until it ends by itself. False when refused.
  // The default holds it through a handle like any other.
  virtual bool SpawnDetached(tl_int32 effectId, const AttachMatrix& placement) {
    return SpawnEffect(effectId, placement) >= 0;
  }

  // A sound (category, number) at a point: its handle, or -1 when it cannot start.
  virtual tl_int32 PlaySound(tl_int32 type, tl_int32 id, const tl_float32 position[3]) = 0;
  virtual void StopSound(tl_int32 handle) = 0;
  // Moves the emitter; forced moves are queued even when the sound queue is nearly full.
  virtual void SetSoundPosition(tl_int32 handle, const tl_float32 position[3], bool force) = 0;
  // The sound layer releases the cue once it has played out.
  virtual void ReleaseSoundWhenDone(tl_int32 handle) = 0;
};

AttachFxBackend* GetAttachFxBackend();
void SetAttachFxBackend(AttachFxBackend* backend);

// An effect handle as the slots hold it: empty (-1), or an instance that the effects
// layer may retarget to its fallback or clear when it dies.
class AttachEffect {
 public:
  // True when the handle names neither a live instance nor a live fallback; a handle
  // whose instance died is retargeted (or emptied) here.
  bool IsEmpty();
  void Spawn(tl_int32 effectId, const AttachMatrix& placement);
  void SetTransform(const AttachMatrix& placement);
  void SetVisible(bool visible);
  void SetScale(tl_float32 scale);
  void SetFloatSlot(tl_int32 slot, tl_float32 value);
  void StopEmission();
  void DeleteInstance();
  void DeleteInstanceTree();
  void Clear() { handle_ = -1; }
  tl_int32 Handle() const { return handle_; }

 private:
  tl_int32 handle_ = -1;
};

// A playing sound as the slots hold it (-1: none); stopping or moving none does nothing.
class AttachSound {
 public:
  void Play(tl_int32 type, tl_int32 id, const tl_float32 position[3]);
  void Stop();
  void SetPosition(const tl_float32 position[3]);
  void ReleaseWhenDone();
  bool IsValid() const { return handle_ >= 0; }
  tl_int32 Handle() const { return handle_; }

 private:
  tl_int32 handle_ = -1;
};

// Placement of an effect from a matrix: the translation and the rotation with each axis
// normalised (zero axes stay zero).
AttachMatrix NormalizedPlacement(const AttachMatrix& m);

// The delay before a burn point at distance d from the ignition catches fire: 0 (never)
// at or beyond endDist, 1/60 s below beginDist, else spread linearly over endTime.
tl_float32 BurnIgnitionDelay(tl_float32 d, tl_float32 beginDist, tl_float32 endDist, tl_float32 endTime);

}  // namespace NS_ZARN
