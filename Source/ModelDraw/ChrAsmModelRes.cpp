/*
 * Chooses a part file for each equipment slot, has the loader fetch it and swaps the new set in
 * together once loading is over. RequestParts is meant to be called repeatedly: it compares wanted
 * ids with committed ones, has RequestSlot fill the requested side of the slots that differ, and
 * some calls later runs Commit. Readers see just the committed side, so the old parts stay in use
 * until the swap.
 */
#include "Source/ModelDraw/ChrAsmModelRes.h"

#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/ModelDraw/ChrAsmPlacement.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kFaceWithProtector = 9900;
constexpr tl_int32 kFaceDefault = 9000;
constexpr tl_uint32 kSlot8Hide32 = 0x20000000u;

}  // namespace

ChrAsmModelRes::ChrAsmModelRes(ChrAsmPartLoader* loader, const ChrAsmPartRows* rows) : loader_(loader), rows_(rows) {}

// Uses the loader without a check, so it must outlive this object. Committed files are retired and
// requested ones released, and the group is unlinked after all files are handed back.
ChrAsmModelRes::~ChrAsmModelRes() {
  for (Slot& s : slots_) {
    if (s.committedPart) loader_->Retire(s.committedPart);
    if (s.requestedPart) loader_->Release(s.requestedPart);
    s.committedPart = s.requestedPart = nullptr;
  }
  loader_->UnlinkGroup();
}

tl_int32 ChrAsmModelRes::GetCommittedId(tl_int32 slot) const { return InRange(slot) ? slots_[slot].committedId : -1; }
tl_int32 ChrAsmModelRes::GetRequestedId(tl_int32 slot) const { return InRange(slot) ? slots_[slot].requestedId : -1; }
tl_uint8 ChrAsmModelRes::GetCommittedFlag(tl_int32 slot) const { return InRange(slot) ? slots_[slot].committedFlag : 0; }
ChrAsmPartFile* ChrAsmModelRes::GetCommittedPart(tl_int32 slot) const {
  return InRange(slot) ? slots_[slot].committedPart : nullptr;
}

tl_uint32 ChrAsmModelRes::GetHideMask16() const {
  tl_uint32 m = 0;
  for (const Slot& s : slots_) m |= s.committedHide16;
  return m;
}

tl_uint32 ChrAsmModelRes::GetHideMask32() const {
  tl_uint32 m = 0;
  for (const Slot& s : slots_) m |= s.committedHide32;
  return m;
}

void ChrAsmModelRes::Commit() {
  for (tl_int32 i = 0; i < kSlots; ++i) {
    Slot& s = slots_[i];
    // A slot that was not requested this round still has equal ids from its last commit and keeps
    // its file. With force_ set RequestParts has requested every slot, so moving them all loses
    // none.
    if (!force_ && s.requestedId == s.committedId) continue;
    if (s.committedPart) loader_->Retire(s.committedPart);
    ChrAsmPartFile* part = s.requestedPart;
    if (part && part->IsFailed()) {
      // The slot stays empty; holding the commit for a file that will never come would
      // hold the whole assembly.
      TLTrace("ChrAsmModelRes: the part file of slot %d (id %d) failed to load; the slot stays empty", i,
              s.requestedId);
      loader_->Retire(part);
      part = nullptr;
    }
    // The id is committed even when the file failed, so the same id is not requested again on each
    // call.
    s.committedId = s.requestedId;
    s.committedPart = part;
    s.committedHide16 = s.requestedHide16;
    s.committedHide32 = s.requestedHide32;
    s.committedFlag = s.requestedFlag;
    for (int k = 0; k < 4; ++k) s.committedScale[k] = s.requestedScale[k];
    s.requestedPart = nullptr;
    s.requestedHide16 = s.requestedHide32 = 0;
    s.requestedFlag = 0;
    for (int k = 0; k < 4; ++k) s.requestedScale[k] = 1.0f;
  }
  force_ = false;
  if (state_ == kRequestedFrozen) state_ = kCommittedFrozen;
}

