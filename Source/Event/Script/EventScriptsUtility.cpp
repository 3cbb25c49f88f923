// The event proxy's script functions of one family: arithmetic utilities, flag values and event hooks.
#define EVENT_ROW_IF_Utility EVENT_REGISTER_ROW
#include "Source/Event/Script/EventScriptFamily.h"

namespace NS_ZARN {
namespace {
#include "Source/Event/EventProxyFunctions.def"
}  // namespace
}  // namespace NS_ZARN
#include "Source/Event/Script/EventScriptFamilyEnd.h"
