// The character-creation dialogs' fixture: the menu system and manager of the widget
// tests, the parameter managers with rows written by the parameter writer, the game
// data with the local player, the message banks, a recording sound link and a face-
// generation stand-in attached to the player's face block.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace NS_ZARN::createtest {

// The face-generation instance as the editors see it: parameters kept by id, every
// write recorded in order.
class FakeFaceTarget : public FaceEditTarget {
 public:
  void LoadFaceData() override { ++rebuilds; }
  void SetParam(tl_int32 id, tl_int32 value) override {
    writes.push_back({id, value});
    params[id] = value;
  }
  tl_uint8 GetParam(tl_int32 id) override {
    auto it = params.find(id);
    return static_cast<tl_uint8>(it == params.end() ? 0 : it->second);
  }
  void CommitFace() override { ++commits; }
  std::map<tl_int32, tl_int32> params;
  std::vector<std::pair<tl_int32, tl_int32>> writes;
  tl_int32 rebuilds = 0;
  tl_int32 commits = 0;
};

class SoundLinks : public MenuManLinks {
 public:
  VCSoundHandle CreateSoundHandleFromCategoryId(tl_int32, tl_int32 number) override {
    sounds.push_back(number);
    return VCSoundHandle();
  }
  std::vector<tl_int32> sounds;
};

// The face rows: bytes 0..49 and 50..99 the shape and texture, 100 the hairstyle.
inline const paramgen::RuleParamType& FaceGenParamTestType() {
  static const paramgen::RuleParamType t = {"FaceGenParam", "FACE_PARAM_ST", 1, 108,
                                            {{0, "u8", "shape0", 128}, {50, "u8", "texture0", 128},
                                             {100, "u8", "hairType", 0}}};
  return t;
}

class CreateTest : public widgettest::MenuWidgetTest {
 protected:
  void SetUp() override {
    MenuWidgetTest::SetUp();
    SetMenuManLinks(&links);
    ASSERT_TRUE(CreateParamManagers());
    ASSERT_TRUE(MsgMan::Create());
    GameDataMan::CreateGameDataMan();
    GenDlgCtrl::Get().Init(nullptr);
    player = GameDataMan::GetInstance()->GetLocalPlayerGameData();
    ASSERT_NE(player, nullptr);
    player->faceData.editTarget = &target;
  }
  void TearDown() override {
    player->faceData.editTarget = nullptr;
    GameDataMan::DeleteGameDataMan();
    MsgMan::Shutdown();
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
    SetMenuManLinks(nullptr);
    MenuWidgetTest::TearDown();
  }
  void LoadRows(const paramgen::RuleParamType& type, const std::map<std::uint32_t, paramgen::RuleRow>& rows) {
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size())));
  }
  // The face rows 700 + k (shape byte 0 = 10 + k) and the base-face rows of both genders
  // pointing at them: 2300 + n at 700 + n, 2310 + n at 710 + n.
  void LoadFaceRows() {
    std::map<std::uint32_t, paramgen::RuleRow> faces;
    std::map<std::uint32_t, paramgen::RuleRow> init;
    for (tl_int32 k = 0; k < 20; ++k) {
      paramgen::RuleRow face(FaceGenParamTestType());
      face.Set("shape0", 10 + k).Set("texture0", 100 + k);
      faces.emplace(700 + k, face);
      paramgen::RuleRow row(paramgen::CharaInitParamType());
      row.Set("faceRow", 700 + k);
      init.emplace(2300 + k, row);
    }
    LoadRows(FaceGenParamTestType(), faces);
    LoadRows(paramgen::CharaInitParamType(), init);
  }
  std::vector<tl_int32> TakeSounds() {
    std::vector<tl_int32> out;
    out.swap(links.sounds);
    return out;
  }

  SoundLinks links;
  FakeFaceTarget target;
  PlayerGameData* player = nullptr;
};

}  // namespace NS_ZARN::createtest
