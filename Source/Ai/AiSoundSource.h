// A sound source as the AI's sound registries keep it and its listeners are handed it,
// and the gate through which a targeting system asks the registries of every block for
// the sources of one type (set by the world AI manager's side; without it nothing is
// offered).
//
// Sound types: 0 a normal sound ("NormalSound"), 1 to 3 soul-coin sounds ("SoulCoin"),
// 4 an illusion ("Hallucination").
//
// One thread: the one that runs the thinks and the block updates.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct AiSoundEntry {
  enum : tl_int8 { kNormal = 0, kSoulCoin1 = 1, kSoulCoin2 = 2, kSoulCoin3 = 3, kHallucination = 4 };
  tl_int8 type = kNormal;
  tl_float32 position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_int32 source = -1;  // the emitter's character handle
  tl_float32 range = 0.0f;
  tl_float32 life = 0.0f;
  tl_float32 loudness = 1.0f;     // the range factor; the listeners' first factor
  tl_float32 loudnessAlt = 1.0f;  // the listeners' second factor
  tl_uint32 cycle = 0;            // the registration that last made or refreshed it
  bool merged = false;
};

class AiSoundListenerBase {
 public:
  virtual ~AiSoundListenerBase() {}
  virtual void OnSound(const AiSoundEntry& entry) = 0;
};

// Every block's sources of the type to the listener, blocks in order.
typedef void (*AiSoundOfferer)(AiSoundListenerBase& listener, tl_int8 type);
void SetAiSoundOfferer(AiSoundOfferer offerer);
void OfferAiSounds(AiSoundListenerBase& listener, tl_int8 type);

}  // namespace NS_ZARN
