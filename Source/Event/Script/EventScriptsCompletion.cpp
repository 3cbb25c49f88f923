// The event proxy's script functions of one family: event completion, flags, script-to-script calls and message brackets.
#define EVENT_ROW_IF_Completion EVENT_REGISTER_ROW
#include "Source/Event/Script/EventScriptFamily.h"

namespace NS_ZARN {
namespace {
#include "Source/Event/EventProxyFunctions.def"
}  // namespace
}  // namespace NS_ZARN
#include "Source/Event/Script/EventScriptFamilyEnd.h"
