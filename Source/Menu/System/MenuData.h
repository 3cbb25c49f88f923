// The holder of a game-flow step's downloadable-content menu scripts: the script binder
// "menuesd_dlc:/<name>.menuesdbnd" of the step's section, whose scripts the step's menu
// systems start by name. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class FileCap;

class MenuData {
 public:
  MenuData() {}
  // Gives the binder back to the file manager.
  virtual ~MenuData();
  MenuData(const MenuData&) = delete;
  MenuData& operator=(const MenuData&) = delete;

  FileCap* GetCapsule() const { return capsule_; }

  // Asks for the section's binder once (a holder with a binder keeps it); names holding
  // '/', '\', ':' or ".." are refused.
  friend void LoadDlcMenuScripts(MenuData* data, const char* name);

 private:
  FileCap* capsule_ = nullptr;
};

void LoadDlcMenuScripts(MenuData* data, const char* name);

}  // namespace NS_ZARN
