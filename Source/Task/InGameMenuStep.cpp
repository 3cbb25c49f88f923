/*
 * Runs the in-game menus as a state machine: state_ indexes kStates, and each function does its
 * work and then sets the next state. States 0 to 4 load the layout, register its section and
 * create the systems; 5 and 6 set the starting menu states and report readiness; 7 updates until a
 * finish is requested; 8 tears down. The enum below is the shared index of systems_, the name
 * table, both order tables and the machine bindings, so a change to it touches them all.
 */
#include "Source/Task/InGameMenuStep.h"

#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MenuStepSupport.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(InGameMenuStep);

namespace {

// Field positions of the systems.
enum : tl_int32 {
  kIgInventory,
  kIgEquip,
  kIgRevengeRequest,
  kIgStatus,
  kIgSystem,
  kIgObjAction,
  kIgTalk,
  kIgSosDisp,
  kIgSubMenu,
  kIgAssess,
  kIgPcGauge,
  kIgStartTab,
  kIgSoul,
  kIgUnnamed1,
  kIgUnnamed2,
  kIgMagicEquip,
  kIgUnnamed3,
  kIgBloodMsg,
  kIgBloodDisp,
  kIgBloodMsgManage,
  kIgBasicShop,
  kIgFixShop,
  kIgCustomShop,
  kIgSellShop,
  kIgUnnamed4,
  kIgRepository,
  kIgWarp,
  kIgKick,
  kIgFloatingPcGauge,
  kIgMovie,
  kIgProfileSelect,
  kIgRanking,
  kIgBloodMsgAssess,
  kIgTextEffect,
  kIgItemGet,
  kIgRecall,
  kIgGestureHelp,
  kIgBriefing,
  kIgUnnamed5,
  kIgUnnamed6,
  kIgFieldCount,
};
// Compares lengths only. Two swapped enum entries would still pass, and the systems would then
// take each other's names, because kSystemNames is matched by position.
static_assert(kIgFieldCount == InGameMenuStep::kSystemCount);

// Holds every field position once, Unnamed 6 included. A position left out would keep a null slot,
// which the update loop skips silently. The assert catches a wrong length, but not a duplicate
// that stands in for another entry.
const tl_int32 kInGameCreationOrder[] = {
    kIgInventory,  kIgEquip,          kIgRevengeRequest, kIgPcGauge,      kIgTalk,           kIgSosDisp,   kIgStartTab,
    kIgStatus,     kIgSystem,         kIgObjAction,      kIgSubMenu,      kIgAssess,         kIgSoul,      kIgUnnamed1,
    kIgUnnamed2,   kIgMagicEquip,     kIgUnnamed3,       kIgBloodMsg,     kIgBloodDisp,      kIgBloodMsgManage,
    kIgBasicShop,  kIgFixShop,        kIgCustomShop,     kIgSellShop,     kIgUnnamed4,       kIgRepository, kIgWarp,
    kIgKick,       kIgFloatingPcGauge, kIgProfileSelect, kIgUnnamed6,     kIgMovie,          kIgRanking,   kIgBloodMsgAssess,
    kIgTextEffect, kIgItemGet,        kIgRecall,         kIgGestureHelp,  kIgBriefing,       kIgUnnamed5,
};
static_assert(sizeof(kInGameCreationOrder) / sizeof(kInGameCreationOrder[0]) == InGameMenuStep::kSystemCount);

struct InGameMachineBinding {
  const tl_wchar* machine;
  tl_int32 system;
};

// Unnamed 6 gets no machine. "f20" has three characters.
const InGameMachineBinding kInGameBindings[] = {
    {u"i01-00", kIgInventory},      {u"i02-00", kIgEquip},         {u"f13-00", kIgRevengeRequest},
    {u"i05-00", kIgStatus},         {u"i06-00", kIgSystem},        {u"f03-00", kIgObjAction},
    {u"f04-00", kIgTalk},           {u"f05-00", kIgSosDisp},       {u"f07-00", kIgSubMenu},
    {u"f08-00", kIgAssess},         {u"f09-00", kIgWarp},          {u"f11-00", kIgKick},
    {u"f12-00", kIgRanking},        {u"f14-00", kIgBloodMsgAssess}, {u"f15-00", kIgGestureHelp},
    {u"f16-00", kIgBriefing},       {u"f21-00", kIgFloatingPcGauge}, {u"f20", kIgPcGauge},
    {u"f22-00", kIgRecall},         {u"f23-00", kIgTextEffect},    {u"f25-00", kIgItemGet},
    {u"r00-00", kIgStartTab},       {u"r06-00", kIgMovie},         {u"r11-00", kIgUnnamed5},
    {u"c01-00", kIgSoul},           {u"s04-00", kIgUnnamed1},      {u"s05-00", kIgUnnamed2},
    {u"c05-00", kIgMagicEquip},     {u"c06-00", kIgUnnamed3},      {u"t01-00", kIgProfileSelect},
    {u"t04-00", kIgBloodMsg},       {u"t05-00", kIgBloodDisp},     {u"t10-00", kIgBloodMsgManage},
    {u"s00-00", kIgBasicShop},      {u"s00-01", kIgFixShop},       {u"s02-00", kIgCustomShop},
    {u"s06-00", kIgSellShop},       {u"s03-00", kIgUnnamed4},      {u"c07-00", kIgRepository},
};
static_assert(sizeof(kInGameBindings) / sizeof(kInGameBindings[0]) == InGameMenuStep::kBindingCount);

// Unnamed 6 is absent here as it is from the bindings, so it is created with the rest but gets no
// update from this step.
const tl_int32 kInGameUpdateOrder[] = {
    kIgFloatingPcGauge, kIgPcGauge,    kIgTextEffect,  kIgSubMenu,       kIgBloodMsg,   kIgBloodDisp,  kIgItemGet,
    kIgUnnamed5,        kIgStartTab,   kIgBloodMsgManage, kIgEquip,      kIgInventory,  kIgRepository, kIgStatus,
    kIgRevengeRequest,  kIgSystem,     kIgUnnamed1,    kIgUnnamed2,      kIgMagicEquip, kIgUnnamed3,   kIgObjAction,
    kIgTalk,            kIgSoul,       kIgBasicShop,   kIgFixShop,       kIgCustomShop, kIgSellShop,   kIgUnnamed4,
    kIgSosDisp,         kIgAssess,     kIgBloodMsgAssess, kIgProfileSelect, kIgWarp,    kIgKick,       kIgRecall,
    kIgGestureHelp,     kIgMovie,      kIgRanking,     kIgBriefing,
};
static_assert(sizeof(kInGameUpdateOrder) / sizeof(kInGameUpdateOrder[0]) == InGameMenuStep::kBindingCount);

}  // namespace

