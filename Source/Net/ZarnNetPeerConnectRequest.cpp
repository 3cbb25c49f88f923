/*
 * Runs one open-then-search sequence against the matching middleware, driven by polling. Start
 * opens a matching object, and the first IsPending call after the opened event issues the search;
 * a later one passes a usable result to the owner. Events cross threads through incoming_, which
 * lock_ guards, while the state flags change only in the polling and control methods. The tag ties
 * events to the request that caused them.
 */
#include "Source/Net/ZarnNetPeerConnectRequest.h"

#include <atomic>
#include <cstring>

namespace NS_ZARN {

namespace {
// Tags of the requests: a range of their own, apart from the small numbers other callers use.
std::atomic<tl_uint32> g_nextTag{0x50430000u};
}  // namespace

// Both pointers are borrowed. The services must outlive the request, since the destructor still
// removes its listener through them.
ZarnNetPeerConnectRequest::ZarnNetPeerConnectRequest(ZarnNetSessionConnector* owner,
                                                     ZarnNetMatchingServices* services, tl_uint8 channel)
    : owner_(owner), services_(services), channel_(channel), tag_(g_nextTag.fetch_add(1)) {}

ZarnNetPeerConnectRequest::~ZarnNetPeerConnectRequest() { Cancel(); }

// The chain stops at the first value that cannot be set, so after false out may hold only part of
// the criteria.
bool ZarnNetPeerConnectRequest::BuildSearchCriteria(const tl_uint8 peerName[16], tl_uint8 channel,
                                                    ZarnNetProfile& out) {
  out.clear();
  return AddProfileMatchPair(out) && SetProfileInt32(out, 0x10000023u, 44) &&
         SetProfileInt32(out, 0x10000024u, channel) && SetProfileBytes16(out, 0x2000001Du, 0x2000001Eu, peerName) &&
         SetProfileInt32(out, 0x80000008u, 6);
}

void ZarnNetPeerConnectRequest::ReleaseMatching() {
  if (!matching_) return;
  matching_->Release();
  matching_ = nullptr;
}

bool ZarnNetPeerConnectRequest::Start(const tl_uint8 peerName[16]) {
  ReleaseMatching();
  // Start may be called again on the same request; removing the old registration first keeps it
  // from being listed twice.
  if (listening_) services_->RemoveListener(&ZarnNetPeerConnectRequest::OnEvent, this);
  // Registered before Open, so an opened event that arrives at once is not missed.
  services_->AddListener(&ZarnNetPeerConnectRequest::OnEvent, this);
  listening_ = true;
  std::memcpy(peerName_, peerName, 16);
  searching_ = searchIssued_ = opening_ = false;
  {
    TLScopedLock lock(lock_);
    // The tag stays the same across restarts, so events left from an earlier run would pass for
    // new ones if they stayed queued.
    incoming_.clear();
  }
  working_.clear();
  matching_ = services_->CreateMatching();
  if (!matching_ || !matching_->Open(ZarnNetProfile(), tag_)) return false;
  opening_ = true;
  return true;
}

// A cancelled request waits for nothing: polled again it is not pending, where a request
// cancelled while opening would otherwise stay pending for good.
void ZarnNetPeerConnectRequest::Cancel() {
  ReleaseMatching();
  opening_ = searching_ = false;
  if (listening_) {
    services_->RemoveListener(&ZarnNetPeerConnectRequest::OnEvent, this);
    listening_ = false;
  }
}

bool ZarnNetPeerConnectRequest::OnEvent(const TLWL::WLEvent* event, void* user) {
  auto* self = static_cast<ZarnNetPeerConnectRequest*>(user);
  // Reading tag_ without the lock is fine because it does not change after construction.
  if (!event || !self || event->GetTag() != self->tag_) return false;
  const tl_int32 kind = event->GetKind();
  if (kind != kOpened && kind != kLeft && kind != kSearchFinished) return false;
  TLScopedLock lock(self->lock_);
  TLWL::WLVectorAppend(self->incoming_, *event);
  return false;
}

void ZarnNetPeerConnectRequest::HandleSearchResult(const TLWL::WLEvent& event) {
  if (searching_) searching_ = false;
  if (!event.GetResult()) return;
  for (const TLWL::WLLobbyEntry& entry : event.GetLobbyResults()) {
    const tl_int64 id = GetProfileSessionId(entry.GetValues());
    // Entries without a session id or connection data are passed over; the first complete one is
    // used and the rest are ignored.
    if (id == 0 || !entry.GetData() || entry.GetSize() == 0) continue;
    if (owner_) owner_->ConnectToSession(id, entry.GetData(), entry.GetSize());
    return;
  }
}

void ZarnNetPeerConnectRequest::ProcessEvents() {
  {
    TLScopedLock lock(lock_);
    // Events are moved out under the lock and handled after it is released, so the owner's
    // ConnectToSession does not hold up the event thread.
    for (TLWL::WLEvent& e : incoming_) TLWL::WLVectorAppend(working_, e);
    incoming_.clear();
  }
  for (const TLWL::WLEvent& e : working_) {
    if (e.GetKind() == kOpened) {
      opening_ = false;
    } else if (e.GetKind() == kSearchFinished) {
      HandleSearchResult(e);
    }
  }
  working_.clear();
}

bool ZarnNetPeerConnectRequest::IsPending() {
  ProcessEvents();
  if (opening_) return true;
  // The opened event ends the opening state whatever its outcome; whether the object can be
  // searched is decided here.
  if (!matching_ || !matching_->IsAlive()) return false;
  if (searching_) return true;
  // searchIssued_ outlasts searching_, so a finished search ends the request instead of starting
  // another one.
  if (searchIssued_) return false;
  ZarnNetProfile criteria;
  if (!BuildSearchCriteria(peerName_, channel_, criteria) || !matching_->Search(criteria, 1, tag_)) return false;
  searching_ = searchIssued_ = true;
  return true;
}

}  // namespace NS_ZARN
