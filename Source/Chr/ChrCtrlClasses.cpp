// The runtime classes of the character controller and its manipulators, registered by
// name with their bases.
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/EnemyCtrl.h"
#include "Source/Chr/PadManipulator.h"
#include "Source/Chr/PlayerCtrl.h"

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
