// The enemy's debug page: the character's page, built only under a parent, with its
// think's page under it and the enemy's asynchronous switch after the core's details.
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ChrDbgMenuTemplates.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/EnemyIns.h"

namespace NS_ZARN {

void EnemyIns::BuildDebugMenuRoot(DbgMenuItemNode* parent) {
  if (!parent) return;
  ChrIns::BuildDebugMenuRoot(parent);
  // The AI manipulator's think hangs its page under the character's.
  if (aiManipulator && debugMenuNodes[0]) aiManipulator->BuildDebugMenu(debugMenuNodes[0]);
}

void EnemyIns::BuildDebugMenuDetails() {
  ChrIns::BuildDebugMenuDetails();
  DbgMenuItemNode* root = debugMenuNodes[0];
  if (!root) return;
  DbgMenuAddOwned(root, NewDbgMenuTweaker_Bool<4>(u"非同期キャラか[%s]", reinterpret_cast<bool*>(&asyncFlag), 1));
}

}  // namespace NS_ZARN
