// The program's links of the draw parameters: the draw-parameter manager is made in its
// place of the resource start-up, over the draw environment's system, and asks for its
// binders through the file manager; the field's placed and cut-event point lights go to
// the game-side point-light manager. Installed from the program's list.
#include "Source/Draw/DrawEnvMan.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/DrawParam/PointLightManImp.h"
#include "Source/FieldArea/FieldPointLights.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResMan/ResMan.h"

namespace NS_ZARN {

namespace {

// The placed and cut-event point lights of the field reach the game-side point-light
// manager (made with the renderer).
FieldPointLights g_fieldPointLights;

const DrawParamManImp::BinderPort kBinderPort = {
    [](const tl_wchar* path) -> FileCap* {
      FileMan* files = FileMan::GetInstance();
      return files ? files->LoadParambndFile(path, nullptr) : nullptr;
    },
    [](const FileCap* binder) { return binder->IsComplete(); },
    [](FileCap* binder) {
      if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(binder);
    },
    [](const FileCap* binder, ParamResCap** out, tl_int32 capacity) {
      const auto* tables = dynamic_cast<const ParambndFileCap*>(binder);
      tl_int32 n = 0;
      for (tl_int32 i = 0; tables && i < tables->GetCount() && n < capacity; ++i) out[n++] = tables->GetResource(i);
      return n;
    }};

bool MakeDrawParamMan() {
  DrawParamManImp::SetBinderPort(&kBinderPort);
  const DrawEnvMan* env = DrawEnvMan::GetInstance();
  const ResMan* resources = ResMan::GetInstance();
  return DrawParamManImp::Create(env ? env->GetSystem() : nullptr, resources ? resources->GetDebugRoot() : nullptr);
}

const ResManStepHooks kDrawParamStep = {&MakeDrawParamMan, &DrawParamManImp::Destroy,
                                        [] { return DrawParamManImp::GetInstance() != nullptr; }, nullptr};

}  // namespace

namespace programlinks {

void InstallWorldPointLightBackend() { SetWorldPointLightBackend(&g_fieldPointLights); }
bool WorldPointLightBackendInstalled() { return GetWorldPointLightBackend() == &g_fieldPointLights; }
void InstallDrawParamManStep() { SetDrawParamManStep(&kDrawParamStep); }
bool DrawParamManStepInstalled() { return GetDrawParamManStep() == &kDrawParamStep; }

}  // namespace programlinks

}  // namespace NS_ZARN
