// The placed-feature tests' set-up: world tables from map ids, layouts written with the
// project's MSB writer and loaded through the layout manager, and a block's layout put
// in place as the residency does when it activates the block.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"
#include "tools/reswrite/ResWriter.h"

namespace featuretest {

using namespace NS_ZARN;
using reswrite::MsbDesc;
using reswrite::MsbEntryDesc;

// Map id of area `area`, block `block`.
inline tl_uint32 MapId(tl_int32 area, tl_int32 block) {
  return (static_cast<tl_uint32>(area) << 24) | (static_cast<tl_uint32>(block) << 16);
}

inline MsbEntryDesc Point(const std::string& name, tl_int32 id, tl_int32 kind = 0, std::vector<float> shape = {},
                          float x = 0, float y = 0, float z = 0) {
  const float pos[3] = {x, y, z};
  return reswrite::MsbPoint(name, kind, std::move(shape), id, pos);
}

inline MsbEntryDesc GroupPart(const std::string& name, tl_uint32 group0, tl_int8 light = -1, tl_int8 fog = -1,
                              tl_int8 scat = -1) {
  MsbEntryDesc e;
  e.name = name;
  e.type = 0;
  e.groups[0] = group0;
  e.entityBytes[0] = light;
  e.entityBytes[1] = fog;
  e.entityBytes[2] = scat;
  return e;
}

class FeatureFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MsbMan::Create()); }
  void TearDown() override {
    world_.reset();
    for (MsbResCap* c : loaded_) MsbMan::GetInstance()->ReleaseMsb(c);
    MsbMan::Destroy();
  }
  // Tables of `ids` (each id once, ascending).
  WorldInfoOwner& Build(const std::vector<tl_uint32>& ids) {
    world_ = std::make_unique<WorldInfoOwner>();
    EXPECT_TRUE(world_->BuildFromMapIdSet(ids.data(), static_cast<tl_int32>(ids.size())));
    return *world_;
  }
  const MsbView* Layout(const MsbDesc& desc) {
    const std::string bytes = reswrite::WriteMsb(desc);
    const tl_int32 n = static_cast<tl_int32>(loaded_.size());
    std::u16string name = u"m10_00_";
    for (tl_int32 d : {n / 1000 % 10, n / 100 % 10, -1, n / 10 % 10, n % 10}) {
      name += d < 0 ? u'_' : static_cast<char16_t>(u'0' + d);
    }
    MsbResCap* c = MsbMan::GetInstance()->LoadMsb(reinterpret_cast<const tl_wchar*>(name.c_str()), bytes.data(),
                                                 static_cast<tl_uint32>(bytes.size()));
    EXPECT_NE(c, nullptr);
    if (c) loaded_.push_back(c);
    return c;
  }
  // The block's layout in place (null takes it away).
  void Activate(tl_int32 slot, const MsbView* layout) {
    WorldBlockInfo* b = world_->GetBlockInfo(slot);
    ASSERT_NE(b, nullptr);
    b->SetActiveFiles(layout, nullptr, nullptr, nullptr, nullptr);
  }

  std::unique_ptr<WorldInfoOwner> world_;
  std::vector<MsbResCap*> loaded_;
};

}  // namespace featuretest
