#include "Source/Task/GameFlowLinks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLive.h"
#include "Source/Res/File/FileMan.h"

namespace NS_ZARN {

namespace {

GameFlowLinks g_offlineLinks;
GameFlowLinks* g_links = nullptr;

}  // namespace

void GameFlowLinks::ShowSignInPanel() { XShowSigninUI(1, 1); }

GameFlowLinks::FileWait* GameFlowLinks::FindWait(FileCap* capsule) {
  for (FileWait& wait : waits_) {
    if (wait.capsule == capsule) return &wait;
  }
  return nullptr;
}

FileCap* GameFlowLinks::RequestFile(FlowFileKind kind, const tl_wchar* path) {
  FileMan* files = FileMan::GetInstance();
  if (!files || !path) return nullptr;
  FileWait* wait = FindWait(nullptr);
  FileCapWaitLink* link = wait ? &wait->link : nullptr;
  FileCap* capsule = nullptr;
  switch (kind) {
    case FlowFileKind::kLoadList: capsule = files->LoadLoadlistFile(path, link); break;
    case FlowFileKind::kLoadListList: capsule = files->LoadLoadlistlistFile(path, link); break;
    case FlowFileKind::kEsd: capsule = files->LoadEsdFile(path, link); break;
    case FlowFileKind::kMenuLayout: capsule = files->LoadDrbFile(path, link); break;
    case FlowFileKind::kTexturePack: capsule = files->LoadTpfFileWithKindHeap(path, link); break;
    case FlowFileKind::kSolo: {
      SoloFileCap* solo = new (ResGetHeap()) SoloFileCap();
      if (solo) {
        solo->SetPendingLink(link);
        capsule = files->RegisterFileCapAt(path, solo, 0);
      }
      break;
    }
  }
  if (!capsule) {
    if (link) FileMan::DetachLink(link);
    return nullptr;
  }
  if (wait) wait->capsule = capsule;
  return capsule;
}

bool GameFlowLinks::IsFileLoading(FileCap* capsule) {
  if (!capsule) return false;
  if (FileWait* wait = FindWait(capsule)) return !wait->link.IsFree();
  return !capsule->IsComplete();
}

void GameFlowLinks::ReleaseFile(FileCap* capsule) {
  if (!capsule) return;
  if (FileWait* wait = FindWait(capsule)) {
    FileMan::DetachLink(&wait->link);
    wait->capsule = nullptr;
  }
  if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(capsule);
}

void SetGameFlowLinks(GameFlowLinks* links) { g_links = links; }

GameFlowLinks& FlowLinks() { return g_links ? *g_links : g_offlineLinks; }

}  // namespace NS_ZARN
