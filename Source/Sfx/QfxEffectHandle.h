// How game objects hold on to a running effect instance. An instance can die at any time,
// so a handle asks the effects manager before every use whether its instance still lives
// and clears itself when it does not. Each instance's host keeps the list of the handles
// on it; when the instance is released every handle on the list is cleared, or, when it
// tracks a successor, moved on to the next instance of the tree in pre-order.
//
// Main thread only; the lists have no lock.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace QFX {
class FXInstance;
class FXManager;
}  // namespace QFX

namespace NS_ZARN {

class FxInstanceHost;
class ZarnFxAdapterBase;

class QfxEffectHandle {
 public:
  QfxEffectHandle() = default;
  // Manager and instance; a copy of a tracking handle is empty (the successor is not
  // copied). A bound copy goes to the front of the instance's list.
  QfxEffectHandle(const QfxEffectHandle& source);
  QfxEffectHandle& operator=(const QfxEffectHandle& source) {
    Assign(source);
    return *this;
  }
  // Off the lists it is on.
  virtual ~QfxEffectHandle();

  // Binds to an instance of the manager (front of its list); a null instance leaves the
  // handle empty.
  void Bind(QFX::FXManager* manager, QFX::FXInstance* instance);
  void Assign(const QfxEffectHandle& source);
  bool IsEmpty() const { return !instance_ && !successor_; }

  // The guarded operations: nothing without an instance; a dead instance clears the
  // handle; nothing when the live instance has no host.
  // Position (x, y, z, w) and rotation quaternion.
  void ForwardToInstance(const tl_float32 position[4], const tl_float32 rotation[4]);
  void SetPosition(const tl_float32 position[4]);
  // The instance's root placement from a world matrix.
  void SetRootMatrix(const Mtx34& matrix);
  void SetUniformScale(tl_float32 scale);
  void SetVisible(bool visible);
  // The 4-byte display-group word kept as the instance's parameter block.
  void SetParameterWord(const void* word);
  // The 24-byte draw-parameter record sent to the graphics side.
  void SendParameters(const void* record);
  // No more looping: the record's continue flag cleared and the tree's end times synced.
  void Finish();
  // The owner lets the effect go: the release request of the instance and of every
  // instance below it is set (looping actions that end on release leave their loop).
  void RequestRelease();
  bool SetInstanceValue(tl_float32 value);
  // The instance goes; the handle then tracks its first child when it had one.
  void DeleteInstance();
  // The instance (or the successor) and its following siblings go with everything below.
  void DeleteInstanceTree();
  // Run by the instance host's release once per handle on its list.
  void MoveToNextInstance();

  QFX::FXManager* GetManager() const { return manager_; }
  QFX::FXInstance* GetInstance() const { return instance_; }
  QFX::FXInstance* GetSuccessor() const { return successor_; }
  QfxEffectHandle* GetNext() const { return next_; }

 private:
  // The guard; the live host or null.
  FxInstanceHost* Guard();
  ZarnFxAdapterBase* Adapter() const;
  void Clear() {
    manager_ = nullptr;
    instance_ = nullptr;
    previous_ = nullptr;
    next_ = nullptr;
    successor_ = nullptr;
  }
  void LinkFront(QFX::FXInstance* instance);
  void Unlink(QFX::FXInstance* instance);

  QFX::FXManager* manager_ = nullptr;
  QFX::FXInstance* instance_ = nullptr;
  QfxEffectHandle* previous_ = nullptr;
  QfxEffectHandle* next_ = nullptr;
  QFX::FXInstance* successor_ = nullptr;
};

// The adapter's SyncHostTime for the host and every host below it: a timed host with an
// entity keeps the nearer of its end time and instance time + duration.
void SyncHostTimeTree(FxInstanceHost* host);

}  // namespace NS_ZARN
