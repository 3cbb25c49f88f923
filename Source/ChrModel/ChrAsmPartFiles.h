// The program's side of an assembled character's part files: the part binders requested
// through the file manager ("parts:/%s.partsbnd" capsules) and the protector and weapon
// rows read from the parameter tables, as the narrow views ChrAsmModelRes reads.
// Main thread only.
#pragma once

#include <vector>

#include "Source/ModelDraw/ChrAsmModelRes.h"

namespace NS_ZARN {

class ChrAsm;
class FileCap;
class PartsbndResCap;

// One part binder capsule: failed once it completed without a binder (a missing or
// unreadable file, or bytes the binder reader refused).
class FileManPartFile : public ChrAsmPartFile {
 public:
  explicit FileManPartFile(FileCap* capsule) : capsule_(capsule) {}
  bool IsFailed() const override;
  const FlverModel* GetModel(tl_int32 index) const override;
  // The binder's animation package of the model's entry drives a controller of its own.
  ChrAsmPartAnim* CreateAnim(const FlverModel* model) override;
  // The binder's physics template of the model's entry (a collision entry loaded as a
  // packfile) becomes a kind-5 instance over the model's bones.
  ChrAsmPartPhysics* CreatePhysics(const FlverModel* model) override;
  FileCap* GetCapsule() const { return capsule_; }
  bool IsComplete() const;

 private:
  // The parts binder's content of a loaded file (null before or without one).
  const PartsbndResCap* GetContent() const;
  // The binder slot whose model is `model` (-1 when none holds it).
  static tl_int32 FindSlotOf(const PartsbndResCap& content, const FlverModel* model);
  FileCap* capsule_;
};

// The load group of one resource over the file manager. Retired files keep their capsule
// until Flush (after the model let go of their models); the rest go back at once. The
// group gives everything back when it is deleted.
class FileManPartLoader : public ChrAsmPartLoader {
 public:
  FileManPartLoader() = default;
  ~FileManPartLoader() override;
  FileManPartLoader(const FileManPartLoader&) = delete;
  FileManPartLoader& operator=(const FileManPartLoader&) = delete;

  ChrAsmPartFile* Request(const char* path) override;
  bool IsLoading() const override;
  void Retire(ChrAsmPartFile* file) override;
  void Release(ChrAsmPartFile* file) override;
  void UnlinkGroup() override;
  // Gives back the capsules of the retired files.
  void Flush();
  tl_size GetFileCount() const { return files_.size(); }
  tl_size GetRetiredCount() const { return retired_.size(); }

 private:
  void Drop(FileManPartFile* file);
  std::vector<FileManPartFile*> files_;
  std::vector<FileManPartFile*> retired_;
};

// Protector and weapon rows from the equipment parameter tables: model numbers and model
// names (body flag: the male name; option: the "_M" protector or "_L" weapon variant),
// the weapon's kind byte, and the bare-body protectors as the default models.
class SoloParamPartRows : public ChrAsmPartRows {
 public:
  bool FindProtector(tl_int32 id, bool bodyFlag, bool option, ChrAsmProtectorInfo* out) const override;
  bool FindWeapon(tl_int32 id, bool bodyFlag, bool option, ChrAsmWeaponInfo* out) const override;
  bool GetDefaultProtectorModel(tl_int32 kind, bool bodyFlag, char* out, tl_size size) const override;
};

// The equipment state of an assembly: protectors from slots 8 to 12, the weapons in use
// of the two hands, slot weapons 0 to 5 and the arm style as the grip style; no overrides.
ChrAsmEquipState MakeChrAsmEquipState(const ChrAsm& assembly);

}  // namespace NS_ZARN
