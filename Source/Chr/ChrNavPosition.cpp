/*
 * Keeps a character's record on the navigation mesh current by asking whichever ChrNavLinks is
 * installed. Update first passes the gate of ground, HP and type, then refreshes the mesh id,
 * capsule size and handle, runs the search with a context held just for that call, and marks the
 * node last. Relocate runs the same search without that gate and turns the found entry into its
 * owner.
 */
#include "Source/Chr/ChrNavPosition.h"

#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Field/WorldInfo.h"

namespace NS_ZARN {

namespace {
ChrNavLinks g_chrNavLinksBase;
ChrNavLinks* g_chrNavLinks = nullptr;
}  // namespace

ChrNavLinks& GetChrNavLinks() { return g_chrNavLinks ? *g_chrNavLinks : g_chrNavLinksBase; }
// Stores the pointer without taking ownership, so the object must outlive its use here; null
// brings the base object back.
void SetChrNavLinks(ChrNavLinks* links) { g_chrNavLinks = links; }

// On false, meshId is left unwritten, so the caller has to set it beforehand or test the result.
bool ChrNavLinks::GetOwnerMeshId(const ChrIns& chr, tl_int32* meshId) {
  const WorldBlockInfo* owner = chr.GetNavBlockInfo();
  if (!owner) return false;
  *meshId = static_cast<tl_int32>(owner->GetMapId());
  return true;
}

// ownerIndex is declared before owner and so initialised first; it has to read the navOwner
// parameter, not the member.
ChrNavPosition::ChrNavPosition(ChrIns* character, WorldBlockInfo* navOwner)
    : ownerIndex(navOwner ? navOwner->GetWorldBlockIndex() : -1), chr(character), owner(navOwner) {}

// A missing character or controller counts as standing on ground.
bool ChrNavPosition::StandsOnGround() const {
  const ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
  return !ctrl || ctrl->StandsOnGround();
}

bool ChrNavPosition::IsOnNavMesh() const {
  if (!chr || !StandsOnGround() || chr->hp <= 0) return false;
  const tl_int32 type = chr->chrType;
  return type != 3 && type != 4 && type != 10 && type != 11;
}

tl_int32 ChrNavPosition::GetNode() const { return StandsOnGround() ? node : -1; }

void ChrNavPosition::Update() {
  if (!IsOnNavMesh()) return;
  ChrNavLinks& links = GetChrNavLinks();
  tl_int32 id = -1;
  if (links.GetOwnerMeshId(*chr, &id)) {
    meshId = id;
    if (owner) blockEntry = links.GetBlockEntry(owner, id);
  }
  const ChrCtrl* ctrl = chr->GetCtrl();
  if (ctrl && ctrl->havokChara) ctrl->havokChara->GetCapsule(&radius, &height);
  chrHandle = chr->GetHandle();
  searchContext = links.FillSearchContext(*chr);
  const Vec4 current = ctrl ? ctrl->GetPhysicsPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  // Without a controller both positions are the origin, so the search sees no movement.
  const Vec4 previous = ctrl ? ctrl->GetPhysicsPreviousPosition() : current;
  links.Search(*this, current, previous, 0);
  searchContext = nullptr;
  // Has to follow Search, which writes the navMesh, node and prevNode used here.
  MarkNode();
}

void ChrNavPosition::MarkNode() {
  if (IsOnNavMesh() && navMesh) GetChrNavLinks().MarkNode(navMesh, node, prevNode);
}

void ChrNavPosition::ReleaseNode() {
  if (IsOnNavMesh() && navMesh) GetChrNavLinks().ClearNodeMark(navMesh, node);
}

ChrIns* ChrNavPosition::Relocate() {
  if (!chr) return nullptr;
  ChrNavLinks& links = GetChrNavLinks();
  const ChrCtrl* ctrl = chr->GetCtrl();
  const Vec4 current = ctrl ? ctrl->GetPhysicsPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  searchContext = links.FillSearchContext(*chr);
  const tl_int32 entry = links.Search(*this, current, current, 1);
  searchContext = nullptr;
  return navMesh && entry >= 0 ? links.GetEntryOwner(navMesh, entry) : nullptr;
}

void ChrNavPosition::BuildDebugMenu(DbgMenuNode* debugNode) {
  if (!debugNode || !chr) return;
  meshName = GetChrNavLinks().GetMeshName(*chr);
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker_Bool<15>(u"<NAVI>現在のメッシュノード表示 %s", &showNode, 1));
}

}  // namespace NS_ZARN
