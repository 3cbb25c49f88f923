#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/VoiceChat.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLiveSession.h"

namespace wl_voice_test {

using TLWL::WLRefHandle;
using TLWLD::Xbox360VoiceChat;

class VoiceChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XLiveLocalReset();
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
    // Every test begins as user 0 with sign-in status 2, the status under which the privilege
    // flags decide who may talk.
    prefs.ints["User.UserIndex"] = 0;
    prefs.ints["User.SigninStatus"] = 2;
    TLWLD::SetCurrentUserRegistry(&prefs);
  }
  void TearDown() override {
    // The registry pointer refers to prefs, a member of this fixture, so it is cleared while prefs
    // still exists.
    TLWLD::SetCurrentUserRegistry(nullptr);
    TLWLD::StopPlayerDataManager();
    TLWLD::SetOnlineIDDataManagerFactory(nullptr);
    TLWLD::SetLivePlayerDataClass(nullptr);
    XLiveLocalReset();
  }
  // A userId of 0 leaves the player data without an online id, which AddTalker refuses; otherwise
  // the 8 raw bytes of the number become the id.
  WLRefHandle Member(tl_uint64 userId, bool local = false) {
    auto* data = new (alignof(TLWLD::Xbox360LivePlayerData), TLWLD::GetMiddlewareHeap()) TLWLD::Xbox360LivePlayerData();
    if (userId) {
      TLWL::WLOnlineIdDataRef id;
      TLWLD::GetPlayerDataManager()->GetOrCreateOnlineId(id, &userId, 8, "m");
      data->SetOnlineId(id);
    }
    if (local) data->MarkLocal();
    return WLRefHandle::ConstructFromObject(data);
  }
  static TLWLD::WLSocketDescriptor Socket(tl_int32 kind) {
    TLWLD::WLSocketDescriptor d;
    d.id = 3;
    d.kind = kind;
    d.port = 10004;
    return d;
  }
  sessiontest::Preferences prefs;
  // Only the address is used, as the session's key.
  int key = 0;
};

TEST_F(VoiceChatTest, WithTheSwitchOffEverythingAnswersAtOnce) {
  Xbox360VoiceChat voice;  // the configuration's flag is off
  EXPECT_FALSE(voice.IsEnabled());
  EXPECT_FALSE(voice.RegisterSession(&key, Socket(TLWLD::WLSocketDescriptor::kKindVoiceData)));
  EXPECT_FALSE(voice.AddTalker(&key, Member(5)));
  // Unregistering succeeds even though nothing was registered, so shutdown code need not ask
  // whether voice is enabled.
  EXPECT_TRUE(voice.UnregisterSession(&key));
  voice.UpdateVoice();
  EXPECT_EQ(voice.GetState(), Xbox360VoiceChat::kIdle);
  EXPECT_FALSE(voice.IsStarted());
  EXPECT_EQ(voice.GetSessionCount(), 0u);
  EXPECT_FALSE(voice.IsTalkerRegistered(&key, Member(5)));
}

TEST_F(VoiceChatTest, SessionsAndTalkersUnderThePrivilegeRules) {
  Xbox360VoiceChat voice(true);
  EXPECT_FALSE(voice.RegisterSession(&key, Socket(TLWLD::WLSocketDescriptor::kKindDatagram)));
  ASSERT_TRUE(voice.RegisterSession(&key, Socket(TLWLD::WLSocketDescriptor::kKindVoiceData)));
  // Registering the same key again succeeds without a second record: the count stays 1.
  EXPECT_TRUE(voice.RegisterSession(&key, Socket(TLWLD::WLSocketDescriptor::kKindVoiceData)));
  EXPECT_EQ(voice.GetSessionCount(), 1u);

  EXPECT_TRUE(voice.AddTalker(&key, Member(9, true)));  // the local player: accepted, not added
  EXPECT_EQ(voice.GetMemberCount(&key), 0u);
  EXPECT_FALSE(voice.AddTalker(&key, Member(0)));  // no platform user id
  // Online, no communications privilege, friends only: a friend only.
  prefs.flags["User.Privilege.Communications"] = false;
  prefs.flags["User.Privilege.CommunicationsFriendsOnly"] = true;
  const XUID buddy = 0x31;
  ASSERT_EQ(XLiveLocalSetFriends(0, &buddy, 1), ERROR_SUCCESS);
  EXPECT_FALSE(voice.AddTalker(&key, Member(0x30)));
  EXPECT_TRUE(voice.AddTalker(&key, Member(0x31)));
  // Communications allowed: anyone.
  prefs.flags["User.Privilege.Communications"] = true;
  EXPECT_TRUE(voice.AddTalker(&key, Member(0x32)));
  // Neither privilege: refused; signed in locally (1): everyone with an id.
  prefs.flags["User.Privilege.Communications"] = false;
  prefs.flags["User.Privilege.CommunicationsFriendsOnly"] = false;
  EXPECT_FALSE(voice.AddTalker(&key, Member(0x33)));
  // With status 1 neither flag is looked at: 0x34 is accepted although both are still false.
  prefs.ints["User.SigninStatus"] = 1;
  EXPECT_TRUE(voice.AddTalker(&key, Member(0x34)));
  prefs.ints["User.SigninStatus"] = 0;
  EXPECT_FALSE(voice.AddTalker(&key, Member(0x35)));
  // Accepted so far: 0x31, 0x32 and 0x34. The refused ones and the local player take no place.
  EXPECT_EQ(voice.GetMemberCount(&key), 3u);
  // A record holds 16 members at most.
  prefs.ints["User.SigninStatus"] = 1;
  std::vector<WLRefHandle> members;
  // 3 members plus these 13 make 16, so 0x200 would be the seventeenth and is refused.
  for (tl_uint64 i = 0; i < 13; ++i) {
    members.push_back(Member(0x100 + i));
    EXPECT_TRUE(voice.AddTalker(&key, members.back()));
  }
  EXPECT_FALSE(voice.AddTalker(&key, Member(0x200)));
  voice.RemoveTalker(&key, members.front());
  EXPECT_EQ(voice.GetMemberCount(&key), 15u);
  // The worker starts for a registered session and stops with the voice chat.
  voice.UpdateVoice();
  EXPECT_EQ(voice.GetState(), Xbox360VoiceChat::kWorkerStarted);
  EXPECT_TRUE(voice.UnregisterSession(&key));
  EXPECT_EQ(voice.GetSessionCount(), 0u);
}

TEST_F(VoiceChatTest, ReceivedBuffersSplitIntoWholePackets) {
  Xbox360VoiceChat voice(true);
  // A packet is one leading byte, a length of two bytes with the low byte first, then the payload.
  // In {0, 2, 0, 9, 9, 1, 1, 0, 7} the first takes 3 + 2 bytes and the second 3 + 1, which gives
  // two packets.
  struct Case {
    const char* what;
    std::vector<tl_uint8> bytes;
    tl_uint32 packets;
  } cases[] = {
      {"two bytes", {0, 1}, 0},
      {"empty packet", {0, 0, 0}, 1},
      {"two packets", {0, 2, 0, 9, 9, 1, 1, 0, 7}, 2},
      {"length beyond the rest", {0, 2, 0, 9, 9, 1, 9, 0, 7}, 1},
      {"huge length", {0, 0xFF, 0xFF, 1}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(voice.ReceiveBuffer(5, c.bytes.data(), static_cast<tl_uint32>(c.bytes.size())), c.packets) << c.what;
  }
}

}  // namespace wl_voice_test
