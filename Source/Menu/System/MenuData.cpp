/*
 * Builds a script binder's path from a section name, requests it through the file manager and
 * gives the capsule back on destruction.
 */
#include "Source/Menu/System/MenuData.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Res/File/FileMan.h"

namespace NS_ZARN {

MenuData::~MenuData() {
  if (!capsule_) return;
  if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(capsule_);
  capsule_ = nullptr;
}

void LoadDlcMenuScripts(MenuData* data, const char* name) {
  if (!data || data->capsule_ || !name || !name[0]) return;
  tl_wchar wide[64];
  tl_int32 n = 0;
  for (const char* c = name; *c; ++c) {
    // A refused name returns before any request, leaving the holder empty for a later call.
    if (*c == '/' || *c == '\\' || *c == ':' || (c[0] == '.' && c[1] == '.')) return;
    // Keeps the last of the 64 places for the terminator.
    if (n >= 63) return;
    wide[n++] = static_cast<tl_wchar>(static_cast<unsigned char>(*c));
  }
  wide[n] = 0;
  tl_wchar path[128];
  if (TLFormatW(path, 127, u"menuesd_dlc:/%s.menuesdbnd", wide) <= 0) return;
  FileMan* files = FileMan::GetInstance();
  if (files) data->capsule_ = files->LoadMenuesdbndFile(path, nullptr);
}

}  // namespace NS_ZARN
