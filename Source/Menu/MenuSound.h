// The menus' sound player: nine menu sound numbers, each with a cue slot of its own, so
// that playing a number again can stop its previous cue first.
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;

class MenuSound {
 public:
  static constexpr tl_int32 kSlots = 9;
  // Sound types (the category of the sound id).
  static constexpr tl_int32 kTypeFrontEnd = 2;
  static constexpr tl_int32 kTypeMusic = 6;
  static constexpr tl_int32 kTypeVoice = 7;

  MenuSound() {}
  ~MenuSound() {}

  static MenuSound* GetInstance();
  // True when it made the player; its debug page goes under the node.
  static bool Create(DbgMenuNode* debugNode = nullptr);
  // Releases the debug page and the nine cues and deletes the player.
  static void Destroy();

  // The slot of a menu sound number (0, 100, 200, 300, 999999999, 11111, 888888888,
  // 400, 500 -> 0..8), -1 for any other number.
  static tl_int32 SlotOf(tl_int32 number);

  // 0 without the player or for -1; -1 for a number without a slot; else the slot's cue
  // is replaced by a new cue of the type and number (the old one stopped first when the
  // stop-before-play flag is set) and 0 is returned.
  static tl_int32 Play(tl_int32 number, tl_int32 type);
  static tl_int32 PlayVoice(tl_int32 number) { return Play(number, kTypeVoice); }
  static tl_int32 PlayMusic(tl_int32 number) { return Play(number, kTypeMusic); }
  static tl_int32 PlayFrontEnd(tl_int32 number) { return Play(number, kTypeFrontEnd); }
  // Stops the cue of the number's slot (nothing without the player, for -1 or a number
  // without a slot).
  static void Stop(tl_int32 number);

  tl_int32 GetSelected() const { return selected_; }
  void SetSelected(tl_int32 number) { selected_ = number; }
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }
  void SetStopBeforePlay(bool stop) { stopBeforePlay_ = stop; }
  bool GetStopBeforePlay() const { return stopBeforePlay_; }
  const TLVC::VCCueHandle& GetSlotCue(tl_int32 slot) const { return cues_[slot >= 0 && slot < kSlots ? slot : 0]; }

 private:
  void BuildDebugPage(DbgMenuNode* parent);

  tl_int32 selected_ = 0;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
  TLVC::VCCueHandle cues_[kSlots];
  bool stopBeforePlay_ = false;
};

}  // namespace NS_ZARN
