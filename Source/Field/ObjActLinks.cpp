/*
 * Holds the one pointer through which callers reach the installed links, and forwards the base
 * class's event flag calls to the flag store.
 */
#include "Source/Field/ObjActLinks.h"

#include "Source/Event/ZarnEventFlagManImp.h"

namespace NS_ZARN {

namespace {
ObjActLinks gObjActBaseLinks;
ObjActLinks* gObjActLinks = &gObjActBaseLinks;
}  // namespace

bool ObjActLinks::HasEventFlagStore() { return ZarnEventFlagManImp::GetInstance() != nullptr; }

bool ObjActLinks::GetEventFlag(tl_int32 id) { return ZarnEventFlagManImp::GetEventFlagOfStore(id); }

void ObjActLinks::SetEventFlag(tl_int32 id, bool on) { ZarnEventFlagManImp::SetEventFlagOfStore(id, on); }

ObjActLinks& GetObjActLinks() { return *gObjActLinks; }

// Null selects the static base, so GetObjActLinks always has an object.
void SetObjActLinks(ObjActLinks* links) { gObjActLinks = links ? links : &gObjActBaseLinks; }

}  // namespace NS_ZARN
