// The event manager's links in the world: the party's member count from the game
// manager's party, the menu manager's state flags, and the scripts' point sounds played,
// asked after and stopped through the world's sound backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/EventWorld/EventManWorldLinks.h"
#include "Source/EventWorld/EventWorldMethodLinks.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace {

using namespace NS_ZARN;

// A cue's state comes from one list: any non-zero cue plays until Stop records it, even one this
// backend never handed out.
class RecordingSound : public WorldSoundBackend {
 public:
  WorldSoundHandle CreateSoundForMapEvent(const MapPointParam*, tl_int32, tl_int32) override { return {}; }
  void Play(const WorldSoundHandle&) override {}
  // Every call is kept, repeats and cue 0 included, so comparing the whole list also shows which
  // stops never got here.
  void Stop(const WorldSoundHandle& s) override { stopped.push_back(s.cue); }
  void Pause(const WorldSoundHandle&) override {}
  void Resume(const WorldSoundHandle&) override {}
  bool HasStarted(const WorldSoundHandle& s) override { return s.cue != 0; }
  bool IsStopped(const WorldSoundHandle& s) override { return IsStoppedCue(s.cue); }
  // Cue 0 is neither playing nor, until something stops it, stopped, so this is not simply the
  // opposite of IsStopped.
  bool IsPlaying(const WorldSoundHandle& s) override { return s.cue != 0 && !IsStoppedCue(s.cue); }
  void SetEmitterOctreeFlag(tl_int32) override {}
  WorldSoundHandle PlaySoundIdWithEmitter(const char* cueName, const Vec4& at) override {
    played.push_back(cueName);
    heights.push_back(at.y);
    // Cues count up from 7: the first sound gets 7, the next 8, and none gets 0, which stands for
    // no sound.
    return WorldSoundHandle{next++, 500};
  }
  bool IsStoppedCue(tl_uint32 cue) const {
    for (tl_uint32 c : stopped) {
      if (c == cue) return true;
    }
    return false;
  }
  std::vector<std::string> played;
  std::vector<float> heights;
  std::vector<tl_uint32> stopped;
  tl_uint32 next = 7;
};

TEST(EventManWorldLinks, PartyAndMenuFlagsComeFromTheirManagers) {
  // The same links object is used before, during and after the managers' lifetimes, so its answers
  // have to follow whichever manager exists at the time of the call.
  EventManLinks& links = GetEventManWorldLinks();
  EXPECT_EQ(0, links.GetPartySize());  // no game manager
  EXPECT_EQ(0u, links.GetMenuStateFlags());
  GameMan::Create();
  PartyMemberInfo party;
  // The party lives on this test's stack and is only lent to the game manager, hence the pointer
  // is cleared again before Destroy.
  GameMan::GetInstance()->partyMemberInfo = &party;
  // An attached party without members counts 0, the same answer as having no game manager.
  EXPECT_EQ(0, links.GetPartySize());
  ASSERT_TRUE(party.AddMember(3, 0, PartyMemberInfo::kLocal, -1, -1, 0, 4, false));
  ASSERT_TRUE(party.AddMember(4, 0, PartyMemberInfo::kLocal, -1, -1, 0, 4, false));
  EXPECT_EQ(2, links.GetPartySize());
  GameMan::GetInstance()->partyMemberInfo = nullptr;
  GameMan::Destroy();
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(nullptr, menu);
  // Compared with the menu's own value rather than 0, so the test does not depend on which flags a
  // new menu manager starts with.
  EXPECT_EQ(menu->GetMenuStateFlags(), links.GetMenuStateFlags());
  menu->SetState(8, 7);  // a menu asked for: a state flag rises
  // Without this check, links that answered 0 throughout could still pass the comparison that
  // follows.
  EXPECT_NE(0u, menu->GetMenuStateFlags());
  EXPECT_EQ(menu->GetMenuStateFlags(), links.GetMenuStateFlags());
  DestroyMenuManagers();
}

TEST(EventManWorldLinks, PointSoundsPlayAnswerAndStopByTheirCue) {
  RecordingSound sound;
  WorldSoundBackend* before = GetWorldSoundBackend();
  SetWorldSoundBackend(&sound);
  EventManLinks& man = GetEventManWorldLinks();
  const tl_uint32 cue = GetEventWorldMethodLinks().PlaySoundAt(5, 1234, Vec4{1.0f, 2.0f, 3.0f, 1.0f});
  EXPECT_EQ(7u, cue);
  ASSERT_EQ(1u, sound.played.size());
  // The height is the y of the position passed in, 2 out of (1, 2, 3).
  EXPECT_EQ(2.0f, sound.heights[0]);
  EXPECT_TRUE(man.IsCuePlaying(cue));
  EXPECT_FALSE(man.IsCuePlaying(0));
  man.StopCue(cue);
  man.StopCue(0);  // no cue: nothing to stop
  // Exactly one entry: the stop of cue 0 must be dropped before it reaches the backend.
  EXPECT_EQ(std::vector<tl_uint32>{cue}, sound.stopped);
  EXPECT_FALSE(man.IsCuePlaying(cue));
  SetWorldSoundBackend(nullptr);
  // With no backend installed nothing can play, and the caller gets cue 0.
  EXPECT_EQ(0u, GetEventWorldMethodLinks().PlaySoundAt(5, 1234, Vec4{}));
  EXPECT_FALSE(man.IsCuePlaying(cue));
  // The backend pointer is global and the recorder a local, so the earlier backend goes back in
  // for later tests.
  SetWorldSoundBackend(before);
}

}  // namespace
