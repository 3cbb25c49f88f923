/*
 * Checks how HvkAnim merges a binder and animation sets into one list of entries, and how
 * ChrAnimTable then searches such packages. Each test writes its binder in memory, loads it
 * directly or through the fixture's Capsule, and looks entries up by animation id. The sets supply
 * the bindings, while the time-act data supplies times and the links to other animations. The
 * fixture's directory answers requests for shared sets and capsules and logs them, so several
 * tests compare the names asked for as well as the resulting entries.
 */
#include <gtest/gtest.h>

#include "Source/Anim/tests/AnimPackageFixture.h"

using namespace NS_ZARN;
using namespace animtest;

namespace {

std::string Tae(std::vector<gwtools::TaeAnimDesc> anims) {
  gwtools::TaeFileDesc d;
  d.anims = std::move(anims);
  return gwtools::WriteTae(d);
}

}  // namespace

TEST_F(AnimPackageTest, SkeletonEntryFollowsTheLayout) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  const std::string skel = SkeletonBytes(skeleton);
  AnimSet none;
  HvkAnim normal;
  std::string b1 = Binder({BinderEntry(1000000, skel)});
  ASSERT_TRUE(normal.Load(b1.data(), static_cast<tl_uint32>(b1.size()), none, u"c1000"));
  ASSERT_NE(normal.GetSkeleton(), nullptr);
  EXPECT_EQ(normal.GetSkeleton()->m_numBones, 14);
  HvkAnim extended;
  // The closing entry 9999999 is what switches the binder to the extended layout. The skeleton is
  // present under both ids here, so this load shows only that one is found.
  std::string b2 = Binder({BinderEntry(1000000, skel), BinderEntry(4000000, skel), BinderEntry(9999999, "end")});
  ASSERT_TRUE(extended.Load(b2.data(), static_cast<tl_uint32>(b2.size()), none, u"c1000"));
  ASSERT_NE(extended.GetSkeleton(), nullptr);
  // In the normal layout 4000000 is a package name, not a skeleton.
  HvkAnim wrong;
  // Without the closing 9999999 the layout is normal, and the same bytes under 4000000 must not be
  // taken for a skeleton.
  std::string b3 = Binder({BinderEntry(4000000, skel)});
  wrong.Load(b3.data(), static_cast<tl_uint32>(b3.size()), none, u"c1000");
  EXPECT_EQ(wrong.GetSkeleton(), nullptr);
  // A damaged skeleton file leaves the package without one; a damaged binder is refused.
  HvkAnim damaged;
  std::string b4 = Binder({BinderEntry(1000000, skel.substr(0, skel.size() / 2))});
  EXPECT_TRUE(damaged.Load(b4.data(), static_cast<tl_uint32>(b4.size()), none, u"c1000"));
  EXPECT_EQ(damaged.GetSkeleton(), nullptr);
  // Twenty bytes cut the binder itself short, unlike the load above, where only one entry's
  // content was cut. The refusal must leave no entries behind.
  EXPECT_FALSE(damaged.Load(b4.data(), 20, none, u"c1000"));
  EXPECT_EQ(damaged.GetEntryCount(), 0);
}

