// A menu system whose layouts come from memory (written with the layout writer), the
// menu manager for the menu states, and a pad record the tests set bits in.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutScene.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN::widgettest {

class LayoutSystem : public EzMenu::EzMenuSystem {
 public:
  LayoutSystem() : EzMenu::EzMenuSystem(TLGetDefaultHeap()) {}
  bool LoadLayoutData(EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar* path) override {
    auto it = files.find(path);
    if (it == files.end()) return false;
    tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(it->second.size(), 1, GetHeap()));
    std::memcpy(block, it->second.data(), it->second.size());
    if (!CreateLayoutFactory(entry, block, static_cast<tl_uint32>(it->second.size()), nullptr, nullptr)) {
      TLDeallocate(block);
      return false;
    }
    return true;
  }
  std::map<std::u16string, std::vector<std::uint8_t>> files;
};

// The name of the scene in the dialog's first scene slot ("" when none).
inline std::string SceneIn(const EzMenu::EzMenuDialog* d) {
  const EzMenu::DynamicUI::MenuLayoutScene* scene = d->GetSlotScene(0);
  std::string out;
  for (tl_uint32 i = 0; scene && i < scene->GetName().GetLength(); ++i) {
    out += static_cast<char>(scene->GetName().GetUnit(i));
  }
  return out;
}

class MenuWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMenuManLinks(nullptr);
    MenuMan::Create();
    menu = MenuMan::GetInstance();
    ASSERT_NE(menu, nullptr);
    system.Initialize(nullptr);
    pad.buttons = words;
    pad.buttonWordCount = 8;
    system.SetInputPad(&pad);
  }
  void TearDown() override {
    system.Terminate();
    DestroyMenuManagers();
  }
  // Loads the layout text as "menu:/t.drb" under the name "t".
  void Load(const std::string& text) {
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(text);
    ASSERT_TRUE(layout.ok) << layout.error;
    system.files[u"menu:/t.drb"] = layout.bytes;
    ASSERT_TRUE(system.LoadLayout(u"t", u"menu:/t.drb", u""));
  }
  template <class T>
  T* Open(const tl_wchar* name, const tl_wchar* data, const tl_wchar* className) {
    system.OpenDialog(name, data, -1, className);
    return dynamic_cast<T*>(system.FindDialog(name));
  }
  void Press(std::initializer_list<tl_int32> bits) {
    std::memset(words, 0, sizeof words);
    for (tl_int32 bit : bits) words[bit / 32] |= 1u << (bit % 32);
  }

  MenuMan* menu = nullptr;
  LayoutSystem system;
  tl_uint32 words[8] = {};
  EzMenu::EzMenuInputPad pad;
};

}  // namespace NS_ZARN::widgettest
