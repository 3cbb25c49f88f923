/*
 * Plays and stops menu sounds through the menu links, keeping the latest cue of each known number
 * so that it can be stopped later. Play and Stop are static and work on the single instance,
 * looking the number up in a fixed table whose position is also the index into the cue array. The
 * debug page drives the same two calls with the number selected there.
 */
#include "Source/Menu/MenuSound.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuManLinks.h"

namespace NS_ZARN {

namespace {
MenuSound* g_menuSound = nullptr;

// The order matters, since a number's position here is its cue slot: 400 sits at position 7 and so
// uses cues_[7].
constexpr tl_int32 kSlotNumbers[MenuSound::kSlots] = {0, 100, 200, 300, 999999999, 11111, 888888888, 400, 500};

// The debug page's push entries: play the selected number with the type, or stop it
// (type -1).
void DebugPlayOrStop(MenuSound* sound, tl_int32 type) {
  if (type < 0) {
    MenuSound::Stop(sound->GetSelected());
  } else {
    MenuSound::Play(sound->GetSelected(), type);
  }
}

}  // namespace

MenuSound* MenuSound::GetInstance() { return g_menuSound; }

bool MenuSound::Create(DbgMenuNode* debugNode) {
  if (g_menuSound) return false;
  g_menuSound = new (GetMenuManLinks().GetMenuHeap()) MenuSound();
  if (!g_menuSound) return false;
  g_menuSound->BuildDebugPage(debugNode);
  return true;
}

void MenuSound::Destroy() {
  if (!g_menuSound) return;
  // The page's items point at this object and at its selected number and stop flag, so they are
  // removed while it still exists.
  DbgMenuRemoveOwned(g_menuSound->debugNode_);
  for (TLVC::VCCueHandle& cue : g_menuSound->cues_) cue = TLVC::VCCueHandle::kInvalid;
  TLDelete(g_menuSound);
  g_menuSound = nullptr;
}

tl_int32 MenuSound::SlotOf(tl_int32 number) {
  for (tl_int32 slot = 0; slot < kSlots; ++slot) {
    if (kSlotNumbers[slot] == number) return slot;
  }
  return -1;
}

tl_int32 MenuSound::Play(tl_int32 number, tl_int32 type) {
  MenuSound* sound = g_menuSound;
  if (!sound || number == -1) return 0;
  // The slot depends on the number alone, not the type: voice 300 and music 300 share slot 3, and
  // the later one replaces the earlier one's cue.
  const tl_int32 slot = SlotOf(number);
  if (slot < 0) return -1;
  MenuManLinks& links = GetMenuManLinks();
  // This has to come before the new cue is stored, because afterwards the slot no longer refers to
  // the old one.
  if (sound->stopBeforePlay_) links.StopCue(sound->cues_[slot]);
  const VCSoundHandle handle = links.CreateSoundHandleFromCategoryId(type, number);
  sound->cues_[slot] = handle.GetCue();
  return 0;
}

void MenuSound::Stop(tl_int32 number) {
  MenuSound* sound = g_menuSound;
  if (!sound || number == -1) return;
  const tl_int32 slot = SlotOf(number);
  if (slot < 0) return;
  // The slot keeps its handle after the stop, until the next Play of this number or Destroy
  // overwrites it.
  GetMenuManLinks().StopCue(sound->cues_[slot]);
}

void MenuSound::BuildDebugPage(DbgMenuNode* parent) {
  if (!parent) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"Menu Sound");
  if (!debugNode_) return;
  AddDbgMenuTweaker<tl_int32>(debugNode_, &selected_, u"Select Sound ID : %d", 0, 999999999, 1, 0, 1.0f);
  // Edits the same number as the line above but in steps of 10000, which brings the large ids
  // within reach.
  AddDbgMenuTweaker<tl_int32>(debugNode_, &selected_, u"Select Sound ID x 10000 : %d", 0, 999999999, 10000, 0, 1.0f);
  struct Push {
    const tl_wchar* text;
    tl_int32 type;
  };
  // Each entry's type is handed to DebugPlayOrStop, where the -1 of the last one selects stopping
  // instead of a sound category.
  static const Push kPushes[] = {{u"Test Play BGM[push enter]", kTypeMusic},
                                 {u"Test Play Frontend[push enter]", kTypeFrontEnd},
                                 {u"Test Play Voice[push enter]", kTypeVoice},
                                 {u"Test Stop Sound[push enter]", -1}};
  for (const Push& push : kPushes) {
    DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<MenuSound>(push.text, this, &DebugPlayOrStop, push.type));
  }
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<0>(u"Is Stop Sound before play %s", &stopBeforePlay_, 1));
}

}  // namespace NS_ZARN