TEST_F(AnimPackageTest, SourceIdPlaysAnotherFileWithItsOwnValues) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  AnimSet set;
  // The set has no file for 100 and lists its ids in descending order, so the checks below also
  // show that the entries get sorted.
  set.files = {{3000, Clip(skeleton, gwtools::WalkClip(skeleton))}, {2000, Clip(skeleton, gwtools::IdleClip(skeleton))}};
  gwtools::TaeAnimDesc borrowing = Anim(100, {Event(0, 0.3f, 16), Event(0, 0.5f, 16), Event(0, 0.9f, 301, {0x2A})});
  // Animation 100 borrows the binding of 3000, the walk clip, but keeps the times from its own
  // events.
  borrowing.source = 3000;
  borrowing.reference = true;
  const std::string binder =
      Binder({BinderEntry(1000000, SkeletonBytes(skeleton)),
              BinderEntry(3000000, Tae({borrowing, Anim(2000, {Event(0, 0.0f, 16)}), Anim(3000, {Event(0, 0.2f, 16)})}))});
  HvkAnim anim;
  ASSERT_TRUE(anim.Load(binder.data(), static_cast<tl_uint32>(binder.size()), set, u"c1000"));
  // Ids of the set and of the time-act data, ascending.
  ASSERT_EQ(anim.GetEntryCount(), 3);
  EXPECT_EQ(anim.AnimIdAt(0), 100);
  EXPECT_EQ(anim.AnimIdAt(1), 2000);
  EXPECT_EQ(anim.AnimIdAt(2), 3000);
  // An index one past the last entry gives -1 rather than reading beyond the list.
  EXPECT_EQ(anim.AnimIdAt(3), -1);
  EXPECT_EQ(anim.IndexOfAnim(3000), 2);
  EXPECT_EQ(anim.IndexOfAnim(7), -1);
  const AnimEntry* e100 = anim.FindEntry(100);
  const AnimEntry* e3000 = anim.FindEntry(3000);
  ASSERT_TRUE(e100 && e3000);
  EXPECT_EQ(e100->binding, e3000->binding);
  EXPECT_NE(e100->binding, nullptr);
  EXPECT_TRUE(e100->IsReference());
  // Its own values: the later type-16 end, the type-301 end and first byte.
  EXPECT_FLOAT_EQ(e100->interpolateTime, 0.5f);
  EXPECT_FLOAT_EQ(e100->skipTime, 0.9f);
  EXPECT_EQ(e100->skipByte, 0x2A);
  EXPECT_FLOAT_EQ(e3000->interpolateTime, 0.2f);
  // A type-16 event ending at 0 leaves 0.
  EXPECT_FLOAT_EQ(anim.FindEntry(2000)->interpolateTime, 0.0f);
  // Clearing touches only the values in the entries. The time-act data still holds the event, so
  // the reload brings 0.2 back, and the pointer e3000 is used across both calls.
  anim.ClearInterpolateTimes();
  EXPECT_FLOAT_EQ(e3000->interpolateTime, 0.0f);
  anim.ReloadTaeValues();
  EXPECT_FLOAT_EQ(e3000->interpolateTime, 0.2f);
}

TEST_F(AnimPackageTest, SharedPackageNamesFollowTheLayout) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  // The set is filed under the bare name, since the path and the .anibnd ending are stripped
  // before the lookup: N:\\chr\\c0000_shared.anibnd is asked for as c0000_shared.
  directory_.sets[u"c0000_shared"].files = {{500, Clip(skeleton, gwtools::IdleClip(skeleton))}};
  AnimSet own;
  // Normal layout: 4000000.. names; the first may be a tag entry that names nothing.
  const std::string normal = Binder({BinderEntry(4000000, "", u"N:\\div_data.anibnd"),
                                     BinderEntry(4000001, "", u"N:\\chr\\c0000_shared.anibnd"),
                                     BinderEntry(4000100, "", u"N:\\chr\\too_far.anibnd")});
  HvkAnim a;
  a.Load(normal.data(), static_cast<tl_uint32>(normal.size()), own, u"c1000", &directory_);
  // One name in the log means that the tag entry was skipped and that 4000100 lies outside the
  // range of names.
  EXPECT_EQ(directory_.asked, (std::vector<std::u16string>{u"c0000_shared"}));
  // The package's own set is empty, so entry 500 can only have come from the shared one.
  ASSERT_NE(a.FindEntry(500), nullptr);
  EXPECT_NE(a.FindEntry(500)->binding, nullptr);
  // Extended layout: from 6000000; 4000000 is the skeleton there.
  directory_.asked.clear();
  const std::string extended = Binder({BinderEntry(4000001, "", u"c0000_shared.anibnd"),
                                       BinderEntry(6000000, "", u"delay_c1000.anibnd"),
                                       BinderEntry(6000099, "", u"c0000_shared.anibnd"), BinderEntry(9999999, "")});
  HvkAnim b;
  b.Load(extended.data(), static_cast<tl_uint32>(extended.size()), own, u"c1000", &directory_);
  // Had 4000001 been read as a name here too, c0000_shared would stand in the log twice. The
  // delay_ entry at 6000000 isn't asked for either, while 6000099 is still in range.
  EXPECT_EQ(directory_.asked, (std::vector<std::u16string>{u"c0000_shared"}));
}

