// The environment-map maker's view of the field: the capture points of a block layout
// and the area record of the area's light bank among the parameter tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/FieldArea/GIMapMakerField.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/reswrite/ResWriter.h"

namespace gimap_field_test {

using namespace NS_ZARN;

std::string Word(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Points 0 and 1; a spot on point 1 with row 7, one naming a point the layout lacks and
// having no kind data, and one without a point; a second name in code page 932.
TEST(GIMapMakerField, ACaptureGroupIsTheLayoutsLightMapSpotsWithTheirRowsAndPoints) {
  ASSERT_TRUE(MsbMan::Create());
  reswrite::MsbDesc d;
  const float p0[3] = {1, 2, 3}, p1[3] = {4, 5, 6};
  d.regions = {reswrite::MsbPoint("p0", 0, {}, -1, p0), reswrite::MsbPoint("p1", 0, {}, -1, p1)};
  d.events = {reswrite::MsbPlacedEvent("spotA", kMsbEventLightMapSpot, -1, 1, 4321, Word(7)),
              reswrite::MsbPlacedEvent("spot\x83\x41", kMsbEventLightMapSpot, -1, 9, 12, ""),
              reswrite::MsbLightMapSpot("spotC", 10)};
  const std::string bytes = reswrite::WriteMsb(d);
  MsbResCap* layout = MsbMan::GetInstance()->LoadMsb(u"m15_01_00_00", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(nullptr, layout);

  GIMapMakerArea::Group group;
  ReadGIMapCaptureGroup(*layout, 0x0F010000u, &group);
  EXPECT_EQ(0x0F010000u, group.mapId);
  ASSERT_EQ(3u, group.points.size());
  const GIMapMakerArea::Point& a = group.points[0];
  EXPECT_EQ(u"spotA", a.name);
  EXPECT_TRUE(a.hasTableRef);
  EXPECT_EQ(7, a.row);
  EXPECT_TRUE(a.hasPosition);
  EXPECT_EQ((std::vector<float>{4, 5, 6}), std::vector<float>(a.position, a.position + 3));
  EXPECT_EQ(4321, a.entityId);
  const GIMapMakerArea::Point& b = group.points[1];
  EXPECT_EQ(u"spotア", b.name);
  EXPECT_FALSE(b.hasTableRef);
  EXPECT_FALSE(b.hasPosition);
  EXPECT_EQ(12, b.entityId);
  EXPECT_FALSE(group.points[2].hasPosition);

  MsbMan::GetInstance()->ReleaseMsb(layout);
  MsbMan::Destroy();
}

paramgen::Bytes LightBank(std::uint16_t version, const std::vector<std::vector<std::int16_t>>& rows) {
  paramgen::ParamTable t;
  t.typeName = "LIGHT_BANK";
  t.version = version;
  std::uint32_t id = 0;
  for (const auto& fields : rows) {
    paramgen::RowBuilder row;
    row.At(80);
    for (std::int16_t f : fields) row.S16(f);
    row.Size(96);
    t.rows.push_back({id++, "row", row.Get()});
  }
  return paramgen::WriteParamTable(t);
}

// Area 15's light bank is the light-bank table named "m15...": "s15..." (the second
// light bank) and a fog bank of the area are not; the record holds the name's first
// three characters, the data version and fields 40 to 44 of each row.
TEST(GIMapMakerField, TheAreaRecordIsTheAreasLightBankWithItsRowsMapNumbers) {
  ASSERT_TRUE(CreateParamManagers());
  ParamMan* params = ParamMan::GetInstance();
  paramgen::ParamTable fog;
  fog.typeName = "FOG_BANK";
  fog.rows.push_back({0, "row", paramgen::Bytes(96, 0)});
  const paramgen::Bytes banks[4] = {LightBank(4, {{1, 2, 3, 4, 5}}), LightBank(4, {{3, 4, 5, 6, -1}, {8, 9, 10, 11, 12}}),
                                    LightBank(4, {{7, 7, 7, 7, 7}}), paramgen::WriteParamTable(fog)};
  const char16_t* names[4] = {u"s15_00_light", u"m15_00_light", u"m16_00_light", u"m15_00_fog"};
  std::vector<ParamResCap*> loaded;
  for (int i = 0; i < 4; ++i) {
    loaded.push_back(params->LoadParam(reinterpret_cast<const tl_wchar*>(names[i]), banks[i].data(),
                                       static_cast<tl_uint32>(banks[i].size())));
    ASSERT_NE(nullptr, loaded.back());
  }
  const ParamResCap* bank = FindGIMapAreaLightBank(15);
  ASSERT_EQ(loaded[1], bank);
  EXPECT_EQ(loaded[2], FindGIMapAreaLightBank(16));
  EXPECT_EQ(nullptr, FindGIMapAreaLightBank(17));
  {
    // With the draw-parameter manager, the light bank it filed for a bound area.
    DrawParamManImp* banks = DrawParamManImp::Create(nullptr);
    const tl_int32 areas[1] = {0x0F000000};
    banks->BindAreas(areas, 1);
    const paramgen::Bytes again = LightBank(4, {{1, 1, 1, 1, 1}});
    ParamResCap* filed = params->LoadParam(u"m15_0_light", again.data(), static_cast<tl_uint32>(again.size()));
    EXPECT_EQ(filed, FindGIMapAreaLightBank(15));
    EXPECT_EQ(nullptr, FindGIMapAreaLightBank(16));
    DrawParamManImp::Destroy();
    params->ReleaseParam(filed);
  }

  GIMapMakerArea::AreaRecord record;
  ASSERT_TRUE(ReadGIMapAreaRecord(*bank, &record));
  EXPECT_EQ(u"m15", std::u16string(record.name));
  EXPECT_EQ(4, record.tableType);
  ASSERT_EQ(2u, record.rows.size());
  EXPECT_EQ((std::vector<tl_int16>{3, 4, 5, 6, -1}), record.rows[0]);
  EXPECT_EQ((std::vector<tl_int16>{8, 9, 10, 11, 12}), record.rows[1]);

  for (ParamResCap* t : loaded) params->ReleaseParam(t);
  DestroyParamManagers();
}

}  // namespace gimap_field_test
