// The family switch of the registration units: every family that a unit has not chosen
// registers nothing there. Included once by each unit, after it has chosen its family.
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Event/ZarnEventProxy.h"

// The cast to the exact member pointer type picks one overload, so a row whose result, parameters
// or qualifier doesn't match the method fails to compile. The parameters come with their
// parentheses: a row (int, Foo, (int), const) casts &ZarnEventProxy::Foo to int
// (ZarnEventProxy::*)(int) const and registers it as "Foo".
#define EVENT_REGISTER_ROW(result, name, parameters, qualifier) \
  TL_RUNTIME_METHOD(ZarnEventProxy, #name, static_cast<result (ZarnEventProxy::*) parameters qualifier>(&ZarnEventProxy::name));
// The family is pasted as written: a Map row becomes EVENT_ROW_IF_Map(...), which registers in the
// unit that chose Map and vanishes in the others. The body argument is dropped here. A new family
// needs an empty default below and an #undef in EventScriptFamilyEnd.h, or its rows stay behind as
// unknown names.
#define EVENT_FN(family, body, result, name, parameters, qualifier) EVENT_ROW_IF_##family(result, name, parameters, qualifier)

#ifndef EVENT_ROW_IF_Places
// The unit's own define must come before the include, so that this default is skipped.
#define EVENT_ROW_IF_Places(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Characters
#define EVENT_ROW_IF_Characters(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Completion
#define EVENT_ROW_IF_Completion(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Online
#define EVENT_ROW_IF_Online(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Warps
#define EVENT_ROW_IF_Warps(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Animation
#define EVENT_ROW_IF_Animation(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_ChrState
#define EVENT_ROW_IF_ChrState(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Objects
#define EVENT_ROW_IF_Objects(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Ai
#define EVENT_ROW_IF_Ai(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Pose
#define EVENT_ROW_IF_Pose(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Ghosts
#define EVENT_ROW_IF_Ghosts(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Summons
#define EVENT_ROW_IF_Summons(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Spells
#define EVENT_ROW_IF_Spells(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Regions
#define EVENT_ROW_IF_Regions(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Menus
#define EVENT_ROW_IF_Menus(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Map
#define EVENT_ROW_IF_Map(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Progress
#define EVENT_ROW_IF_Progress(result, name, parameters, qualifier)
#endif
#ifndef EVENT_ROW_IF_Utility
#define EVENT_ROW_IF_Utility(result, name, parameters, qualifier)
#endif
