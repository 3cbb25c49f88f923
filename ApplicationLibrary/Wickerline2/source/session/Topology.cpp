// Not in a unity build: its file-local helpers share names with those of the session files.
#include "ApplicationLibrary/Wickerline2/source/session/Topology.h"

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

// ---- full mesh

TLWLD::TopologylFullMesh::TopologylFullMesh(SocketManager* manager) : manager_(manager) {}

TLWLD::TopologylFullMesh::~TopologylFullMesh() {
  TLWL::WLVector<OutputMultiStream*> open;
  {
    TLScopedLock lock(lock_);
    open.swap(open_);
  }
  for (OutputMultiStream* stream : open) {
    stream->ReleaseTargets(Manager());
    stream->ReleaseReference();
  }
}

TLWLD::SocketManager* TLWLD::TopologylFullMesh::Manager() {
  return manager_ ? manager_ : SocketManager::GetInstance();
}

void TLWLD::TopologylFullMesh::SetSelf(const TLWL::WLRefHandle& member) {
  TLScopedLock lock(lock_);
  self_ = member;
}

bool TLWLD::TopologylFullMesh::ConnectMember(const WLSocketDescriptorList& settings, const TLWL::WLRefHandle& member) {
  return Manager()->ConnectAll(settings, member);
}

bool TLWLD::TopologylFullMesh::DisconnectMember(const WLSocketDescriptorList& settings,
                                                const TLWL::WLRefHandle& member) {
  Manager()->DisconnectAll(settings, member);
  return true;
}

bool TLWLD::TopologylFullMesh::IsMemberConnected(const WLSocketDescriptorList& settings,
                                                 const TLWL::WLRefHandle& member) {
  return Manager()->IsConnectedOnAll(settings, member);
}

bool TLWLD::TopologylFullMesh::IsMemberDisconnected(const WLSocketDescriptorList& settings,
                                                    const TLWL::WLRefHandle& member) {
  return Manager()->IsDisconnectedOnAll(settings, member);
}

TLIO::TLInputStream* TLWLD::TopologylFullMesh::OpenInputStream(const WLSocketDescriptor& setting,
                                                               const TLWL::WLRefHandle& member, bool withReference) {
  // Nothing arrives from the local player itself.
  if (member.GetPlayerDataFlag()) return nullptr;
  TLWL::WLRefHandle own;
  if (IsPlayerDataManagerStarted()) GetPlayerDataManager()->GetLocalPlayerData(own);
  if (own.IsValid() && own.Equals(member)) return nullptr;
  return Manager()->GetInputStream(setting, member, withReference, false);
}

TLIO::TLOutputStream* TLWLD::TopologylFullMesh::OpenOutputStream(const WLSocketDescriptor& setting,
                                                                 const TLWL::WLRefHandle& member,
                                                                 bool withReference) {
  return Manager()->GetOutputStream(setting, member, withReference, false);
}

TLIO::TLOutputStream* TLWLD::TopologylFullMesh::OpenMultiOutputStream(const WLSocketDescriptor& setting,
                                                                      const TLWL::WLVector<TLWL::WLRefHandle>& members,
                                                                      bool withReference) {
  auto* stream = new (alignof(OutputMultiStream), GetMiddlewareHeap()) OutputMultiStream();
  if (!stream) return nullptr;
  stream->AddReference();
  {
    TLScopedLock lock(lock_);
    if (!TLWL::WLVectorAppend(open_, stream)) {
      stream->ReleaseReference();
      return nullptr;
    }
  }
  stream->SetTargets(Manager(), setting, members, withReference);
  return stream;
}

