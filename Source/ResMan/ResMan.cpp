#include "Source/ResMan/ResMan.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Camera/CameraMan.h"
#include "Source/Cutscene/RemobndResCap.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/File/FileKindReceiver.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "Source/Res/Model/MdlbndResCap.h"
#include "Source/Res/Model/MspResCap.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Res/Model/RumblebndResCap.h"
#include "Source/Res/Font/FontMan.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/GameBankMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Script/LuaResCap.h"
#include "Source/Res/Script/NvmResCap.h"
#include "Source/Res/Script/QfxResCap.h"
#include "Source/Res/VaRerez/EsdResCap.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

ResMan* ResMan::instance_ = nullptr;

class HkxResCap;

namespace {

ResManObserver g_observer = nullptr;
// The steps of the managers that live above this layer, installed from there: while none
// is installed the step does nothing and its manager never exists.
const ResManStepHooks* g_drawParamStep = nullptr;
const ResManStepHooks* g_eventResStep = nullptr;
const ResManStepHooks* g_eneDatSteps = nullptr;
template <const ResManStepHooks** Hooks>
bool CreateInstalled() {
  return !*Hooks || (*Hooks)->create();
}
template <const ResManStepHooks** Hooks>
void DestroyInstalled() {
  if (*Hooks) (*Hooks)->destroy();
}
template <const ResManStepHooks** Hooks>
bool InstalledExists() {
  return *Hooks && (*Hooks)->exists();
}

// One step of an order: the manager's name, and how it is made or deleted (null: the
// manager is not part of the program yet, so the step is skipped). exists answers
// whether the manager is there.
// The physics data manager belongs to the physics system, which installs its creation.
bool CreateHkxMan() {
  auto create = FileKindReceiver<HkxResCap>::GetCreateManager();
  return !create || create(ResMan::GetInstance() ? ResMan::GetInstance()->GetDebugRoot() : nullptr);
}
void DestroyHkxMan() {
  if (auto destroy = FileKindReceiver<HkxResCap>::GetDestroyManager()) destroy();
}
bool HkxManExists() {
  auto exists = FileKindReceiver<HkxResCap>::GetManagerExists();
  return exists && exists();
}

struct CreateStep {
  const char* name;
  bool (*create)();
  bool (*exists)();
};

struct DestroyStep {
  const char* name;
  void (*destroy)();
  bool (*exists)();
};

template <class Man>
bool Exists() {
  return Man::GetInstance() != nullptr;
}

bool ParamManagersExist() { return ParamMan::GetInstance() != nullptr; }

bool CreateMessageManagers() { return MsgMan::Create() && MsgTagManImp::Create(); }
bool MessageManagersExist() { return MsgMan::GetInstance() || MsgTagManImp::GetInstance(); }
void DestroyMessageManagers() {
  MsgTagManImp::Destroy();
  MsgMan::Shutdown();
}

void DestroyFileMan() { FileMan::Shutdown(); }

// Every user of the view camera requires it: without it the step counts as failed.
bool CreateCameraMan() { return CameraMan::Create() && CameraMan::GetViewCamera(); }

// The bundle manager hangs its debug node under the resource manager's, when there is one,
// and receives the bytes of the bundles' file capsules while it exists.
bool CreateRemobndMan() {
  if (!RemobndMan::Create(ResMan::GetInstance() ? ResMan::GetInstance()->GetDebugRoot() : nullptr)) return false;
  FileKindReceiver<RemobndResCap>::Install(
      [](const tl_wchar* name, const void* bytes, tl_uint32 size) -> RemobndResCap* {
        RemobndMan* man = RemobndMan::GetInstance();
        return man ? man->LoadRemobnd(name, bytes, size) : nullptr;
      },
      [](RemobndResCap* capsule) {
        if (RemobndMan* man = RemobndMan::GetInstance()) man->ReleaseRemobnd(capsule);
      });
  return true;
}

// Capsules released after this keep their bundle to themselves: the manager that held it
// is gone.
void DestroyRemobndMan() {
  FileKindReceiver<RemobndResCap>::Remove();
  RemobndMan::Destroy();
}

}  // namespace

ResMan::~ResMan() {
  if (debugRoot_) {
    if (DbgMenuNode* parent = debugRoot_->GetParent()) parent->RemoveChild(debugRoot_);
    debugRoot_ = nullptr;
  }
}

namespace {

// The texture-pack manager hands its load and release to the model binders while it
// exists.
bool CreateTpfManForBinders() {
  if (!TpfMan::Create()) return false;
  static const MdlbndTexturePacks packs{
      [](const tl_wchar* name, const void* bytes, tl_uint32 size) -> ResCap* {
        TpfMan* man = TpfMan::GetInstance();
        return man ? man->LoadTpf(name, bytes, size) : nullptr;
      },
      [](ResCap* capsule) {
        if (TpfMan* man = TpfMan::GetInstance()) man->ReleaseTpf(static_cast<TpfResCap*>(capsule));
      }};
  SetMdlbndTexturePacks(&packs);
  return true;
}

void DestroyTpfManForBinders() {
  SetMdlbndTexturePacks(nullptr);
  TpfMan::Destroy();
}

}  // namespace

