/*
 * Provides two shared records, each a function-local static constructed on its first call.
 */
#include "Source/Chr/WorldChrManDbgImp.h"

namespace NS_ZARN {

WorldChrManDbgImp& GetWorldChrManDbg() {
  static WorldChrManDbgImp record;
  return record;
}

ChrDebugSwitches& GetChrDebugSwitches() {
  static ChrDebugSwitches switches;
  return switches;
}

}  // namespace NS_ZARN
