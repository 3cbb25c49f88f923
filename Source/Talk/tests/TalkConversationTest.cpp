// Conversations, talk units and talk queries over fake characters, rows and menus; and
// one talk script assembled by the project's own assembler running on the real VaRerez
// machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "Source/Event/NpcTalkIns.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Event/VaRerezTalkEvent.h"
#include "Source/Field/WorldRes.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Res/VaRerez/EsdResCap.h"
#include "Source/Talk/TalkServices.h"
#include "Source/Talk/VaRerezTalkEnv.h"
#include "Source/Talk/WorldTalkManImpl.h"
#include "tools/varerezasm/VaRerezAssembler.h"

namespace talkconversationtest {
namespace {

using namespace NS_ZARN;
using VaRerez::VaRerezEnvironmentQueryImpl;
using VaRerez::VaRerezValue;

// Formatted by "t%06d" this id gives the script name t001234, which the block tests below look up
// by its full name.
constexpr tl_int32 kNpc = 1234;
// Thirty updates make one second. The float sum of these steps need not land exactly on a whole
// second, so many frame counts below stay a frame clear of the limit: 89 frames (2.97 s) are still
// inside a 3 s page and 91 frames (3.03 s) are past it.
constexpr tl_float32 kDt = 1.0f / 30.0f;

struct Vec {
  tl_float32 v[3] = {0, 0, 0};
};

// The characters, rows, sound and flags a conversation reaches.
struct FakeTalkWorld : TalkInsLink, TalkFlagLink, TalkEnvWorld, TalkMenuLink {
  std::map<tl_int32, TalkParamRow> rows;
  std::map<tl_int32, bool> eventFlags;
  bool sound = false;
  bool voiceStopped = false;
  // Starts at 1 because PlayVoice answers 0 for a voice the sound refuses, so 0 must not come up
  // as a real handle.
  tl_uint64 nextVoice = 1;
  std::vector<tl_int32> voices;
  // Voice ids the sound refuses (no handle), and those whose cue the banks lack (a handle
  // that never plays and soon stops).
  std::set<tl_int32> unplayable, silent;
  int silentAsks = -1;  // -1: the voice playing is not such a cue
  bool npcPresent = true, playerPresent = true;
  Vec npcPos, npcFront{{0, 0, 1}}, playerPos{{0, 0, 2}}, playerFront{{0, 0, -1}};
  bool facing = false;
  std::vector<std::string> anims;
  bool animPlaying = false;
  bool hostile = false;
  bool controllerTalking = false;
  // A negative distance stands for no hostile near: GetNearestHostileDistance then returns false,
  // though it still writes the value.
  tl_float32 hostileDistance = -1.0f;
  tl_int32 npcHp = 100, npcMaxHp = 100, playerHp = 80, playerMaxHp = 100;
  // The two accessors index this directly, so a caller has to keep to 0 to 499. The query case
  // that asks for state 500 expects the answer 0 from the environment's own range check.
  tl_int32 menuStates[500] = {};
  tl_uint32 menuFlags = 0;
  tl_int32 talkMessage = -1;
  tl_int32 messageRequests = 0;

  // The links are global pointers, so the fake has to exist before a conversation or query reaches
  // for the world, and just one should live at a time: a second one would replace the first in all
  // four links.
  FakeTalkWorld() {
    TalkLinks::SetTalkIns(this);
    TalkLinks::SetFlags(this);
    TalkLinks::SetMenu(this);
    TalkEnvLinks::SetWorld(this);
  }
  // Setting the links back to null keeps the next test from reaching a destroyed fake. Whatever
  // still talks through them, such as a manager with live units, has to be gone by now.
  ~FakeTalkWorld() override {
    TalkLinks::SetTalkIns(nullptr);
    TalkLinks::SetFlags(nullptr);
    TalkLinks::SetMenu(nullptr);
    TalkEnvLinks::SetWorld(nullptr);
  }
  // The voice id is the row id, so a test silences the page of row 1000 by putting 1000 into
  // silent or unplayable. A second call with the same id replaces the row. Fields without a
  // parameter here, such as loopMotion, keep their defaults until a test sets them in rows
  // directly.
  void Row(tl_int32 id, tl_int32 message, tl_int32 motion = -1, tl_int32 passFlag = -1, tl_int32 returnRow = -1) {
    TalkParamRow row;
    row.messageId = message;
    row.voiceId = id;
    row.motionId = motion;
    row.passFlag = passFlag;
    row.returnRowId = returnRow;
    rows[id] = row;
  }

  // TalkInsLink
  bool GetTalkParam(tl_int32 id, TalkParamRow* row) override {
    // A missing row returns false and leaves the output untouched. Conversations rely on such gaps
    // to end: with rows 1000 to 1002 present, the step to 1003 finds nothing.
    const auto it = rows.find(id);
    if (it == rows.end()) return false;
    *row = it->second;
    return true;
  }
  bool IsSoundAvailable() override { return sound; }
  tl_uint64 PlayVoice(tl_int32 id, const tl_float32 (&)[3]) override {
    voices.push_back(id);
    // A new voice starts unstopped. A test that ended one page's voice by setting voiceStopped
    // must therefore set it again to end the voice of the next page.
    voiceStopped = false;
    if (unplayable.count(id)) return 0;
    silentAsks = silent.count(id) ? 0 : -1;
    return nextVoice++;
  }
  void StopVoice(tl_uint64) override {}
  // A cue the banks lack is not stopped while its creation is pending (two asks), then it
  // is; it never plays.
  bool IsVoiceStopped(tl_uint64) override {
    // The count starts at 0 when the silent cue is played, so the first two asks count to 1 and 2
    // and answer false, and the third counts to 3 and answers true.
    if (silentAsks >= 0) return ++silentAsks > 2;
    return voiceStopped;
  }
  bool IsVoicePlaying(tl_uint64) override { return silentAsks < 0 && !voiceStopped; }
  void MoveVoice(tl_uint64, const tl_float32 (&)[3]) override {}
  bool GetVoicePoint(tl_int32, tl_float32 (&at)[3]) override {
    if (!npcPresent) return false;
    for (int i = 0; i < 3; ++i) at[i] = npcPos.v[i];
    return true;
  }
  bool GetNpcPlacement(tl_int32, tl_float32 (&p)[3], tl_float32 (&f)[3]) override {
    if (!npcPresent) return false;
    for (int i = 0; i < 3; ++i) p[i] = npcPos.v[i], f[i] = npcFront.v[i];
    return true;
  }
  bool GetPlayerPlacement(tl_float32 (&p)[3], tl_float32 (&f)[3]) override {
    if (!playerPresent) return false;
    for (int i = 0; i < 3; ++i) p[i] = playerPos.v[i], f[i] = playerFront.v[i];
    return true;
  }
  bool IsFacingPlayer(tl_int32) override { return facing; }
  void PlayEventAnim(tl_int32, tl_int32 id, bool loop) override {
    anims.push_back("play " + std::to_string(id) + (loop ? " loop" : ""));
    // The animation stays playing until StopEventAnim is called, as nothing here ends it by
    // itself. The text log keeps the order of starts and stops, for example "play 7000 loop" and
    // then "stop".
    animPlaying = true;
  }
  void StopEventAnim(tl_int32) override {
    anims.push_back("stop");
    animPlaying = false;
  }
  bool IsEventAnimPlaying(tl_int32) override { return animPlaying; }
  void DropTalkPartner(tl_int32) override {}
  bool IsHostileToPlayer(tl_int32) override { return hostile; }
  void SetControllerTalking(tl_int32, bool on) override { controllerTalking = on; }
  bool IsCharacterPresent(tl_int32) override { return npcPresent; }

