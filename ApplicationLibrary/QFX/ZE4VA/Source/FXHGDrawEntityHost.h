// The base of the draw-entity hosts that hang in a chain under an effect instance:
// objects that mirror one instance into other systems (a sound, a point light), each
// optionally owning an HG draw entity of its own. Hosts live on the main thread and
// reach their draw entities only by writing commands.
//
// The chain is linked through SetNext / GetNext; GetSelf answers the last host of the
// chain from here (the base: itself). The owner of the chain releases it from its head
// (Release) and destroys the head.
#pragma once

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace ZE4VA {

class FXHGDrawEntityHost {
 public:
  // Runs the destructor; gives the memory back (to the heap it came from) only when bit
  // 0 of flags is set. Hosts that do not own their memory live in storage of their own.
  virtual void Destroy(tl_uint32 flags);
  // Once per update of the instance: its world matrix, the address of its time, the
  // stream to write to and the instance.
  virtual void Update(const Mtx34& world, const tl_float32* time, TLHG::HGCommandWriter* writer, void* instance) = 0;
  // Host events 2 and 3, forwarded from the instance host to the chain's head.
  virtual bool QueryA(tl_uint32, tl_uint32, tl_uint32) { return false; }
  virtual bool QueryB(tl_uint32, tl_uint32, tl_uint32) { return false; }
  virtual bool HostEvent4(tl_uint32, tl_uint32, tl_uint32, tl_uint32, tl_uint32, tl_uint32, tl_uint32, tl_uint32) {
    return false;
  }
  // Host event 5: the instance's time, given to the chain's head.
  virtual void SetTime(tl_float32) {}
  virtual void HostEvent6(tl_uint32, tl_uint32, tl_uint32) {}
  virtual bool HostQuery7() const { return false; }
  // Game command 0x8001 (one word: the flag) to the own draw entity when there is one,
  // then the same call on the next host. The own form does the first part only.
  virtual void SetVisible(tl_uint32 flag, TLHG::HGCommandWriter* writer);
  virtual void SetOwnVisible(tl_uint32 flag, TLHG::HGCommandWriter* writer);
  virtual bool HostQuery10() const { return false; }
  // What kind of host this is (sound 10, point light 9).
  virtual tl_uint32 GetHostKind() const = 0;
  virtual tl_uint32 HostQuery12() const { return 0; }
  // Whether Destroy is to give the memory back.
  virtual bool OwnsMemory() const { return false; }
  // Takes the host as the next one (null cuts the chain here); whether it was taken. The
  // base takes none.
  virtual bool SetNext(FXHGDrawEntityHost*) { return false; }
  virtual FXHGDrawEntityHost* GetNext() const { return nullptr; }
  virtual FXHGDrawEntityHost* GetSelf() { return this; }
  // The effects library attaches an internal movement to a set (cluster) of draw
  // entities only: a host that is no set stops the program.
  virtual void AttachInternalMovement(void* movement, void* definition, void* instance, void* heap);
  virtual void AttachInternalMovement(void* movement, void* definition, void* instance);

  // Detaches the own draw entity from the scene (57) and deletes it (16), handle 0; then
  // releases the next host the same way and destroys it (its memory back only when it
  // owns it). The host itself stays for its owner to destroy.
  void Release(tl_uint32 scene, TLHG::HGCommandWriter* writer);
  // The first part of Release.
  void ReleaseOwnDrawEntity(tl_uint32 scene, TLHG::HGCommandWriter* writer);
  // Destroy, with the memory back exactly when the host owns it.
  static void DestroyHost(FXHGDrawEntityHost* host) { host->Destroy(host->OwnsMemory() ? 1u : 0u); }

  // The host's own HG draw entity (0: none) and the instance's time when it was built.
  tl_uint32 drawEntity = 0;
  tl_float32 builtAt = 0.0f;

 protected:
  virtual ~FXHGDrawEntityHost() {}
};

}  // namespace ZE4VA
