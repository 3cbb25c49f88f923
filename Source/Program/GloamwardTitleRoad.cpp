// The title's road when the saves folder cannot be made: the title flow asks the known
// folders whether the folder is there (making its levels again, so that a folder mended
// meanwhile counts), and offers the game without saving when it is not.
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Program/ZarnTitle.h"
#include "Source/Task/TitleFlow.h"

namespace NS_ZARN {
namespace {

bool SavesFolderCannotBeMade() {
  TLString folder;
  ZarnTitle::GetSaveFolder(folder);
  return ZarnTitle::GetFolderFailure(ZarnTitle::KnownFolder::kSaves, nullptr, nullptr, nullptr);
}

}  // namespace

namespace programlinks {

void InstallSavesFolderCheck() { SetSavesFolderMissing(&SavesFolderCannotBeMade); }
bool SavesFolderCheckInstalled() { return GetSavesFolderMissing() == &SavesFolderCannotBeMade; }

}  // namespace programlinks

}  // namespace NS_ZARN
