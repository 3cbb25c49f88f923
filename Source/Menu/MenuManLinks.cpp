/*
 * Carries the menu manager's calls out to other subsystems, through their singletons, platform
 * calls or function pointers registered at run time. The pointers start null and sit in file-level
 * variables, so registration works before any links object exists and is shared by all of them. A
 * call whose target is absent does nothing or answers false. GetMenuManLinks hands out the
 * installed object, or a built-in default when there is none.
 */
#include "Source/Menu/MenuManLinks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLive.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuContentsHelp.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

namespace {
MenuManLinks* g_links = nullptr;
MenuNowLoadingLoader g_nowLoadingLoader = nullptr;
bool (*g_pcOptionOpen)() = nullptr;
bool (*g_keyOptionOpen)() = nullptr;
// The form of an information message's item line.
constexpr tl_int32 kEventItemLineForm = 2;
}  // namespace

// Both queries are replaced together, so passing null for one clears it and that option menu then
// reads as closed.
void SetMenuOptionOpenQueries(bool (*pcOption)(), bool (*keyOption)()) {
  g_pcOptionOpen = pcOption;
  g_keyOptionOpen = keyOption;
}
bool MenuManLinks::IsPcOptionOpen() { return g_pcOptionOpen && g_pcOptionOpen(); }
bool MenuManLinks::IsKeyOptionOpen() { return g_keyOptionOpen && g_keyOptionOpen(); }

void SetNowLoadingTextureLoader(MenuNowLoadingLoader loader) { g_nowLoadingLoader = loader; }

void MenuManLinks::LoadNowLoadingTexture(tl_int32 screen) {
  if (g_nowLoadingLoader) g_nowLoadingLoader(screen);
}

TLKR::TLAllocator* MenuManLinks::GetMenuHeap() { return TLGetDefaultHeap(); }

void MenuManLinks::SetTagFloat(tl_int32 colourId, tl_int32 row, tl_float32 value) {
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagFloat(colourId, row, value);
}

void MenuManLinks::SetTagInt(tl_int32 colourId, tl_int32 row, tl_int32 value) {
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagInt(colourId, row, value);
}

void MenuManLinks::SetFadeLayer0Black(tl_float32 alpha) {
  FadeMan* fades = FadeMan::GetInstance();
  if (!fades) return;
  const tl_float32 clamped = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
  // Adding 0.5 rounds to the nearest step: alpha 0.5 gives 128, and 1.0 gives 255.5, cut to 255.
  // The clamp above keeps the result within one byte for the shift.
  const tl_uint32 a = static_cast<tl_uint32>(clamped * 255.0f + 0.5f);
  fades->RequestFade(0, a << 24, 0.0f);
}

MenuManLinks& GetMenuManLinks() {
  // Built on the first call and kept until exit, so callers get a valid reference even before
  // SetMenuManLinks runs or after it is given null.
  static MenuManLinks base;
  return g_links ? *g_links : base;
}

void MenuManLinks::PostGameWindowClose() {
  // Posting only queues the message and returns at once, so the window is still there when this
  // call ends.
  if (void* window = GetGameWindowHandle()) PostMessageW(static_cast<HWND>(window), WM_CLOSE, 0, 0);
}

void MenuManLinks::CallLiveOrdinal(tl_int32 ordinal, tl_int32 argument) {
  XLiveCallOrdinal(static_cast<DWORD>(ordinal), static_cast<DWORD>(argument));
}

bool MenuManLinks::IsGeneralOwnerOpen() { return IsGeneralDialogOwnerPresent(); }

void SetMenuManLinks(MenuManLinks* links) { g_links = links; }

namespace {
const MenuCompanionHooks* g_companionHooks = nullptr;
}  // namespace

// Only the pointer is kept, so the table must outlive its use here. Each entry may be null on its
// own.
void SetMenuCompanionHooks(const MenuCompanionHooks* hooks) { g_companionHooks = hooks; }
const MenuCompanionHooks* GetMenuCompanionHooks() { return g_companionHooks; }

namespace {
void (*g_pcParamReset)() = nullptr;
}  // namespace

void SetMenuPcParamReset(void (*reset)()) { g_pcParamReset = reset; }
auto GetMenuPcParamReset() -> void (*)() { return g_pcParamReset; }

void MenuManLinks::UpdateMenuPcParam() {
  if (g_pcParamReset) g_pcParamReset();
}

bool MenuManLinks::PushItemGet(tl_int32 category, tl_int32 id, tl_int32 count) {
  return g_companionHooks && g_companionHooks->pushItemGet && g_companionHooks->pushItemGet(category, id, count);
}

bool MenuManLinks::GetEventItemEntry(tl_int32 index, tl_int32& count, tl_float32& weight) {
  const InfomationMessage* message = InfomationBuffer::GetPending();
  // The index counts lines of every form, so false does not mean the end: with forms 1 and 2,
  // index 0 fails and index 1 succeeds. On false both outputs keep their values.
  if (!message || index < 0 || static_cast<tl_size>(index) >= message->lines.size()) return false;
  const InfomationLine& line = message->lines[static_cast<tl_size>(index)];
  if (line.form != kEventItemLineForm) return false;
  count = line.count;
  weight = line.total;
  return true;
}

void MenuManLinks::CreateCompanions() {
  MenuContentsHelpManImp::Create();
  if (g_companionHooks && g_companionHooks->create) g_companionHooks->create();
}
void MenuManLinks::DestroyCompanions() {
  // Reverse of the creation order, so the hooked companions can still use the help manager while
  // they shut down.
  if (g_companionHooks && g_companionHooks->destroy) g_companionHooks->destroy();
  MenuContentsHelpManImp::Destroy();
}
void MenuManLinks::UpdateCompanions(tl_float32 dt) {
  if (g_companionHooks && g_companionHooks->update) g_companionHooks->update(dt);
}

}  // namespace NS_ZARN
