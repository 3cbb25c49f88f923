// The event proxy's script functions of one family: object, map-part, item, sound, effect and light methods.
#define EVENT_ROW_IF_Objects EVENT_REGISTER_ROW
#include "Source/Event/Script/EventScriptFamily.h"

namespace NS_ZARN {
namespace {
#include "Source/Event/EventProxyFunctions.def"
}  // namespace
}  // namespace NS_ZARN
#include "Source/Event/Script/EventScriptFamilyEnd.h"
