// The registration functions' shared steps: the observer of the current event manager and
// the filing of a new condition on its heap (the observer owns it from then on).
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"

namespace NS_ZARN {

inline ZarnEventObserver* RegistrationObserver() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man ? dynamic_cast<ZarnEventObserver*>(man->observer) : nullptr;
}

// The condition made and filed, or null (no observer, no memory, or the list could not
// grow: then it is already freed).
template <class C, class... Args>
C* AddToObserver(Args... args) {
  ZarnEventObserver* observer = RegistrationObserver();
  if (!observer) return nullptr;
  C* condition = new (alignof(C), observer->GetHeap()) C(observer, args...);
  if (!condition || !observer->AddCondition(condition)) return nullptr;
  return condition;
}

}  // namespace NS_ZARN
