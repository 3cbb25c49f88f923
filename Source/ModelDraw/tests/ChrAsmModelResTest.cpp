// The assembly's part requests and commits against a recording file loader and rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Source/ModelDraw/ChrAsmModelRes.h"

namespace chr_asm_model_res_test {

using namespace NS_ZARN;

// The load outcome is a plain field, so a test can fail a file after it was requested. GetModel
// always answers null, so these tests can compare ids, paths and part pointers but no models.
class FakeFile : public ChrAsmPartFile {
 public:
  explicit FakeFile(std::string p) : path(std::move(p)) {}
  bool IsFailed() const override { return failed; }
  const FlverModel* GetModel(tl_int32) const override { return nullptr; }
  std::string path;
  bool failed = false;
};

// Request makes a new file even for a path it has already seen. The loader owns the files until it
// is destroyed, so a retired or released file can still be read. Tests clear `requested` but not
// `files`, so equal indexes match in both lists only until the first clear.
class FakeLoader : public ChrAsmPartLoader {
 public:
  ChrAsmPartFile* Request(const char* path) override {
    files.push_back(std::make_unique<FakeFile>(path));
    requested.push_back(path);
    return files.back().get();
  }
  // One flag stands for all files together; a test cannot finish one load before another.
  bool IsLoading() const override { return loading; }
  void Retire(ChrAsmPartFile* f) override { retired.push_back(static_cast<FakeFile*>(f)->path); }
  void Release(ChrAsmPartFile* f) override { released.push_back(static_cast<FakeFile*>(f)->path); }
  void UnlinkGroup() override { ++unlinked; }

