// The enemy-data manager in the program: made as the resource start-up's last step and
// deleted as its shutdown's first, updated every frame right after the file manager. Its
// files are the file manager's capsules: character binders, animation binders, the
// VaRerez patch and effect binders, registered under the enemy data's paths and given
// back with the enemy data; the character sound bank of the model number goes to the game
// sound system; the skeleton link is built from the animation binder's skeleton and the
// model binder's model. The resource records of the placed characters find the manager
// here. Registered at start-up when this family is linked.
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AniSklToMdlMtx.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/ResMan/ResMan.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Sound/ZarnSoundSystem.h"

namespace NS_ZARN {

namespace {

EneDatManImp* g_eneDatMan = nullptr;

FileCap* EdpCap(EneDatFile* file) { return reinterpret_cast<FileCap*>(file); }
const FileCap* EdpCap(const EneDatFile* file) { return reinterpret_cast<const FileCap*>(file); }

// The paths are built from plain names (letters, digits, '_'), so a byte-wise widening
// is the whole conversion.
std::u16string EdpWide(const char* path) {
  std::u16string out;
  for (const char* p = path; p && *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

class FileManEneDatFiles : public EneDatFiles {
 public:
  EneDatFile* Request(Kind kind, const char* path) override {
    FileMan* man = FileMan::GetInstance();
    if (!man || !path) return nullptr;
    const std::u16string name = EdpWide(path);
    FileCap* cap = nullptr;
    switch (kind) {
      case kChrbnd: cap = man->LoadChrbndFile(name.c_str(), 0, nullptr); break;
      case kAnibnd: cap = man->LoadAnibndFile(name.c_str(), 0, nullptr); break;
      case kVaRerezPatch: cap = man->LoadEsdFile(name.c_str(), 0, nullptr); break;
      case kQfxbnd: cap = man->LoadQfxbndFile(name.c_str(), nullptr); break;
    }
    return reinterpret_cast<EneDatFile*>(cap);
  }
  void Release(EneDatFile* file) override {
    if (FileMan* man = FileMan::GetInstance(); man && file) man->ReleaseFileCap(EdpCap(file));
  }
  bool IsLoaded(const EneDatFile* file) override { return file && EdpCap(file)->IsComplete(); }
  bool IsBinderReady(const EneDatFile* file) override {
    return ChrbndFileCap::IsLoaded(dynamic_cast<const ChrbndFileCap*>(EdpCap(file)));
  }
  // A missing or unreadable file still completes its capsule: a character binder with no
  // part (a texture variant may hold only textures) or an animation binder without its
  // animations came without its data.
  bool IsEmpty(const EneDatFile* file) override {
    const FileCap* cap = EdpCap(file);
    if (!cap || !cap->IsComplete()) return false;
    if (const ChrbndFileCap* b = dynamic_cast<const ChrbndFileCap*>(cap)) {
      return !b->GetModel() && !b->GetTexturePack() && !b->GetTextureArchive() && !b->GetPhysics() &&
             !b->GetSecondPhysics() && !b->GetCloth() && !b->GetSecondCloth();
    }
    if (const AnibndFileCap* anibnd = dynamic_cast<const AnibndFileCap*>(cap)) return anibnd->GetResource() == nullptr;
    return false;
  }
  void GetAdditionalAnibnd(const EneDatFile* anibnd, char* out, tl_uint32 capacity) override {
    if (capacity == 0) return;
    out[0] = 0;
    const AnibndResCap* res = Animations(anibnd);
    if (!res) return;
    // Only a plain name goes into a path; anything else names no binder.
    const std::u16string& name = res->GetSharedName();
    if (name.size() + 1 > capacity) return;
    for (tl_uint32 i = 0; i < name.size(); ++i) {
      const char16_t c = name[i];
      const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
      if (!plain) {
        out[0] = 0;
        return;
      }
      out[i] = static_cast<char>(c);
    }
    out[name.size()] = 0;
  }
  bool IsRegistered(const char* path) override {
    FileMan* man = FileMan::GetInstance();
    return man && path && man->FindFileCap(EdpWide(path).c_str()) != nullptr;
  }
  void RegisterSoundBank(tl_int32 modelNumber) override {
    if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->LoadCharacterSoundBank(modelNumber);
  }
  void ReleaseSoundBank(tl_int32 modelNumber) override {
    if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->ReleaseCharacterSoundBank(modelNumber);
  }
  // The skeleton link from the animation binder's skeleton and the model's bones; the
  // rigid-body link from the character binder's physics data and the model's bones.
  void BuildLinks(const EneDatFile* anibnd, const EneDatFile* modelBinder, void** skeletonLink,
                  void** rigidLink) override {
    *skeletonLink = nullptr;
    *rigidLink = nullptr;
    const ChrbndFileCap* binder = dynamic_cast<const ChrbndFileCap*>(EdpCap(modelBinder));
    const FlverResCap* flver = binder ? binder->GetModel() : nullptr;
    const FlverModel* model = flver ? flver->GetModel() : nullptr;
    const AnibndResCap* res = Animations(anibnd);
    if (model && res) *skeletonLink = AniSklToMdlMtx::Create(res, &model->bones, nullptr);
    if (model && binder->GetPhysics()) *rigidLink = new PhysRigidToMdlMtx(binder->GetPhysics(), model->bones);
  }
  void FreeLink(void* link) override { AniSklToMdlMtx::Destroy(static_cast<AniSklToMdlMtx*>(link)); }
  void FreeRigidLink(void* link) override { delete static_cast<PhysRigidToMdlMtx*>(link); }

 private:
  static const AnibndResCap* Animations(const EneDatFile* anibnd) {
    const AnibndFileCap* cap = dynamic_cast<const AnibndFileCap*>(EdpCap(anibnd));
    return cap && cap->IsComplete() ? cap->GetResource() : nullptr;
  }
};

class ProgramChrResLinks : public ChrResLinks {
 public:
  EneDatManImp* GetEneDatMan() override { return g_eneDatMan; }
};

FileManEneDatFiles g_files;
ProgramChrResLinks g_resLinks;

bool CreateProgramEneDatMan() {
  if (g_eneDatMan) return true;
  EneDatSetFiles(&g_files);
  ChrResSetLinks(&g_resLinks);
  g_eneDatMan = new EneDatManImp();
  return true;
}

void DestroyProgramEneDatMan() {
  delete g_eneDatMan;
  g_eneDatMan = nullptr;
  if (&ChrResGetLinks() == &g_resLinks) ChrResSetLinks(nullptr);
  if (&EneDatGetFiles() == &g_files) EneDatSetFiles(nullptr);
}

bool ProgramEneDatManExists() { return g_eneDatMan != nullptr; }

void UpdateProgramEneDatMan() {
  if (g_eneDatMan) g_eneDatMan->Update();
}

const ResManStepHooks kEneDatManSteps = {&CreateProgramEneDatMan, &DestroyProgramEneDatMan, &ProgramEneDatManExists,
                                        &UpdateProgramEneDatMan};

struct EneDatStepsRegistration {
  EneDatStepsRegistration() { SetEneDatManSteps(&kEneDatManSteps); }
} g_eneDatStepsRegistration;

}  // namespace

}  // namespace NS_ZARN
