// How a full session reaches its members: the topology interface, its only form the full
// mesh (every member connected directly to every other, so each operation goes straight
// to the socket manager), and the set of topologies a full session owns, which is also the
// user-socket controller of its matching session.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/matching/MatchingSession.h"
#include "ApplicationLibrary/Wickerline2/source/session/OutputMultiStream.h"

namespace TLWLD {

class TopologyBase {
 public:
  virtual ~TopologyBase() {}
  virtual void SetSelf(const TLWL::WLRefHandle& member) = 0;
  virtual tl_int32 GetTopologyId() = 0;
  virtual void Reset() = 0;
  virtual bool IsReady() = 0;
  virtual bool ConnectMember(const WLSocketDescriptorList& settings, const TLWL::WLRefHandle& member) = 0;
  virtual bool DisconnectMember(const WLSocketDescriptorList& settings, const TLWL::WLRefHandle& member) = 0;
  virtual bool IsMemberConnected(const WLSocketDescriptorList& settings, const TLWL::WLRefHandle& member) = 0;
  virtual bool IsMemberDisconnected(const WLSocketDescriptorList& settings, const TLWL::WLRefHandle& member) = 0;
  virtual TLIO::TLInputStream* OpenInputStream(const WLSocketDescriptor& setting, const TLWL::WLRefHandle& member,
                                               bool withReference) = 0;
  virtual TLIO::TLOutputStream* OpenOutputStream(const WLSocketDescriptor& setting, const TLWL::WLRefHandle& member,
                                                 bool withReference) = 0;
  virtual TLIO::TLOutputStream* OpenMultiOutputStream(const WLSocketDescriptor& setting,
                                                      const TLWL::WLVector<TLWL::WLRefHandle>& members,
                                                      bool withReference) = 0;
  virtual bool CloseMultiOutputStream(TLIO::TLOutputStream* stream) = 0;
};

class TopologylFullMesh : public TopologyBase {
 public:
  // The socket manager of every operation (the process-wide one when null).
  explicit TopologylFullMesh(SocketManager* manager = nullptr);
  ~TopologylFullMesh() override;
  void SetSelf(const TLWL::WLRefHandle& member) override;
  tl_int32 GetTopologyId() override { return 0; }
  void Reset() override {}
  bool IsReady() override { return true; }
  bool ConnectMember(const WLSocketDescriptorList& settings, const TLWL::WLRefHandle& member) override;
  bool DisconnectMember(const WLSocketDescriptorList& settings, const TLWL::WLRefHandle& member) override;
  bool IsMemberConnected(const WLSocketDescriptorList& settings, const TLWL::WLRefHandle& member) override;
  bool IsMemberDisconnected(const WLSocketDescriptorList& settings, const TLWL::WLRefHandle& member) override;
  // None for the local player.
  TLIO::TLInputStream* OpenInputStream(const WLSocketDescriptor& setting, const TLWL::WLRefHandle& member,
                                       bool withReference) override;
  TLIO::TLOutputStream* OpenOutputStream(const WLSocketDescriptor& setting, const TLWL::WLRefHandle& member,
                                         bool withReference) override;
  TLIO::TLOutputStream* OpenMultiOutputStream(const WLSocketDescriptor& setting,
                                              const TLWL::WLVector<TLWL::WLRefHandle>& members,
                                              bool withReference) override;
  bool CloseMultiOutputStream(TLIO::TLOutputStream* stream) override;

 private:
  SocketManager* Manager();

  SocketManager* manager_;
  TLWL::WLRefHandle self_;
  // Each open gives its caller a multi-stream of its own (callers on several threads never
  // wait for one another); the list holds those not yet handed back.
  TLWL::WLVector<OutputMultiStream*> open_;
  LightMutex lock_;
};

class WLTopologySet : public UserSocketController {
 public:
  static constexpr tl_int32 kFullMesh = 0;

  explicit WLTopologySet(SocketManager* manager = nullptr) : manager_(manager) {}
  WLTopologySet(const WLTopologySet&) = delete;
  WLTopologySet& operator=(const WLTopologySet&) = delete;
  ~WLTopologySet() override { DeleteAll(); }

  // Kind 0 appends a full mesh; false for other kinds or when it cannot be stored.
  bool AddTopology(tl_int32 kind);
  // True when the current topology has the id already; otherwise makes the last topology
  // with the id current and answers false.
  bool SelectTopology(tl_int32 id);
  // Each asks every topology, and answers true only when all answered true.
  bool ConnectMember(const WLSocketDescriptorList& descriptions, const TLWL::WLRefHandle& member) override;
  bool DisconnectMember(const WLSocketDescriptorList& descriptions, const TLWL::WLRefHandle& member) override;
  bool IsMemberConnected(const WLSocketDescriptorList& descriptions, const TLWL::WLRefHandle& member) override;
  bool IsMemberDisconnected(const WLSocketDescriptorList& descriptions, const TLWL::WLRefHandle& member) override;
  // The current topology's; none without one.
  TLIO::TLInputStream* OpenInputStream(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member,
                                       bool withReference);
  TLIO::TLOutputStream* OpenOutputStream(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member,
                                         bool withReference);
  TLIO::TLOutputStream* OpenMultiOutputStream(const WLSocketDescriptor& description,
                                              const TLWL::WLVector<TLWL::WLRefHandle>& members,
                                              bool flag) override;
  bool CloseMultiOutputStream(const WLSocketDescriptor& description, TLIO::TLOutputStream* stream) override;
  void DeleteAll();
  // Takes an owned topology (tests add their own forms); false when it cannot be stored.
  bool Adopt(TopologyBase* topology);
  tl_size GetTopologyCount();
  TopologyBase* GetCurrent();

 private:
  template <class F>
  bool AskAll(F&& ask);

  SocketManager* manager_;
  TLWL::WLVector<TopologyBase*> topologies_;
  TopologyBase* current_ = nullptr;
  LightMutex lock_;
};

}  // namespace TLWLD
