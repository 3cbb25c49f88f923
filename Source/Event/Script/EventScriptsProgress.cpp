// The event proxy's script functions of one family: progress counters, bonuses, penalties, saving and tutorial.
#define EVENT_ROW_IF_Progress EVENT_REGISTER_ROW
#include "Source/Event/Script/EventScriptFamily.h"

namespace NS_ZARN {
namespace {
#include "Source/Event/EventProxyFunctions.def"
}  // namespace
}  // namespace NS_ZARN
#include "Source/Event/Script/EventScriptFamilyEnd.h"
