/*
 * Makes the resource managers at start-up and deletes them at shutdown, each from a fixed table of
 * steps. The second table is the exact reverse of the first, so a manager goes before those that
 * were made ahead of it. Both functions pass over empty places and tell one shared observer of
 * each step that was carried out. A failed creation does not stop the start-up, and the shutdown
 * asks whether a manager exists before it deletes it, so it can follow a start-up that was only
 * partly done.
 */
#include "Source/Res/Man/ResMan.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Res/Font/FontMan.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Msg/Tag/MsgTagMan.h"
#include "Source/Res/Param/GameBankMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

// Set by the first start-up step and cleared by the last shutdown step.
ResMan* ResMan::instance_ = nullptr;

namespace {

// Null while nobody listens. It is not cleared by a shutdown, so it also hears the next start-up.
ResManObserver g_observer = nullptr;

// One step of an order: the manager's name, and how it is made or deleted (null: the
// manager is not part of the program yet, so the step is skipped). exists answers
// whether the manager is there.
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

// Each use gives a plain function whose address fits the exists field of a step.
template <class Man>
bool Exists() {
  return Man::GetInstance() != nullptr;
}

// The parameter managers are made and deleted as a group, and ParamMan stands for all of them.
bool ParamManagersExist() { return ParamMan::GetInstance() != nullptr; }

// MsgTagManImp is not tried when MsgMan fails.
bool CreateMessageManagers() { return MsgMan::Create() && MsgTagManImp::Create(); }
// One of the two is enough: if MsgMan was made and MsgTagManImp failed, the shutdown step must
// still run to delete MsgMan.
bool MessageManagersExist() { return MsgMan::GetInstance() || MsgTagManImp::GetInstance(); }
void DestroyMessageManagers() {
  MsgTagManImp::Destroy();
  MsgMan::Shutdown();
}

void DestroyFileMan() { FileMan::Shutdown(); }

}  // namespace

// Takes the debug menu node out of its parent, if it has one, so that the menu does not keep a
// node of a manager that is gone.
ResMan::~ResMan() {
  if (debugRoot_) {
    if (DbgMenuNode* parent = debugRoot_->GetParent()) parent->RemoveChild(debugRoot_);
    debugRoot_ = nullptr;
  }
}

// Answers false when at least one step failed, yet still tries the steps after it. A failure is
// traced by name and not told to the observer.
bool CreateResourceManagers() {
  // The 36 steps. Null entries are the managers of kinds not built yet (shaders,
  // materials, models, animations, event files, cameras, physics data,
  // map layouts, draw parameters, scripts, effects, navigation, connections, binders,
  // enemy data): each keeps its place for the issue that builds it.
  bool (*createResMan)() = [] {
    // A ResMan that exists counts as made, so calling the start-up again does not replace it.
    if (ResMan::instance_) return true;
    ResMan::instance_ = new (ResGetHeap()) ResMan();
    return ResMan::instance_ != nullptr;
  };
  // The order carries dependencies: FontMan, for one, comes after TexMan and TpfMan because a font
  // takes its page textures from a texture pack.
  const CreateStep kSteps[] = {
      {"ResMan", createResMan, &Exists<ResMan>},
      {"FileMan", &FileMan::Create, &Exists<FileMan>},
      {"TexMan", &CreateTexMan, &Exists<TexMan>},
      {"TpfMan", &TpfMan::Create, &Exists<TpfMan>},
      {"CcmMan", &CreateCcmMan, &Exists<CcmMan>},
      {"VpoMan", &CreateVpoMan, &Exists<VpoMan>},
      {"FpoMan", &CreateFpoMan, &Exists<FpoMan>},
      {"ShaderMan", nullptr, nullptr},
      {"MtdMan", nullptr, nullptr},
      {"FlverMan", nullptr, nullptr},
      {"AnibndMan", nullptr, nullptr},
      {"CreateParamManagers", &CreateParamManagers, &ParamManagersExist},
      {"ZarnEventResManImp", nullptr, nullptr},
      {"CameraMan", nullptr, nullptr},
      {"FontMan", &CreateFontMan, &Exists<FontMan>},
      {"MsgMan", &CreateMessageManagers, nullptr},
      {"HkxMan", nullptr, nullptr},
      {"MsbMan", nullptr, nullptr},
      {"MspMan", nullptr, nullptr},
      {"DrawParamManImp", nullptr, nullptr},
      {"LuaMan", nullptr, nullptr},
      {"QfxMan", nullptr, nullptr},
      {"EnemyBankMan", &EnemyBankMan::Create, &Exists<EnemyBankMan>},
      {"AIBankMan", &AIBankMan::Create, &Exists<AIBankMan>},
      {"ThrowBankMan", &ThrowBankMan::Create, &Exists<ThrowBankMan>},
      {"EsdMan", nullptr, nullptr},
      {"NvmMan", nullptr, nullptr},
      {"McpMan", nullptr, nullptr},
      {"McgMan", nullptr, nullptr},
      {"HkxPwvMan", nullptr, nullptr},
      {"GameBankMan", &GameBankMan::Create, &Exists<GameBankMan>},
      {"ObjbndMan", nullptr, nullptr},
      {"PartsbndMan", nullptr, nullptr},
      {"RemobndMan", nullptr, nullptr},
      {"RumblebndMan", nullptr, nullptr},
      {"EneDatManImp", nullptr, nullptr},
  };
  // Stops the build when a row is added or lost, since every place counts, the empty ones too.
  static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == 36, "the start-up has 36 steps");
  bool ok = true;
  for (const CreateStep& step : kSteps) {
    // An empty place is not a failure and leaves the result as it is.
    if (!step.create) continue;
    if (!step.create()) {
      TLTrace("CreateResourceManagers: %s could not be made\n", step.name);
      ok = false;
      continue;
    }
    if (g_observer) g_observer(step.name, true);
  }
  return ok;
}

