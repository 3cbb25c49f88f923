// The equipment editor of a player's debug page: an edited copy of an assembly (the
// ChrAsm part) over its source, shown as a "ChrAsm" page of arm style, weapon-flag mask,
// the six selections, the weapons, protectors, ammunition and goods. Stepping an item
// edits the copy (weapons and protectors walk their parameter tables); deciding writes
// the copy's value into the source, a reset reads the source's back.
//
// The thirteen model-request records (weapons and ammunition 0..7, protectors 0..4) are
// filled by the model side; the editor only clears them, shows "<NOW LOADING>" while one
// is held and lets go of them. Main thread only.
#pragma once

#include "Source/Chr/ChrAsm.h"
#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

class DbgMenuChrAsm : public ChrAsm {
 public:
  // Item kinds of the page.
  enum : tl_int32 {
    kArmStyle = 2,
    kArmStyleMask = 3,
    kSelectionFirst = 4,  // 4..9: LEFT, RIGHT, LEFT_ARROW, RIGHT_ARROW, LEFT_BOLT, RIGHT_BOLT
    kGoodsFirst = 10      // 10..14: goods slots 15..19
  };
  static constexpr tl_int32 kWeaponRequests = 8;
  static constexpr tl_int32 kProtectorRequests = 5;

  // Copies the source (may be null) and builds the page under the parent (none without
  // a parent).
  DbgMenuChrAsm(ChrAsm* source, DbgMenuItemNode* parent);
  ~DbgMenuChrAsm() override;
  DbgMenuChrAsm(const DbgMenuChrAsm&) = delete;
  DbgMenuChrAsm& operator=(const DbgMenuChrAsm&) = delete;

  DbgMenuItemNode* GetNode() const { return node_; }
  ChrAsm* GetSource() const { return source_; }
  // Takes the node out of its parent and deletes it.
  void RemoveNode();

  // Bits 0-2: bit 1 for a left weapon whose row byte 256 has bit 0 or 1, bit 2 for its
  // bit 2; bit 1 for such a right weapon, bits 0 and 1 for its bit 2.
  tl_int32 WeaponFlagMask() const;

  // The page's callbacks (param: the item kind, the weapon or ammunition slot, the
  // protector item 0..4).
  static void PrintValue(DbgMenuChrAsm* self, DbgMenuDraw& draw, tl_int32 kind);
  static void EditValue(DbgMenuChrAsm* self, const DbgMenuInput& input, tl_int32 kind);
  static void PrintWeapon(DbgMenuChrAsm* self, DbgMenuDraw& draw, tl_int32 slot);
  static void EditWeapon(DbgMenuChrAsm* self, const DbgMenuInput& input, tl_int32 slot);
  static void PrintProtector(DbgMenuChrAsm* self, DbgMenuDraw& draw, tl_int32 item);
  static void EditProtector(DbgMenuChrAsm* self, const DbgMenuInput& input, tl_int32 item);

  // The model-request records the model side fills (null: none pending).
  const void* weaponRequests[kWeaponRequests] = {};
  const void* protectorRequests[kProtectorRequests] = {};
  // The three model-name bytes handed to the model-name builders.
  tl_uint8 modelNameBytes[3] = {1, 0, 0};

 private:
  void BuildPage();
  void ReleaseRequests();
  // " [○]" or " [×]" by whether the model's file name is in the model manager's table.
  bool IsModelRegistered(bool weapon, tl_int32 id) const;

  ChrAsm* source_ = nullptr;
  DbgMenuItemNode* node_ = nullptr;
};

}  // namespace NS_ZARN
