/*
 * Recognises swing and twist gestures in four motion channels. Each Update adds a frame to a ring
 * buffer, FindRuns cuts the whole buffer into runs again, and Classify turns those runs into a
 * gesture type, but only while recognition is active. Classify depends on FindRuns having just
 * filled the run tables. FindRuns also copies each run's peak back into the frames, where
 * DrawDebug picks it up.
 */
#include "Source/Input/ZarnSixaxis.h"

#include <cmath>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/PadMan.h"
#include "Source/Input/PadQuery.h"

namespace NS_ZARN {

namespace {

// Samples below this magnitude (after the gain) count as still.
constexpr float kStill = 0.1f;
// The smallest peak that makes a gesture.
constexpr float kGesturePeak = 0.16f;
// The menu-state bits that do not hold recognition back.
constexpr tl_uint32 kIgnoredMenuStates = (1u << 7) | (1u << 11) | (1u << 31);
constexpr tl_int32 kGestureButton = 46;

// Returns exactly 1, 0 or -1, so runs can be compared by sign with plain float equality.
float SignClass(float sample) { return sample > 0.0f ? 1.0f : sample < 0.0f ? -1.0f : 0.0f; }

// The movement entries of one channel, newest first.
struct Entries {
  float peak[ZarnSixaxis::kFrames + 1] = {};
  tl_int32 position[ZarnSixaxis::kFrames + 1] = {};
  tl_int32 count = 0;
  bool stillFirst = false;  // entry 0 is the still run
  float maxPeak = 0.0f;
  float maxMag = 0.0f;