// Read by enum position, not by creation order: index 13 is kIgUnnamed1 and index 24 is
// kIgUnnamed4, both null. CreateSystems hands a null name on as it is.
const tl_wchar* const InGameMenuStep::kSystemNames[kSystemCount] = {
    u"Inventory",  u"Equip",         u"Revenge Request", u"Status",    u"System",     u"ObjAction",
    u"Talk",       u"SosDisp",       u"SubMenu",         u"Assess",    u"PC Gauge",   u"Start Tab",
    u"Soul",       nullptr,          nullptr,            u"MagicEquip", nullptr,      u"BloodMsg",
    u"BloodDisp",  u"BloodMsgManage", u"BasicShop",      u"FixShop",   u"CustomShop", u"SellShop",
    nullptr,       u"Repository",    u"Warp",            u"Kick",      u"FloatingPCGauge", u"Movie",
    u"ProfileSelect", u"Ranking",    u"BloodMsgAssess",  u"TextEffect", u"ItemGet",   u"Recall",
    u"GestureHelp", u"Briefing",     nullptr,            nullptr,
};

// The index is the value of state_. WaitLayout stands at both 1 and 3, and Close goes from 8
// straight to -1, so the empty slot 9 is not entered.
const InGameMenuStep::StateFunction InGameMenuStep::kStates[kStateCount] = {
    &InGameMenuStep::RequestLayout, &InGameMenuStep::WaitLayout, &InGameMenuStep::RegisterLayout,
    &InGameMenuStep::WaitLayout,    &InGameMenuStep::CreateSystems, &InGameMenuStep::Pass,
    &InGameMenuStep::Ready,         &InGameMenuStep::Update,     &InGameMenuStep::Close,
    nullptr,
};

