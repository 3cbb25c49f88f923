/*
 * Lends out the installed links through a raw pointer, so an installer must reset it before its
 * object dies.
 */
#include "Source/Ai/AiEventLinks.h"

namespace NS_ZARN {

namespace {
AiEventLinks g_baseAiEventLinks;
AiEventLinks* g_aiEventLinks = nullptr;
}  // namespace

AiEventLinks& GetAiEventLinks() { return g_aiEventLinks ? *g_aiEventLinks : g_baseAiEventLinks; }
void SetAiEventLinks(AiEventLinks* links) { g_aiEventLinks = links; }

}  // namespace NS_ZARN
