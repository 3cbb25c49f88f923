#include "Source/Game/Chr/ChrWorldLinks.h"

namespace NS_ZARN {

namespace {
ChrWorldLinks g_worldBase;
ChrWorldLinks* g_world = nullptr;
}  // namespace

ChrWorldLinks& GetChrWorldLinks() { return g_world ? *g_world : g_worldBase; }
void SetChrWorldLinks(ChrWorldLinks* links) { g_world = links; }

}  // namespace NS_ZARN