  // TalkFlagLink
  bool GetEventFlag(tl_int32 f) const override {
    // Looks the flag up without inserting it, as a const method must; a flag that was never set
    // reads as false.
    const auto it = eventFlags.find(f);
    return it != eventFlags.end() && it->second;
  }
  void SetEventFlag(tl_int32 f, bool on) override { eventFlags[f] = on; }

  // TalkEnvWorld
  bool GetNearestHostileDistance(tl_int32, tl_float32* d) override {
    *d = hostileDistance;
    return hostileDistance >= 0.0f;
  }
  bool GetNpcHp(tl_int32, tl_int32* hp, tl_int32* maxHp) override {
    *hp = npcHp, *maxHp = npcMaxHp;
    return npcPresent;
  }
  bool GetPlayerHp(tl_int32* hp, tl_int32* maxHp) override {
    *hp = playerHp, *maxHp = playerMaxHp;
    return playerPresent;
  }
  bool GetNpcAiTargetPosition(tl_int32, tl_float32 (&)[3]) override { return false; }
  // Handle 77 is the player by convention of these tests: the attacker cases store it as a unit's
  // partnerHandle to mean that the player did the damage.
  bool IsPlayerHandle(tl_int32 h) override { return h == 77; }
  tl_int32 GetLocalPlayerChrType() override { return 0; }
  bool IsNpcInactive(tl_int32) override { return false; }
  bool IsNpcPresent(tl_int32) override { return npcPresent; }

