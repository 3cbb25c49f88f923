// What the combat family gives the player characters once it is linked: the lock-on
// target of the local player's attack direction and the unlimited-load debug switch of
// the weight class. The rest of PlayerInsLinks keeps its base answers.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// While the lock-on manager is in lock mode: the first node of its list with the target
// bit, its position and the creation value of the character owning its point (0 when
// that character is gone); false otherwise.
bool FindLockOnTarget(tl_float32 position[4], tl_int32& createValue);

class PlayerInsLinks;
// The links that answer the player characters' model hooks (HasAsmModel, CreateModels,
// ReleaseModels, RequestParts, ApplyEquipParts, UpdateBasePart, UpdatePartPhysics,
// ShowModels, GetModelColour); null gives them back their base answers.
void SetPlayerModelLinks(PlayerInsLinks* links);

// The first map point with an entity id of the block of a map id: the event side's lookup
// lies above the combat family and hands it in (position and yaw); without it the signs
// that stand at a map point stay where the player stands.
using PlayerMapPointFinder = bool (*)(tl_int32 mapId, tl_int32 entityId, tl_float32 position[3], tl_float32& yaw);
void SetPlayerMapPointFinder(PlayerMapPointFinder finder);

// The message composition, the use menu of kind 5: the menus lie above the combat family
// and hand their opener in; without it a kind-5 use opens nothing and is dropped.
using MessageComposeOpener = void (*)();
void SetMessageComposeOpener(MessageComposeOpener opener);
MessageComposeOpener GetMessageComposeOpener();

}  // namespace NS_ZARN
