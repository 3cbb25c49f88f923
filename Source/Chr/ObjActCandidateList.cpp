/*
 * Measures how far the first kEntries object actions of the owner's area are from its character
 * and sorts them nearest first. The area lists and actions come through the installed links, or
 * through a base object when none is set. Update rewrites the entries in place, and the debug page
 * is bound to the addresses of those same entries, so the page is built once and the list takes it
 * down when it is destroyed.
 */
#include "Source/Chr/ObjActCandidateList.h"

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/Chr/ChrDbgMenuTemplates.h"
#include "Source/Chr/ChrIns.h"

namespace NS_ZARN {

namespace obj_act_candidates {
ObjActCandidateLinks g_candidateLinksBase;
ObjActCandidateLinks* g_candidateLinks = nullptr;
}  // namespace obj_act_candidates

ObjActCandidateLinks& GetObjActCandidateLinks() { return obj_act_candidates::g_candidateLinks ? *obj_act_candidates::g_candidateLinks : obj_act_candidates::g_candidateLinksBase; }
void SetObjActCandidateLinks(ObjActCandidateLinks* links) { obj_act_candidates::g_candidateLinks = links; }

ObjActCandidateList::~ObjActCandidateList() { DbgMenuRemoveOwned(debugNode); }

void ObjActCandidateList::Update() {
  // Cleared before the early returns, so an update without an owner, a valid area or a list
  // reports no candidates. The entries themselves are left as they were on those returns.
  hasCandidates = 0;
  if (!owner_) return;
  ObjActCandidateLinks& links = GetObjActCandidateLinks();
  tl_int32 area = owner_->QueryControlArea();
  if (area == -1) area = owner_->GetStoredArea();
  if (area < 0 || area >= links.GetAreaCount()) return;
  tl_int32 count = 0;
  const tl_int32* list = links.GetAreaObjActList(area, &count);
  if (!list) return;

  ChrIns* chr = owner_->GetChr();
  tl_float32 at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (chr) chr->GetPosition(at);
  const tl_int32 self = chr ? chr->GetHandle() : -1;
  for (tl_int32 i = 0; i < kEntries; ++i) {
    // An entry past the end of the area's list, or whose slot is -1, is emptied so that the sort
    // below passes over it.
    if (i >= count || list[i] == -1) {
      entries[i] = Entry();
      continue;
    }
    tl_int32 ownerHandle = -1;
    tl_float32 p[4] = {};
    if (!links.GetObjAct(area, i, &ownerHandle, p)) continue;
    // With no character self is -1, so just the actions without an owner get through.
    if (ownerHandle != self && ownerHandle != -1) continue;  // keeps last update's values
    const tl_float32 dx = p[0] - at[0], dy = p[1] - at[1], dz = p[2] - at[2];
    entries[i].actionIndex = i;
    entries[i].distanceSq = dx * dx + dy * dy + dz * dz;
    hasCandidates = 1;
  }
  // Nearest first over the entries that hold an action; entries without one stay where
  // they are. Equal distances keep their order (a stable insertion over those places).
  tl_int32 places[kEntries];
  tl_int32 n = 0;
  for (tl_int32 p = 0; p < kEntries; ++p) {
    if (entries[p].actionIndex != -1) places[n++] = p;
  }
  for (tl_int32 i = 1; i < n; ++i) {
    const Entry moving = entries[places[i]];
    tl_int32 j = i;
    // The strict comparison keeps ties in order. Distances 9, 4, 4 at places 0, 2, 3 become 4, 4,
    // 9 at those same places, the two fours in their old order.
    for (; j > 0 && entries[places[j - 1]].distanceSq > moving.distanceSq; --j) entries[places[j]] = entries[places[j - 1]];
    entries[places[j]] = moving;
  }
}

namespace obj_act_candidates {
void DrawExists(ObjActCandidateList* list, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"Is Exist Valid Idx : %s", list->hasCandidates ? u"true" : u"false");
}
}  // namespace obj_act_candidates

void ObjActCandidateList::BuildDebugPage(DbgMenuNode* parent) {
  (void)parent;
  DbgMenuNode* thinkNode = owner_ ? owner_->GetDebugNode() : nullptr;
  // The page hangs under the owner's node, not under the parent passed in. A second call stops
  // here because debugNode is set.
  if (!thinkNode || debugNode) return;
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(thinkNode, u"ObjActNode");
  if (!node) return;
  debugNode = node;
  AddDbgMenuEzCbItem<ObjActCandidateList>(node, this, nullptr, &obj_act_candidates::DrawExists, 0);
  AddDbgMenuStaticLabel(node, u"===== 優先順位 ====");
  // Built once per program run.
  static const DbgMenuTweakSettings<tl_int32> kIndex(u"ObjActCtrlListIdx : %d", -1, 9999, 1, 0, 1.0f);
  static const DbgMenuTweakSettings<tl_float32> kDistance(u"TargetDistSq : %.1f", 0.0f, 999.0f, 0.1f, 0, 1.0f);
  for (Entry& e : entries) {
    AddDbgMenuTemplateTweaker<tl_int32>(&e.actionIndex, node, &kIndex);
    AddDbgMenuTemplateTweaker<tl_float32>(&e.distanceSq, node, &kDistance);
  }
}

}  // namespace NS_ZARN
