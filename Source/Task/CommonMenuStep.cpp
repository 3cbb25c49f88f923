/*
 * Loads the shared menu files, creates thirteen menu systems from them and updates those systems
 * every frame. The states run in sequence: request files, wait, load the common section, wait
 * again, create systems, reset menu states, then update until a finish is requested. Handlers
 * share the systems_ array, whose slots are addressed by the enumerators below. A finish request
 * during setup jumps straight to destruction, while in the update state it first waits for queued
 * texture pack loads.
 */
#include "Source/Task/CommonMenuStep.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Task/FlowDialog.h"
#include "Source/Task/MenuStepSupport.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(CommonMenuStep);

namespace {

// These values index both systems_ and kSystemNames, so the order must match the name table:
// kCaption is 8, and the ninth name is "Caption".
enum : tl_int32 {
  kGeneral,
  kOneLineHelp,
  kEnvOption,
  kDispOption,
  kUnnamed,
  kFade,
  kNowLoading,
  kSaveIcon,
  kCaption,
  kTos,
  kContentsHelp,
  kPcOption,
  kKeyOption,
};

struct ScriptStart {
  tl_int32 system;
  const tl_wchar* script;
};

// Each row names its own system, so the row order is the order in which scripts start, not the
// slot order. A missing row would be zero-filled and pair the general system with a null script.
const ScriptStart kScripts[CommonMenuStep::kSystemCount] = {
    {kCaption, u"f24-00"},    {kEnvOption, u"r01-00"},   {kDispOption, u"t07-00"}, {kUnnamed, u"r12-00"},
    {kGeneral, u"r03-00"},    {kOneLineHelp, u"r04-00"}, {kNowLoading, u"e00-00"}, {kSaveIcon, u"r08-00"},
    {kFade, u"fade"},         {kTos, u"r09-00"},         {kContentsHelp, u"r05-00"}, {kPcOption, u"r14-00"},
    {kKeyOption, u"r13-00"},
};

// Before the fade manager; the general dialog's system is skipped while the load queue
// is busy.
const tl_int32 kFirstUpdates[] = {kEnvOption, kDispOption, kUnnamed, kPcOption, kKeyOption,
                                  kOneLineHelp, kGeneral,  kTos,     kContentsHelp};
// After the fade manager.
const tl_int32 kLastUpdates[] = {kFade, kNowLoading, kSaveIcon, kCaption};

constexpr tl_int32 kEntryMenuSysCount = 17;

// "Now loading.", a notice without buttons, asked for in every frame the load queue is
// busy.
constexpr tl_int32 kLoadingNotice = 70001;
// Menu state 17 is compared with this value to tell whether the standing dialog is of the notice's
// type; 0 there means no request.
constexpr tl_int32 kLoadingNoticeType = 6;

}  // namespace

const tl_wchar* const CommonMenuStep::kSystemNames[kSystemCount] = {
    u"汎用",    u"OneLineHelp(nouse)", u"Env Option", u"Disp Option",  nullptr,      u"Fade",      u"NowLoading",
    u"SaveIcon", u"Caption",           u"Tos",        u"ContentsHelp", u"PC Option", u"Key Option"};

// WaitFiles sits at positions 1 and 3 and moves on by incrementing state_, so each use must be
// followed by its successor. Destroy must stay at 8, which Stop and Update write directly.
const CommonMenuStep::StateFunction CommonMenuStep::kStates[kStateCount] = {
    &CommonMenuStep::RequestFiles,  &CommonMenuStep::WaitFiles, &CommonMenuStep::LoadSection,
    &CommonMenuStep::WaitFiles,     &CommonMenuStep::CreateSystems, &CommonMenuStep::Pass,
    &CommonMenuStep::Ready,         &CommonMenuStep::Update,    &CommonMenuStep::Destroy,
    nullptr,
};

CommonMenuStep::CommonMenuStep() : Step(kStates, kStateCount) { menuData_ = FlowLinks().CreateMenuData(); }

CommonMenuStep::~CommonMenuStep() {
  // The menu systems and menu data go before the texture packs and layouts are released.
  DestroyAll();
  GameFlowLinks& links = FlowLinks();
  for (FileCap*& pack : texturePacks_) {
    if (pack) links.ReleaseFile(pack);
    pack = nullptr;
  }
  for (FileCap** cap : {&fadeLayout_, &layout_}) {
    if (*cap) links.ReleaseFile(*cap);
    *cap = nullptr;
  }
}

void CommonMenuStep::DestroyAll() {
  DestroyMenuSystems(systems_);
  if (menuData_) FlowLinks().DestroyMenuData(menuData_);
  // Destroy and the destructor both come through here, so the null keeps the menu data from being
  // destroyed twice.
  menuData_ = nullptr;
}

// A true result means state_ already points at Destroy. The caller must return at once, or its own
// state change would overwrite the 8 and lose the stop.
bool CommonMenuStep::Stop() {
  if (!finishRequest_) return false;
  state_ = 8;
  return true;
}

// Only the two layouts are waited for; texture packs may still be loading when setup moves on. In
// the second wait the flag is already cleared, so this returns false and the menu data check
// decides.
bool CommonMenuStep::IsLoading() const {
  if (!waitingForFiles_) return false;
  GameFlowLinks& links = FlowLinks();
  return (fadeLayout_ && links.IsFileLoading(fadeLayout_)) || (layout_ && links.IsFileLoading(layout_));
}

