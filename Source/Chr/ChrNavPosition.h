// A character's place on the navigation mesh: the mesh it was last found on, the node
// it stands on (marked occupied on the mesh) and the one marked before. The character
// instance owns one and updates it while the character stands on ground, alive and not
// of a special character type.
//
// The mesh search, the node marks and the owner's mesh ids belong to the navigation
// side; they are reached through ChrNavLinks (the base finds no mesh).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ChrIns;
class DbgMenuNode;
class WorldBlockInfo;
struct ChrNavPosition;

class ChrNavLinks {
 public:
  virtual ~ChrNavLinks() {}
  // The mesh id of the character's navigation owner: the map id of the block the
  // character was placed in (what GetNavMapId answers); false without an owner.
  virtual bool GetOwnerMeshId(const ChrIns& chr, tl_int32* meshId);
  // The block's entry for a mesh id (-1 none).
  // Default: -1: no rule lays out a block table of entries by mesh id, and nothing reads
  // the record's blockEntry, so the record keeps "none".
  virtual tl_int32 GetBlockEntry(WorldBlockInfo* owner, tl_int32 meshId) { return (void)owner, (void)meshId, -1; }
  // Fills the character's search context; null when it has none.
  virtual void* FillSearchContext(ChrIns& chr) { return (void)chr, nullptr; }
  // The mesh search with the current and the previous position (flag 0 normal, 1
  // relocate): writes navMesh, node and prevNode; answers the found entry of the mesh's
  // entry table (-1 none).
  virtual tl_int32 Search(ChrNavPosition& pos, const Vec4& current, const Vec4& previous, tl_int32 flag) {
    return (void)pos, (void)current, (void)previous, (void)flag, -1;
  }
  // Marks a node occupied and clears the mark of the previous one.
  virtual void MarkNode(void* mesh, tl_int32 node, tl_int32 prevNode) { (void)mesh, (void)node, (void)prevNode; }
  virtual void ClearNodeMark(void* mesh, tl_int32 node) { (void)mesh, (void)node; }
  // The character owning an entry of the mesh's entry table; null out of range.
  // Default: null: the field's mesh search keeps no entry table of owners (its Search
  // answers no entry), so no entry is ever asked for; Relocate has no caller either.
  virtual ChrIns* GetEntryOwner(void* mesh, tl_int32 entry) { return (void)mesh, (void)entry, nullptr; }
  // The name of the character's navigation mesh entry (null none).
  virtual const tl_wchar* GetMeshName(const ChrIns& chr) { return (void)chr, nullptr; }
};

ChrNavLinks& GetChrNavLinks();
void SetChrNavLinks(ChrNavLinks* links);

struct ChrNavPosition {
  ChrNavPosition(ChrIns* character, WorldBlockInfo* navOwner);

  // The search of the frame and the node mark, only while the character is on a mesh.
  void Update();
  // Marks `node` occupied (and clears `prevNode`'s mark) while on a mesh.
  void MarkNode();
  // Clears the mark of `node` while on a mesh (the character dies).
  void ReleaseNode();
  // Searches from the current position as previous position too; the character owning
  // the found entry, null when out of range.
  ChrIns* Relocate();
  // `node` while the character stands on ground, else -1.
  tl_int32 GetNode() const;
  // Stands on ground, not of a special character type (3, 4, 10, 11) and HP above 0.
  bool IsOnNavMesh() const;
  bool IsOnNavMeshWithMesh() const { return IsOnNavMesh() && navMesh; }
  void BuildDebugMenu(DbgMenuNode* node);

  void* navMesh = nullptr;
  tl_int32 node = -1;
  tl_int32 prevNode = -1;
  tl_float32 radius = 0.0f;
  tl_float32 height = 0.0f;
  tl_int32 chrHandle = -1;
  tl_int32 spare = 0;
  tl_int32 meshId = -1;
  tl_int32 blockEntry = -1;
  void* searchContext = nullptr;  // set during a search only
  tl_int32 ownerIndex = -1;
  bool showNode = false;
  const tl_wchar* meshName = nullptr;
  ChrIns* chr;
  WorldBlockInfo* owner;

 private:
  bool StandsOnGround() const;
};

}  // namespace NS_ZARN