InGameMenuStep::InGameMenuStep() : Step(kStates, kStateCount) { menuData_ = FlowLinks().CreateMenuData(); }

// Close leaves the layout capsule alone; it is given back here, or by RequestLayout before a new
// request.
InGameMenuStep::~InGameMenuStep() {
  if (layout_) FlowLinks().ReleaseFile(layout_);
  layout_ = nullptr;
  DestroyAll();
}

void InGameMenuStep::DestroyAll() {
  DestroyMenuSystems(systems_);
  if (menuData_) FlowLinks().DestroyMenuData(menuData_);
  // Cleared because this function runs from Close and again from the destructor, which must not
  // destroy the menu data twice.
  menuData_ = nullptr;
}

void InGameMenuStep::RequestLayout(float, TaskItem*) {
  waitingForLayout_ = false;
  ready_ = 0;
  GameFlowLinks& links = FlowLinks();
  // A capsule from an earlier pass goes back first, since the assignment below would overwrite the
  // pointer to it.
  if (layout_) links.ReleaseFile(layout_);
  layout_ = links.RequestFile(FlowFileKind::kMenuLayout, u"menu:/menu.drb");
  waitingForLayout_ = true;
  state_ = 1;
  changed_ = 1;
}

// Serves two states and leaves both by counting up: 1 becomes 2, and 3 becomes 4. In state 3 the
// layout check is already off, because RegisterLayout cleared waitingForLayout_, and only the menu
// data can hold the step back. A null layout_ is not waited for, so a request that gave no capsule
// does not stall the step.
void InGameMenuStep::WaitLayout(float, TaskItem*) {
  if (waitingForLayout_ && layout_ && FlowLinks().IsFileLoading(layout_)) return;
  // After the section: its menu scripts are there before the systems start them.
  if (state_ == 3 && menuData_ && FlowLinks().IsMenuDataLoading(menuData_)) return;
  ++state_;
  changed_ = 1;
}

void InGameMenuStep::RegisterLayout(float, TaskItem*) {
  waitingForLayout_ = false;
  if (menuData_) FlowLinks().LoadMenuLayoutSection(menuData_, "ingame");
  state_ = 3;
  changed_ = 1;
}

void InGameMenuStep::CreateSystems(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // Filled slots are kept, so another run of this state makes only the systems that are missing.
  // The machines start after this loop, when every creation has been tried.
  for (tl_int32 i : kInGameCreationOrder) {
    if (!systems_[i]) systems_[i] = links.CreateMenuSys(kSystemNames[i]);
  }
  // A machine the VaRerez manager does not know leaves its system without one.
  for (const InGameMachineBinding& binding : kInGameBindings) StartMenuScript(systems_[binding.system], binding.machine);
  state_ = 5;
  changed_ = 1;
}

void InGameMenuStep::Pass(float, TaskItem*) {
  state_ = 6;
  changed_ = 1;
}

void InGameMenuStep::Ready(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // The clearing has to come first, or it would wipe the two values set after it.
  links.ClearAllMenuStates();
  links.SetMenuState(78, -1);
  links.SetMenuState(79, -1);
  ready_ = 1;
  state_ = 7;
  changed_ = 1;
}

void InGameMenuStep::Update(float dt, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  for (tl_int32 i : kInGameUpdateOrder) {
    if (systems_[i]) links.UpdateMenuSys(systems_[i], dt);
  }
  // Looked at after the update loop, so the systems go on being updated while a requested finish
  // still waits for texture packs. The wait covers every slot but one, including Unnamed 6, which
  // is not in the update order.
  if (!finishRequest_) return;
  // The repair shop's queue is not waited for.
  for (tl_int32 i = 0; i < kSystemCount; ++i) {
    if (i != kIgFixShop && systems_[i] && links.HasPendingTexturePackLoads(systems_[i])) return;
  }
  state_ = 8;
  stateCounter_ = 0;
}

void InGameMenuStep::Close(float, TaskItem*) {
  // Counts from the 0 that Update left: the first run makes it 1 and returns, the second makes it
  // 2 and destroys. The systems thus outlive their last update by one further run of the step.
  if (++stateCounter_ < 2) return;
  DestroyAll();
  state_ = -1;
}

}  // namespace NS_ZARN
