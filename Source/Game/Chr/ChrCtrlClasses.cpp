// The runtime classes of the character controller and its manipulators, registered by
// name with their bases.
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Game/Chr/ActionCtrl.h"
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/ChrManipulator.h"
#include "Source/Game/Chr/EnemyCtrl.h"
#include "Source/Game/Chr/PadManipulator.h"
#include "Source/Game/Chr/PlayerCtrl.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ChrCtrl, "ChrCtrl");
TL_IMPLEMENT_RUNTIME_CLASS(ActionCtrl, "ActionCtrl");
TL_IMPLEMENT_RUNTIME_CLASS(ChrManipulator, "ChrManipulator");
TL_IMPLEMENT_RUNTIME_CLASS(PadManipulator, "PadManipulator");
TL_RUNTIME_BASE_CLASS(PadManipulator, ChrManipulator);
TL_IMPLEMENT_RUNTIME_CLASS(EnemyCtrl, "EnemyCtrl");
TL_RUNTIME_BASE_CLASS(EnemyCtrl, ChrCtrl);
TL_IMPLEMENT_RUNTIME_CLASS(PlayerCtrl, "PlayerCtrl");
TL_RUNTIME_BASE_CLASS(PlayerCtrl, ChrCtrl);

}  // namespace NS_ZARN