  std::vector<std::unique_ptr<FakeFile>> files;
  std::vector<std::string> requested, retired, released;
  bool loading = false;
  int unlinked = 0;
};

// Protector id n names "pr_n" (model id n + 100000), with hide masks n and n << 1; weapon id
// n names "wp_n". Protector 77 names no model; 555 has the head-fit flag.
class FakeRows : public ChrAsmPartRows {
 public:
  // For id 77 the function still succeeds and leaves modelName as the caller passed it. That is a
  // found row without a name, unlike a negative id, which finds no row.
  bool FindProtector(tl_int32 id, bool, bool, ChrAsmProtectorInfo* out) const override {
    if (id < 0) return false;
    out->modelId = id + 100000;
    if (id != 77) std::snprintf(out->modelName, sizeof out->modelName, "pr_%d", id);
    out->hide16 = static_cast<tl_uint32>(id);
    out->hide32 = static_cast<tl_uint32>(id) << 1;
    out->flags = id == 555 ? 0x20 : 0;
    // The two rows of four differ in their first value, 0.5 against 0.25, so a test can tell which
    // set was chosen.
    const tl_float32 fit[2][4] = {{0.5f, 1.0f, 1.05f, 1.5f}, {0.25f, 0.75f, 1.1f, 1.2f}};
    std::memcpy(out->headFit, fit, sizeof fit);
    return true;
  }
  bool FindWeapon(tl_int32 id, bool, bool, ChrAsmWeaponInfo* out) const override {
    if (id < 0) return false;
    out->modelId = id + 200000;
    std::snprintf(out->modelName, sizeof out->modelName, "wp_%d", id);
    return true;
  }
  bool GetDefaultProtectorModel(tl_int32 kind, bool, char* out, tl_size size) const override {
    std::snprintf(out, size, "default_%d", kind);
    return true;
  }
};

// The ids show the slot they came from: protectors 10 to 14 go to slots 1 to 5, the hand weapons
// 20 and 21 to slots 6 and 7. The slot weapons are not in slot order: slot 8 takes slotWeapons[4],
// id 34. With the face in slot 0 a full request is 14 files.
ChrAsmEquipState Equip() {
  ChrAsmEquipState e;
  for (int i = 0; i < 5; ++i) e.protectors[i] = 10 + i;
  e.handWeapons[0] = 20;
  e.handWeapons[1] = 21;
  for (int i = 0; i < 6; ++i) e.slotWeapons[i] = 30 + i;
  return e;
}

struct ChrAsmRequests : ::testing::Test {
  FakeLoader loader;
  FakeRows rows;
  // Declared after the loader and the rows so that it is destroyed before them; its destructor
  // still calls the loader.
  std::unique_ptr<ChrAsmModelRes> res = std::make_unique<ChrAsmModelRes>(&loader, &rows);
  bool Request(const ChrAsmEquipState& e, bool body = false, bool freeze = false) {
    return res->RequestParts(e, body, false, false, false, false, freeze);
  }
  // Runs the request, the countdown and the commit.
  void Settle(const ChrAsmEquipState& e, bool body = false) {
    // Three calls are enough when nothing is loading: request, countdown, commit. The further
    // calls find nothing changed.
    for (int i = 0; i < 6; ++i) Request(e, body);
  }
};

TEST_F(ChrAsmRequests, OneChangedProtectorRequestsOneSlotAndCommitsAfterTheLoads) {
  ChrAsmEquipState e = Equip();
  Settle(e);
  EXPECT_EQ(10, res->GetCommittedId(1));
  // The committed rows' masks are combined by OR: 10 | 11 | 12 | 13 | 14 = 15.
  EXPECT_EQ(10u | 11u | 12u | 13u | 14u, res->GetHideMask16());
  EXPECT_TRUE(Request(e));  // nothing changed

  loader.requested.clear();
  e.protectors[2] = 40;   // slot 3
  e.handWeapons[1] = 41;  // slot 7
  EXPECT_FALSE(Request(e));
  // Changed slots are requested in slot order, so slot 3 comes before slot 7.
  EXPECT_EQ((std::vector<std::string>{"parts:/pr_40.partsbnd", "parts:/wp_41.partsbnd"}), loader.requested);
  loader.loading = true;
  EXPECT_FALSE(Request(e));
  EXPECT_FALSE(Request(e));
  EXPECT_EQ(12, res->GetCommittedId(3));  // nothing commits while loading
  loader.loading = false;
  EXPECT_FALSE(Request(e));
  EXPECT_EQ(12, res->GetCommittedId(3));  // first call after the loads: countdown
  loader.retired.clear();
  EXPECT_FALSE(Request(e));                // second call: both commit together
  EXPECT_EQ(40, res->GetCommittedId(3));
  EXPECT_EQ(41, res->GetCommittedId(7));
  EXPECT_EQ((std::vector<std::string>{"parts:/pr_12.partsbnd", "parts:/wp_21.partsbnd"}), loader.retired);
  EXPECT_EQ("parts:/pr_40.partsbnd", static_cast<FakeFile*>(res->GetCommittedPart(3))->path);
  EXPECT_TRUE(Request(e));
}

TEST_F(ChrAsmRequests, BodyFlagReRequestsAllSlots) {
  const ChrAsmEquipState e = Equip();
  Settle(e);
  loader.requested.clear();
  Request(e, true);
  // No id changed; the different body flag alone makes all 14 slots stale.
  EXPECT_EQ(14u, loader.requested.size());
  // Option flag 1 keeps the stored weapons (slots 10 to 13) out.
  Settle(e, true);
  loader.requested.clear();
  res->RequestParts(e, true, false, true, false, false, false);
  // 14 slots less the four stored weapons. The other ten are requested again although their ids
  // are the same.
  EXPECT_EQ(10u, loader.requested.size());
  for (int i = 0; i < 5; ++i) res->RequestParts(e, true, false, true, false, false, false);
  EXPECT_EQ(-1, res->GetCommittedId(10));
  EXPECT_EQ(30 + 4, res->GetCommittedId(8));
}

TEST_F(ChrAsmRequests, FreezeRequestsNothingAndHoldsUntilCleared) {
  const ChrAsmEquipState e = Equip();
  Settle(e);
  loader.requested.clear();
  for (int i = 0; i < 3; ++i) Request(e, false, true);
  EXPECT_TRUE(loader.requested.empty());
  EXPECT_TRUE(res->IsCommittedFrozen());
  // A freeze commits empty slots, so the ids and the hide mask of the earlier outfit are gone.
  for (tl_int32 s = 0; s < ChrAsmModelRes::kSlots; ++s) EXPECT_EQ(-1, res->GetCommittedId(s)) << s;
  EXPECT_EQ(0u, res->GetHideMask16());
  EXPECT_FALSE(Request(e, false, true));
  EXPECT_TRUE(res->IsCommittedFrozen());
  EXPECT_FALSE(Request(e));  // cleared: back to idle
  EXPECT_EQ(ChrAsmModelRes::kIdle, res->GetState());
  EXPECT_FALSE(Request(e));  // and a new request
  // The committed ids were all -1, so the whole outfit counts as changed and is requested once.
  EXPECT_EQ(14u, loader.requested.size());
}

TEST_F(ChrAsmRequests, FacePartNamesAndNegativeIds) {
  ChrAsmEquipState e;  // every equipment id negative
  res->RequestParts(e, true, true, false, true, false, false);
  // The face in slot 0 does not depend on the equipment ids, so it is the one file requested here.
  EXPECT_EQ((std::vector<std::string>{"parts:/FC_M_9900_M.partsbnd"}), loader.requested);
  for (int i = 0; i < 3; ++i) res->RequestParts(e, true, true, false, true, false, false);
  loader.requested.clear();
  res->RequestParts(e, true, false, false, true, true, false);
  EXPECT_EQ((std::vector<std::string>{"parts:/FC_M_9000.partsbnd"}), loader.requested);
  EXPECT_EQ(9000, res->GetRequestedId(0));
  EXPECT_EQ(-1, res->GetRequestedId(1));
}

TEST_F(ChrAsmRequests, RowRulesOverridesAndDefaults) {
  ChrAsmEquipState e = Equip();
  e.protectors[0] = 555;  // head-fit flag
  e.protectors[1] = 77;   // no model name: the default of kind 1
  e.setOverride = 5;      // slots 2 to 4 become 1005, 2005, 3005
  e.headOverride = -1;
  res->RequestParts(e, true, false, false, false, false, false);
  // The first request of a new object covers all slots from the face at index 0, so here the index
  // in `requested` is the slot number.
  EXPECT_EQ("parts:/pr_555.partsbnd", loader.requested[1]);
  EXPECT_EQ("parts:/pr_1005.partsbnd", loader.requested[2]);
  EXPECT_EQ("parts:/pr_3005.partsbnd", loader.requested[4]);
  for (int i = 0; i < 3; ++i) res->RequestParts(e, true, false, false, false, false, false);
  EXPECT_EQ(1, res->GetCommittedFlag(1));
  EXPECT_FLOAT_EQ(0.25f, res->GetHeadScalePairs()[0]);  // body flag set: the second four
  // The rows cannot set this bit: the largest id, 3005, gives only 6010 when shifted.
  EXPECT_EQ(0x20000000u, res->GetHideMask32() & 0x20000000u);  // slot 8 asked for a file

  // The override and the default model name (protector 77 in slot 2 without the override).
  e.setOverride = -1;
  loader.requested.clear();
  res->RequestParts(e, true, false, false, false, false, false);
  // Slot 1 keeps 555 and is not requested again, so slot 2 comes first. Its kind is the protector
  // index, 1, not the slot number.
  EXPECT_EQ("parts:/default_1.partsbnd", loader.requested[0]);

  // With the protector flag the ids become the rows' model ids.
  for (int i = 0; i < 3; ++i) res->RequestParts(e, true, false, false, false, false, false);
  res->RequestParts(e, true, true, false, false, false, false);
  // The requested id is readable at once, before any commit.
  EXPECT_EQ(100000 + 555, res->GetRequestedId(1));
  EXPECT_EQ(200000 + 21, res->GetRequestedId(7));
}

TEST_F(ChrAsmRequests, AFailedFileLeavesItsSlotEmptyAndTheCommitGoesOn) {
  ChrAsmEquipState e = Equip();
  Request(e);
  // Set after the request and before the commit, as a load that fails on the way would be.
  loader.files[2]->failed = true;  // slot 2
  for (int i = 0; i < 2; ++i) Request(e);
  // The id is committed even though the part is null. This is what keeps the next call from
  // requesting the failed file again.
  EXPECT_EQ(11, res->GetCommittedId(2));
  EXPECT_EQ(nullptr, res->GetCommittedPart(2));
  EXPECT_NE(nullptr, res->GetCommittedPart(3));
  EXPECT_TRUE(Request(e));  // not asked for again
}

TEST(ChrAsmModelRes, DestructorGivesBackEveryFile) {
  FakeLoader loader;
  FakeRows rows;
  {
    // The inner scope ends this object before the loader, whose lists are read afterwards.
    ChrAsmModelRes res(&loader, &rows);
    const ChrAsmEquipState e = Equip();
    for (int i = 0; i < 3; ++i) res.RequestParts(e, false, false, false, false, false, false);
    ChrAsmEquipState changed = e;
    changed.protectors[4] = 99;
    res.RequestParts(changed, false, false, false, false, false, false);  // one file requested, not committed
  }
  // The pending change had not replaced slot 5 yet, so its old file is among the 14 committed ones
  // that are retired. The file still waiting for its commit is released instead.
  EXPECT_EQ(14u, loader.retired.size());
  EXPECT_EQ((std::vector<std::string>{"parts:/pr_99.partsbnd"}), loader.released);
  EXPECT_EQ(1, loader.unlinked);
}

}  // namespace chr_asm_model_res_test