void DestroyResourceManagers() {
  void (*destroyResMan)() = [] {
    ResMan* man = ResMan::instance_;
    // Cleared before the delete, so that nothing reaches the manager through instance_ while its
    // destructor runs.
    ResMan::instance_ = nullptr;
    TLDelete(man);
  };
  // Mirrors the start-up table row by row; a change of order there has to be made here as well.
  const DestroyStep kSteps[] = {
      {"EneDatManImp", nullptr, nullptr},
      {"RumblebndMan", nullptr, nullptr},
      {"RemobndMan", nullptr, nullptr},
      {"PartsbndMan", nullptr, nullptr},
      {"ObjbndMan", nullptr, nullptr},
      {"GameBankMan", &GameBankMan::Destroy, &Exists<GameBankMan>},
      {"HkxPwvMan", nullptr, nullptr},
      {"McgMan", nullptr, nullptr},
      {"McpMan", nullptr, nullptr},
      {"NvmMan", nullptr, nullptr},
      {"EsdMan", nullptr, nullptr},
      {"ThrowBankMan", &ThrowBankMan::Destroy, &Exists<ThrowBankMan>},
      {"AIBankMan", &AIBankMan::Destroy, &Exists<AIBankMan>},
      {"EnemyBankMan", &EnemyBankMan::Destroy, &Exists<EnemyBankMan>},
      {"QfxMan", nullptr, nullptr},
      {"LuaMan", nullptr, nullptr},
      {"DrawParamManImp", nullptr, nullptr},
      {"MspMan", nullptr, nullptr},
      {"MsbMan", nullptr, nullptr},
      {"HkxMan", nullptr, nullptr},
      {"MsgMan", &DestroyMessageManagers, &MessageManagersExist},
      {"FontMan", &FontMan::Destroy, &Exists<FontMan>},
      {"CameraMan", nullptr, nullptr},
      {"ZarnEventResManImp", nullptr, nullptr},
      {"DestroyParamManagers", &DestroyParamManagers, &ParamManagersExist},
      {"AnibndMan", nullptr, nullptr},
      {"FlverMan", nullptr, nullptr},
      {"MtdMan", nullptr, nullptr},
      {"ShaderMan", nullptr, nullptr},
      {"FpoMan", &FpoMan::Destroy, &Exists<FpoMan>},
      {"VpoMan", &VpoMan::Destroy, &Exists<VpoMan>},
      {"CcmMan", &CcmMan::Destroy, &Exists<CcmMan>},
      {"TpfMan", &TpfMan::Destroy, &Exists<TpfMan>},
      {"TexMan", &DestroyTexMan, &Exists<TexMan>},
      {"FileMan", &DestroyFileMan, &Exists<FileMan>},
      {"ResMan", destroyResMan, &Exists<ResMan>},
  };
  for (const DestroyStep& step : kSteps) {
    // The test for destroy has to come first, because the empty places have a null exists too. A
    // manager that was not made, or is already deleted, is passed over without telling the
    // observer.
    if (!step.destroy || !step.exists()) continue;
    step.destroy();
    if (g_observer) g_observer(step.name, false);
  }
}

// There is room for one observer: a new one replaces the old, and null turns the reports off.
void SetResManObserver(ResManObserver observer) { g_observer = observer; }

}  // namespace NS_ZARN
