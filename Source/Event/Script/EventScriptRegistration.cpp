// The runtime classes "ZarnEventProxy" and "ScriptCallParam", and the script functions
// of the parameter block of a handler call. The proxy's script functions are registered
// family by family by the EventScripts*.cpp units, from EventProxyFunctions.def.
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Event/ScriptCallParam.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {
namespace {

TL_REGISTER_RUNTIME_CLASS(ZarnEventProxy, "ZarnEventProxy");
TL_REGISTER_RUNTIME_CLASS(ScriptCallParam, "ScriptCallParam");

#define EVENT_PARAM_FN(name, result) TL_RUNTIME_METHOD(ScriptCallParam, #name, &ScriptCallParam::name);
#include "Source/Event/EventProxyFunctions.def"
#undef EVENT_PARAM_FN

}  // namespace
}  // namespace NS_ZARN