// The shader manager records into the draw environment's commands; without a draw
// environment (no graphics system) there is nothing to make it for.
static bool CreateShaderMan() {
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  if (!env || !env->GetSystem()) {
    TLTrace("CreateResourceManagers: no draw environment; the shader manager is not made\n");
    return true;
  }
  return ShaderMan::Create(env->GetSystem()) != nullptr;
}

// The model capsules' manager, whose capsules make their models through the model layer.
static bool CreateFlverMan() {
  static const FlverModelMaker kMaker = {
      [](const tl_wchar* name, const void* bytes, tl_uint32 size) { return FlverModel::MakeChecked(name, bytes, size); },
      &FlverModel::Delete,
      [](const FlverModel* model, tl_uint32 index) { return model->textures.GetFileTextureName(index); },
      [](const FlverModel* model, const tl_wchar* name, FlverMissingTextureTell tell) {
        return model->ReportMissingTextures(name, tell);
      }};
  FlverMan::SetModelMaker(&kMaker);
  // Once no texture source is on its way, no texture a landed model names can come later
  // with its own sources: what none provided is reported then.
  FileMan::SetTexturesSettledHook([] {
    if (FlverMan* man = FlverMan::GetInstance()) man->CheckLandedTextures();
  });
  return FlverMan::Create();
}

bool CreateResourceManagers() {
  // The 36 steps. Null entries are the managers of kinds not built yet (event files, physics data, draw parameters, enemy data): each keeps its place for
  // the issue that builds it.
  bool (*createResMan)() = [] {
    if (ResMan::instance_) return true;
    ResMan::instance_ = new (ResGetHeap()) ResMan();
    return ResMan::instance_ != nullptr;
  };
  const CreateStep kSteps[] = {
      {"ResMan", createResMan, &Exists<ResMan>},
      {"FileMan", &FileMan::Create, &Exists<FileMan>},
      {"TexMan", &CreateTexMan, &Exists<TexMan>},
      {"TpfMan", &CreateTpfManForBinders, &Exists<TpfMan>},
      {"CcmMan", &CreateCcmMan, &Exists<CcmMan>},
      {"VpoMan", &CreateVpoMan, &Exists<VpoMan>},
      {"FpoMan", &CreateFpoMan, &Exists<FpoMan>},
      {"ShaderMan", &CreateShaderMan, &Exists<ShaderMan>},
      {"MtdMan", [] { return MtdMan::Create(ResMan::GetInstance() ? ResMan::GetInstance()->GetDebugRoot() : nullptr); },
       &Exists<MtdMan>},
      {"FlverMan", &CreateFlverMan, &Exists<FlverMan>},
      {"AnibndMan", &AnibndMan::Create, &Exists<AnibndMan>},
      {"CreateParamManagers", &CreateParamManagers, &ParamManagersExist},
      {"ZarnEventResManImp", &CreateInstalled<&g_eventResStep>, &InstalledExists<&g_eventResStep>},
      {"CameraMan", &CreateCameraMan, &Exists<CameraMan>},
      {"FontMan", &CreateFontMan, &Exists<FontMan>},
      {"MsgMan", &CreateMessageManagers, nullptr},
      {"HkxMan", FileKindReceiver<HkxResCap>::GetCreateManager() ? &CreateHkxMan : nullptr, &HkxManExists},
      {"MsbMan", &MsbMan::Create, &Exists<MsbMan>},
      {"MspMan", &MspMan::Create, &Exists<MspMan>},
      {"DrawParamManImp", &CreateInstalled<&g_drawParamStep>, &InstalledExists<&g_drawParamStep>},
      {"LuaMan", &LuaMan::Create, &Exists<LuaMan>},
      {"QfxMan", &QfxMan::Create, &Exists<QfxMan>},
      {"EnemyBankMan", &EnemyBankMan::Create, &Exists<EnemyBankMan>},
      {"AIBankMan", &AIBankMan::Create, &Exists<AIBankMan>},
      {"ThrowBankMan", &ThrowBankMan::Create, &Exists<ThrowBankMan>},
      {"EsdMan", &EsdMan::Create, &Exists<EsdMan>},
      {"NvmMan", &NvmMan::Create, &Exists<NvmMan>},
      {"McpMan", &McpMan::Create, &Exists<McpMan>},
      {"McgMan", &McgMan::Create, &Exists<McgMan>},
      {"HkxPwvMan", &HkxPwvMan::Create, &Exists<HkxPwvMan>},
      {"GameBankMan", &GameBankMan::Create, &Exists<GameBankMan>},
      {"ObjbndMan", &ObjbndMan::Create, &Exists<ObjbndMan>},
      {"PartsbndMan", &PartsbndMan::Create, &Exists<PartsbndMan>},
      {"RemobndMan", &CreateRemobndMan, &Exists<RemobndMan>},
      {"RumblebndMan", &RumblebndMan::Create, &Exists<RumblebndMan>},
      {"EneDatManImp", &CreateInstalled<&g_eneDatSteps>, &InstalledExists<&g_eneDatSteps>},
  };
  static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == 36, "the start-up has 36 steps");
  bool ok = true;
  for (const CreateStep& step : kSteps) {
    if (!step.create) continue;
    if (!step.create()) {
      TLTrace("CreateResourceManagers: %s could not be made\n", step.name);
      ok = false;
      continue;
    }
    // A step whose manager has nothing to serve here (no draw environment) made none.
    if (g_observer && (!step.exists || step.exists())) g_observer(step.name, true);
  }
  return ok;
}

