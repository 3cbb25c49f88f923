// The event proxy's script functions of one family: player types, ghosts, party and session.
#define EVENT_ROW_IF_Ghosts EVENT_REGISTER_ROW
#include "Source/Event/Script/EventScriptFamily.h"

namespace NS_ZARN {
namespace {
#include "Source/Event/EventProxyFunctions.def"
}  // namespace
}  // namespace NS_ZARN
#include "Source/Event/Script/EventScriptFamilyEnd.h"
