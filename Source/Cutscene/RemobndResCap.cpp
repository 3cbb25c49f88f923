/*
 * Owns the parsed scene behind each cutscene bundle and keeps the debug menu in step with the
 * loaded capsules. LoadRemobnd hands LoadCap a callback that parses the bytes and hangs a label
 * under the manager's node.
 */
#include "Source/Cutscene/RemobndResCap.h"

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Cutscene/RemoScnDat.h"
#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(RemobndResCap, "RemobndResCap");
TL_RUNTIME_BASE_CLASS(RemobndResCap, ResCap);

RemobndResCap::~RemobndResCap() {
  TLDelete(scene_);
  scene_ = nullptr;
}

void RemobndResCap::LoadImage(const void* bytes, tl_uint32 size) {
  // A second call replaces the scene, so a pointer taken earlier from GetScnDat is dead
  // afterwards.
  TLDelete(scene_);
  scene_ = new (TLGetDefaultHeap()) RemoScnDat(bytes, size, GetName());
}

bool RemobndMan::Create(DbgMenuNode* debugParent) {
  // An existing manager is left as it is: debugParent is then ignored and no second node is added.
  if (GetInstance()) return true;
  if (!CreateInstance(kBucketCount)) return false;
  if (debugParent) GetInstance()->debugNode_ = AddDbgMenuStaticLabelNode(debugParent, u"REMOBND MAN");
  return true;
}

RemobndMan::~RemobndMan() {
  // Labels of capsules still loaded go with the node; the capsules forget them first.
  table_.ForEach([](ResCap* capsule) { capsule->SetDebugEntry(nullptr); });
  DbgMenuRemoveOwned(debugNode_);
}

RemobndResCap* RemobndMan::LoadRemobnd(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](RemobndResCap* c) {
    c->LoadImage(bytes, size);
    if (debugNode_) c->SetDebugEntry(AddDbgMenuLabelNode(debugNode_, c->GetName()));
  });
}

}  // namespace NS_ZARN
