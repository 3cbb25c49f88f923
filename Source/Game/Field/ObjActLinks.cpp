/*
 * Answers the base links' event-flag questions from the event flag store, and keeps the installed
 * links pointer, which returns to the base instance when null is set.
 */
#include "Source/Game/Field/ObjActLinks.h"

#include "Source/Event/ZarnEventFlagManImp.h"

namespace NS_ZARN {

namespace {
ObjActLinks gBaseLinks;
ObjActLinks* gLinks = &gBaseLinks;
}  // namespace

bool ObjActLinks::HasEventFlagStore() { return ZarnEventFlagManImp::GetInstance() != nullptr; }

bool ObjActLinks::GetEventFlag(tl_int32 id) { return ZarnEventFlagManImp::GetEventFlagOfStore(id); }

void ObjActLinks::SetEventFlag(tl_int32 id, bool on) { ZarnEventFlagManImp::SetEventFlagOfStore(id, on); }

ObjActLinks& GetObjActLinks() { return *gLinks; }

void SetObjActLinks(ObjActLinks* links) { gLinks = links ? links : &gBaseLinks; }

}  // namespace NS_ZARN