// An id's binding is the first one the sets give in their order: the package's own set
// before the shared ones, and a set whose file of that id has no binding passes it on.
TEST_F(AnimPackageTest, BindingsComeFromTheFirstSetThatHasOne) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  const hkaAnimationContainer* walk = Clip(skeleton, gwtools::WalkClip(skeleton));
  const hkaAnimationContainer* idle = Clip(skeleton, gwtools::IdleClip(skeleton));
  directory_.sets[u"c0000_shared"].files = {{500, idle}, {600, idle}, {700, walk}};
  AnimSet own;
  // Id 500 appears twice with different clips and once more in the shared set, so a wrong order of
  // search would show as the idle binding. Id 600 has a file without a container, which must not
  // block the shared one.
  own.files = {{600, nullptr}, {500, walk}, {500, idle}};
  const std::string binder = Binder({BinderEntry(1000000, SkeletonBytes(skeleton)),
                                     BinderEntry(3000000, Tae({Anim(700), Anim(800)})),
                                     BinderEntry(4000001, "", u"N:\\chr\\c0000_shared.anibnd")});
  HvkAnim anim;
  ASSERT_TRUE(anim.Load(binder.data(), static_cast<tl_uint32>(binder.size()), own, u"c1000", &directory_));
  // Animation 800 is in no set: being listed in the time-act data is enough to get an entry,
  // though one without a binding.
  ASSERT_TRUE(anim.FindEntry(500) && anim.FindEntry(600) && anim.FindEntry(700) && anim.FindEntry(800));
  EXPECT_EQ(anim.FindEntry(500)->binding, &walk->m_bindings[0]);  // the own set's first file of the id
  EXPECT_EQ(anim.FindEntry(600)->binding, &idle->m_bindings[0]);  // the own file has none
  EXPECT_EQ(anim.FindEntry(700)->binding, &walk->m_bindings[0]);  // listed by the time-act data too
  EXPECT_EQ(anim.FindEntry(800)->binding, nullptr);
  // The order must hold across ids merged from both sets and the time-act data. Equal neighbours
  // would pass this check.
  for (tl_int32 i = 1; i < anim.GetEntryCount(); ++i) EXPECT_LE(anim.AnimIdAt(i - 1), anim.AnimIdAt(i)) << i;
}

TEST_F(AnimPackageTest, CopiesResolveThroughChainsAndStopOnLoops) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  AnimSet set;
  set.files = {{10, Clip(skeleton, gwtools::WalkClip(skeleton))}, {20, Clip(skeleton, gwtools::IdleClip(skeleton))}};
  // Kind 1 marks a copy. It has no events of its own, so any time found on it later was taken from
  // the animation it copies.
  auto copy = [](int id, int of) {
    gwtools::TaeAnimDesc a = Anim(id);
    a.kind = 1;
    a.copyOf = of;
    return a;
  };
  gwtools::TaeAnimDesc ref = Anim(10, {Event(0, 0.25f, 16)});
  // Only a reference takes part in the release and binding of shared motions below; 20 is left
  // unmarked for contrast.
  ref.reference = true;
  // 12 copies 11, which copies 10; 30 and 31 copy each other.
  const std::string binder = Binder({BinderEntry(
      3000000, Tae({ref, copy(11, 10), copy(12, 11), Anim(20), copy(30, 31), copy(31, 30)}))});
  HvkAnim anim;
  ASSERT_TRUE(anim.Load(binder.data(), static_cast<tl_uint32>(binder.size()), set, u"c1000"));
  // Copies are resolved in a step of their own after Load; the checks on bindings, copied ids and
  // chains depend on it.
  anim.ResolveCopies();
  AnimEntry* e10 = anim.FindEntry(10);
  AnimEntry* e12 = anim.FindEntry(12);
  ASSERT_TRUE(e10 && e12);
  EXPECT_EQ(e12->binding, e10->binding);
  // The id kept is the end of the chain, 12 to 11 to 10, not the direct neighbour 11.
  EXPECT_EQ(e12->copiedId, 10);
  EXPECT_TRUE(e12->flags & AnimEntry::kCopy);
  EXPECT_FLOAT_EQ(e12->interpolateTime, 0.25f);
  int chained = 0;
  // The reference heads a linked list of its copies, joined through next. Both 11 and 12 hang on
  // 10 itself, hence two.
  for (AnimEntry* c = e10->chain; c; c = c->next) ++chained;
  EXPECT_EQ(chained, 2);
  // The loop ends after 30 steps on one of the two, whose entry has no binding.
  EXPECT_EQ(anim.FindEntry(30)->binding, nullptr);
  EXPECT_EQ(anim.FindEntry(31)->binding, nullptr);
  // Thirty steps from 31 (30's copied id) end on 31 again, and from 30 on 30.
  EXPECT_EQ(anim.FindEntry(30)->copiedId, 31);
  // Each step swaps between the two ids, so an even number of steps ends where it began.
  EXPECT_EQ(anim.FindEntry(31)->copiedId, 30);
  // Shared motions: releasing a reference clears its chain; binding gives it back.
  SharedMotionRequest request;
  request.animId = 10;
  // Saved first, because the release clears the entry's pointer and the request must hand the same
  // motion back.
  const hkaAnimationBinding* motion = e10->binding;
  anim.ReleaseSharedMotions(&request, 1);
  EXPECT_EQ(e10->binding, nullptr);
  EXPECT_EQ(e12->binding, nullptr);
  request.motion = motion;
  // The request names only 10; its copies get the motion through the chain, as they lost it in the
  // release.
  anim.BindSharedMotions(&request, 1);
  EXPECT_EQ(e10->binding, motion);
  EXPECT_EQ(e12->binding, motion);
  request.animId = 20;  // not a reference: untouched
  anim.ReleaseSharedMotions(&request, 1);
  EXPECT_NE(anim.FindEntry(20)->binding, nullptr);
}

