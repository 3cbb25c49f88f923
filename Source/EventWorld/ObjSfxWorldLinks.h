// The object dummy-polygon effects in the world: the object's dummy polygons from its
// model through the object links, the effects through the attach slots' effect backend
// (none without one). Main thread.
#pragma once

namespace NS_ZARN {

class ObjSfxLinks;

ObjSfxLinks& GetObjSfxWorldLinks();

}  // namespace NS_ZARN
