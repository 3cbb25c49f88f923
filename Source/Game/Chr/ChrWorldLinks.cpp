/*
 * Serves world queries about characters from a base object until another is installed, and passes
 * removal from targeting to a separately registered callback, doing nothing while there is none.
 */
#include "Source/Game/Chr/ChrWorldLinks.h"

namespace NS_ZARN {

namespace {
ChrWorldLinks g_worldBase;
ChrWorldLinks* g_world = nullptr;
ChrTargetingRemover g_targetingRemover = nullptr;
}  // namespace

void SetChrTargetingRemover(ChrTargetingRemover remover) { g_targetingRemover = remover; }

void ChrWorldLinks::RemoveFromTargeting(ChrIns& chr) {
  if (g_targetingRemover) g_targetingRemover(chr);
}

void* ChrWorldLinks::GetGroundPart(const ChrIns& chr) {
  const ChrPhysicsState* ps = GetPhysics(chr);
  return ps ? ps->groundPart : nullptr;
}

ChrWorldLinks& GetChrWorldLinks() { return g_world ? *g_world : g_worldBase; }
void SetChrWorldLinks(ChrWorldLinks* links) { g_world = links; }

}  // namespace NS_ZARN
