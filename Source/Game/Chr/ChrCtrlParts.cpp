/*
 * Keeps two replaceable link objects, one for motion and one for the character, each read through
 * a getter that falls back to a static base object while the installed pointer, which is not
 * owned, is null.
 */
#include "Source/Game/Chr/ChrCtrlParts.h"

namespace NS_ZARN {

namespace {
ChrCtrlMotion g_ctrlMotionBase;
ChrCtrlChrLinks g_ctrlChrLinksBase;
ChrCtrlMotion* g_ctrlMotion = nullptr;
ChrCtrlChrLinks* g_ctrlChrLinks = nullptr;
}  // namespace

ChrCtrlMotion& GetChrCtrlMotion() { return g_ctrlMotion ? *g_ctrlMotion : g_ctrlMotionBase; }
void SetChrCtrlMotion(ChrCtrlMotion* motion) { g_ctrlMotion = motion; }
ChrCtrlChrLinks& GetChrCtrlChrLinks() { return g_ctrlChrLinks ? *g_ctrlChrLinks : g_ctrlChrLinksBase; }
void SetChrCtrlChrLinks(ChrCtrlChrLinks* links) { g_ctrlChrLinks = links; }

}  // namespace NS_ZARN