void DestroyResourceManagers() {
  void (*destroyResMan)() = [] {
    ResMan* man = ResMan::instance_;
    ResMan::instance_ = nullptr;
    TLDelete(man);
  };
  const DestroyStep kSteps[] = {
      {"EneDatManImp", &DestroyInstalled<&g_eneDatSteps>, &InstalledExists<&g_eneDatSteps>},
      {"RumblebndMan", &RumblebndMan::Destroy, &Exists<RumblebndMan>},
      {"RemobndMan", &DestroyRemobndMan, &Exists<RemobndMan>},
      {"PartsbndMan", &PartsbndMan::Destroy, &Exists<PartsbndMan>},
      {"ObjbndMan", &ObjbndMan::Destroy, &Exists<ObjbndMan>},
      {"GameBankMan", &GameBankMan::Destroy, &Exists<GameBankMan>},
      {"HkxPwvMan", &HkxPwvMan::Destroy, &Exists<HkxPwvMan>},
      {"McgMan", &McgMan::Destroy, &Exists<McgMan>},
      {"McpMan", &McpMan::Destroy, &Exists<McpMan>},
      {"NvmMan", &NvmMan::Destroy, &Exists<NvmMan>},
      {"EsdMan", &EsdMan::Destroy, &Exists<EsdMan>},
      {"ThrowBankMan", &ThrowBankMan::Destroy, &Exists<ThrowBankMan>},
      {"AIBankMan", &AIBankMan::Destroy, &Exists<AIBankMan>},
      {"EnemyBankMan", &EnemyBankMan::Destroy, &Exists<EnemyBankMan>},
      {"QfxMan", &QfxMan::Destroy, &Exists<QfxMan>},
      {"LuaMan", &LuaMan::Destroy, &Exists<LuaMan>},
      {"DrawParamManImp", &DestroyInstalled<&g_drawParamStep>, &InstalledExists<&g_drawParamStep>},
      {"MspMan", &MspMan::Destroy, &Exists<MspMan>},
      {"MsbMan", &MsbMan::Destroy, &Exists<MsbMan>},
      {"HkxMan", &DestroyHkxMan, &HkxManExists},
      {"MsgMan", &DestroyMessageManagers, &MessageManagersExist},
      {"FontMan", &FontMan::Destroy, &Exists<FontMan>},
      {"CameraMan", &CameraMan::DestroySingleton, &Exists<CameraMan>},
      {"ZarnEventResManImp", &DestroyInstalled<&g_eventResStep>, &InstalledExists<&g_eventResStep>},
      {"DestroyParamManagers", &DestroyParamManagers, &ParamManagersExist},
      {"AnibndMan", &AnibndMan::Destroy, &Exists<AnibndMan>},
      {"FlverMan", &FlverMan::Destroy, &Exists<FlverMan>},
      {"MtdMan", &MtdMan::Delete, &Exists<MtdMan>},
      {"ShaderMan", &ShaderMan::Delete, &Exists<ShaderMan>},
      {"FpoMan", &FpoMan::Destroy, &Exists<FpoMan>},
      {"VpoMan", &VpoMan::Destroy, &Exists<VpoMan>},
      {"CcmMan", &CcmMan::Destroy, &Exists<CcmMan>},
      {"TpfMan", &DestroyTpfManForBinders, &Exists<TpfMan>},
      {"TexMan", &DestroyTexMan, &Exists<TexMan>},
      {"FileMan", &DestroyFileMan, &Exists<FileMan>},
      {"ResMan", destroyResMan, &Exists<ResMan>},
  };
  for (const DestroyStep& step : kSteps) {
    if (!step.destroy || !step.exists()) continue;
    step.destroy();
    if (g_observer) g_observer(step.name, false);
  }
}

void SetResManObserver(ResManObserver observer) { g_observer = observer; }
void SetDrawParamManStep(const ResManStepHooks* hooks) { g_drawParamStep = hooks; }
const ResManStepHooks* GetDrawParamManStep() { return g_drawParamStep; }
void SetEventResManStep(const ResManStepHooks* hooks) { g_eventResStep = hooks; }

void SetEneDatManSteps(const ResManStepHooks* steps) { g_eneDatSteps = steps; }
const ResManStepHooks* GetEneDatManSteps() { return g_eneDatSteps; }

}  // namespace NS_ZARN
