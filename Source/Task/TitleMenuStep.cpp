/*
 * Walks nine states: request the layout file, wait, load its section, wait again, create and
 * script the systems, pass, report ready, update, destroy. Each function moves on by writing
 * state_, the index into kStates. A finish request leads to state 8 through Stop() while loading
 * and in the pass, but Update holds it back until no texture-pack load is queued. State 8 gives up
 * the systems and the menu data; the layout capsule stays until the destructor or a new request.
 */
#include "Source/Task/TitleMenuStep.h"

#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MenuStepSupport.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(TitleMenuStep);

namespace {

// Indexes shared by systems_, kSystemNames and kScripts, so the three must keep this order.
// kUpdateOrder holds the same indexes in another order, kBg and kMovie first.
enum : tl_int32 { kTitle, kProfileSelect, kProfileCreate, kFaceEdit, kBg, kMovie, kLogo, kProgres };

const tl_wchar* const kScripts[TitleMenuStep::kSystemCount] = {u"t00-00", u"t01-00", u"t02-00", u"t03-00",
                                                               u"bg",     u"r06-00", u"t08-00", u"t09-00"};
const tl_int32 kUpdateOrder[TitleMenuStep::kSystemCount] = {kBg,          kMovie,    kTitle, kProfileSelect,
                                                           kProfileCreate, kFaceEdit, kLogo,  kProgres};

}  // namespace

const tl_wchar* const TitleMenuStep::kSystemNames[kSystemCount] = {
    u"Title", u"ProfileSelect", u"ProfileCreate", u"FaceEdit", u"BG", u"Movie", u"Logo", u"Progres"};

const TitleMenuStep::StateFunction TitleMenuStep::kStates[kStateCount] = {
    &TitleMenuStep::RequestLayout, &TitleMenuStep::WaitLayout, &TitleMenuStep::LoadSection,
    &TitleMenuStep::WaitLayout,    &TitleMenuStep::CreateSystems, &TitleMenuStep::Pass,
    &TitleMenuStep::Ready,         &TitleMenuStep::Update,     &TitleMenuStep::Destroy,
};

TitleMenuStep::TitleMenuStep() : Step(kStates, kStateCount) { menuData_ = FlowLinks().CreateMenuData(); }

TitleMenuStep::~TitleMenuStep() {
  DestroyAll();
  if (layout_) FlowLinks().ReleaseFile(layout_);
  layout_ = nullptr;
  waiting_ = nullptr;
}

void TitleMenuStep::DestroyAll() {
  DestroyMenuSystems(systems_);
  if (menuData_) FlowLinks().DestroyMenuData(menuData_);
  menuData_ = nullptr;
}

bool TitleMenuStep::Stop() {
  if (!finishRequest_) return false;
  state_ = 8;
  return true;
}

void TitleMenuStep::RequestLayout(float, TaskItem*) {
  waiting_ = nullptr;
  ready_ = 0;
  GameFlowLinks& links = FlowLinks();
  if (layout_) links.ReleaseFile(layout_);
  layout_ = links.RequestFile(FlowFileKind::kMenuLayout, u"menu:/menu.drb");
  waiting_ = layout_;
  if (Stop()) return;
  state_ = 1;
  changed_ = 1;
}

// Serves states 1 and 3, hence the increment: 1 goes to 2, 3 goes to 4. In state 3 LoadSection has
// cleared waiting_, so only the menu data can hold the step.
void TitleMenuStep::WaitLayout(float, TaskItem*) {
  if (Stop()) return;
  if (waiting_ && FlowLinks().IsFileLoading(waiting_)) return;
  // After the section: its menu scripts are there before the systems start them.
  if (state_ == 3 && menuData_ && FlowLinks().IsMenuDataLoading(menuData_)) return;
  ++state_;
  changed_ = 1;
}

void TitleMenuStep::LoadSection(float, TaskItem*) {
  waiting_ = nullptr;
  if (menuData_) FlowLinks().LoadMenuLayoutSection(menuData_, "title");
  if (Stop()) return;
  state_ = 3;
  changed_ = 1;
}

void TitleMenuStep::CreateSystems(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  for (tl_int32 i = 0; i < kSystemCount; ++i) {
    if (!systems_[i]) systems_[i] = links.CreateMenuSys(kSystemNames[i]);
  }
  // A separate loop, so the first one has gone through all slots before any script starts.
  for (tl_int32 i = 0; i < kSystemCount; ++i) StartMenuScript(systems_[i], kScripts[i]);
  state_ = 5;
  changed_ = 1;
}

void TitleMenuStep::Pass(float, TaskItem*) {
  if (Stop()) return;
  state_ = 6;
  changed_ = 1;
}

void TitleMenuStep::Ready(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.ClearAllMenuStates();
  links.SetMenuState(78, -1);
  links.SetMenuState(79, -1);
  ready_ = 1;
  state_ = 7;
  changed_ = 1;
}

void TitleMenuStep::Update(float dt, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // A value of 1 halts the systems, yet the finish request below is still honoured.
  if (links.GetMenuState(171) != 1) {
    for (tl_int32 i : kUpdateOrder) {
      if (systems_[i]) links.UpdateMenuSys(systems_[i], dt);
    }
  }
  if (finishRequest_ && NoTexturePackLoadQueued(systems_)) {
    state_ = 8;
    // From zero, Destroy's first call counts to 1 and returns; the second reaches 2 and destroys.
    stateCounter_ = 0;
  }
}

void TitleMenuStep::Destroy(float, TaskItem*) {
  if (++stateCounter_ < 2) return;
  DestroyAll();
  state_ = -1;
}

}  // namespace NS_ZARN
