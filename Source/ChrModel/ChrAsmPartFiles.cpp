/*
 * Loads part files, hands out their models, animations and physics, and looks up the model names
 * of equipment. The loader wraps each file capsule in a part file, which gives no content until
 * the capsule is complete. Release frees a file at once, while Retire only sets it aside until
 * Flush. The row lookups and MakeChrAsmEquipState do not touch the loader: they turn equipment ids
 * into model ids and names, and an assembly into a plain list of ids.
 */
#include "Source/ChrModel/ChrAsmPartFiles.h"

#include <algorithm>
#include <string>

#include "Source/Chr/ChrAsm.h"
#include "Source/ChrModel/ChrAsmPartAnimCtrl.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/ModelPhys/ChrModelPhysSysIns.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/Model/MdlbndResCap.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace NS_ZARN {

namespace {

constexpr tl_size kNameUnits = 32;

// The wide model name into the row's narrow field; false when it does not fit or is empty.
bool Narrow(const tl_wchar* wide, char* out, tl_size size) {
  tl_size n = 0;
  for (; wide[n]; ++n) {
    // Keeps one place for the terminator: with a size of 4, "abc" fits and "abcd" fails at its
    // last letter. The size must be at least 1, as out[0] is written in every case.
    if (n + 1 >= size || wide[n] > 0x7F) {
      out[0] = '\0';
      return false;
    }
    out[n] = static_cast<char>(wide[n]);
  }
  out[n] = '\0';
  return n != 0;
}

}  // namespace

// ---- part files ---------------------------------------------------------------------------

bool FileManPartFile::IsComplete() const { return capsule_ && capsule_->IsComplete(); }

bool FileManPartFile::IsFailed() const {
  // A file still loading has not failed; only a complete one without a usable binder has.
  if (!IsComplete()) return false;
  const PartsbndFileCap* binder = dynamic_cast<const PartsbndFileCap*>(capsule_);
  return !binder || !binder->GetResource();
}

const PartsbndResCap* FileManPartFile::GetContent() const {
  if (!IsComplete()) return nullptr;
  const PartsbndFileCap* binder = dynamic_cast<const PartsbndFileCap*>(capsule_);
  return binder ? binder->GetResource() : nullptr;
}

// Compares model pointers, not names. The slot found also selects the animation package and the
// collision that belong to the model.
tl_int32 FileManPartFile::FindSlotOf(const PartsbndResCap& content, const FlverModel* model) {
  for (tl_int32 i = 0; i < PartsbndResCap::kSlots; ++i) {
    const FlverResCap* entry = content.GetModel(i);
    if (entry && entry->GetModel() == model) return i;
  }
  return -1;
}

const FlverModel* FileManPartFile::GetModel(tl_int32 index) const {
  const PartsbndResCap* content = GetContent();
  const FlverResCap* model = content ? content->GetModel(index) : nullptr;
  return model ? model->GetModel() : nullptr;
}

ChrAsmPartAnim* FileManPartFile::CreateAnim(const FlverModel* model) {
  const PartsbndResCap* content = model ? GetContent() : nullptr;
  const tl_int32 slot = content ? FindSlotOf(*content, model) : -1;
  return slot >= 0 ? ChrAsmPartAnimCtrl::Create(content->GetAnimationPackage(slot), model) : nullptr;
}

ChrAsmPartPhysics* FileManPartFile::CreatePhysics(const FlverModel* model) {
  const PartsbndResCap* content = model ? GetContent() : nullptr;
  const tl_int32 slot = content ? FindSlotOf(*content, model) : -1;
  if (slot < 0) return nullptr;
  // The cast gives null both for a slot without collision and for a resource of another type, and
  // the part then has no physics.
  const HkxResCap* physics = dynamic_cast<const HkxResCap*>(content->GetCollision(slot));
  return physics ? ChrAsmPartPhysSysIns::Create(physics, model->bones, this, TLGetDefaultHeap()) : nullptr;
}

FileManPartLoader::~FileManPartLoader() {
  UnlinkGroup();
  // Retired files have already left files_, so they need a pass of their own. The loop after it
  // ends because Drop removes the file it is given.
  Flush();
  while (!files_.empty()) Drop(files_.back());
}

ChrAsmPartFile* FileManPartLoader::Request(const char* path) {
  FileMan* man = FileMan::GetInstance();
  if (!man || !path) return nullptr;
  std::u16string wide;
  // Going through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes 0x00E9, not
  // 0xFFE9.
  for (const char* c = path; *c; ++c) wide.push_back(static_cast<tl_wchar>(static_cast<unsigned char>(*c)));
  FileCap* capsule = man->LoadPartsbndFile(wide.c_str(), nullptr);
  if (!capsule) return nullptr;
  FileManPartFile* file = new FileManPartFile(capsule);
  files_.push_back(file);
  return file;
}

