// The runtime classes "ZarnEventProxy" and "ScriptCallParam" with the script methods the
// event scripts call by name. Each line registers one name with one member; a name given
// twice carries two overloads, tried in this order (CharactorCopyPosAng: two ints, then
// three).
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Event/ScriptCallParam.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {
namespace {

TL_REGISTER_RUNTIME_CLASS(ZarnEventProxy, "ZarnEventProxy");
TL_REGISTER_RUNTIME_CLASS(ScriptCallParam, "ScriptCallParam");

// ---- completion, flags, script-to-script calls and message brackets
TL_RUNTIME_METHOD(ZarnEventProxy, "CompleteEvent", &ZarnEventProxy::CompleteEvent);
TL_RUNTIME_METHOD(ZarnEventProxy, "IsCompleteEvent", &ZarnEventProxy::IsCompleteEvent);
TL_RUNTIME_METHOD(ZarnEventProxy, "IsCompleteEventValue", &ZarnEventProxy::IsCompleteEventValue);
TL_RUNTIME_METHOD(ZarnEventProxy, "SetEventFlag", &ZarnEventProxy::SetEventFlag);
TL_RUNTIME_METHOD(ZarnEventProxy, "SetFlagInitState", &ZarnEventProxy::SetFlagInitState);
TL_RUNTIME_METHOD(ZarnEventProxy, "DeleteEvent", &ZarnEventProxy::DeleteEvent);
TL_RUNTIME_METHOD(ZarnEventProxy, "LuaCall", &ZarnEventProxy::LuaCall);
TL_RUNTIME_METHOD(ZarnEventProxy, "LuaCallStart", &ZarnEventProxy::LuaCallStart);
TL_RUNTIME_METHOD(ZarnEventProxy, "LuaCallStartPlus", &ZarnEventProxy::LuaCallStartPlus);
TL_RUNTIME_METHOD(ZarnEventProxy, "CustomLuaCall", &ZarnEventProxy::CustomLuaCall);
TL_RUNTIME_METHOD(ZarnEventProxy, "CustomLuaCallStart", &ZarnEventProxy::CustomLuaCallStart);
TL_RUNTIME_METHOD(ZarnEventProxy, "CustomLuaCallStartPlus", &ZarnEventProxy::CustomLuaCallStartPlus);
TL_RUNTIME_METHOD(ZarnEventProxy, "NotNetMessage_begin", &ZarnEventProxy::NotNetMessage_begin);
TL_RUNTIME_METHOD(ZarnEventProxy, "NotNetMessage_end", &ZarnEventProxy::NotNetMessage_end);
TL_RUNTIME_METHOD(ZarnEventProxy, "RepeatMessage_begin", &ZarnEventProxy::RepeatMessage_begin);
TL_RUNTIME_METHOD(ZarnEventProxy, "RepeatMessage_end", &ZarnEventProxy::RepeatMessage_end);

// ---- characters
TL_RUNTIME_METHOD(ZarnEventProxy, "CharactorCopyPosAng",
                  static_cast<bool (ZarnEventProxy::*)(int, int)>(&ZarnEventProxy::CharactorCopyPosAng));
TL_RUNTIME_METHOD(ZarnEventProxy, "CharactorCopyPosAng",
                  static_cast<bool (ZarnEventProxy::*)(int, int, int)>(&ZarnEventProxy::CharactorCopyPosAng));

// ---- the parameter block of a handler call
TL_RUNTIME_METHOD(ScriptCallParam, "IsNetMessage", &ScriptCallParam::IsNetMessage);
TL_RUNTIME_METHOD(ScriptCallParam, "GetPlayID", &ScriptCallParam::GetPlayID);
TL_RUNTIME_METHOD(ScriptCallParam, "GetParam1", &ScriptCallParam::GetParam1);
TL_RUNTIME_METHOD(ScriptCallParam, "GetParam2", &ScriptCallParam::GetParam2);
TL_RUNTIME_METHOD(ScriptCallParam, "GetParam3", &ScriptCallParam::GetParam3);

}  // namespace
}  // namespace NS_ZARN