TEST_F(AnimPackageTest, PlayerPackageGetsItsPatches) {
  // The patch concerns animation 6400, so one blend event there is enough to tell a patched
  // package from an unpatched one.
  const std::string binder = Binder({BinderEntry(3000000, Tae({Anim(6400, {Event(0, 0.4f, 16)})}))});
  AnimSet none;
  HvkAnim player, other;
  // The capital C is deliberate: the player's package is recognised whatever the case of its name.
  player.Load(binder.data(), static_cast<tl_uint32>(binder.size()), none, u"C0000");
  // Loaded from the same bytes after the player's package. Still finding 0.4 shows that the
  // patches went into the package's own data and not into the caller's binder.
  other.Load(binder.data(), static_cast<tl_uint32>(binder.size()), none, u"c0001");
  // The blend event became type 9999: no interpolate time.
  EXPECT_FLOAT_EQ(player.FindEntry(6400)->interpolateTime, 0.0f);
  EXPECT_FLOAT_EQ(other.FindEntry(6400)->interpolateTime, 0.4f);
}

TEST_F(AnimPackageTest, TableSearchesPlacesDownwards) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  AnimSet lower, upper;
  lower.files = {{100, Clip(skeleton, gwtools::IdleClip(skeleton))}};
  upper.files = {{100, Clip(skeleton, gwtools::WalkClip(skeleton))}};
  FakeCapsule* a = Capsule(u"a", Binder({BinderEntry(1000000, SkeletonBytes(skeleton))}), lower);
  FakeCapsule* b = Capsule(u"b", Binder({BinderEntry(1000000, SkeletonBytes(skeleton))}), upper);
  ChrAnimTable table(2, u"a", nullptr);
  // The references are declared after the table and so are destroyed before it, which is why both
  // places are emptied at the end of the test.
  AnimPackageRef refA, refB;
  refA.capsule = a;
  refB.capsule = b;
  table.SetPlace(0, &refA);
  table.SetPlace(1, &refB);
  AnimEntry* found = nullptr;
  ASSERT_TRUE(table.FindAnim(100, &found));
  // Both packages have a bound entry 100, so the result shows that the higher place is asked
  // first.
  EXPECT_EQ(found, b->anim->FindEntry(100));
  EXPECT_EQ(table.FindEntry(100), b->anim->FindEntry(100));
  EXPECT_EQ(table.FindEntry(-1), nullptr);
  // Without a binding in place 1 the search goes on to place 0.
  b->anim->FindEntry(100)->binding = nullptr;
  ASSERT_TRUE(table.FindAnim(100, &found));
  EXPECT_EQ(found, a->anim->FindEntry(100));
  // The entry in place 1 has lost its binding, so the first bound one is in place 0.
  EXPECT_EQ(table.FirstBoundEntry(), a->anim->FindEntry(100));
  EXPECT_FALSE(table.FindAnim(101, &found));
  // A failed search overwrites the result with null; the entry found before must not linger there.
  EXPECT_EQ(found, nullptr);
  table.SetPlace(0, nullptr);
  table.SetPlace(1, nullptr);
}