void ChrAsmModelRes::RequestSlot(tl_int32 slot, tl_int32 id, tl_int32 rowId, bool bodyFlag, bool option2) {
  Slot& s = slots_[slot];
  s.requestedId = id;
  // No release is needed: requests are made only while no countdown runs, and Commit has by then
  // emptied the requested side.
  s.requestedPart = nullptr;
  s.requestedHide16 = s.requestedHide32 = 0;
  s.requestedFlag = 0;
  for (int k = 0; k < 4; ++k) s.requestedScale[k] = 1.0f;
  if (id < 0) return;

  char name[40] = {};
  bool named = false;
  if (slot == 0) {
    named = ChrAsmFacePartName(name, sizeof name, id, bodyFlag, option2);
  } else if (slot <= 5) {
    ChrAsmProtectorInfo row;
    if (rows_->FindProtector(rowId, bodyFlag, option2, &row)) {
      s.requestedHide16 = row.hide16;
      s.requestedHide32 = row.hide32;
      if (slot == kHeadSlot) {
        s.requestedFlag = (row.flags >> 5) & 1;
        if (s.requestedFlag) {
          for (int k = 0; k < 4; ++k) s.requestedScale[k] = row.headFit[bodyFlag ? 1 : 0][k];
        }
      }
      if (row.modelName[0]) {
        std::memcpy(name, row.modelName, sizeof row.modelName);
        name[sizeof row.modelName] = '\0';
        named = true;
      }
    }
    // Slots 1 to 4 fall back to a default model when the row is missing or names none; slot 5
    // stays empty. Hide masks already read from a row are kept with the default model.
    if (!named && slot <= 4) named = rows_->GetDefaultProtectorModel(slot - 1, bodyFlag, name, sizeof name);
  } else {
    ChrAsmWeaponInfo row;
    if (rows_->FindWeapon(rowId, bodyFlag, option2, &row) && row.modelName[0]) {
      std::memcpy(name, row.modelName, sizeof row.modelName);
      name[sizeof row.modelName] = '\0';
      named = true;
    }
  }
  if (!named) return;  // a file that cannot be named is not asked for
  char path[80];
  if (!ChrAsmPartBinderPath(path, sizeof path, name)) return;
  s.requestedPart = loader_->Request(path);
  if (slot == 8 && s.requestedPart) s.requestedHide32 = kSlot8Hide32;
}

// True means the committed parts match the request and nothing is pending. After a request the
// countdown is 2: the first call with the loader idle lowers it to 1, the second commits, and both
// return false; a third with the same arguments returns true.
bool ChrAsmModelRes::RequestParts(const ChrAsmEquipState& equip, bool bodyFlag, bool protectorFlag, bool option1,
                                  bool option2, bool faceFlag, bool freezeFlag) {
  if (loader_->IsLoading()) return false;
  if (countdown_ > 0) {
    if (--countdown_ == 0) Commit();
    return false;
  }
  if (state_ == kCommittedFrozen) {
    // Leaving the frozen state takes a call of its own; the parts are requested again on the next
    // one.
    if (!freezeFlag) state_ = kIdle;
    return false;
  }

  // These flags can lead the same ids to other files, so comparing ids alone would miss the
  // change.
  if (bodyFlag != bodyFlag_ || option1 != option1_ || option2 != option2_) force_ = true;
  bodyFlag_ = bodyFlag;
  option1_ = option1;
  option2_ = option2;

  // Each slot's equipment id (the row to read) and the id that names its file.
  tl_int32 rowIds[kSlots];
  for (tl_int32& r : rowIds) r = -1;
  rowIds[0] = protectorFlag ? kFaceWithProtector : faceFlag ? kFaceDefault : 0;
  rowIds[1] = equip.headOverride >= 0 ? equip.headOverride : equip.protectors[0];
  for (int i = 2; i <= 4; ++i) {
    // A set override of 5000 gives 6000, 7000 and 8000 for slots 2, 3 and 4.
    rowIds[i] = equip.setOverride >= 0 ? equip.setOverride + 1000 * (i - 1) : equip.protectors[i - 1];
  }
  rowIds[5] = equip.protectors[4];
  rowIds[6] = equip.handWeapons[0];
  rowIds[7] = equip.handWeapons[1];
  rowIds[8] = equip.slotWeapons[4];
  rowIds[9] = equip.slotWeapons[5];
  const bool stored = weaponSwitch_ && !option1;
  for (int i = 10; i <= 13; ++i) rowIds[i] = stored ? equip.slotWeapons[i - 10] : -1;

  bool any = false;
  for (tl_int32 i = 0; i < kSlots; ++i) {
    tl_int32 id = freezeFlag ? -1 : rowIds[i];
    // Here slots are compared by the row's model id, so two rows sharing one do not cause a
    // reload. The row id is still passed on, because RequestSlot reads the row by it. A missing
    // row empties the slot.
    if (protectorFlag && i > 0 && id >= 0) {
      if (i <= 5) {
        ChrAsmProtectorInfo row;
        id = rows_->FindProtector(id, bodyFlag, option2, &row) ? row.modelId : -1;
      } else {
        ChrAsmWeaponInfo row;
        id = rows_->FindWeapon(id, bodyFlag, option2, &row) ? row.modelId : -1;
      }
    }
    if (id == slots_[i].committedId && !force_) continue;
    RequestSlot(i, id, rowIds[i], bodyFlag, option2);
    any = true;
  }
  if (!any) return true;
  countdown_ = 2;
  if (freezeFlag) state_ = kRequestedFrozen;
  return false;
}

}  // namespace NS_ZARN
