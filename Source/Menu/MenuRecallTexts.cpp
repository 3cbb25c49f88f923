/*
 * Runs each channel as a small ring: head marks the shown text, a push writes behind it, and
 * Update counts frames and calls Advance to move on. An empty string marks an unused buffer, so
 * emptiness alone decides whether a channel is idle or a text is waiting.
 */
#include "Source/Menu/MenuRecallTexts.h"

namespace NS_ZARN {

namespace {
// Wraps round the ring: 0 gives 1, 1 gives 2, and 2 gives 0.
tl_int16 NextOf(tl_int32 i) { return static_cast<tl_int16>((i + 1) % RecallChannel::kTexts); }
}  // namespace

void RecallChannel::Clear() {
  head = 0;
  for (tl_int32 i = 0; i < kTexts; ++i) {
    texts[i].clear();
    isNew[i] = 0;
  }
  frameCount = 0;
}

bool RecallChannel::IsEmpty() const {
  for (const TLString& text : texts) {
    if (!text.empty()) return false;
  }
  return true;
}

void RecallTexts::ClearAll() {
  for (RecallChannel& channel : channels_) channel.Clear();
}

bool RecallTexts::IsChannelEmpty(tl_int32 index) const {
  return index < 0 || index >= kChannels || channels_[index].IsEmpty();
}

void RecallTexts::Advance(tl_int32 index) {
  RecallChannel* channel = GetChannel(index);
  if (!channel) return;
  // Emptied before the head moves, or the old text would appear again when the ring comes round
  // and IsEmpty would never turn true.
  channel->texts[channel->head].clear();
  channel->head = NextOf(channel->head);
  channel->frameCount = 0;
}

void RecallTexts::Update(tl_int32 frameLimit) {
  for (tl_int32 index = 0; index < kChannels; ++index) {
    RecallChannel& channel = channels_[index];
    if (channel.texts[channel.head].empty()) continue;
    ++channel.frameCount;
    // With a limit of 3 and nothing waiting, the text leaves on its third counted update.
    if (channel.frameCount >= frameLimit || !channel.texts[NextOf(channel.head)].empty()) Advance(index);
  }
}

bool RecallTexts::PushRotatingText3(tl_int32 index, const tl_wchar* text) {
  RecallChannel* channel = GetChannel(index);
  if (!channel) return false;
  // An empty channel starts over at its first text, which it shows first; otherwise the
  // text waits in the buffer after the shown one, replacing what waited there.
  tl_int16 slot = 0;
  if (channel->IsEmpty()) {
    channel->head = 0;
  } else {
    slot = NextOf(channel->head);
  }
  channel->texts[slot] = text ? text : u"";
  channel->isNew[slot] = 1;
  return true;
}

}  // namespace NS_ZARN
