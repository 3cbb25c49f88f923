/*
 * The destructor passes the debug item to DbgMenuRemoveOwned, then clears the pointer.
 */
#include "Source/Combat/BossIns.h"

#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

BossIns::~BossIns() {
  DbgMenuRemoveOwned(debugItem_);
  debugItem_ = nullptr;
}

}  // namespace NS_ZARN