  // Entries past the end read as 0, which passes no gesture threshold, so callers need not check
  // the count.
  float At(tl_int32 i) const { return i < count ? peak[i] : 0.0f; }
  // The newest three frames were still and the fourth was moving.
  bool Qualifies() const { return count > 0 && stillFirst && position[0] == 3; }
};

// Entry 0 is the still run, so entries 1 and 2 are the two newest movements, and one of them must
// hold the strongest peak. Peaks of -0.2 then 0.5, newest first, give the positive type. The
// equality test works because maxPeak is a copy of one of the peaks.
tl_int32 SwingType(const Entries& e, tl_int32 negative, tl_int32 positive) {
  if (e.count > 5) return ZarnSixaxis::kTooManyRuns;
  if (e.maxPeak == e.At(1) || e.maxPeak == e.At(2)) return e.maxPeak <= 0.0f ? negative : positive;
  return ZarnSixaxis::kNone;
}

tl_int32 TwistType(float newer, float older) {
  if (newer > kGesturePeak && older < -kGesturePeak) return ZarnSixaxis::kChannel3PositiveAfterNegative;
  if (newer < -kGesturePeak && older > kGesturePeak) return ZarnSixaxis::kChannel3NegativeAfterPositive;
  return ZarnSixaxis::kNone;
}

}  // namespace

ZarnSixaxis::ZarnSixaxis() {}

// The menu items hold pointers to this object's members, so they have to leave the menu with it.
ZarnSixaxis::~ZarnSixaxis() { DbgMenuRemoveOwned(debugNode_); }

void ZarnSixaxis::RegisterDebugMenu(DbgMenuNode* parent) {
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(parent, u"Sixaxis");
  if (!node) return;
  debugNode_ = node;
  DbgMenuAddOwned(node, new DbgMenuTweaker_Bool<0>(u"【%s】<EnableDbgDraw", &debugDraw_, 1));
  DbgMenuAddOwned(node, new DbgMenuStaticValLabel<tl_int32>(u"《%d》<GestureType", &gestureType_));
  DbgMenuAddOwned(node, new DbgMenuStaticValLabel<bool>(u"《%d》<IsInputEnable", &recognising_));
  for (float& gain : boundMul_)
    DbgMenuAddOwned(node, new DbgMenuTweaker<float>(&gain, u"【%0.3f】<BoundMulVal", 0.0f, 2.0f, 0.01f, 0, 1.0f));
}

void ZarnSixaxis::Update(bool recognise) {
  PadDevice* device = PadMan::GetDevice(PadMan::GetUserSlot());
  if (!device) return;
  // 1: the newest frame.
  const Frame prev = history_[cursor_];
  // The cursor steps backwards, so position 0 is the newest frame and higher positions are older.
  // Adding kFrames - 1 instead of subtracting 1 keeps the index from going negative.
  cursor_ = (cursor_ + kFrames - 1) % kFrames;
  Frame& now = history_[cursor_];
  for (tl_int32 c = 0; c < kChannels; ++c) {
    const float a = device->GetAnalog(kFirstAnalog + c);
    now.value[c] = a;
    now.delta[c] = a - prev.value[c];
  }
  // 2: recognition; switching it on flattens the history to the newest values.
  const TLUID::InputDevice* input = device->GetInputDevice();
  const bool button = input && input->GetPublished().GetBit(kGestureButton);
  const bool active = recognise && button && (PadQuery::GetMenuStateFlags() & ~kIgnoredMenuStates) == 0;
  // Flattening makes every delta 0, so movement made before recognition was switched on cannot
  // complete a gesture afterwards.
  if (active && !recognising_) {
    for (Frame& f : history_) {
      for (tl_int32 c = 0; c < kChannels; ++c) {
        f.value[c] = now.value[c];
        f.delta[c] = 0.0f;
      }
    }
  }
  recognising_ = active;
  // 3-4: the runs, then the gesture.
  FindRuns();
  // Reset on each update that has a device, so a gesture type does not carry over to the next one.
  // The runs above are found even when recognition is off, which keeps the debug graphs current.
  gestureType_ = kNone;
  if (!recognising_) return;
  Classify();
}

void ZarnSixaxis::FindRuns() {
  for (tl_int32 c = 0; c < kChannels; ++c) {
    tl_int32 count = 0;
    for (tl_int32 pos = 0; pos < kFrames; ++pos) {
      // The gain comes before the stillness test, so it also sets a channel's sensitivity: with
      // the default gains a change of 0.08 on channel 0 becomes 0.104 and counts as movement,
      // while 0.14 on channel 3 becomes 0.098 and counts as still.
      float sample = GetFrame(pos).delta[c] * boundMul_[c];
      if (std::fabs(sample) < kStill) sample = 0.0f;
      const float sign = SignClass(sample);
      if (count == 0 || runs_[c][count - 1].sign != sign) {
        // Each run covers at least one frame, so even a sign change on every frame fits the
        // kFrames slots.
        runs_[c][count++] = Run{sample, 1, sign};
      } else {
        Run& run = runs_[c][count - 1];
        ++run.length;
        if (std::fabs(sample) > std::fabs(run.peak)) run.peak = sample;
      }
    }
    runCount_[c] = count;
    tl_int32 pos = 0;
    // The run lengths add up to kFrames, so this rewrites runPeak in every frame of the history.
    for (tl_int32 r = 0; r < count; ++r)
      for (tl_int32 i = 0; i < runs_[c][r].length; ++i, ++pos)
        history_[(cursor_ + pos) % kFrames].runPeak[c] = runs_[c][r].peak;
  }
}

void ZarnSixaxis::Classify() {
  Entries e[kChannels];
  for (tl_int32 c = 0; c < kChannels; ++c) {
    Entries& ch = e[c];
    tl_int32 total = 0;
    for (tl_int32 r = 0; r < runCount_[c]; ++r) {
      const Run& run = runs_[c][r];
      total += run.length;
      if (run.sign == 0.0f) {
        // Pauses of one or two frames are skipped, but total has already counted them. A longer
        // pause is kept as entry 0 if it is the newest run; after any entry it ends the search, so
        // only the latest movement is classified.
        if (run.length <= 2) continue;
        if (ch.count > 0) break;
        ch.peak[0] = 0.0f;
        ch.position[0] = total;
        ch.count = 1;
        ch.stillFirst = true;
        continue;
      }
      ch.peak[ch.count] = run.peak;
      ch.position[ch.count] = total;
      ++ch.count;
      // The strict comparison keeps the newer of two equally strong peaks.
      if (std::fabs(run.peak) > ch.maxMag) {
        ch.maxMag = std::fabs(run.peak);
        ch.maxPeak = run.peak;
      }
    }
  }
  // The channel must have exactly three still frames at the newest end, so the same movement no
  // longer qualifies one frame later. It must also be at least as strong as all the others,
  // including channel 2, which has no gesture of its own but can still block one. On a tie, the
  // order of the tests below decides.
  auto strongest = [&](tl_int32 c) {
    if (!e[c].Qualifies() || e[c].maxMag < kGesturePeak) return false;
    for (tl_int32 o = 0; o < kChannels; ++o)
      if (e[c].maxMag < e[o].maxMag) return false;
    return true;
  };
  if (strongest(0)) {
    gestureType_ = SwingType(e[0], kSwing0Negative, kSwing0Positive);
  } else if (strongest(1)) {
    gestureType_ = SwingType(e[1], kSwing1Negative, kSwing1Positive);
  } else if (strongest(3)) {
    const Entries& ch = e[3];
    if (ch.count >= 6) {
      gestureType_ = kTooManyRuns;
    } else if (std::fabs(ch.At(1)) >= kGesturePeak) {
      gestureType_ = TwistType(ch.At(1), ch.At(2));
    } else {
      // A weak newest movement is passed over and the two before it are compared: peaks of 0.12,
      // 0.3 and -0.4, newest first, give kChannel3PositiveAfterNegative.
      gestureType_ = TwistType(ch.At(2), ch.At(3));
    }
  }
}

void ZarnSixaxis::DrawDebug(EzDrawLink* drawer) const {
  if (!debugDraw_ || !drawer) return;
  drawer->SetPrimaryColor(0.0f, 0.5f, 0.5f, 1.0f);
  for (tl_int32 c = 0; c < kChannels; ++c) {
    const float base = 128.0f * static_cast<float>(c + 1);
    drawer->DrawLine2D(128.0f, base, 960.0f, base);
    drawer->DrawLine2D(128.0f, base - 48.0f, 128.0f, base + 48.0f);
  }
  // These two lines mark the gesture threshold around channel 1's base line in the run-peak graph:
  // 256 plus and minus 0.16 * 240 = 38.4.
  drawer->DrawLine2D(704.0f, 217.6f, 960.0f, 217.6f);
  drawer->DrawLine2D(704.0f, 294.4f, 960.0f, 294.4f);
  static const float kColours[kChannels][3] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.5f},
                                               {0.5f, 0.5f, 0.0f}};
  // 32 points make 31 steps, so each graph is 256 wide. Value, delta and run peak stand side by
  // side, 288 apart, with the newest frame at the left.
  const float step = 256.0f / 31.0f;
  for (tl_int32 c = 0; c < kChannels; ++c) {
    drawer->SetPrimaryColor(kColours[c][0], kColours[c][1], kColours[c][2], 1.0f);
    const float base = 128.0f * static_cast<float>(c + 1);
    for (tl_int32 pos = 0; pos + 1 < kFrames; ++pos) {
      const Frame& a = GetFrame(pos);
      const Frame& b = GetFrame(pos + 1);
      const float x0 = 128.0f + step * static_cast<float>(pos);
      const float x1 = x0 + step;
      drawer->DrawLine2D(x0, base - a.value[c] * 48.0f, x1, base - b.value[c] * 48.0f);
      drawer->DrawLine2D(x0 + 288.0f, base - a.delta[c] * 48.0f, x1 + 288.0f, base - b.delta[c] * 48.0f);
      drawer->DrawLine2D(x0 + 576.0f, base - a.runPeak[c] * 240.0f, x1 + 576.0f, base - b.runPeak[c] * 240.0f);
    }
  }
}

}  // namespace NS_ZARN
