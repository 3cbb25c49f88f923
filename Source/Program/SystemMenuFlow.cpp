// The game flow's menu hooks over the menu layer: the fade layers of the fade manager
// the menu manager makes, and the menu manager the world's steps reach. Installed before
// the program entry; everything answers as without a fade or menu manager while there is
// none.
#include <vector>

#include "Source/Input/PadQuery.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Task/MenuFlowHooks.h"

namespace NS_ZARN {

namespace {

// Clamps first because a value outside 0 to 1 would not fit the byte, then adds one half so that
// the cast rounds to the nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
tl_uint8 FadeByte(tl_float32 v) {
  const tl_float32 clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  return static_cast<tl_uint8>(clamped * 255.0f + 0.5f);
}

// False covers two cases the caller cannot tell apart: there is no fade manager, or the manager
// turned the request down.
bool RequestFade(tl_uint32 layer, tl_uint32 colour, tl_float32 time) {
  FadeMan* fades = FadeMan::GetInstance();
  return fades && fades->RequestFade(layer, colour, time);
}
void SetFadeLayerColour(tl_uint32 layer, tl_uint32 colour) {
  if (FadeMan* fades = FadeMan::GetInstance()) fades->SetLayerColour(layer, FadeColourFromWord(colour));
}
tl_float32 GetFadeRemaining(tl_uint32 layer) {
  FadeMan* fades = FadeMan::GetInstance();
  return fades ? fades->GetRemaining(layer) : 0.0f;
}
// Packs the layer's colour with alpha in the top byte, then red, green and blue: alpha 1 and red 1
// with the rest 0 give 0xFFFF0000. Without a fade manager the word is 0, the same as a layer whose
// four parts are all 0.
tl_uint32 GetFadeLayerColour(tl_uint32 layer) {
  FadeMan* fades = FadeMan::GetInstance();
  if (!fades) return 0;
  const FadeColour c = fades->GetLayerColour(layer);
  return static_cast<tl_uint32>(FadeByte(c.a)) << 24 | static_cast<tl_uint32>(FadeByte(c.r)) << 16 |
         static_cast<tl_uint32>(FadeByte(c.g)) << 8 | FadeByte(c.b);
}
// Gives the alpha as the manager holds it, not rounded to 1/255 steps like the top byte of
// GetFadeLayerColour.
tl_float32 GetFadeLayerAlpha(tl_uint32 layer) {
  FadeMan* fades = FadeMan::GetInstance();
  return fades ? fades->GetLayerColour(layer).a : 0.0f;
}
// Asks for the layer's target, where GetFadeLayerColour and GetFadeLayerAlpha ask for its colour.
tl_float32 GetFadeTargetRed(tl_uint32 layer) {
  FadeMan* fades = FadeMan::GetInstance();
  return fades ? fades->GetLayerTarget(layer).r : 0.0f;
}
tl_float32 GetCombinedFadeAlpha() {
  FadeMan* fades = FadeMan::GetInstance();
  return fades ? fades->GetFinalColour().a : 0.0f;
}
// Both flags are written at each call, so a caller that means to change one must pass the other's
// wanted value too.
void SetFadeLayerFlags(tl_uint32 layer, bool hidden, bool paused) {
  FadeMan* fades = FadeMan::GetInstance();
  if (!fades) return;
  fades->SetLayerHidden(layer, hidden);
  fades->SetLayerPaused(layer, paused);
}
void UpdateFades(tl_float32 dt) {
  if (FadeMan* fades = FadeMan::GetInstance()) fades->Update(dt);
}

// The entries go by position and must follow the member order of MenuFlowHooks. GetFadeRemaining,
// GetFadeLayerAlpha and GetFadeTargetRed share one signature, so swapping them would still compile
// and give wrong answers.
const MenuFlowHooks kMenuFlowHooks = {&RequestFade,       &SetFadeLayerColour, &GetFadeRemaining,
                                      &GetFadeLayerColour, &GetFadeLayerAlpha,  &GetFadeTargetRed,
                                      &GetCombinedFadeAlpha, &SetFadeLayerFlags, &UpdateFades};
// The comma expression makes the install call part of a static initialiser, which is how it runs
// without anyone calling it. The value itself is not read.
[[maybe_unused]] const bool g_menuFlowHooked = (SetMenuFlowHooks(&kMenuFlowHooks), true);

bool MenuExists() { return MenuMan::GetInstance() != nullptr; }
bool MenuBlockingPlay() {
  MenuMan* menu = MenuMan::GetInstance();
  return menu && menu->IsMenuBlockingPlay();
}
tl_uint32 MenuStateFlags() {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetMenuStateFlags() : 0;
}
void CloseMenus(tl_int32 mode) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->CloseMenusForMode(mode);
}
void SetBlockMapId(tl_int32 mapId) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetCurrentBlockMapId(mapId);
}
// Puts -1 in the two map name ids and in the save map name id. SetPlaceNameId later fills the last
// of these only.
void ResetPlaceNames() {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  menu->SetMapNameIds(-1, -1);
  menu->SetSaveMapNameId(-1);
}
void SetPlaceNameId(tl_int32 id) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetSaveMapNameId(id);
}
void SuppressPlaceName() {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetMapNameSuppressed(true);
}
// The value is narrowed to 16 bits, so 70000 would arrive as 4464. Slot 1 sets the channel flag to
// 1, and every other slot number gives 0.
void SetIdPair(tl_int32 id, tl_int32 value, tl_int32 slot) {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  MenuMan::IdPairRecord record;
  record.msgId = id;
  record.alpha = static_cast<tl_int16>(value);
  record.channelFlag = slot == 1 ? 1 : 0;
  menu->SetIdPair(record);
}
// The text stays until the next ask (main thread only).
const tl_wchar* CommonText(tl_int32 id) {
  // Static, because the returned pointer refers to this storage after the function has returned.
  // The next text found overwrites it, so a caller that keeps a text must copy it.
  static std::vector<tl_wchar> buffer;
  const MsgMan* messages = MsgMan::GetInstance();
  const MsgText text = messages ? messages->GetMenuCommon(id) : MsgText();
  if (!text) return nullptr;
  // One element more than the text, all zeros, leaves room for the terminating zero: a text of 5
  // units gets a buffer of 6.
  buffer.assign(text.Length() + 1, 0);
  text.CopyTo(buffer.data(), buffer.size());
  return buffer.data();
}
void PlaySound(tl_int32 id, tl_int32 kind) { MenuSound::Play(id, kind); }
void SetHideHud() {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetHideHud();
}
void StopSoundSlot(tl_int32 id) { MenuSound::Stop(id); }