  // TalkMenuLink
  tl_int32 GetMenuState(tl_int32 i) const override { return menuStates[i]; }
  void SetMenuState(tl_int32 i, tl_int32 v) override { menuStates[i] = v; }
  tl_uint32 GetMenuStateFlags() const override { return menuFlags; }
  bool IsMenuOrDialogOpen() const override { return false; }
  void SetTalkMsgId(tl_int32 id) override { talkMessage = id; }
  // Writes the same field as SetTalkMsgId but also counts the call, so a message that was
  // requested can be told from one that was merely set or cleared.
  void RequestTalkMessage(tl_int32 id) override {
    talkMessage = id;
    ++messageRequests;
  }
  void SetIconEnable(tl_uint8) override {}
  void SetTalkId(tl_int32) override {}
  void SetShopRange(tl_int32, tl_int32) override {}
  void OpenTalkMessageBox(tl_int32, tl_int32, tl_int32) override {}
  bool AddTalkListEntry(tl_int32, tl_int32) override { return true; }
  void ClearTalkList() override {}
  void PlayMovie(tl_int32, tl_int32) override {}
  void RequestSave(tl_int32, bool, tl_int32) override {}
  void SetDropRequest(tl_int32, tl_int32, tl_int32, tl_int32) override {}
  void PushMenuRequest(tl_int32) override {}
  void CloseMenusForMode(tl_int32) override {}
  void OpenBasicShop() override {}
  void OpenCustomShop(tl_int32, tl_int32) override {}
  void OpenMagicEquip() override {}
  void OpenWarpMenu(tl_int32) override {}
  void SelectTab(tl_int32, tl_int32) override {}
  void SetGeneralDialogMessage(tl_int32, tl_int32, tl_int32) override {}
  void SetGeneralDialogShown(bool) override {}
  void RequestGeneralDialog(tl_int32) override {}
  void PushItemGet(tl_int32, tl_int32, tl_int32) override {}
};

// A manager without a world, as the talk manager of a conversation.
struct Talk {
  // The manager is made in the constructor's body, after the member w has installed the links, and
  // destroyed in the destructor's body, before w takes them away. Moving either step into a
  // member's own construction or destruction could leave the manager running without its world.
  Talk() { man = WorldTalkManImpl::Create(); }
  ~Talk() { WorldTalkManImpl::Destroy(); }
  // Drives the conversation alone: the manager's own Update is not called, so no block or unit is
  // stepped. The button is written before each update, as the in-world step does every frame, and
  // let go at the end so that a press cannot leak into a later call.
  void Frames(NpcTalkIns& ins, int n, bool button = false) {
    for (int i = 0; i < n; ++i) {
      man->SetTalkButton(button, kNpc);
      ins.Update(kDt);
    }
    man->SetTalkButton(false, -1);
  }
  FakeTalkWorld w;
  WorldTalkManImpl* man;
};

TEST(TalkConversation, TimedPagesAdvanceWithoutInputAndTheStartingPressDoesNot) {
  Talk t;
  t.w.Row(1000, 50), t.w.Row(1001, 51), t.w.Row(1002, 52);
  NpcTalkIns ins(0, kNpc);
  TalkAction& a = ins.GetTalkAction();
  a.BeginTalk(1000, 3.0f);
  ASSERT_TRUE(a.IsTalking());
  EXPECT_TRUE(t.man->IsTalking());
  t.Frames(ins, 1, true);  // the press that started the talk
  EXPECT_EQ(0, a.curPage) << "the first frame ignores the talk button";
  // With the first frame this makes 89 frames, or 2.97 s, just short of the 3 s the page lasts.
  // The next two frames bring it to 3.03 s and turn the page.
  t.Frames(ins, 88);
  EXPECT_EQ(0, a.curPage);
  t.Frames(ins, 2);
  EXPECT_EQ(1, a.curPage) << "3 s on the page";
  EXPECT_EQ(51, t.w.talkMessage);
  t.Frames(ins, 91);
  EXPECT_EQ(2, a.curPage) << "the elapsed time restarts with each page";
  t.Frames(ins, 91);
  EXPECT_FALSE(a.IsTalking()) << "row 1003 is missing: the conversation ends";
  EXPECT_FALSE(t.man->IsTalking());
  // Ending the conversation leaves 1.0 in the manager's talking time, which starts at 0, so the
  // value shows that the end was reported to the manager and not just noted in the talk action.
  EXPECT_EQ(1.0f, t.man->GetTalkingTime());
  EXPECT_EQ(-1, a.curBlockTalkId);
}

TEST(TalkConversation, UntimedPagesAdvanceByVoiceOrButton) {
  Talk t;
  // The sound has to be on for a visible time of -1 to mean "no limit". Without it a time of 0 or
  // less is replaced by five seconds, as a later test checks, and the 300 frames (10 s) below
  // would turn the page.
  t.w.sound = true;
  t.w.Row(1000, 50), t.w.Row(1001, 51), t.w.Row(1002, 52);
  NpcTalkIns ins(0, kNpc);
  TalkAction& a = ins.GetTalkAction();
  a.BeginTalk(1000, -1.0f);
  t.Frames(ins, 300);
  EXPECT_EQ(0, a.curPage) << "visible time -1 never times out";
  t.w.voiceStopped = true;
  t.Frames(ins, 1);
  EXPECT_EQ(1, a.curPage) << "the voice ended";
  a.autoVoiceDisable = true;
  // Needed again because turning to page 1 played a new voice, which reset the flag. With auto
  // voice disabled the ended voice no longer turns the page, so five more frames change nothing.
  t.w.voiceStopped = true;
  t.Frames(ins, 5);
  EXPECT_EQ(1, a.curPage) << "auto voice disabled: only the button";
  t.Frames(ins, 1, true);
  EXPECT_EQ(2, a.curPage);
}

// With the sound on, a page whose voice sounds ends at the voice's end (before its time
// when the voice is shorter), and a page without voice data goes by its time: its time
// when the conversation has one, else the no-voice time.
TEST(TalkConversation, PagesWithoutVoiceDataGoByTheirTime) {
  // kSounds is a voice that plays until the test stops it, kSilentCue gets a handle that never
  // plays, and kNoHandle gets 0 at once. The last two must end the same way, by time: 89 frames
  // are 2.97 s of a 3 s page and 149 frames are 4.97 s of the five seconds used when the
  // conversation has no time.
  enum Voice { kSounds, kSilentCue, kNoHandle };
  const struct {
    const char* name;
    Voice voice;
    tl_float32 visibleTime;
    int framesBeforeEnd;  // the voice ends after these frames (kSounds)
    int framesOnPage;     // the page's first frames on which it still shows
  } cases[] = {
      {"voice shorter than the time", kSounds, 3.0f, 40, 40},
      {"cue the banks lack, timed", kSilentCue, 3.0f, 0, 89},
      {"no voice handle, timed", kNoHandle, 3.0f, 0, 89},
      {"cue the banks lack, untimed", kSilentCue, -1.0f, 0, 149},
      {"no voice handle, untimed", kNoHandle, -1.0f, 0, 149},
      {"voice longer than the no-voice time, untimed", kSounds, -1.0f, 200, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Talk t;
    t.w.sound = true;
    t.w.Row(1000, 50), t.w.Row(1001, 51);
    if (c.voice == kSilentCue) t.w.silent.insert(1000);
    if (c.voice == kNoHandle) t.w.unplayable.insert(1000);
    NpcTalkIns ins(0, kNpc);
    TalkAction& a = ins.GetTalkAction();
    a.BeginTalk(1000, c.visibleTime);
    ASSERT_TRUE(a.IsTalking());
    // The last case runs 200 frames, or 6.67 s, which is past the five seconds a page without
    // voice would get, so it shows that a voice still sounding holds the page.
    t.Frames(ins, c.framesOnPage);
    EXPECT_EQ(0, a.curPage) << "the page still shows";
    if (c.voice == kSounds) t.w.voiceStopped = true;
    // Two frames carry the timed cases over their limit, from 89 to 91 or from 149 to 151, with
    // room for rounding in the summed time. In the sounding cases the stopped voice is noticed
    // within them.
    t.Frames(ins, 2);
    EXPECT_EQ(1, a.curPage) << "the page ended";
    EXPECT_EQ(51, t.w.talkMessage);
  }
}

TEST(TalkConversation, WithoutSoundNonPositiveTimeShowsFiveSeconds) {
  Talk t;
  t.w.Row(1000, 50), t.w.Row(1001, 51);
  NpcTalkIns ins(0, kNpc);
  ins.GetTalkAction().BeginTalk(1000, 0.0f);
  EXPECT_TRUE(ins.GetTalkAction().noTimePage);
  EXPECT_EQ(5.0f, ins.GetTalkAction().visibleTime);
  // 151 frames are 5.03 s, one frame beyond the five seconds that replaced the time of 0.
  t.Frames(ins, 151);
  EXPECT_EQ(1, ins.GetTalkAction().curPage);
}

TEST(TalkConversation, ForceExitSavesThePositionForTheSameStart) {
  Talk t;
  for (int i = 0; i < 4; ++i) t.w.Row(1000 + i, 50 + i);
  t.w.Row(2000, 60), t.w.Row(2001, 61);
  NpcTalkIns ins(0, kNpc);
  TalkAction& a = ins.GetTalkAction();
  a.BeginTalk(1000, 1.0f);
  // One second is 30 frames. The extra frame here absorbs rounding, and the following 30 reach
  // page 2, which is row 1002 with message 52.
  t.Frames(ins, 31);
  t.Frames(ins, 30);
  ASSERT_EQ(2, a.curPage);
  a.ForceExit(kTalkExitPlayerAttacked);
  // The exit is given one update to take effect before its results are read. The position it saves
  // is the pair of start row and page, here 1000 and 2.
  t.Frames(ins, 1);
  EXPECT_FALSE(a.IsTalking());
  EXPECT_EQ(1000, a.savedBlockTalkId);
  EXPECT_EQ(2, a.savedPage);
  a.BeginTalk(2000, 1.0f);
  EXPECT_EQ(0, a.curPage);
  EXPECT_EQ(60, a.curMsgId) << "another start begins fresh";
  EXPECT_EQ(1000, a.savedBlockTalkId) << "and keeps the saved position";
  a.EndTalk();
  // The saved position is matched by its start row and used up: this start resumes at page 2 and
  // sets savedBlockTalkId back to -1, while the exit code stays readable so a script can still ask
  // why the talk broke off.
  a.BeginTalk(1000, 1.0f);
  EXPECT_EQ(2, a.curPage) << "the saved page is shown again";
  EXPECT_EQ(52, a.curMsgId);
  EXPECT_EQ(kTalkExitPlayerAttacked, a.exitCode);
  EXPECT_EQ(-1, a.savedBlockTalkId);
  a.EndTalk();
  a.BeginTalk(3000, 1.0f);
  EXPECT_FALSE(a.IsTalking()) << "a start without a row starts nothing";
}

TEST(TalkConversation, PassFlagMovesTheNextStartToTheReturnRow) {
  Talk t;
  t.w.Row(1000, 50, -1, 500, 1010);
  // The rows run to 1011 so that page 10, which is row 1010, still has a next row to advance to.
  // The pass flag is raised by that advance from the return row, so without row 1011 the test
  // would not exercise it.
  for (int i = 1; i <= 11; ++i) t.w.Row(1000 + i, 50 + i);
  NpcTalkIns ins(0, kNpc);
  TalkAction& a = ins.GetTalkAction();
  // The last argument is a guard flag, with -1 for none. The start row carries pass flag 500 and
  // return row 1010, and flag 500 is still clear, so the talk begins at 1000 itself.
  a.EnterTalk(1000, 1, -1);
  EXPECT_EQ(1000, a.curBlockTalkId);
  for (int page = 0; page < 10; ++page) t.Frames(ins, 30);
  ASSERT_EQ(10, a.curPage);
  EXPECT_FALSE(t.w.GetEventFlag(500)) << "set when the talk advances from row 1010";
  t.Frames(ins, 30);
  EXPECT_TRUE(t.w.GetEventFlag(500));
  a.EndTalk();
  a.EnterTalk(1000, 1, -1);
  EXPECT_EQ(1010, a.curBlockTalkId) << "the pass flag is set: the talk starts at the return row";
  a.EndTalk();
  t.w.eventFlags[7] = true;
  // A stale message is planted so that the refused start can be seen to clear it to -1 as well as
  // to start nothing.
  t.w.talkMessage = 9;
  a.EnterTalk(1000, 1, 7);
  EXPECT_FALSE(a.IsTalking()) << "the guard flag is set";
  EXPECT_EQ(-1, t.w.talkMessage);
}

TEST(TalkConversation, OneTalkMotionPerConversationAndTurningAwayStopsIt) {
  Talk t;
  t.w.Row(1000, 50, 7000), t.w.Row(1001, 51, 7001);
  // Row has no parameter for looping, so the field is set on the stored row; it has to happen
  // before BeginTalk reads the row.
  t.w.rows[1000].loopMotion = 1;
  NpcTalkIns ins(0, kNpc);
  TalkAction& a = ins.GetTalkAction();
  t.w.facing = true;
  // The character stands at the origin looking along +z, so a player at (2, 0, 2) is 45 degrees
  // off its front. The motion waits instead of being dropped: it starts on the first frame after
  // the player steps to (0, 0, 2).
  t.w.playerPos = Vec{{2, 0, 2}};  // 45 degrees off the front: beyond the begin angle
  a.BeginTalk(1000, 1.0f);
  t.Frames(ins, 5);
  EXPECT_TRUE(t.w.anims.empty());
  t.w.playerPos = Vec{{0, 0, 2}};
  t.Frames(ins, 1);
  EXPECT_EQ((std::vector<std::string>{"play 7000 loop"}), t.w.anims);
  t.Frames(ins, 30);
  EXPECT_EQ(1u, t.w.anims.size()) << "the next page's motion starts nothing";
  // From the same front this position is about 93 degrees off, so the motion stops at once
  // although the conversation goes on.
  t.w.playerPos = Vec{{2, 0, -0.1f}};  // more than 45 degrees away
  t.Frames(ins, 1);
  EXPECT_EQ("stop", t.w.anims.back());
  // Clearing the log separates the two stops: what follows can come only from the end of the talk,
  // which stops the motion again even though the fake already reports none playing.
  t.w.anims.clear();
  t.Frames(ins, 30);
  EXPECT_FALSE(a.IsTalking());
  EXPECT_EQ((std::vector<std::string>{"stop"}), t.w.anims) << "the last row has a motion: EndTalk stops it";
  EXPECT_FALSE(t.w.controllerTalking);
}

TEST(TalkConversation, UnTalkTimeIsCappedAndHostilityKeepsTheController) {
  Talk t;
  t.w.Row(1000, 50);
  NpcTalkIns ins(0, kNpc);
  // 400 frames are 13.3 s, well beyond the cap of 10 s, so the exact comparison is not touched by
  // rounding.
  t.Frames(ins, 400);
  EXPECT_EQ(10.0f, ins.curUnTalkTime);
  ins.GetTalkAction().BeginTalk(1000, -1.0f);
  t.Frames(ins, 1);
  EXPECT_TRUE(t.w.controllerTalking);
  t.w.hostile = true;
  // Set to false by hand so that a write of true by the next update would show. The check is that
  // a hostile character in a talk gets no write of true, not that the talk switches the controller
  // off.
  t.w.controllerTalking = false;
  t.Frames(ins, 1);
  EXPECT_FALSE(t.w.controllerTalking) << "hostile and talking: left alone";
  EXPECT_EQ(112.0f, NpcTalkIns(0, 824).updateDistance);
}

// ---- the manager

// A world of one area with two blocks, the first with the given talk ids.
struct FakeServices : WorldTalkManImpl::Services {
  std::vector<tl_int32> talkIds;
  bool hasLayout = true;
  std::vector<std::u16string> requested;
  // Capsules stay in this list until the fake is destroyed, even after their last reference is
  // dropped. That lets a test read the reference count of a bundle the manager has already given
  // back.
  std::vector<FileCap*> files;
  std::map<tl_int32, EsdResCap*> scripts;
  Vec player;
  std::map<tl_int32, Vec> npcs;
  tl_uint32 seed = 1;
  ~FakeServices() override {
    for (FileCap* f : files) delete f;
  }
  // A requested file counts as loading until a test adds it here, which is how a block is held in
  // its loading state for as long as the test wants.
  std::vector<const FileCap*> loaded;
  bool IsFileLoaded(const FileCap* f) override {
    for (const FileCap* l : loaded) {
      if (l == f) return true;
    }
    return false;
  }
  FileCap* RequestFile(tl_int32, const tl_wchar* path) override {
    requested.emplace_back(reinterpret_cast<const char16_t*>(path));
    files.push_back(new FileCap());
    // This is the reference the requester owns and must return through ReleaseFile, so a count of
    // 0 afterwards means that the manager kept nothing.
    files.back()->AddRef();
    return files.back();
  }
  void ReleaseFile(FileCap* f) override { f->DropRef(); }
  EsdResCap* FindTalkScript(tl_int32 id) override {
    const auto it = scripts.find(id);
    // The pointer is handed out without a new reference. A unit that keeps the script has to take
    // its own, which is what the test that releases the bundle first depends on.
    return it == scripts.end() ? nullptr : it->second;
  }
  bool GetPlayerPosition(tl_float32 (&at)[3]) override {
    for (int i = 0; i < 3; ++i) at[i] = player.v[i];
    return true;
  }
  bool GetNpcPosition(tl_int32 id, tl_float32 (&at)[3]) override {
    const auto it = npcs.find(id);
    if (it == npcs.end()) return false;
    for (int i = 0; i < 3; ++i) at[i] = it->second.v[i];
    return true;
  }
  tl_uint32 Random() override {
    seed = seed * 1103515245u + 12345u;
    // The fixed seed makes the shuffles the same in each run. The low byte is dropped because the
    // low bits of a generator of this kind repeat after very short periods and would shuffle
    // poorly.
    return seed >> 8;
  }
  bool CollectTalkIds(const WorldBlockInfo&, tl_int32* ids, tl_int32 capacity, tl_int32* count) override {
    *count = static_cast<tl_int32>(talkIds.size());
    // The count reports the full number of ids even when it exceeds the capacity, while no more
    // than capacity ids are copied. A caller can therefore ask for the count first and size its
    // array from it.
    for (tl_int32 i = 0; i < *count && i < capacity; ++i) ids[i] = talkIds[static_cast<size_t>(i)];
    return hasLayout;
  }
};

TEST(TalkManager, RandomTableHoldsEveryValueOnceBetweenShuffles) {
  FakeServices services;
  WorldTalkManImpl man(nullptr, &services);
  man.ShuffleRandomTable(100);
  std::vector<int> seen(100, 0);
  for (int i = 0; i < 100; ++i) {
    ++seen[static_cast<size_t>(man.GetRandom())];
    // The step after the last entry shuffles the table again, so it is left out here: 99 steps
    // visit the 100 entries of one shuffle, and one more would count a value from the next.
    if (i < 99) man.NextRandom();
  }
  for (int n : seen) EXPECT_EQ(1, n);
  man.NextRandom();
  EXPECT_EQ(man.GetRandom(), man.GetRandom()) << "reshuffled, read from index 0";
  man.ShuffleRandomTable(250);
  EXPECT_EQ(100, man.GetRandomLength()) << "the table holds 100 entries";
  // A length of 0 is the edge case for stepping, since there is no entry to move to: NextRandom
  // must cope with it and leave the length at 0.
  man.ShuffleRandomTable(0);
  man.NextRandom();
  EXPECT_EQ(0, man.GetRandomLength());
}

TEST(TalkManager, ExclusiveMenusAreAnyButTheTalkMessageBits) {
  FakeTalkWorld w;
  WorldTalkManImpl man;
  // 0xC8 is made of the bits 0x80, 0x40 and 0x08, and those alone do not count as an exclusive
  // menu. 0x100 and 0x1 lie outside that mask and do.
  for (const auto& c : {std::pair<tl_uint32, bool>{0x0u, false}, {0xC8u, false}, {0x80u, false}, {0x100u, true},
                        {0x1u, true}}) {
    w.menuFlags = c.first;
    EXPECT_EQ(c.second, man.IsExclusiveMenuOpen()) << std::hex << c.first;
  }
}

TEST(TalkManager, PlayerMoveDistanceChangesOncePerSecondOrOnRequest) {
  FakeServices services;
  WorldTalkManImpl man(nullptr, &services);
  // The manager's first sample is the origin, so the first distance measured is the length of (3,
  // 0, 4), which is 5.
  services.player = Vec{{3, 0, 4}};
  for (int i = 0; i < 29; ++i) man.Update(kDt);
  EXPECT_EQ(0.0f, man.GetPlayerMoveDistance());
  // The thirtieth update gets an extra millisecond so that the summed time surely passes one
  // second whatever the rounding of the first 29.
  man.Update(kDt + 0.001f);
  EXPECT_FLOAT_EQ(5.0f, man.GetPlayerMoveDistance());
  services.player = Vec{{3, 0, 5}};
  man.Update(kDt);
  EXPECT_FLOAT_EQ(5.0f, man.GetPlayerMoveDistance());
  // The player moved one unit since the last sample, but the distance stays at 5 until the next
  // second is up. The request takes a new sample on the next update, which gives 1.
  man.RequestMoveUpdate();
  man.Update(kDt);
  EXPECT_FLOAT_EQ(1.0f, man.GetPlayerMoveDistance());
}


// One area of two blocks; the scripts are assembled projects in the ESD table.
struct BlockWorld {
  BlockWorld(tl_uint32 area = 11) {
    // A map id holds the area in its top byte and the block in the next one: area 11 gives
    // 0x0B000000 and 0x0B010000, and the first of these is the map written m11_00_00_00 in the
    // paths below.
    const tl_uint32 ids[2] = {area << 24, (area << 24) | (1u << 16)};
    world.BuildFromMapIds(ids, 2);
    EXPECT_TRUE(EsdMan::Create());
    man = WorldTalkManImpl::Create(&world, &services);
  }
  // The order matters. The manager goes first because its units hold machines and script
  // references, then the references of this fixture are returned, and only then can the script
  // table itself be destroyed. The machine manager is reset last so that nothing carries over into
  // the next test.
  ~BlockWorld() {
    WorldTalkManImpl::Destroy();
    for (EsdResCap* c : esds) EsdMan::GetInstance()->ReleaseEsd(c);
    EsdMan::Destroy();
    VaRerez::detail::VaRerezManagerImpl::ResetForTesting();
  }
  void Script(tl_int32 talkId, const std::string& text) {
    const std::vector<std::uint8_t> image = gwtools::AssembleVaRerez(text).image;
    char name[16];
    std::snprintf(name, sizeof name, "t%06d", talkId);
    std::u16string wide(name, name + std::strlen(name));
    EsdResCap* c = EsdMan::GetInstance()->LoadEsd(reinterpret_cast<const tl_wchar*>(wide.c_str()), image.data(),
                                                  static_cast<tl_uint32>(image.size()));
    // A failed ASSERT leaves just this function, not the test that called it, so the test would go
    // on without its script. Loading gives a reference, which esds keeps until the fixture or the
    // test releases it.
    ASSERT_TRUE(c && c->HasProject());
    esds.push_back(c);
    services.scripts[talkId] = c;
  }
  // Area 0 and block 0 requested; the block's bundle (the services' first file) loaded.
  void Activate() {
    // Passing no bundle makes the block request its own. The first update gets as far as that
    // request, and the second finds the file loaded and makes the units. This fits areas that load
    // one bundle; area 99 asks for a file per script, so its test goes through these steps by
    // hand.
    man->RequestAreaLoad(0);
    man->RequestBlockLoad(0, nullptr);
    man->Update(kDt);  // the block asks for its bundle
    ASSERT_EQ(1u, services.files.size());
    services.loaded.push_back(services.files[0]);
    man->Update(kDt);
  }
  WorldInfoOwner world;
  FakeServices services;
  std::vector<EsdResCap*> esds;
  WorldTalkManImpl* man;
};

// Greets with rows 1000.. when the player is within 10 m of it (query 0 is "a hostile
// nearer than", so the script asks query 1, the distance, instead).
const char* kGreeter =
    "project \"talk\"\n"
    "map 1\n"
    "state idle\ngo near\n"
    "state talking\nentry External 1 : 1000 , 3 , -1\n"
    "transition near talking\nwhen 1 env0 10.0 <\n";

TEST(TalkBlocks, UnitsPerTalkingCharacterWithTheirOwnMachines) {
  BlockWorld b;
  // Two characters share one talk id. They get separate units, machines and talk instances, but
  // both machines run from the single script in the table, hence its machine count of 2.
  b.services.talkIds = {kNpc, kNpc};
  b.Script(kNpc, kGreeter);
  b.Activate();
  WorldBlockTalk* block = b.man->GetBlockTalk(0);
  ASSERT_EQ(kTalkActive, block->state);
  ASSERT_EQ(2, block->GetUnitCount());
  EXPECT_NE(block->GetUnit(0)->machine, block->GetUnit(1)->machine);
  EXPECT_NE(block->GetUnit(0)->talk, block->GetUnit(1)->talk);
  EXPECT_NE(block->GetUnit(0)->environment, block->GetUnit(1)->environment);
  EXPECT_EQ(std::u16string(u"talkscript:/m11_00_00_00.talkesdbnd"), b.services.requested[0]);
  EXPECT_EQ(2, b.esds[0]->GetMachineCount());
  EXPECT_TRUE(b.man->SetNpcAttacker(0, kNpc, 77));
  EXPECT_EQ(77, block->GetUnit(0)->partnerHandle);
  EXPECT_FALSE(b.man->SetNpcAttacker(0, 999, 77));
  // Index 27 is one past the manager's last block slot, so the call has to be refused by its range
  // check.
  EXPECT_FALSE(b.man->SetNpcAttacker(27, kNpc, 77));
  b.man->RequestBlockRelease(0);
  b.man->Update(kDt);
  b.man->Update(kDt);
  EXPECT_EQ(0, block->GetUnitCount());
  EXPECT_EQ(0, b.esds[0]->GetMachineCount()) << "the machines leave the script's list";
  EXPECT_EQ(0, b.services.files[0]->GetRefCount()) << "the bundle is given back";
}

TEST(TalkBlocks, AUnitKeepsItsScriptWhenTheBundleLetsGoFirst) {
  BlockWorld b;
  b.services.talkIds = {kNpc};
  b.Script(kNpc, kGreeter);
  b.Activate();
  EsdResCap* script = b.esds[0];
  ASSERT_EQ(1, script->GetMachineCount());
  // The bundle's reference goes first (as a field torn down does): the unit's machine and
  // its script stay until the block clears.
  b.esds.clear();
  EsdMan::GetInstance()->ReleaseEsd(script);
  ASSERT_EQ(script, EsdMan::GetInstance()->FindEsd(u"t001234")) << "the unit holds its script";
  // Player and character both stand at the origin, so the next update steps the unit. This proves
  // that its machine still runs after the other reference to the script is gone.
  b.services.npcs[kNpc] = Vec{{0, 0, 0}};
  b.man->Update(kDt);
  EXPECT_EQ(1, script->GetMachineCount());
  b.man->RequestBlockRelease(0);
  b.man->Update(kDt);
  EXPECT_EQ(nullptr, EsdMan::GetInstance()->FindEsd(u"t001234")) << "the last reference let the script go";
}

TEST(TalkBlocks, ABlockWithoutTalkersIsActiveWithNoUnits) {
  BlockWorld b;
  b.Activate();
  EXPECT_EQ(kTalkActive, b.man->GetBlockTalk(0)->state);
  EXPECT_EQ(0, b.man->GetBlockTalk(0)->GetUnitCount());
  EXPECT_EQ(nullptr, b.man->GetBlockTalk(0)->units);
}

TEST(TalkBlocks, PatchedMapsAndTheTestAreaLoadTheirOwnPaths) {
  {
    // The inner scope ends this world before the next is built: the talk manager and the script
    // table are single instances, and creating them while the first ones live would fail.
    BlockWorld b(13);
    b.Activate();
    EXPECT_EQ(std::u16string(u"talkscriptpatch:/m13_00_00_00.talkesdbnd"), b.services.requested[0]);
  }
  BlockWorld b(99);
  // The repeated id asks for its file once but still makes two units, so three talkers lead to two
  // requests and three units. No script is in the table here, which shows that a unit is counted
  // even when its script was not found.
  b.services.talkIds = {1234, 1234, 55};
  b.man->RequestAreaLoad(0);
  b.man->RequestBlockLoad(0, nullptr);
  b.man->Update(kDt);
  EXPECT_EQ((std::vector<std::u16string>{u"dbgscript:/talk/t001234.esd", u"dbgscript:/talk/t000055.esd"}),
            b.services.requested);
  b.man->Update(kDt);
  EXPECT_EQ(kTalkLoading, b.man->GetBlockTalk(0)->state) << "waits for every script";
  b.services.loaded.assign(b.services.files.begin(), b.services.files.end());
  b.man->Update(kDt);
  EXPECT_EQ(kTalkActive, b.man->GetBlockTalk(0)->state);
  EXPECT_EQ(3, b.man->GetBlockTalk(0)->GetUnitCount());
}

TEST(TalkBlocks, ABlockWaitingForItsAreaGivesUp) {
  BlockWorld b;
  b.man->RequestBlockLoad(0, nullptr);
  // The area is never requested, so the block waits in its starting state. The limit is 255
  // frames: it is still waiting after 254 updates and turns idle on the next.
  for (int i = 0; i < 254; ++i) b.man->Update(kDt);
  EXPECT_EQ(kTalkStarting, b.man->GetBlockTalk(0)->state);
  b.man->Update(kDt);
  EXPECT_EQ(kTalkIdle, b.man->GetBlockTalk(0)->state);
  EXPECT_FALSE(b.man->RequestAreaLoad(9));
  EXPECT_FALSE(b.man->RequestBlockLoad(-1, nullptr));
}

TEST(TalkBlocks, OnlyUnitsStrictlyInsideTheUpdateDistanceRun) {
  for (const auto& c : {std::pair<tl_float32, bool>{17.0f, false}, {16.99f, true}}) {
    FakeTalkWorld w;
    BlockWorld b;
    b.services.talkIds = {kNpc};
    // The one thing this script does is set the talk instance's maxUnTalkTime to 4.5, so that
    // field tells whether the machine ran: -1 means it was never stepped.
    b.Script(kNpc, "project \"t\"\nmap 1\nstate idle\nwhile External 37 : 4.5\n");
    b.Activate();
    // The player stands at the origin, so c.first is the distance. At exactly 17 the unit must
    // stay still, and at 16.99 it must run.
    b.services.npcs[kNpc] = Vec{{c.first, 0, 0}};
    b.man->Update(kDt);
    EXPECT_EQ(c.second ? 4.5f : -1.0f, b.man->FindTalkIns(kNpc)->maxUnTalkTime) << c.first;
  }
}

TEST(TalkBlocks, TheGreeterTalksThroughTheRealMachine) {
  FakeTalkWorld w;
  w.Row(1000, 70), w.Row(1001, 71);
  BlockWorld b;
  b.services.talkIds = {kNpc};
  b.Script(kNpc, kGreeter);
  b.Activate();
  w.playerPos = Vec{{0, 0, 20}};
  b.services.npcs[kNpc] = Vec{{0, 0, 0}};
  // Two sets of positions are in play. The services' positions decide whether the unit is stepped
  // (15 m, inside 17), while the fake world's answer the script's distance query (20 m, not below
  // 10). The machine is therefore running and still declines to talk.
  b.services.player = Vec{{0, 0, 15}};
  for (int i = 0; i < 5; ++i) b.man->Update(kDt);
  EXPECT_FALSE(b.man->IsTalking()) << "query 1 answers 20 m";
  w.playerPos = Vec{{0, 0, 2}};
  b.man->Update(kDt);
  EXPECT_TRUE(b.man->IsTalking());
  EXPECT_EQ(kNpc, b.man->GetNowTalkingId());
  b.man->Update(kDt);
  EXPECT_EQ(70, w.talkMessage);
  // 91 frames are 3.03 s, just over the 3 s the script gives each page. The second run of 91
  // leaves row 1001, finds no row 1002 and ends the talk.
  for (int i = 0; i < 91; ++i) b.man->Update(kDt);
  EXPECT_EQ(71, w.talkMessage);
  for (int i = 0; i < 91; ++i) b.man->Update(kDt);
  EXPECT_FALSE(b.man->IsTalking());
  EXPECT_EQ(-1, b.man->GetNowTalkingId()) << "FinishTalk";
  EXPECT_EQ(kNpc, b.man->GetPreviousTalkValue());
}

// ---- the queries

VaRerezValue Ask(VaRerezTalkEnv& env, std::vector<VaRerezValue> values) {
  // The size counts the function number as well as the arguments: the number is values[0] and the
  // arguments start at index 1. The list must not be empty, and the wrong-count cases below work
  // by passing too few or too many values.
  VaRerezEnvironmentQueryImpl call(static_cast<tl_int32>(values.size()));
  call.SetFunctionId(values[0]);
  for (size_t i = 1; i < values.size(); ++i) call.SetArgument(static_cast<tl_int32>(i), values[i]);
  return env.Query(call, nullptr);
}

TEST(TalkQueries, AnswersByNumber) {
  Talk t;
  PlayerGameData data;
  RegisterLocalPlayerGameData(&data);
  data.param.SoulLv = 10;
  data.param.Soul = 30;
  NpcTalkIns ins(0, kNpc);
  TalkSlotRecord unit;
  VaRerezTalkEnv env(&unit, kNpc, 0, &ins);
  const auto I = [](tl_int32 v) { return VaRerezValue(v); };
  const auto F = [](tl_float32 v) { return VaRerezValue(v); };
  struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<VaRerezValue> call;
    VaRerezValue answer;
  };
  FakeTalkWorld& w = t.w;
  // The angle answers are not plain degrees. For a player front turned by 0, 90 and 180 degrees
  // query 8 expects 0, 57.29578 and 114.59156, which fits (1 - cos) times 180 / pi. Query 10
  // expects 0, 180 and 360 for a player ahead, beside and behind.
  const std::vector<Case> cases = {
      {"0 no hostile", [] {}, {I(0), F(10.0f)}, I(0)},
      {"0 hostile at 5, ask 10", [&] { w.hostileDistance = 5.0f; }, {I(0), F(10.0f)}, I(1)},
      {"0 hostile at 5, ask 5", [&] { w.hostileDistance = 5.0f; }, {I(0), F(5.0f)}, I(0)},
      {"0 wrong count", [] {}, {I(0)}, I(0)},
      {"1 distance", [] {}, {I(1)}, F(2.0f)},
      {"1 missing", [&] { w.npcPresent = false; }, {I(1)}, F(-1.0f)},
      {"6 wrong count is a float", [] {}, {I(6), I(1)}, F(0.0f)},
      {"12 wrong count", [] {}, {I(12), I(1)}, I(-1)},
      {"10 ahead", [] {}, {I(10)}, F(0.0f)},
      {"10 behind", [&] { w.playerPos = Vec{{0, 0, -2}}; }, {I(10)}, F(360.0f)},
      {"10 side", [&] { w.playerPos = Vec{{2, 0, 0}}; }, {I(10)}, F(180.0f)},
      {"8 facing", [] {}, {I(8)}, F(0.0f)},
      {"8 at 90", [&] { w.playerFront = Vec{{1, 0, 0}}; }, {I(8)}, F(57.29578f)},
      {"8 at 180", [&] { w.playerFront = Vec{{0, 0, 1}}; }, {I(8)}, F(114.59156f)},
      {"29 kind 7", [&] { data.param.luck = 9; }, {I(29), I(7)}, I(0)},
      {"38 operator 1 value 2 level 0", [] {}, {I(38), I(1), I(2)}, I(1)},
      {"45 soul >= 30", [] {}, {I(45), I(8), I(3), I(30)}, I(1)},
      {"49 soul 30 >= 2 x 10 x 1.5", [] {}, {I(49), I(2), F(1.5f), I(3)}, I(1)},
      {"49 cost 31", [&] { data.param.Soul = 29; }, {I(49), I(2), F(1.5f), I(3)}, I(0)},
      {"25 state outside", [] {}, {I(25), I(500)}, I(0)},
      {"25 state set", [&] { w.menuStates[40] = 2; }, {I(25), I(40)}, I(1)},
      {"5 attacker", [&] { unit.partnerHandle = 77; }, {I(5)}, I(1)},
      {"9 the player attacked", [&] { unit.partnerHandle = 77; }, {I(9)}, I(1)},
      {"15 flag", [&] { w.eventFlags[321] = true; }, {I(15), I(321)}, I(1)},
      {"16 kind outside", [] {}, {I(16), I(4), I(1)}, I(0)},
      {"20 menu bits", [&] { w.menuFlags = 0x00200000u; }, {I(20)}, I(1)},
      {"28 shop kind 2", [&] { w.menuStates[223] = 1; }, {I(28), I(2)}, I(1)},
      {"55 player hp", [] {}, {I(55), I(1), I(2)}, F(80.0f)},
      {"56 unknown", [] {}, {I(56)}, I(0)},
      {"42 unknown", [] {}, {I(42)}, I(0)},
  };
  for (const Case& c : cases) {
    // These values are put back before each case because its set function may change them. Menu
    // states, menu flags, event flags and luck are not, so they carry over into later cases, and a
    // new case must not assume they are clear.
    w.hostileDistance = -1.0f;
    w.npcPresent = true;
    w.playerPos = Vec{{0, 0, 2}};
    w.playerFront = Vec{{0, 0, -1}};
    unit.partnerHandle = -1;
    data.param.Soul = 30;
    c.set();
    const VaRerezValue a = Ask(env, c.call);
    // The type is checked as well as the value because a refused query still answers in its own
    // type: query 6 with a wrong count gives a float 0, whereas most refused ones here give an
    // integer.
    EXPECT_EQ(c.answer.GetType(), a.GetType()) << c.what;
    if (c.answer.IsFloat()) {
      EXPECT_NEAR(c.answer.GetFloat(), a.GetFloat(), 1e-3f) << c.what;
    } else {
      EXPECT_EQ(c.answer.GetInt(), a.GetInt()) << c.what;
    }
  }
  // The data lives on this test's stack, so it has to be unregistered before the function returns.
  RegisterLocalPlayerGameData(nullptr);
}

TEST(TalkQueries, UnTalkTimeAndTheDialogAnswerWords) {
  Talk t;
  NpcTalkIns ins(0, kNpc);
  VaRerezTalkEnv env(nullptr, kNpc, 0, &ins);
  EXPECT_EQ(0, Ask(env, {VaRerezValue(32)}).GetInt());
  // The instance's own limit is still -1, so the manager's 2.5 s applies. Reaching it exactly is
  // enough for the answer 1.
  ins.curUnTalkTime = 2.5f;
  EXPECT_EQ(1, Ask(env, {VaRerezValue(32)}).GetInt()) << "max -1: the manager's 2.5 s";
  t.w.menuStates[78] = t.w.menuStates[79] = 5;
  EXPECT_EQ(0, Ask(env, {VaRerezValue(22), VaRerezValue(1)}).GetInt()) << "wrong count";
  EXPECT_EQ(-1, t.w.menuStates[78]) << "the pending answers are cleared even so";
  EXPECT_EQ(-1, t.w.menuStates[79]);
  // Query 4 needs two things at once: the button pressed for this character's id and no talk going
  // on. The steps below break one condition at a time, first the talking flag and then the id.
  t.man->SetTalkButton(true, kNpc);
  EXPECT_EQ(1, Ask(env, {VaRerezValue(4)}).GetInt());
  t.man->SetTalking(true);
  EXPECT_EQ(0, Ask(env, {VaRerezValue(4)}).GetInt());
  t.man->SetTalkButton(true, 99);
  t.man->SetTalking(false);
  EXPECT_EQ(0, Ask(env, {VaRerezValue(4)}).GetInt()) << "pressed for another character";
  t.man->envEmulation = true;
  t.man->emulatedBonfireValid = true;
  EXPECT_EQ(1, Ask(env, {VaRerezValue(37), VaRerezValue(0)}).GetInt()) << "emulation ignores the argument";
}

// ---- the services

TEST(TalkServices, GameDataByKindAndTheSmallTables) {
  PlayerGameData data;
  // The arguments are value, kind and data, and the result is the value after clamping to the
  // kind's range. Kind 8, for example, turns -5 into 0 and 1000000000 into 999999999.
  EXPECT_EQ(5, SetPlayerGameDataValue(5, 7, &data));
  EXPECT_EQ(5, data.param.luck);
  EXPECT_EQ(0, GetPlayerGameDataValue(&data, 7)) << "kind 7 reads 0 but writes luck";
  EXPECT_EQ(0, SetPlayerGameDataValue(-5, 8, &data));
  EXPECT_EQ(999999999, SetPlayerGameDataValue(1000000000, 8, &data));
  data.param.VowType = 2;
  EXPECT_EQ(0, GetPlayerGameDataValue(&data, 15));
  SetPlayerGameDataValue(50, 15, &data);
  EXPECT_EQ(0, data.param.VowPoint[0]) << "covenant type 2 has no counter";
  // Covenant type 4 keeps its points in VowPoint[1], so 150 is stored there as 100. Kind 16 then
  // reads the rank of that counter: 100 is above 80, which gives rank 3.
  data.param.VowType = 4;
  EXPECT_EQ(100, SetPlayerGameDataValue(150, 15, &data)) << "counters hold at most 100";
  EXPECT_EQ(100, data.param.VowPoint[1]);
  EXPECT_EQ(3, GetPlayerGameDataValue(&data, 16));
  for (const auto& c : {std::pair<tl_int32, tl_int32>{79, 2}, {80, 3}, {9, 0}, {10, 1}, {30, 2}}) {
    EXPECT_EQ(c.second, GetCovenantRank(c.first)) << c.first;
  }
  SetPlayerGameDataValue(30, 19, &data);
  EXPECT_EQ(2, GetPlayerGameDataValue(&data, 26));
  // The value comes back although nothing is stored, so the result of a set does not prove that
  // the data changed. The same holds for the null data below, where 9 is returned.
  EXPECT_EQ(7, SetPlayerGameDataValue(7, 12, &data)) << "gender is read only";
  EXPECT_EQ(0, GetPlayerGameDataValue(nullptr, 0));
  EXPECT_EQ(9, SetPlayerGameDataValue(9, 0, nullptr));
  // Ids 950 and 969 are moved up by 1000 while 970 gives -1, so the range ends at 969. The case
  // 10950 shows that the same shift applies to a higher id.
  for (const auto& c : {std::pair<tl_int32, tl_int32>{950, 1950}, {969, 1969}, {970, -1}, {-1, -1}, {10950, 11950}}) {
    EXPECT_EQ(c.second, TalkBonfireIdOfEntity(c.first)) << c.first;
  }
  EXPECT_EQ(0x40000000, GetItemCategory(3));
  EXPECT_EQ(0, GetItemCategory(7));
  EXPECT_EQ(-1, GetItemCategoryOrInvalid(7));
  // Kind 19 is the last one with a gesture, and the next one up answers -1.
  EXPECT_EQ(41, GetGestureIdByKind(19));
  EXPECT_EQ(-1, GetGestureIdByKind(20));
}

}  // namespace
}  // namespace talkconversationtest
