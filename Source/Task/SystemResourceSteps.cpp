/*
 * Loads the program's lasting resources in small steps that request files and then wait on a link
 * until they have arrived. Requests go through shared helpers that skip a missing file manager or
 * path, and the lasting references are recorded in one table, so they outlive the step that asked.
 * The font character maps are the exception: they are held only until the fonts are made. Work
 * that needs the loaded data runs after the wait. The shutdown call empties the table and clears
 * the two flags, so that a later run of the steps requests and builds afresh.
 */
#include "Source/Task/SystemResourceSteps.h"

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Font/FontMan.h"
#include "Source/Task/EffectsLayerHooks.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderMan.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(ParamStep);
ZARN_IMPLEMENT_STEP(MsgStep);
ZARN_IMPLEMENT_STEP(MaterialStep);
ZARN_IMPLEMENT_STEP(FontStep);
ZARN_IMPLEMENT_STEP(SfxStep);

namespace {

// The values match the fields of SystemResourcePaths by position, so a change of order there must
// be repeated here.
SystemResourcePaths EnglishPaths() {
  return {u"msg:/ENGLISH/item.msgbnd",        u"msg:/ENGLISH/menu.msgbnd",
          u"font:/ENGLISH/GWFont24.tpf",      u"font:/ENGLISH/GWFont24.ccm",
          u"font:/ENGLISH/TalkFont24.tpf",    u"font:/ENGLISH/TalkFont24.ccm",
          u"menutexture:/english/menu_local.tpf"};
}

// Asked at each GetSystemResourcePaths call. A source installed after the message or font step has
// made its requests does not change those requests.
SystemResourcePathSource g_pathSource = nullptr;

// The files the steps keep loaded for the program, each with the reference its request
// took.
constexpr tl_int32 kResidentCapacity = 16;
struct Resident {
  FileCap* capsule;
  const tl_wchar* path;  // static text (literals and the title configuration's paths)
};
// One pass of the steps adds at most ten entries: two for parameters, two for messages, one for
// materials, four for fonts and menu textures, and one for effects. Six of the 16 stay free.
Resident g_resident[kResidentCapacity] = {};
tl_int32 g_residentCount = 0;
bool g_fontsLoaded = false;
bool g_drawParamRequested = false;

// A capsule is given back only while it is still registered under its path: a shutdown
// that drained the queues has deleted those that were still loading.
void ReleaseIfRegistered(FileMan* files, FileCap* capsule, const tl_wchar* path) {
  // Only the address is compared, so a capsule that is already deleted is not read through the old
  // pointer.
  if (files && capsule && path && files->FindFileCap(path) == capsule) files->ReleaseFileCap(capsule);
}

// A null capsule, the result of a skipped request, takes no entry. The capsule is handed back, so
// a call can wrap a request and still use its result.
FileCap* Keep(FileCap* capsule, const tl_wchar* path) {
  if (!capsule) return nullptr;
  if (g_residentCount < kResidentCapacity) {
    g_resident[g_residentCount++] = {capsule, path};
  } else {
    TLTrace("SystemResourceSteps: more resident files than expected; one stays for the process\n");
  }
  return capsule;
}

// The file manager's entry for a kind (its queue and container flag), when there is a
// file manager and a path.
FileCap* Request(FileCap* (FileMan::*load)(const tl_wchar*, FileCapWaitLink*), const tl_wchar* path,
                 FileCapWaitLink* link) {
  FileMan* files = FileMan::GetInstance();
  return files && path ? (files->*load)(path, link) : nullptr;
}

// LoadTpfFile takes one argument more than the other loaders, so it does not fit the member
// pointer that Request accepts.
FileCap* RequestTpf(const tl_wchar* path, FileCapWaitLink* link) {
  FileMan* files = FileMan::GetInstance();
  return files && path ? files->LoadTpfFile(path, 0, link) : nullptr;
}

// The link is a member of the waiting step. A step destroyed while its files still load must take
// the link out first, or the file manager would be left with a pointer into a dead object.
void Unhook(FileCapWaitLink& link) {
  if (!link.IsFree()) FileMan::DetachLink(&link);
}

}  // namespace

