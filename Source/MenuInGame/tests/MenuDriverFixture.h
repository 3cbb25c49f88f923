// A test fixture over the menu-script driver for the menu tests: the driver, its menu
// system, menu manager and recording links under the names the tests use, a layout from
// text (written with the layout writer, loaded as "t"), dialogs opened by name, and
// frames with pad bits.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN::menudriver {

class DrivenMenuTest : public ::testing::Test {
 protected:
  void Load(const std::string& text) {
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(text);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"t", layout.bytes));
  }
  template <class T>
  T* Open(const tl_wchar* name, const tl_wchar* data, const tl_wchar* className) {
    return dynamic_cast<T*>(d.Open(name, data, className));
  }
  // One frame at the fixed step with the bits pressed.
  void Frame(std::initializer_list<tl_int32> bits = {}) { d.Frame(bits); }

  MenuScriptDriver d;
  DriverMenuSystem& system = d.system;
  MenuMan*& menu = d.menu;
  DriverLinks& links = d.links;
};

}  // namespace NS_ZARN::menudriver
