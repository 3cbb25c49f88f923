// The parameter block of one Lua handler call: what the message was and who sent it.
// Handlers receive it as their second argument and read it through its five script
// methods ("IsNetMessage", "GetPlayID", "GetParam1" .. "GetParam3").
#pragma once

#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace NS_ZARN {

class ScriptCallParam {
  TL_DECLARE_RUNTIME_CLASS();

  ScriptCallParam() {}
  ScriptCallParam(bool net, tl_int32 play, tl_int32 p1, tl_int32 p2, tl_int32 p3)
      : isNetMessage(net ? 1 : 0), playId(play), param1(p1), param2(p2), param3(p3) {}

  bool IsNetMessage() { return isNetMessage != 0; }
  int GetPlayID() { return playId; }
  int GetParam1() { return param1; }
  int GetParam2() { return param2; }
  int GetParam3() { return param3; }

  tl_uint8 isNetMessage = 0;
  tl_int32 playId = 0;
  tl_int32 param1 = 0;  // the event id
  tl_int32 param2 = 0;
  tl_int32 param3 = 0;
};

}  // namespace NS_ZARN