void ReleaseSystemResources() {
  FileMan* files = FileMan::GetInstance();
  // Walks from the newest entry to the oldest: with three entries it visits 2, 1 and 0, and with
  // none it does not start.
  for (tl_int32 i = g_residentCount; i-- > 0;) {
    ReleaseIfRegistered(files, g_resident[i].capsule, g_resident[i].path);
    g_resident[i] = {};
  }
  g_residentCount = 0;
  g_drawParamRequested = false;
  if (g_fontsLoaded) {
    if (FontMan* fonts = FontMan::GetInstance()) {
      // No font pointers are kept here, only the flag, so the fonts are found again by name. A
      // name that is not found is skipped.
      for (const tl_wchar* name : {u"DbgFont14h", u"GWFont24", u"TalkFont24"}) {
        if (FontResCap* font = fonts->FindFont(name)) fonts->ReleaseFont(font);
      }
    }
    g_fontsLoaded = false;
  }
  if (files) files->Update();
}

void SetSystemResourcePathSource(SystemResourcePathSource source) { g_pathSource = source; }

SystemResourcePaths GetSystemResourcePaths() { return g_pathSource ? g_pathSource() : EnglishPaths(); }

// ---- parameters

const ParamStep::StateFunction ParamStep::kStates[2] = {&ParamStep::Request, &ParamStep::Wait};
ParamStep::ParamStep() : Step(kStates, 2) {}
ParamStep::~ParamStep() { Unhook(link_); }

namespace {
const tl_wchar kDefaultDrawParam[] = u"param:/DrawParam/default_DrawParam.parambnd";

// The default draw parameters are asked for once per run of the resident files (the
// shutdown's give-back clears the mark); true once that binder is complete or there is
// none (no file manager, or the request was not taken).
bool LoadDefaultDrawParam() {
  FileMan* files = FileMan::GetInstance();
  if (!files) return true;
  if (!g_drawParamRequested) {
    // Set before the result is known, so a request that was not taken is not repeated by the calls
    // Wait makes each frame.
    g_drawParamRequested = true;
    Keep(files->LoadParambndFile(kDefaultDrawParam, nullptr), kDefaultDrawParam);
  }
  // The request carried no link, so its progress is read from the capsule, looked up by path at
  // each call.
  const FileCap* capsule = files->FindFileCap(kDefaultDrawParam);
  return !capsule || capsule->IsComplete();
}
}  // namespace

void ParamStep::Request(float, TaskItem*) {
  LoadDefaultDrawParam();
  // The qualifier is needed: inside the class, plain Request names the step's own state function
  // and hides the helper.
  Keep(NS_ZARN::Request(&FileMan::LoadParambndFile, u"param:/GameParam/GameParam.parambnd", &link_),
       u"param:/GameParam/GameParam.parambnd");
  state_ = 1;
}

void ParamStep::Wait(float, TaskItem*) {
  // The link covers only the game parameters, so the draw parameters need the second test, which
  // is reached once the link is free.
  if (link_.IsFree() && LoadDefaultDrawParam()) state_ = -1;
}

// ---- messages

const MsgStep::StateFunction MsgStep::kStates[2] = {&MsgStep::Request, &MsgStep::Wait};
MsgStep::MsgStep() : Step(kStates, 2) {}
MsgStep::~MsgStep() { Unhook(link_); }

void MsgStep::Request(float, TaskItem*) {
  const SystemResourcePaths paths = GetSystemResourcePaths();
  // Both binders use the same link, so Wait has a single condition to test before it sets the tag
  // texts.
  Keep(NS_ZARN::Request(&FileMan::LoadMsgbndFile, paths.itemMsg, &link_), paths.itemMsg);
  Keep(NS_ZARN::Request(&FileMan::LoadMsgbndFile, paths.menuMsg, &link_), paths.menuMsg);
  state_ = 1;
}

void MsgStep::Wait(float, TaskItem*) {
  if (!link_.IsFree()) return;
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetSystemTagTexts();
  state_ = -1;
}