void CommonMenuStep::RequestFiles(float, TaskItem*) {
  waitingForFiles_ = false;
  ready_ = 0;
  GameFlowLinks& links = FlowLinks();
  for (tl_int32 i = 0; i < kTexturePacks; ++i) {
    // A pack that is already held is kept, whereas the layouts below are released and requested
    // afresh.
    if (texturePacks_[i]) continue;
    tl_wchar path[32];
    TLFormatW(path, 31, u"menutexture:/menu_%d.tpf", i);
    texturePacks_[i] = links.RequestFile(FlowFileKind::kTexturePack, path);
  }
  for (FileCap** cap : {&fadeLayout_, &layout_}) {
    if (*cap) links.ReleaseFile(*cap);
  }
  fadeLayout_ = links.RequestFile(FlowFileKind::kMenuLayout, u"menu:/fade.drb");
  layout_ = links.RequestFile(FlowFileKind::kMenuLayout, u"menu:/menu.drb");
  waitingForFiles_ = true;
  // Stopping here leaves the files just requested in their members, and the destructor releases
  // them.
  if (Stop()) return;
  state_ = 1;
  changed_ = 1;
}

void CommonMenuStep::WaitFiles(float, TaskItem*) {
  if (Stop()) return;
  if (IsLoading()) return;
  // After the section: its menu scripts are there before the systems start them.
  if (state_ == 3 && menuData_ && FlowLinks().IsMenuDataLoading(menuData_)) return;
  ++state_;
  changed_ = 1;
}

void CommonMenuStep::LoadSection(float, TaskItem*) {
  waitingForFiles_ = false;
  if (menuData_) FlowLinks().LoadMenuLayoutSection(menuData_, "common");
  if (Stop()) return;
  state_ = 3;
  changed_ = 1;
}

void CommonMenuStep::CreateSystems(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  for (tl_int32 i = 0; i < kSystemCount; ++i) {
    if (!systems_[i]) systems_[i] = links.CreateMenuSys(kSystemNames[i]);
  }
  // Scripts start in a separate pass, after every slot has been filled.
  for (const ScriptStart& start : kScripts) StartMenuScript(systems_[start.system], start.script);
  if (Stop()) return;
  state_ = 5;
  changed_ = 1;
}

void CommonMenuStep::Pass(float, TaskItem*) {
  if (Stop()) return;
  state_ = 6;
  changed_ = 1;
}

// Setup's last handler does not call Stop; a pending finish request is picked up by Update
// instead.
void CommonMenuStep::Ready(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // Clearing has to come first, or it would wipe the -1 written to states 78 and 79.
  links.ClearAllMenuStates();
  links.SetMenuState(78, -1);
  links.SetMenuState(79, -1);
  ready_ = 1;
  for (tl_int32 entry = 0; entry < kEntryMenuSysCount; ++entry) links.SetEntryMenuSys(entry, systems_[kNowLoading]);
  state_ = 7;
  changed_ = 1;
}

void CommonMenuStep::Update(float dt, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // Sampled once so that both uses agree: the general system is updated either in the first loop
  // or after all the others, never twice in one frame.
  const bool busy = links.IsLoadQueueBusy();
  for (tl_int32 i : kFirstUpdates) {
    if (i == kGeneral && busy) continue;
    if (systems_[i]) links.UpdateMenuSys(systems_[i], dt);
  }
  links.UpdateFadeMan(dt);
  for (tl_int32 i : kLastUpdates) {
    if (systems_[i]) links.UpdateMenuSys(systems_[i], dt);
  }
  if (systems_[kGeneral] && busy) {
    // The notice never takes the place of another dialog: a question or notice asked for
    // (or still closing) keeps the box, and the notice is asked for again once it is gone.
    const tl_int32 standing = links.GetMenuState(17);
    const bool ownNotice = standing == kLoadingNoticeType && links.GetDialogMessageId() == kLoadingNotice;
    // State 17 can be back at 0 while a box is still shown, so both conditions are needed before
    // the notice may claim the dialog.
    if (ownNotice || (standing == 0 && !links.IsDialogShown())) {
      ShowFlowMessage(kLoadingNotice, 0, 0, kLoadingNoticeType);
      loadingNoticeAsked_ = true;
    }
    // The update runs even when another dialog holds the box, so that one keeps working during
    // loads.
    links.UpdateMenuSys(systems_[kGeneral], dt);
  } else if (loadingNoticeAsked_) {
    // The loads are done: the notice asked for while they ran goes, unless another
    // request has taken its place since.
    loadingNoticeAsked_ = false;
    // Type and message are both checked, because another request of type 6 must not be closed
    // here.
    if (links.GetMenuState(17) == kLoadingNoticeType && links.GetDialogMessageId() == kLoadingNotice) {
      CloseFlowDialog();
    }
  }
  if (finishRequest_ && NoTexturePackLoadQueued(systems_)) {
    state_ = 8;
    // Destroy counts its calls with this, so it has to start from 0.
    stateCounter_ = 0;
  }
}

void CommonMenuStep::Destroy(float, TaskItem*) {
  // After Update's reset the first call only counts to 1; the second destroys the systems and ends
  // the step.
  if (++stateCounter_ < 2) return;
  DestroyAll();
  state_ = -1;
}

}  // namespace NS_ZARN