bool FileManPartLoader::IsLoading() const {
  // Retired files do not count, and a loader without files is not loading.
  return std::any_of(files_.begin(), files_.end(), [](const FileManPartFile* f) { return !f->IsComplete(); });
}

void FileManPartLoader::Retire(ChrAsmPartFile* file) {
  auto it = std::find(files_.begin(), files_.end(), file);
  // A pointer not in the active list is ignored, so retiring a file twice does not queue it for
  // deletion twice.
  if (it == files_.end()) return;
  retired_.push_back(*it);
  files_.erase(it);
}

void FileManPartLoader::Release(ChrAsmPartFile* file) {
  auto it = std::find(files_.begin(), files_.end(), file);
  if (it != files_.end()) Drop(*it);
}

void FileManPartLoader::UnlinkGroup() {
  // The capsules carry no wait links of this group: nothing is called back.
}

void FileManPartLoader::Flush() {
  std::vector<FileManPartFile*> retired;
  // The list is emptied before the first file is freed, so retired_ never holds a deleted file.
  retired.swap(retired_);
  FileMan* man = FileMan::GetInstance();
  for (FileManPartFile* file : retired) {
    // The capsule is read from the file, so this comes before the delete. Without a file manager
    // only the wrapper is freed.
    if (man) man->ReleaseFileCap(file->GetCapsule());
    delete file;
  }
}

void FileManPartLoader::Drop(FileManPartFile* file) {
  files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
  if (FileMan* man = FileMan::GetInstance()) man->ReleaseFileCap(file->GetCapsule());
  delete file;
}

// ---- rows -----------------------------------------------------------------------------------

bool SoloParamPartRows::FindProtector(tl_int32 id, bool bodyFlag, bool option, ChrAsmProtectorInfo* out) const {
  ProtectorParamRef ref;
  ref.Set(id);
  // Checked before the output is reset, so a failed lookup leaves the caller's data as it was.
  if (!ref.row || !out) return false;
  *out = ChrAsmProtectorInfo();
  out->modelId = ref.row.U16(0xA0, 0);
  tl_wchar name[kNameUnits] = {};
  BuildProtectorModelName(name, kNameUnits, ref.row, bodyFlag, false, option);
  // The result is not passed on: true from this method means that the row exists, and modelName is
  // empty if the name did not fit.
  Narrow(name, out->modelName, sizeof out->modelName);
  return true;
}

bool SoloParamPartRows::FindWeapon(tl_int32 id, bool bodyFlag, bool option, ChrAsmWeaponInfo* out) const {
  WeaponParamRef ref;
  ref.Set(id);
  if (!ref.row || !out) return false;
  *out = ChrAsmWeaponInfo();
  out->modelId = ref.row.U16(0xB8, 0);
  out->kind = ref.row.U8(0xE2, 0);
  tl_wchar name[kNameUnits] = {};
  BuildWeaponModelName(name, kNameUnits, ref.row, bodyFlag, option);
  Narrow(name, out->modelName, sizeof out->modelName);
  return true;
}

bool SoloParamPartRows::GetDefaultProtectorModel(tl_int32 kind, bool bodyFlag, char* out, tl_size size) const {
  if (!out || size == 0 || kind < 0 || kind > 3) return false;
  tl_wchar name[kNameUnits] = {};
  ProtectorParamRef ref;
  // The name is built from the kind alone, but the row of the bare body must still exist for the
  // call to succeed.
  ref.Set(GetBareBodyProtectorId(kind));
  if (!ref.row) return false;
  BuildBareBodyModelName(name, kNameUnits, kind, bodyFlag, false, false);
  return Narrow(name, out, size);
}

ChrAsmEquipState MakeChrAsmEquipState(const ChrAsm& assembly) {
  ChrAsmEquipState s;
  for (tl_int32 i = 0; i < 5; ++i) s.protectors[i] = assembly.GetEquipId(ChrAsm::kSlotHelmet + i);
  // The weapons in hand are read through the two pseudo slots, while slotWeapons takes slots 0 to
  // 5 as they are.
  s.handWeapons[0] = assembly.GetEquipId(ChrAsm::kPseudoLeftWeapon);
  s.handWeapons[1] = assembly.GetEquipId(ChrAsm::kPseudoRightWeapon);
  for (tl_int32 k = 0; k < 6; ++k) s.slotWeapons[k] = assembly.GetEquipId(k);
  s.gripStyle = assembly.armStyle;
  return s;
}

}  // namespace NS_ZARN