// ---- materials

namespace {

// The order is the slot order: entry 0 belongs to slot 1. White serves slots 2 and 9 and Black
// slots 3 and 10, so the repeated names must stay.
const tl_wchar* const kGhostMaterials[MaterialStep::kGhostSlots] = {
    u"Ps_Ghost_Param_Grey",          u"Ps_Ghost_Param_White",           u"Ps_Ghost_Param_Black",
    u"Ps_Ghost_Param_Wander",        u"Ps_Ghost_Param_Replay",          u"Ps_Ghost_Param_Iron_Live",
    u"Ps_Ghost_Param_Iron_White",    u"Ps_Ghost_Param_Iron_Black",      u"Ps_Ghost_Param_White",
    u"Ps_Ghost_Param_Black",         u"Ps_Ghost_Param_Treasure",        u"Ps_Ghost_Param_Enchant",
    u"Ps_Ghost_Param_Light",         u"Ps_Ghost_Param_Curse",           u"Ps_Ghost_Param_grease",
    u"Ps_Ghost_Param_Umbasa_a",      u"Ps_Ghost_Param_Iron_Umbasa_a",   u"Ps_Ghost_Param_Blue",
    u"Ps_Ghost_Param_Iron_Blue",     u"Ps_Ghost_Param_Black_White",     u"Ps_Ghost_Param_Iron_Black_White",
};

}  // namespace

const tl_wchar* MaterialStep::GetGhostMaterialName(tl_uint32 slot) {
  // Slot 1 reads entry 0 and slot 21 reads entry 20; 0 and 22 give null. The lower test also keeps
  // the unsigned subtraction from wrapping.
  return slot >= 1 && slot <= kGhostSlots ? kGhostMaterials[slot - 1] : nullptr;
}

const MaterialStep::StateFunction MaterialStep::kStates[5] = {&MaterialStep::Unlink, &MaterialStep::WaitFirst,
                                                              &MaterialStep::Request, &MaterialStep::WaitMaterials,
                                                              &MaterialStep::RegisterGhosts};
MaterialStep::MaterialStep() : Step(kStates, 5) {}
MaterialStep::~MaterialStep() { Unhook(link_); }

void MaterialStep::Unlink(float, TaskItem*) {
  Unhook(link_);
  state_ = 1;
  // Runs the next state in the same frame. With the link free, the first frame goes through
  // Unlink, WaitFirst and Request to WaitMaterials, which ends the frame if the file is still
  // loading.
  changed_ = 1;
}

void MaterialStep::WaitFirst(float, TaskItem*) {
  if (!link_.IsFree()) return;
  state_ = 2;
  changed_ = 1;
}

void MaterialStep::Request(float, TaskItem*) {
  Unhook(link_);
  Keep(NS_ZARN::Request(&FileMan::LoadMtdbndFile, u"mtd:/Mtd.mtdbnd", &link_), u"mtd:/Mtd.mtdbnd");
  state_ = 3;
  changed_ = 1;
}

void MaterialStep::WaitMaterials(float, TaskItem*) {
  if (!link_.IsFree()) return;
  state_ = 4;
  changed_ = 1;
}

void MaterialStep::RegisterGhosts(float, TaskItem*) {
  // Set first, so the step finishes with this call whichever managers exist. The driver tests for
  // a negative state before it looks at changed_.
  state_ = -1;
  ShaderMan* shaders = ShaderMan::GetInstance();
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  MtdMan* materials = MtdMan::GetInstance();
  // If one of these is absent no ghost slot is written, but the shader sets below are still
  // released.
  if (shaders && env && env->GetSystem() && materials && shaders->GetGhostParamConstant()) {
    for (tl_uint32 slot = 1; slot <= kGhostSlots; ++slot) {
      MtdResCap* material = materials->FindResCap(kGhostMaterials[slot - 1]);
      if (!material) {
        TLTrace("MaterialStep: ghost material %ls is not loaded; ghost slot %u stays empty\n",
                kGhostMaterials[slot - 1], slot);
        continue;
      }
      WriteGhostParamSlot(env->GetSystem()->GetWriter(), shaders->GetGhostParamConstant(), slot,
                          &material->GetParam());
    }
  }
  if (shaders) {
    // Both ends are included, which makes 2520 sets. This comes after the material binder has
    // loaded, so that sets in use by then can stay.
    for (tl_uint32 set = kFirstReleasedSet; set <= kLastReleasedSet; ++set) shaders->ReleaseShaderSetIfNotInUse(set);
  }
}