void FillSlotListEntry(tl_int32 slot, bool used, const tl_uint16* name, tl_int32 soulLv, tl_int32 playSeconds,
                       tl_int32 mapId) {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  MenuMan::SlotListEntry entry;
  entry.used = used;
  // For an unused slot the name, level, time and map arguments are ignored, and the entry goes out
  // with the members it was made with.
  if (used) {
    // At most 16 units are copied, ending early at a zero. The name pointer is tested before it is
    // indexed, so a null name copies nothing.
    for (tl_int32 i = 0; i < 16 && name && name[i]; ++i) entry.name[i] = static_cast<tl_wchar>(name[i]);
    entry.soulLv = soulLv;
    entry.playSeconds = playSeconds;
    entry.mapId = mapId;
  }
  menu->FillSlotListEntry(slot, entry);
}

bool RankingOpen() { return GetMenuManLinks().IsRankingOpen(); }
// Without a menu manager this returns false and leaves `held` and `tracked` unwritten, so the
// caller must look at the result first.
bool GetValueRecord(tl_int32 tag, tl_float32* held, bool* tracked) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu && menu->GetValueRecord(tag, held, tracked);
}
void SetValueRecord(tl_int32 tag, tl_float32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetValueRecord(tag, value);
}

// Ordered by position like kMenuFlowHooks. CloseMenus, SetBlockMapId, SetPlaceNameId and
// StopSoundSlot have the same signature, so the compiler would not notice an exchange among them.
const MenuManFlowHooks kMenuManHooks = {&MenuExists,     &MenuBlockingPlay, &MenuStateFlags, &CloseMenus,
                                        &SetBlockMapId,  &ResetPlaceNames,  &SetPlaceNameId, &SuppressPlaceName,
                                        &SetIdPair,      &CommonText,       &PlaySound,      &StopSoundSlot,
                                        &SetHideHud,     &FillSlotListEntry, &RankingOpen,    &GetValueRecord,
                                        &SetValueRecord};
[[maybe_unused]] const bool g_menuManHooked = (SetMenuManFlowHooks(&kMenuManHooks), true);

// The pad queries' view of the menu manager: its menu-state flags, the general dialog's
// requested type (menu state 17) and the menu mode (menu state 9). The manager keeps no
// request-lock word and no blocking timer: both read as clear.
class PadMenuLink : public PadQueryMenuLink {
 public:
  tl_uint32 GetMenuStateFlags() const override { return MenuStateFlags(); }
  tl_int32 GetDialogKind() const override { return State(17); }
  tl_int32 GetMode() const override { return State(9); }
  tl_int32 GetRequestLock() const override { return 0; }
  float GetBlockingTimer() const override { return 0.0f; }

 private:
  // Answers 0 without a menu manager, which a caller sees as the state holding 0.
  static tl_int32 State(tl_int32 n) {
    const MenuMan* menu = MenuMan::GetInstance();
    return menu ? menu->GetState(n) : 0;
  }
};
// Lives at namespace scope because PadQuery is handed its address, not a copy.
const PadMenuLink g_padMenuLink;
[[maybe_unused]] const bool g_padMenuLinked = (PadQuery::SetMenuLink(&g_padMenuLink), true);

}  // namespace

}  // namespace NS_ZARN
