/*
 * Holds the pointer to the installed links, which starts at a base instance and so is never null.
 */
#include "Source/Game/Field/MapItemLinks.h"

namespace NS_ZARN {

namespace {
MapItemLinks gBaseLinks;
MapItemLinks* gLinks = &gBaseLinks;
}  // namespace

MapItemLinks& GetMapItemLinks() { return *gLinks; }

void SetMapItemLinks(MapItemLinks* links) { gLinks = links ? links : &gBaseLinks; }

}  // namespace NS_ZARN