TEST_F(AnimPackageTest, ActivePackageOpensByNameAndUsesAreCounted) {
  AnimSet none;
  FakeCapsule* c = Capsule(u"c2000", Binder({BinderEntry(2, "")}), none);
  {
    // The inner block ends the table's life before the directory's log is checked below.
    ChrAnimTable table(2, u"c2000", nullptr);
    ASSERT_TRUE(table.RefreshActivePackage());
    ASSERT_NE(table.GetPlace(0), nullptr);
    EXPECT_EQ(table.GetPlace(0)->capsule, c);
    EXPECT_EQ(table.GetPlace(0)->kind, 0);
    // Two counts are kept: the reference's own uses and the capsule's. Opening the package raises
    // each to 1.
    EXPECT_EQ(table.GetPlace(0)->uses, 1u);
    EXPECT_EQ(c->uses, 1);
    // Renewing takes the opened reference again.
    AnimPackageRef* first = table.GetPlace(0);
    ASSERT_TRUE(table.RefreshActivePackage());
    EXPECT_EQ(table.GetPlace(0), first);
    // A second refresh finds the reference already open and doesn't count it again, so a single
    // ReleaseUses brings it to 0.
    EXPECT_EQ(first->uses, 1u);
    table.ReleaseUses();
    EXPECT_EQ(first->uses, 0u);
    table.ReleaseActivePackage();
    // ReleaseUses alone left the reference in its place; releasing the active package is what
    // empties place 0.
    EXPECT_EQ(table.GetPlace(0), nullptr);
    // No capsule has this name, so the refresh fails without opening anything.
    ChrAnimTable missing(1, u"nothing", nullptr);
    EXPECT_FALSE(missing.RefreshActivePackage());
    // The capsule exists, but a table of zero places has nowhere to put it.
    ChrAnimTable empty(0, u"c2000", nullptr);
    EXPECT_FALSE(empty.RefreshActivePackage());
  }
  // The table's end gave the capsule's use back, and the capsule went.
  EXPECT_EQ(directory_.unlinked, (std::vector<std::u16string>{u"c2000"}));
  EXPECT_EQ(AnibndNameHash(u"Ab"), AnibndNameHash(u"ab"));
  // Each step multiplies by 137 and adds the next character, starting from 0: a gives 97, then b
  // gives 97 * 137 + 98 = 13387. Letters are lowered first, which makes Ab equal to ab.
  EXPECT_EQ(AnibndNameHash(u"ab"), static_cast<tl_uint32>('a') * 137u + 'b');
}

TEST_F(AnimPackageTest, BinderOfEveryRoleLoads) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  directory_.sets[u"c0000_shared"].files = {{700, Clip(skeleton, gwtools::IdleClip(skeleton))}};
  // The same roles are written in both layouts, so the ids differ while the loaded result should
  // agree, apart from the shared packages.
  for (bool extended : {false, true}) {
    gwtools::AnibndDesc d;
    d.extended = extended;
    d.animations = {{100, gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::WalkClip(skeleton)))}};
    d.skeleton = SkeletonBytes(skeleton);
    d.timeActs = {{1, Tae({Anim(5, {Event(0, 0.2f, 16)})})}};
    if (extended) {
      d.tag = u"div_data.anibnd";  // 6000000: names no package
      d.sharedPackages = {};
    } else {
      d.parent = u"delay_c1000.anibnd";
      // The second name has no set in the directory. It must still be asked for, and its absence
      // must not make Load fail.
      d.sharedPackages = {u"c0000_shared.anibnd", u"c9999_missing.anibnd"};
    }
    d.sharedName = u"c0000_c1000.anibnd";
    d.links = {u"c0000_c1000_link.anibnd"};
    std::string binder, error;
    ASSERT_TRUE(gwtools::WriteAnibnd(d, binder, &error)) << error;
    AnimSet own;  // the capsule's own files, as the anibnd resource would have loaded them
    own.files = {{100, Clip(skeleton, gwtools::WalkClip(skeleton))}};
    // The directory serves both passes, so the log is emptied to keep the first pass's names out
    // of the second.
    directory_.asked.clear();
    HvkAnim anim;
    ASSERT_TRUE(anim.Load(binder.data(), static_cast<tl_uint32>(binder.size()), own, u"c1000", &directory_));
    ASSERT_NE(anim.GetSkeleton(), nullptr) << extended;
    EXPECT_NE(anim.FindEntry(100)->binding, nullptr);
    // The entry's id joins slot and animation: 1 * 10000 + 5 = 10005.
    ASSERT_NE(anim.FindEntry(10005), nullptr);  // slot 1, id 5
    EXPECT_FLOAT_EQ(anim.FindEntry(10005)->interpolateTime, 0.2f);
    if (extended) {
      EXPECT_TRUE(directory_.asked.empty());
      // Id 700 exists only in the shared set, and the extended binder names no shared package, so
      // no entry may appear.
      EXPECT_EQ(anim.FindEntry(700), nullptr);
    } else {
      EXPECT_EQ(directory_.asked, (std::vector<std::u16string>{u"c0000_shared", u"c9999_missing"}));
      EXPECT_NE(anim.FindEntry(700), nullptr);
    }
  }
}
