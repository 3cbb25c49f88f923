// The pad queries' view of the game data: the option block's camera direction bytes and
// the profile summary's character count. The other parts of the world link answer as if
// their families were absent (no prompts, no cutscene, no focus character); the world
// families that own them extend this link.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Input/PadQuery.h"

namespace NS_ZARN {

class GameDataPadQueryLink : public PadQueryWorldLink {
 public:
  tl_int32 CountActionButtonPrompts() const override { return 0; }
  bool IsCutscenePlaying() const override { return false; }
  const PadQueryCharacter* GetFocusCharacter() const override { return nullptr; }
  // The registered option block's (none while the game data does not exist).
  bool HasOptionData() const override;
  // Camera axis side (byte 10) and camera axis inverse (byte 11).
  tl_uint8 GetCameraXDirection() const override;
  tl_uint8 GetCameraYDirection() const override;
  // The character slots the profile summary marks as used.
  tl_int32 GetSaveCharacterCount() const override;
};

}  // namespace NS_ZARN
