/*
 * Drives the boot and the title as one state machine: a start state launches task steps and keeps
 * their items, and the wait state after it polls those items, gives them back and moves on. One
 * state runs per frame, so if each wait passes at its first look, the title starts in the eighth
 * frame. The held items are the shared state between the stages. The destructor gives back what is
 * still held, together with the two files registered in the first state.
 */
#include "Source/Task/SysStep.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuMan.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Task/BootDrawStep.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/PrefetchFileStep.h"
#include "Source/Task/ShaderStep.h"
#include "Source/Task/SoundStep.h"
#include "Source/Task/SystemResourceSteps.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/TitleStep_forWin32.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(SysStep);

namespace {

constexpr tl_int32 kBootLine = 1;
constexpr tl_int32 kTitleLine = 2;
constexpr tl_int32 kGameLine = 3;

// Read at the moment the effects step is done; a maker set after that does not replace a title
// already started.
SysStep::TitleLineMaker g_titleLineMaker = nullptr;

// Creates the step on the default heap and starts it on the line with key 0.
template <class T>
TaskItem* Start(tl_int32 line) {
  return StartTask(new (TLGetDefaultHeap()) T(), line, 0);
}

}  // namespace

// The position in the table is the number the functions assign to state_, so an entry added or
// removed in the middle shifts the targets behind it. RunTitle jumps from 8 to 16, past the empty
// entries, which would end the step.
const SysStep::StateFunction SysStep::kStates[17] = {
    &SysStep::StartShader,        &SysStep::WaitShader,        &SysStep::StartBootDrawAndFont,
    &SysStep::WaitFont,           &SysStep::StartResourceSteps, &SysStep::WaitResourceSteps,
    &SysStep::StartSfx,           &SysStep::WaitSfxStartTitle, &SysStep::RunTitle,
    nullptr,                      nullptr,                     nullptr,
    nullptr,                      nullptr,                     nullptr,
    nullptr,                      &SysStep::CleanUp,
};

void SysStep::SetTitleLineMaker(TitleLineMaker maker) { g_titleLineMaker = maker; }

SysStep::SysStep() : Step(kStates, 17) { BootDrawStep::ClearRequests(); }

SysStep::~SysStep() {
  // The list holds the addresses of the members, so ReleaseTask is given each member itself and
  // not a copy of its pointer.
  for (TaskItem** held : {&shader_, &material_, &font_, &msg_, &sound_, &param_, &title_, &sfx_, &prefetch_,
                          &bootDraw_, &dbgDisp_}) {
    ReleaseTask(*held);
  }
  if (FileMan* files = FileMan::GetInstance()) {
    files->ReleaseFileCap(systemTextures_);
    // The movie list's reference is the capsule now under its path: the movie's debug
    // reload may have released the one registered here and registered another.
    if (movieTimeAct_) files->ReleaseFileCap(files->FindFileCap(u"other:/MovTaeZARN.movtae"));
  }
}

void SysStep::StartShader(float, TaskItem*) {
  // The system texture pack (in its container, Default queue) and the movie player's
  // time-act file (Default queue, as it stands).
  if (FileMan* files = FileMan::GetInstance(); files && !systemTextures_) {
    FileCap* pack = new (ResGetHeap()) TpfFileCap();
    if (pack) {
      pack->SetQueueIndex(0);
      pack->SetDcx(true);
      systemTextures_ = files->RegisterFileCap(u"other:/SYSTEX_TEX.tpf", pack);
    }
    FileCap* timeAct = new (ResGetHeap()) MovtaeFileCap();
    if (timeAct) {
      timeAct->SetQueueIndex(0);
      timeAct->SetDcx(false);
      // After this the pointer only tells the destructor that a file was registered; the capsule
      // to release is looked up by path.
      movieTimeAct_ = files->RegisterFileCap(u"other:/MovTaeZARN.movtae", timeAct);
    }
  }
  shader_ = Start<ShaderStep>(kBootLine);
  state_ = 1;
}

void SysStep::WaitShader(float, TaskItem*) {
  // While the shader step runs, state_ stays 1 and the same check is made again in the next frame.
  if (!IsTaskDone(shader_)) return;
  ReleaseTask(shader_);
  state_ = 2;
}

void SysStep::StartBootDrawAndFont(float, TaskItem*) {
  SetUpInvalidTexture();
  if (HgManImp* hgMan = HgManImp::GetInstance()) hgMan->CreateMenuRenderer();
  bootDraw_ = Start<BootDrawStep>(kBootLine);
  font_ = Start<FontStep>(kBootLine);
  state_ = 3;
}

void SysStep::WaitFont(float, TaskItem*) {
  if (!IsTaskDone(font_)) return;
  ReleaseTask(font_);
  state_ = 4;
}

void SysStep::StartResourceSteps(float, TaskItem*) {
  prefetch_ = Start<PrefetchFileStep>(kBootLine);
  dbgDisp_ = Start<DbgDispStep>(kBootLine);
  material_ = Start<MaterialStep>(kBootLine);
  msg_ = Start<MsgStep>(kBootLine);
  sound_ = Start<SoundStep>(kBootLine);
  param_ = Start<ParamStep>(kBootLine);
  state_ = 5;
}

void SysStep::WaitResourceSteps(float, TaskItem*) {
  // All four must be done at the same look. None is given back while another still runs, so these
  // checks never meet an item released by an earlier pass.
  if (!IsTaskDone(material_) || !IsTaskDone(msg_) || !IsTaskDone(sound_) || !IsTaskDone(param_)) return;
  ReleaseTask(material_);
  ReleaseTask(msg_);
  ReleaseTask(sound_);
  ReleaseTask(param_);
  // The debug menu's views once the debug-menu manager exists, and the game data's
  // character-parameter page over the loaded parameters.
  DbgMenuMan::CreateViewsIfPresent();
  FlowLinks().BuildCharaParamDebugPage();
  state_ = 6;
}

void SysStep::StartSfx(float, TaskItem*) {
  sfx_ = Start<SfxStep>(kBootLine);
  state_ = 7;
}

void SysStep::WaitSfxStartTitle(float, TaskItem*) {
  if (!IsTaskDone(sfx_)) return;
  ReleaseTask(sfx_);
  if (TaskManImp* manager = TaskManImp::GetInstance()) {
    manager->CreateLine(kTitleLine);
    manager->CreateLine(kGameLine);
  }
  Task* instead = g_titleLineMaker ? g_titleLineMaker() : nullptr;
  title_ = instead ? StartTask(instead, kTitleLine, 0) : Start<TitleStep_forWin32>(kTitleLine);
  state_ = 8;
}

void SysStep::RunTitle(float elapsed, TaskItem*) {
  // Stands before the done check, so it also runs in the frame in which the title is found
  // finished.
  UpdateInvalidTexture(elapsed);
  if (!IsTaskDone(title_)) return;
  ReleaseTask(title_);
  if (TaskManImp* manager = TaskManImp::GetInstance()) manager->DestroyLine(kTitleLine);
  // changed_ stays clear, so CleanUp runs in the next frame.
  state_ = 16;
}

void SysStep::CleanUp(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
