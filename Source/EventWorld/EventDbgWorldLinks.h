// The event pages' links over the world (positions by entity id, the world's debug drawer).
#pragma once

namespace NS_ZARN {

class ZarnDbgEventLinks;

ZarnDbgEventLinks& GetEventDbgWorldLinks();

}  // namespace NS_ZARN
