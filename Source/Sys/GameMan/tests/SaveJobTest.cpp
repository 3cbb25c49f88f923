/*
 * Drives the save and load jobs of the game manager against fake links that stand in for the save
 * manager. One state variable, saveLoadState, orders the work: 0 is idle, 1 a running save or
 * format, 2 a running load, 3 a loaded image waiting to be fetched. A request is accepted only at
 * 0, a poll moves the job on according to the status the fake reports, and FinishSaveLoadJob takes
 * the image and returns to 0. Tests set saveStatus or loadStatus before a poll to choose the
 * outcome.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Source/Sys/GameMan/tests/GameManFakes.h"

namespace gamemantest_jobs {

using NS_ZARN::GameMan;
using gamemantest::ScopedGameMan;

// Slot -1 stands for the current saveSlotIndex, here 2. An accepted request clears the pending
// flag, marks the slot used, stamps the save time and hands over the image at once; the ticket is
// done only after a poll reports the end.
TEST(SaveJobs, SlotSaveRunsZeroOneZero) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  gamemantest::FakeLinks& links = scope.links;
  links.now.Set(2011, 10, 4, 0, 12, 0, 0, 0, false, false);
  m.saveSlotIndex = 2;
  m.profileSaveRequested = 1;
  const tl_int32 ticket = m.GetNextSaveTicket();
  ASSERT_TRUE(m.RequestSlotSave(-1, 0, 0));
  EXPECT_EQ(1, m.saveLoadState);
  EXPECT_EQ(0, m.profileSaveRequested);
  EXPECT_TRUE(links.slotUsed[2]);
  EXPECT_EQ((std::vector<tl_int32>{2}), links.updatedSlots);
  EXPECT_EQ(links.now.GetTicks(), m.lastProfileSaveTime.GetTicks());
  ASSERT_EQ(1u, links.savedSlots.count(2));
  EXPECT_EQ(57, links.savedSlots[2][0]);
  // Every request is refused while the job runs.
  EXPECT_FALSE(m.RequestSlotSave(2, 0, 0));
  EXPECT_FALSE(m.RequestSlotLoad(2));
  EXPECT_FALSE(m.RequestOptionLoad(0));
  EXPECT_FALSE(m.RequestFormatSaveFile());
  // While the status is 1 the poll changes nothing, so it can be called repeatedly.
  EXPECT_EQ(1, m.PollSaveDefault());
  EXPECT_EQ(1, m.saveLoadState);
  EXPECT_FALSE(m.IsSaveTicketDone(ticket));
  links.saveStatus = 0;
  EXPECT_EQ(0, m.PollSaveDefault());
  EXPECT_EQ(0, m.saveLoadState);
  EXPECT_TRUE(m.IsSaveTicketDone(ticket));
}

// A save that fails (not enough space, storage lost, failed) ends its job but is not
// counted as completed: its ticket stays undone until a later save is written. A job the
// manager had nothing to write for (4) ends its ticket as before.
TEST(SaveJobs, AFailedSaveIsNotCountedAsCompleted) {
  const struct {
    tl_int32 status;
    bool counted;
  } cases[] = {{0, true}, {4, true}, {7, false}, {8, false}, {9, false}};
  for (const auto& c : cases) {
    // Each status gets a new manager, so the completed count starts from 0 and the first ticket is
    // 1.
    ScopedGameMan scope;
    GameMan& m = scope.man();
    m.saveSlotIndex = 1;
    const tl_int32 ticket = m.GetNextSaveTicket();
    ASSERT_TRUE(m.RequestSlotSave(-1, 0, 0));
    scope.links.saveStatus = c.status;
    EXPECT_EQ(c.status, m.PollSaveDefault());
    EXPECT_EQ(0, m.saveLoadState) << c.status;
    EXPECT_EQ(c.counted ? 1u : 0u, m.GetCompletedSaves()) << c.status;
    EXPECT_EQ(c.counted, m.IsSaveTicketDone(ticket)) << c.status;
    if (c.counted) continue;
    // The next save that is written counts, and what waited for the failed one is done.
    ASSERT_TRUE(m.RequestSlotSave(-1, 0, 0));
    scope.links.saveStatus = 0;
    EXPECT_EQ(0, m.PollSaveDefault());
    EXPECT_EQ(1u, m.GetCompletedSaves()) << c.status;
    EXPECT_TRUE(m.IsSaveTicketDone(ticket)) << c.status;
  }
}

// In play a failure is kept until a save works again; the notice's byte goes with it.
TEST(SaveJobs, APlaySaveFailureIsKeptUntilASaveWorks) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  EXPECT_EQ(0, m.playSaveFailure);
  // The codes 7 and 9 are recorded, the later replacing the earlier, while 1, 4 and 8 change
  // neither field. That leaves 9 and a count of 2.
  for (const tl_int32 code : {7, 1, 9, 4, 8}) m.NotePlaySaveResult(code);
  EXPECT_EQ(9, m.playSaveFailure);
  EXPECT_EQ(2u, m.playSaveFailures);
  m.playSaveFailureShown = 1;
  m.NotePlaySaveResult(0);
  EXPECT_EQ(0, m.playSaveFailure);
  EXPECT_EQ(0, m.playSaveFailureShown);
  // A working save clears the failure but not the running count.
  EXPECT_EQ(2u, m.playSaveFailures);
}

// With no current slot, -1 resolves to -1 and is refused like -5. Slot 10 is just past the
// character slots 0 to 9 and holds the option data, so a character save must not reach it. The
// request is cleared, as it could not be met.
TEST(SaveJobs, SlotSaveOutsideTheCharacterSlotsOnlyClearsTheRequest) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  for (tl_int32 slot : {-1, 10, -5}) {
    m.profileSaveRequested = 1;
    EXPECT_FALSE(m.RequestSlotSave(slot, 0, 0)) << slot;
    EXPECT_EQ(0, m.profileSaveRequested) << slot;
  }
  EXPECT_TRUE(scope.links.savedSlots.empty());
}

// Unlike a bad slot, a refusal that may pass later leaves the request standing so that it can be
// tried again.
TEST(SaveJobs, RefusalsKeepTheRequest) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  gamemantest::FakeLinks& links = scope.links;
  m.saveSlotIndex = 1;
  // The manager refuses: the request stays, nothing runs.
  links.acceptRequests = false;
  m.profileSaveRequested = 1;
  EXPECT_FALSE(m.RequestSlotSave(-1, 0, 0));
  EXPECT_EQ(1, m.profileSaveRequested);
  EXPECT_EQ(0, m.saveLoadState);
  // The next ticket is still 1: a refused job must not begin a ticket, since nothing would end it.
  EXPECT_EQ(1, m.GetNextSaveTicket());
  // The image cannot be built.
  links.acceptRequests = true;
  // With this byte set the save stops before the links receive an image.
  m.saveBlockB = 1;
  EXPECT_FALSE(m.RequestSlotSave(-1, 0, 0));
  EXPECT_EQ(1, m.profileSaveRequested);
  EXPECT_TRUE(links.savedSlots.empty());
  m.saveBlockB = 0;
  // Option save: refused without the option record, and when the data cannot be written.
  m.SaveRequest(1);
  EXPECT_FALSE(m.RequestOptionSave(0, m.optionSaveArg));
  links.hasOption = true;
  links.optionWriteOk = false;
  EXPECT_FALSE(m.RequestOptionSave(0, m.optionSaveArg));
  EXPECT_EQ(1, m.optionSaveRequested);
  EXPECT_EQ(1, m.optionSaveArg);
  EXPECT_TRUE(links.savedSlots.empty());
  links.optionWriteOk = true;
  // Once accepted, the request and its argument are cleared together. The data goes to slot 10,
  // where the argument sits at byte 20, behind 4 leading bytes and the 16 option bytes.
  ASSERT_TRUE(m.RequestOptionSave(0, m.optionSaveArg));
  EXPECT_EQ(0, m.optionSaveRequested);
  EXPECT_EQ(0, m.optionSaveArg);
  EXPECT_EQ(1, m.saveLoadState);
  ASSERT_EQ(1u, links.savedSlots.count(10));
  EXPECT_EQ(19, links.savedSlots[10][0]);
  EXPECT_EQ(1, links.savedSlots[10][20]);  // the argument after the 16 option bytes
}

// Here saveSlotIndex is still -1, so the option request is dropped even though the option record
// is there. SaveRequest had raised the profile request too, and that one stays.
TEST(SaveJobs, OptionSaveWithoutASlotOnlyClearsItsRequest) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  scope.links.hasOption = true;
  m.SaveRequest(1);
  EXPECT_FALSE(m.RequestOptionSave(0, 1));
  EXPECT_EQ(0, m.optionSaveRequested);
  EXPECT_EQ(0, m.optionSaveArg);
  EXPECT_EQ(1, m.profileSaveRequested);
}

// A third argument of 1 turns the save into an erase. The slot is marked free and its summary is
// not updated, but a full-size image of zeros is still written so that it covers the old contents.
TEST(SaveJobs, EraseBlanksTheSlotAndMarksItFree) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  gamemantest::FakeLinks& links = scope.links;
  links.slotUsed[3] = true;
  ASSERT_TRUE(m.RequestSlotSave(3, 0, 1));
  EXPECT_FALSE(links.slotUsed[3]);
  EXPECT_TRUE(links.updatedSlots.empty());
  ASSERT_EQ(1u, links.savedSlots.count(3));
  const std::vector<tl_uint8>& blank = links.savedSlots[3];
  EXPECT_EQ(static_cast<size_t>(GameMan::kSlotImageSize), blank.size());
  // An assert stops at the first wrong byte instead of reporting each one of a large image.
  for (tl_uint8 b : blank) ASSERT_EQ(0, b);
}

// A load needs a slot from 0 to 9 that is marked used. Its image is not available when the poll
// reports 0; the job then waits in state 3, refusing new requests, until FinishSaveLoadJob copies
// the image out.
TEST(SaveJobs, LoadRunsZeroTwoThreeZero) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  gamemantest::FakeLinks& links = scope.links;
  EXPECT_FALSE(m.RequestSlotLoad(4));  // not marked used
  EXPECT_FALSE(m.RequestSlotLoad(10));
  EXPECT_FALSE(m.RequestSlotLoad(-1));
  links.slotUsed[4] = true;
  ASSERT_TRUE(m.RequestSlotLoad(4));
  EXPECT_EQ(2, m.saveLoadState);
  EXPECT_EQ((std::vector<tl_int32>{4}), links.loadsStarted);
  std::vector<tl_uint8> out(GameMan::kSlotImageSize);
  EXPECT_FALSE(m.FinishSaveLoadJob(out.data()));  // only in state 3
  EXPECT_EQ(2, m.saveLoadState);
  EXPECT_EQ(1, m.PollLoad(0, 0));
  EXPECT_EQ(2, m.saveLoadState);
  links.loadStatus = 0;
  links.loadedImage.assign(GameMan::kSlotImageSize, 0x33);
  EXPECT_EQ(0, m.PollLoad(0, 0));
  EXPECT_EQ(3, m.saveLoadState);
  EXPECT_FALSE(m.RequestSlotLoad(4));
  ASSERT_TRUE(m.FinishSaveLoadJob(out.data()));
  // Looking at the last byte shows that the copy covers the whole image.
  EXPECT_EQ(0x33, out[GameMan::kSlotImageSize - 1]);
  EXPECT_EQ(0, m.saveLoadState);
  EXPECT_FALSE(m.FinishSaveLoadJob(out.data()));
}

// A failed load goes from 2 straight back to 0 and returns its code. The loop depends on this, as
// the next request would otherwise be refused.
TEST(SaveJobs, LoadFailureAndDiscardReturnToIdle) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  gamemantest::FakeLinks& links = scope.links;
  const tl_int32 failures[] = {2, 3, 5, 8, 9};
  for (tl_int32 code : failures) {
    ASSERT_TRUE(m.RequestOptionLoad(1));
    EXPECT_EQ(2, m.saveLoadState);
    links.loadStatus = code;
    EXPECT_EQ(code, m.PollLoad(0, 0));
    EXPECT_EQ(0, m.saveLoadState) << code;
  }
  EXPECT_EQ(10, links.loadsStarted.back());
  EXPECT_EQ(1, links.loadFlags.back());
  // A finished load ended at once: the given code comes back.
  ASSERT_TRUE(m.RequestOptionLoad(0));
  links.loadStatus = 0;
  // A first argument of 1 ends a finished load without passing through state 3, so there is
  // nothing to fetch, and the second argument, 9, is returned in place of 0.
  EXPECT_EQ(9, m.PollLoad(1, 9));
  EXPECT_EQ(0, m.saveLoadState);
}

// Formatting runs as a save job, in state 1 and ended by PollSave. An accepted request stamps the
// option save time; a refused one leaves the state at 0.
TEST(SaveJobs, FormatSaveFile) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  scope.links.now.Set(2012, 1, 2, 0, 3, 4, 5, 0, false, false);
  scope.links.acceptRequests = false;
  EXPECT_FALSE(m.RequestFormatSaveFile());
  EXPECT_EQ(0, m.saveLoadState);
  scope.links.acceptRequests = true;
  ASSERT_TRUE(m.RequestFormatSaveFile());
  EXPECT_EQ(1, m.saveLoadState);
  EXPECT_EQ(1, scope.links.filesCreated);
  EXPECT_EQ(5, m.lastOptionSaveTime.GetSecond());
  scope.links.saveStatus = 7;
  EXPECT_EQ(7, m.PollSave(30.0f));
  EXPECT_EQ(0, m.saveLoadState);
}

// Takes a slot through save, load and deserialize, using the image the fake received as the one it
// gives back.
TEST(SaveJobs, LoadedSlotReadsBack) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  gamemantest::FakeLinks& links = scope.links;
  m.saveSlotIndex = 6;
  m.SetResume(Vec4{4, 5, 6, 1}, Vec4{0, 1, 0, 0});
  ASSERT_TRUE(m.RequestSlotSave(-1, 0, 0));
  links.saveStatus = 0;
  m.PollSaveDefault();
  ASSERT_TRUE(m.RequestSlotLoad(6));
  links.loadStatus = 0;
  links.loadedImage = links.savedSlots[6];
  m.PollLoad(0, 0);
  std::vector<tl_uint8> image(GameMan::kSlotImageSize);
  ASSERT_TRUE(m.FinishSaveLoadJob(image.data()));
  // Sets applyResume to 0 and returnPointEntityId to -1, so the values checked at the end must
  // come from DeserializeSaveSlot and not from before the save.
  m.ResetPlayState();
  m.hasResume = 0;
  ASSERT_TRUE(m.DeserializeSaveSlot(image.data()));
  EXPECT_EQ(1, m.applyResume);
  EXPECT_EQ(5.0f, m.resumePos.y);
  EXPECT_EQ(1812100, m.returnPointEntityId);
}

}  // namespace gamemantest_jobs