// ---- fonts

const FontStep::StateFunction FontStep::kStates[2] = {&FontStep::Request, &FontStep::Wait};
FontStep::FontStep() : Step(kStates, 2) {}

FontStep::~FontStep() {
  Unhook(link_);
  ReleaseMaps();
}

// Clearing each pointer makes a second call harmless: Wait releases the maps, and the destructor
// then finds nothing left to give back.
void FontStep::ReleaseMaps() {
  FileMan* files = FileMan::GetInstance();
  for (tl_int32 i = 0; i < 3; ++i) {
    ReleaseIfRegistered(files, maps_[i], mapPaths_[i]);
    maps_[i] = nullptr;
  }
}

void FontStep::Request(float, TaskItem*) {
  const SystemResourcePaths paths = GetSystemResourcePaths();
  Keep(RequestTpf(u"font:/DbgFont14h.tpf", &link_), u"font:/DbgFont14h.tpf");
  // The paths are stored beside the capsules because ReleaseMaps checks each capsule against the
  // one registered under its path.
  mapPaths_[0] = u"font:/DbgFont14h.ccm";
  mapPaths_[1] = paths.gameFontCcm;
  mapPaths_[2] = paths.talkFontCcm;
  maps_[0] = NS_ZARN::Request(&FileMan::LoadCcmFile, mapPaths_[0], &link_);
  Keep(RequestTpf(paths.gameFontTpf, &link_), paths.gameFontTpf);
  maps_[1] = NS_ZARN::Request(&FileMan::LoadCcmFile, paths.gameFontCcm, &link_);
  Keep(RequestTpf(paths.talkFontTpf, &link_), paths.talkFontTpf);
  maps_[2] = NS_ZARN::Request(&FileMan::LoadCcmFile, paths.talkFontCcm, &link_);
  Keep(RequestTpf(paths.menuTexture, &link_), paths.menuTexture);
  state_ = 1;
}

void FontStep::Wait(float, TaskItem*) {
  if (!link_.IsFree()) return;
  // The fonts are made before the maps are released, as they are built from them. A result of 0
  // leaves the flag clear, so the shutdown looks for no fonts.
  if (!g_fontsLoaded) g_fontsLoaded = LoadGameFonts() > 0;
  ReleaseMaps();
  state_ = -1;
}

// ---- effects

const SfxStep::StateFunction SfxStep::kStates[3] = {&SfxStep::Request, &SfxStep::Wait, &SfxStep::Finish};
SfxStep::SfxStep() : Step(kStates, 3) {}
SfxStep::~SfxStep() { Unhook(link_); }

void SfxStep::Request(float, TaskItem*) {
  // A binder held from an earlier run of the step stays with the resident files.
  static const tl_wchar* const kCommon = u"qfxbnd:/ZARN_SfxBnd_CommonEffects.qfxbnd";
  // The reference belongs to the resident table, so the destructor only unhooks the link and does
  // not release common_.
  common_ = Keep(NS_ZARN::Request(&FileMan::LoadQfxbndFile, kCommon, &link_), kCommon);
  // The effect spawning layer holds the binder too (its own reference, given back when it
  // goes), so the effects stay while it runs.
  if (const EffectsLayerHooks* fx = EffectsLayer(); fx && fx->holdCommonBinder) fx->holdCommonBinder();
  state_ = 1;
}

void SfxStep::Wait(float, TaskItem*) {
  // changed_ is not set, so the step finishes one frame after the link is found free.
  if (link_.IsFree()) state_ = 2;
}

// The binder stays resident; the spawning layer holds it from the request on.
void SfxStep::Finish(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
