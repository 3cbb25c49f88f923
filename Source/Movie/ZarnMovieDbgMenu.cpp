// The movie's debug page "Movie".
#include <cmath>
#include <string>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Movie/ZarnMovie.h"

namespace NS_ZARN {

namespace {

// Codes that tell the two shared callbacks which line of the page they serve. kState, kPlayTime
// and kMute are display only: DbgDraw prints them and DbgUpdate lets them fall to its default.
enum : tl_int32 {
  kSelect = -1,
  kState = 0,
  kPlayTime = 1,
  kMute = 2,
  kStopRequest = 100,
  kPreviewScale = 1000,
  kReload = 10000,
};

bool Has(const DbgMenuInput& input, tl_uint32 flag) { return (input.flags & flag) != 0; }

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

// The page's items hold a raw pointer to this movie, so they have to go before the object does;
// otherwise the menu could call DbgUpdate and DbgDraw on freed memory.
ZarnMovie::~ZarnMovie() { RemoveDebugMenu(); }

void ZarnMovie::BuildDebugMenu(DbgMenuNode* parent) {
  // An existing debugNode_ makes a second call do nothing, so the page isn't added twice.
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"Movie");
  for (tl_int32 item : {kSelect, kState, kPlayTime, kMute, kStopRequest, kPreviewScale, kReload}) {
    AddDbgMenuCallbackItem<ZarnMovie>(debugNode_, this, &ZarnMovie::DbgUpdate, &ZarnMovie::DbgDraw, item);
  }
}

void ZarnMovie::RemoveDebugMenu() { DbgMenuRemoveOwned(debugNode_); }

void ZarnMovie::DbgUpdate(ZarnMovie* m, const DbgMenuInput& input, tl_int32 item) {
  switch (item) {
    case kSelect: {
      const tl_int32 count = static_cast<tl_int32>(m->list_.GetCount());
      // Reset wins over a step in the same input, and Decide is tested afterwards, so it acts on
      // the index just chosen.
      if (Has(input, DbgMenuInput::kReset)) {
        m->debugIndex_ = 0;
      } else if (count > 0 && Has(input, DbgMenuInput::kIncrease)) {
        m->debugIndex_ = (m->debugIndex_ + 1) % count;
      } else if (count > 0 && Has(input, DbgMenuInput::kDecrease)) {
        // Adding count first keeps the operand of % from going negative: with 5 entries, index 0
        // gives (0 + 5 - 1) % 5 = 4, the last one.
        m->debugIndex_ = (m->debugIndex_ + count - 1) % count;
      }
      if (!Has(input, DbgMenuInput::kDecide)) break;
      if (m->IsPlayingOrPreparing()) {
        m->Stop();
      } else if (m->debugIndex_ < count) {
        m->PlayById(m->list_.GetEntry(static_cast<tl_uint32>(m->debugIndex_)).id, 1280.0f, 720.0f, false, 1);
      }
      break;
    }
    case kStopRequest:
      if (Has(input, DbgMenuInput::kDecide)) m->Stop();
      break;
    case kPreviewScale: {
      tl_float32 scale = m->previewScale_;
      if (Has(input, DbgMenuInput::kIncrease)) scale += 0.01f;
      if (Has(input, DbgMenuInput::kDecrease)) scale -= 0.01f;
      m->previewScale_ = scale < 0.0f ? 0.0f : scale > 1.0f ? 1.0f : scale;
      break;
    }
    case kReload:
      // Compares against the whole mask, where Has would be content with a single one of its bits.
      if ((input.flags & DbgMenuInput::kHeldDecide) == DbgMenuInput::kHeldDecide) m->RequestListReload();
      break;
    default: break;
  }
}

void ZarnMovie::DbgDraw(ZarnMovie* m, DbgMenuDraw& draw, tl_int32 item) {
  switch (item) {
    case kSelect: {
      const tl_int32 count = static_cast<tl_int32>(m->list_.GetCount());
      // There is no entry for an index past the end, as with an empty list; the line then shows id
      // -1 and an empty name.
      const ZarnMovieEntry* entry =
          m->debugIndex_ < count ? &m->list_.GetEntry(static_cast<tl_uint32>(m->debugIndex_)) : nullptr;
      const std::u16string name = entry ? Wide(entry->name) : std::u16string();
      draw.PrintLineF(m->IsPlaying() ? u"※Push【○】Stop [%d(%d):%s]" : u"※Push【○】Play [%d(%d):%s]", m->debugIndex_,
                      entry ? entry->id : -1, name.c_str());
      break;
    }
    case kState:
      draw.PrintLineF(u"《%d[%d:%d]》<MOVIE_STATE", static_cast<tl_int32>(m->seenState_), m->startPending_ ? 1 : 0,
                      m->playing_ ? 1 : 0);
      break;
    case kPlayTime: draw.PrintLineF(u"《%0.3f》[sec]<PlayTime", static_cast<double>(m->position_)); break;
    case kMute: draw.PrintLineF(u"《%d》<IsOtherSoundMute", m->muteOtherSound_ ? 1 : 0); break;
    case kStopRequest: draw.PrintLine(u"※Push【○】StopRequest"); break;
    case kPreviewScale:
      draw.PrintLineF(u"【%0.3f】<PreviewScale", static_cast<double>(m->previewScale_));
      // Steps of 0.01 are not exact in binary, so a scale stepped down near zero can leave a tiny
      // remainder; the 0.0001 limit treats that as off.
      if (m->previewScale_ > 0.0001f && m->entity_) m->links_->DrawPreview(m->entity_, m->previewScale_);
      break;
    case kReload: draw.PrintLine(u"※Push【□+○】デバッグmovtaeリロード"); break;
    default: draw.PrintLine(u"unknown"); break;
  }
}

}  // namespace NS_ZARN
