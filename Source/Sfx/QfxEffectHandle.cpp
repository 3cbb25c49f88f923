/*
 * Ties each handle into an intrusive doubly linked list whose head is kept in the effect
 * instance's host, so that releasing an instance can reach the handles on it. Copying, Bind and
 * Assign put a handle at the front of a list, and a handle may sit on one list at a time, so the
 * old links go before new ones are made. The setters pass through Guard, which gives the live host
 * or null, and then hand their data to the manager's adapter. After DeleteInstance a handle can
 * follow the first child instead, and MoveToNextInstance steps it onward through the tree.
 */
#include "Source/Sfx/QfxEffectHandle.h"

#include <cstring>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "Source/Sfx/ZarnFxAdapter.h"

namespace NS_ZARN {

namespace {

// The downcast is unchecked: it relies on the hosts of these instances being FxInstanceHost
// objects. Null comes back for a null instance and for one without a host.
FxInstanceHost* InstanceHostOf(const QFX::FXInstance* instance) {
  return instance ? static_cast<FxInstanceHost*>(instance->GetHost()) : nullptr;
}

// The next instance after `at` in depth-first pre-order within its tree.
QFX::FXInstance* NextInPreOrder(QFX::FXInstance* at) {
  // Goes down first, then climbs until some ancestor has a sibling. With A over B and C, and D
  // under B, the order is A, B, D, C and then null.
  if (at->GetFirstChild()) return at->GetFirstChild();
  for (QFX::FXInstance* up = at; up; up = up->GetParent()) {
    if (up->GetNextSibling()) return up->GetNextSibling();
  }
  return nullptr;
}

void SyncHostTime(FxInstanceHost* host) {
  if (!host || !host->instance) return;
  const tl_float32 now = host->instance->GetTotalTime();
  if (host->draw.hostChain) host->draw.hostChain->SetTime(now);
  if (!host->entity || !host->timed) return;
  const tl_float32 end = now + host->duration;
  // Zero means no end time yet; otherwise the earlier time wins. At time 3 with duration 2 the
  // candidate is 5: a stored 0 or 7 becomes 5, a stored 4 stays.
  if (host->endTime == 0.0f || end < host->endTime) host->endTime = end;
}

}  // namespace

// Parents are synced before their children. An instance without a host ends the walk down its
// branch, and recursion depth follows the depth of the tree.
void SyncHostTimeTree(FxInstanceHost* host) {
  if (!host) return;
  SyncHostTime(host);
  if (!host->instance) return;
  for (QFX::FXInstance* c = host->instance->GetFirstChild(); c; c = c->GetNextSibling()) SyncHostTimeTree(InstanceHostOf(c));
}

QfxEffectHandle::QfxEffectHandle(const QfxEffectHandle& source)
    : manager_(source.manager_), instance_(source.instance_) {
  if (instance_) LinkFront(instance_);
}

QfxEffectHandle::~QfxEffectHandle() {
  if (instance_) Unlink(instance_);
  if (successor_) Unlink(successor_);
}

// Overwrites both links without looking at them, so the handle must already be off any other list.
// If the instance has no host, the handle stays bound but is on no list.
void QfxEffectHandle::LinkFront(QFX::FXInstance* instance) {
  FxInstanceHost* host = InstanceHostOf(instance);
  previous_ = nullptr;
  next_ = host ? host->handles : nullptr;
  if (next_) next_->previous_ = this;
  if (host) host->handles = this;
}

// The instance must be the one whose list holds this handle, because the host's head pointer has
// to move when the handle is first. Calling it again does no harm, since the links are null by
// then and the head points elsewhere.
void QfxEffectHandle::Unlink(QFX::FXInstance* instance) {
  if (previous_) previous_->next_ = next_;
  if (next_) next_->previous_ = previous_;
  FxInstanceHost* host = InstanceHostOf(instance);
  if (host && host->handles == this) host->handles = next_;
  previous_ = nullptr;
  next_ = nullptr;
}

void QfxEffectHandle::Bind(QFX::FXManager* manager, QFX::FXInstance* instance) {
  if (instance_) Unlink(instance_);
  if (successor_) Unlink(successor_);
  Clear();
  if (!manager || !instance) return;
  manager_ = manager;
  instance_ = instance;
  LinkFront(instance);
}

void QfxEffectHandle::Assign(const QfxEffectHandle& source) {
  if (&source == this) return;
  if (instance_) Unlink(instance_);
  if (successor_) Unlink(successor_);
  // The old lists had to be left before this, since Unlink finds the list head through the old
  // pointers. Unlike the copy constructor, assignment also takes over the successor.
  manager_ = source.manager_;
  instance_ = source.instance_;
  successor_ = source.successor_;
  previous_ = next_ = nullptr;
  // A handle is on one list: its instance's, or its successor's while tracking.
  if (instance_) {
    LinkFront(instance_);
  } else if (successor_) {
    LinkFront(successor_);
  }
}

ZarnFxAdapterBase* QfxEffectHandle::Adapter() const {
  return manager_ ? static_cast<ZarnFxAdapterBase*>(manager_->GetAdapter()) : nullptr;
}

// A handle that only tracks a successor gets null here but is not cleared, so it keeps its place
// in the tree. A non-null result also means manager_ is set, which SetVisible and SetInstanceValue
// depend on.
FxInstanceHost* QfxEffectHandle::Guard() {
  if (!instance_) return nullptr;
  if (!manager_ || !manager_->GetLiveInstance(instance_)) {
    // Not unlinked: a dead instance's host has cleared or will clear its list.
    Clear();
    return nullptr;
  }
  return InstanceHostOf(instance_);
}

void QfxEffectHandle::ForwardToInstance(const tl_float32 position[4], const tl_float32 rotation[4]) {
  FxInstanceHost* host = Guard();
  if (!host || !Adapter()) return;
  tl_float32 words[8];
  std::memcpy(words, position, 16);
  std::memcpy(words + 4, rotation, 16);
  Adapter()->SetInstanceTransform(host, words);
}

void QfxEffectHandle::SetPosition(const tl_float32 position[4]) {
  FxInstanceHost* host = Guard();
  if (!host || !Adapter()) return;
  tl_float32 words[8];
  // The current transform is read first so that replacing the first four words leaves the rotation
  // in the last four as it was.
  Adapter()->GetInstanceTransform(words, host);
  std::memcpy(words, position, 16);
  Adapter()->SetInstanceTransform(host, words);
}

void QfxEffectHandle::SetRootMatrix(const Mtx34& matrix) {
  FxInstanceHost* host = Guard();
  if (host && Adapter()) Adapter()->SetRootTransform(host, matrix);
}

void QfxEffectHandle::SetUniformScale(tl_float32 scale) {
  FxInstanceHost* host = Guard();
  const tl_float32 v[4] = {scale, scale, scale, 0.0f};
  if (host && Adapter()) Adapter()->SetRecordScale(host, v);
}

void QfxEffectHandle::SetVisible(bool visible) {
  if (!Guard()) return;
  if (visible) {
    manager_->ShowInstance(instance_, 0);
  } else {
    manager_->HideInstance(instance_, 0);
  }
}

void QfxEffectHandle::SetParameterWord(const void* word) {
  FxInstanceHost* host = Guard();
  if (host && Adapter()) Adapter()->SetParameterBlock(host, word, 4);
}

void QfxEffectHandle::SendParameters(const void* record) {
  FxInstanceHost* host = Guard();
  if (host && Adapter()) Adapter()->SendParameterBlock(host, record, 24);
}

void QfxEffectHandle::Finish() {
  FxInstanceHost* host = Guard();
  if (!host || !Adapter()) return;
  // The continue flag is cleared before the end times are worked out from the instances' current
  // times.
  Adapter()->SetContinue(host, false);
  SyncHostTimeTree(host);
}

void QfxEffectHandle::RequestRelease() {
  FxInstanceHost* host = Guard();
  if (!host) return;
  QFX::FXInstance* top = host->instance;
  if (!top) return;
  // The instance and its subtree, in visiting order (a subtree ends where the walk leaves
  // it: at the top's next sibling or above).
  std::vector<QFX::FXInstance*> below;
  below.push_back(top);
  // Indexed because push_back may move the storage. Once 100000 entries are collected no further
  // children are looked up, but what was gathered is still marked.
  for (std::size_t i = 0; i < below.size() && below.size() < 100000; ++i) {
    for (QFX::FXInstance* c = below[i]->GetFirstChild(); c; c = c->GetNextSibling()) below.push_back(c);
  }
  for (QFX::FXInstance* at : below) at->SetReleased(true);
}

bool QfxEffectHandle::SetInstanceValue(tl_float32 value) {
  if (!Guard()) return false;
  return manager_->SetInstanceOverride(instance_, 1, value);
}

void QfxEffectHandle::DeleteInstance() {
  if (!manager_ || !instance_) return;
  if (!manager_->GetLiveInstance(instance_)) {
    Clear();
    return;
  }
  if (!InstanceHostOf(instance_)) return;
  // The child and the manager are saved in locals because the deletion may clear this handle's
  // fields before it returns.
  QFX::FXInstance* child = instance_->GetFirstChild();
  QFX::FXManager* manager = manager_;
  // The release clears this handle through the host's list.
  manager->DeleteInstance(instance_);
  if (instance_) Unlink(instance_);
  Clear();
  // The child is checked again because deleting its parent may have taken it along; in that case
  // the handle stays empty.
  if (child && manager->GetLiveInstance(child)) {
    manager_ = manager;
    successor_ = child;
    LinkFront(child);
  }
}

void QfxEffectHandle::DeleteInstanceTree() {
  if (!manager_) return;
  QFX::FXInstance* chosen = manager_->GetLiveInstance(instance_);
  if (!chosen) chosen = manager_->GetLiveInstance(successor_);
  QFX::FXManager* manager = manager_;
  if (!chosen) {
    Clear();
    return;
  }
  for (QFX::FXInstance* at = chosen; at;) {
    // The sibling is read before the deletions, while the links of the current instance can still
    // be followed. It is checked for life afterwards, as deleting one instance may end others.
    QFX::FXInstance* next = at->GetNextSibling();
    manager->DeleteChildren(at);
    manager->DeleteInstance(at);
    at = next && manager->GetLiveInstance(next) ? next : nullptr;
  }
  if (instance_) Unlink(instance_);
  if (successor_) Unlink(successor_);
  Clear();
}

void QfxEffectHandle::MoveToNextInstance() {
  if (instance_) {
    Unlink(instance_);
    Clear();
    return;
  }
  if (!successor_) {
    Clear();
    return;
  }
  QFX::FXInstance* old = successor_;
  Unlink(old);
  // The next instance is found through the old one's tree links, so this has to run while the old
  // instance is still in the tree. At the end of the tree the handle becomes empty.
  QFX::FXInstance* next = NextInPreOrder(old);
  if (next) {
    successor_ = next;
    LinkFront(next);
  } else {
    Clear();
  }
}

}  // namespace NS_ZARN
