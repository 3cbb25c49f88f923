#include "Source/Event/ScriptCallParam.h"

namespace NS_ZARN {

// The record's name and the script methods are registered by the event scripts' object
// library (Script/EventScriptRegistration.cpp).
TLRF::TLRuntimeClass* ScriptCallParam::GetRuntimeClassStatic() { return TLRF::TLGetRuntimeClassOf<ScriptCallParam>(); }
TLRF::TLRuntimeClass* ScriptCallParam::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

}  // namespace NS_ZARN