bool TLWLD::TopologylFullMesh::CloseMultiOutputStream(TLIO::TLOutputStream* stream) {
  OutputMultiStream* found = nullptr;
  {
    TLScopedLock lock(lock_);
    for (tl_size i = 0; i < open_.size(); ++i) {
      if (open_[i] == stream) {
        found = open_[i];
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }
  if (!found) return false;
  found->ReleaseTargets(Manager());
  found->ReleaseReference();
  return true;
}

// ---- topology set

bool TLWLD::WLTopologySet::Adopt(TopologyBase* topology) {
  if (!topology) return false;
  TLScopedLock lock(lock_);
  if (!TLWL::WLVectorAppend(topologies_, topology)) {
    TLDelete(topology);
    return false;
  }
  return true;
}

bool TLWLD::WLTopologySet::AddTopology(tl_int32 kind) {
  if (kind != kFullMesh) return false;
  auto* mesh = new (alignof(TopologylFullMesh), GetMiddlewareHeap()) TopologylFullMesh(manager_);
  return Adopt(mesh);
}

bool TLWLD::WLTopologySet::SelectTopology(tl_int32 id) {
  TLScopedLock lock(lock_);
  if (current_ && current_->GetTopologyId() == id) return true;
  for (tl_size i = topologies_.size(); i-- > 0;) {
    if (topologies_[i]->GetTopologyId() == id) {
      current_ = topologies_[i];
      break;
    }
  }
  return false;
}

template <class F>
bool TLWLD::WLTopologySet::AskAll(F&& ask) {
  TLScopedLock lock(lock_);
  bool all = true;
  // Every topology is asked, also after one said no.
  for (TopologyBase* topology : topologies_) all = ask(topology) && all;
  return all;
}

bool TLWLD::WLTopologySet::ConnectMember(const WLSocketDescriptorList& descriptions, const TLWL::WLRefHandle& member) {
  return AskAll([&](TopologyBase* t) { return t->ConnectMember(descriptions, member); });
}

bool TLWLD::WLTopologySet::DisconnectMember(const WLSocketDescriptorList& descriptions,
                                            const TLWL::WLRefHandle& member) {
  return AskAll([&](TopologyBase* t) { return t->DisconnectMember(descriptions, member); });
}

bool TLWLD::WLTopologySet::IsMemberConnected(const WLSocketDescriptorList& descriptions,
                                             const TLWL::WLRefHandle& member) {
  return AskAll([&](TopologyBase* t) { return t->IsMemberConnected(descriptions, member); });
}

bool TLWLD::WLTopologySet::IsMemberDisconnected(const WLSocketDescriptorList& descriptions,
                                                const TLWL::WLRefHandle& member) {
  return AskAll([&](TopologyBase* t) { return t->IsMemberDisconnected(descriptions, member); });
}

TLIO::TLInputStream* TLWLD::WLTopologySet::OpenInputStream(const WLSocketDescriptor& description,
                                                           const TLWL::WLRefHandle& member, bool withReference) {
  TopologyBase* current = GetCurrent();
  return current ? current->OpenInputStream(description, member, withReference) : nullptr;
}

TLIO::TLOutputStream* TLWLD::WLTopologySet::OpenOutputStream(const WLSocketDescriptor& description,
                                                             const TLWL::WLRefHandle& member, bool withReference) {
  TopologyBase* current = GetCurrent();
  return current ? current->OpenOutputStream(description, member, withReference) : nullptr;
}

TLIO::TLOutputStream* TLWLD::WLTopologySet::OpenMultiOutputStream(const WLSocketDescriptor& description,
                                                                  const TLWL::WLVector<TLWL::WLRefHandle>& members,
                                                                  bool flag) {
  TopologyBase* current = GetCurrent();
  return current ? current->OpenMultiOutputStream(description, members, flag) : nullptr;
}

bool TLWLD::WLTopologySet::CloseMultiOutputStream(const WLSocketDescriptor& description,
                                                  TLIO::TLOutputStream* stream) {
  (void)description;
  TopologyBase* current = GetCurrent();
  return current ? current->CloseMultiOutputStream(stream) : false;
}

void TLWLD::WLTopologySet::DeleteAll() {
  TLScopedLock lock(lock_);
  for (TopologyBase* topology : topologies_) TLDelete(topology);
  topologies_.clear();
  current_ = nullptr;
}

tl_size TLWLD::WLTopologySet::GetTopologyCount() {
  TLScopedLock lock(lock_);
  return topologies_.size();
}

TLWLD::TopologyBase* TLWLD::WLTopologySet::GetCurrent() {
  TLScopedLock lock(lock_);
  return current_;
}
