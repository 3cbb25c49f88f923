/*
 * Exercises the session handle in its three states: empty, holding a light session and holding a
 * full session. A light session is called directly and the fake notes the reason it was given,
 * whereas the operations of a full session go into the request queue, which has to be acquired
 * first. Reference counts are followed throughout, because the handles and the queued requests
 * together keep a session alive.
 */
#include <gtest/gtest.h>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/matching/RequestManager.h"
#include "ApplicationLibrary/Wickerline2/tests/WLTestFakes.h"

namespace wl_session_handle_test {

using TLWL::WLSessionHandle;
using TLWL::WLValue;
using TLWL::WLVector;
using wltest::FakeLightSession;
using wltest::FakeSession;

TEST(WLSessionHandleTest, AnEmptyHolderAnswersNeutralValues) {
  WLSessionHandle holder;
  EXPECT_FALSE(holder.IsActive());
  EXPECT_FALSE(holder.Host(WLVector<WLValue>()));
  EXPECT_FALSE(holder.Leave());
  EXPECT_FALSE(holder.GetHostMember().IsValid());
  TLWL::WLSessionInfo info;
  EXPECT_FALSE(holder.GetSessionInfo(info, 1));
  // Starts with three entries, so the empty result shows that GetMembers clears the list it is
  // given.
  WLVector<TLWL::WLRefHandle> members(3);
  holder.GetMembers(members);
  EXPECT_TRUE(members.empty());
}

TEST(WLSessionHandleTest, ALightSessionIsActiveAndClosingTwiceReleasesOnce) {
  // Counts from the current number of live fakes instead of assuming there are none.
  const int live = FakeLightSession::live.load() + 1;
  FakeLightSession* session = new (alignof(FakeLightSession), TLWLD::GetMiddlewareHeap()) FakeLightSession();
  {
    WLSessionHandle holder = WLSessionHandle::ConstructFromLightSession(session);
    WLSessionHandle other;
    other = holder;
    EXPECT_EQ(2, session->GetCount());
    EXPECT_TRUE(other.IsActive());
    EXPECT_TRUE(other.Leave());
    // The caller gives no reason; the handle adds its own, one for leaving and another for
    // removing a member.
    EXPECT_EQ(0xff000021u, session->reason);
    EXPECT_TRUE(other.RemoveMember(TLWL::WLRefHandle()));
    EXPECT_EQ(0xff000017u, session->reason);
    other.Close();
    // The first Close gave up the reference, so this one must not take the count from 1 to 0 under
    // holder.
    other.Close();
    EXPECT_EQ(1, session->GetCount());
    // An uncounted copy, as events carry, takes and drops nothing.
    TLWL::WLEvent event(36, holder, 1, 9);
    EXPECT_EQ(session, event.GetSession().GetLightSession());
    EXPECT_EQ(1, session->GetCount());
    EXPECT_EQ(live, FakeLightSession::live.load());
  }
  EXPECT_EQ(live - 1, FakeLightSession::live.load());
}

TEST(WLSessionHandleTest, AFullSessionQueuesItsRequests) {
  TLWLD::AcquireRequestManager();
  FakeSession* session = new (alignof(FakeSession), TLWLD::GetMiddlewareHeap()) FakeSession();
  {
    WLSessionHandle holder = WLSessionHandle::ConstructFromSession(session);
    EXPECT_FALSE(holder.Leave());  // not in use and nothing queued
    EXPECT_TRUE(holder.Host(WLVector<WLValue>()));
    EXPECT_TRUE(TLWLD::IsRequestKindQueued(0));
    EXPECT_TRUE(holder.Leave());  // a host request is queued
    session->inUse = true;
    // Once the session is in use, a further join is refused and adds no request.
    EXPECT_FALSE(holder.Join(TLWL::WLSessionInfo()));
    // Without a created session both Host and Leave are refused, even though inUse is still set;
    // removing a member is still queued.
    session->created = false;
    EXPECT_FALSE(holder.Host(WLVector<WLValue>()));
    EXPECT_FALSE(holder.Leave());
    EXPECT_TRUE(holder.RemoveMember(TLWL::WLRefHandle()));
    // The accepted calls were Host, the second Leave and RemoveMember; the refused ones left
    // nothing behind.
    EXPECT_EQ(3u, TLWLD::GetRequestManager()->GetRequestCount());
    EXPECT_EQ(4, session->GetCount());  // the holder and three requests
    holder.ConfigureChannels(WLVector<TLWL::WLChannelConfig>(2));
    // Channel configuration bypasses the queue and reaches the session at once.
    EXPECT_EQ(2u, session->channels);
    // The description counts as filled only with platform data.
    TLWL::WLSessionInfo info;
    EXPECT_FALSE(holder.GetSessionInfo(info, 1));
    const tl_uint8 platform[2] = {1, 2};
    session->description = TLWL::WLSessionInfo(WLVector<WLValue>(), TLString(u"s"), TLWL::WLOnlineIdDataRef(),
                                               platform, sizeof(platform));
    EXPECT_TRUE(holder.GetSessionInfo(info, 1));
    // Dropping the three requests takes the count from 4 to 1, the holder's own.
    TLWLD::ReleaseRequestManager();  // the queued requests release their references
    EXPECT_EQ(1, session->GetCount());
  }
  // The holder's close released the last reference and destroyed the session.
  EXPECT_FALSE(TLWLD::IsRequestQueueOpen());
}

}  // namespace wl_session_handle_test
