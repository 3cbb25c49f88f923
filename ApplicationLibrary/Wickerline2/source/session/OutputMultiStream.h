// One message to many members with one write: an output stream whose targets are the
// output streams of a set of members on one socket description. A message is written
// only when every target can take all of it, so no member receives a message in part; a
// caller treats a short result as "not sent". Counted: the last reference destroys it.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "ClassLibrary/Core/Util/TLReferenceCountObject.h"

namespace TLWLD {

class OutputMultiStream : public TLIO::TLPseudoAsyncOutputStream, public TLUT::TLReferenceCountObject {
 public:
  OutputMultiStream() {}
  ~OutputMultiStream() override;

  void SetLastError(tl_int32 status) override { lastError_ = status; }
  tl_int32 GetLastError() override { return lastError_; }
  // The whole message to every target, or nothing (0) when one of them has less room.
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  // The smallest free space of the targets (0 without targets).
  tl_uint32 GetWritableSize() override;
  void Close() override {}
  void Flush() override;
  // Every target is connected (true without targets).
  bool IsOpen() override;

  // The members' output streams on the description (members without one are left out);
  // the previous targets are dropped without being given back.
  void SetTargets(SocketManager* manager, const WLSocketDescriptor& description,
                  const TLWL::WLVector<TLWL::WLRefHandle>& members, bool withReference);
  // Gives every target back to the manager (flushed first); the list stays.
  void ReleaseTargets(SocketManager* manager);
  // The targets directly (tests, and owners with streams of their own).
  bool SetTargetStreams(const TLWL::WLVector<TLIO::TLOutputStream*>& targets);
  tl_size GetTargetCount() const { return targets_.size(); }

  // Destroys the stream and frees it to its heap.
  void DeleteSelf() override;

 private:
  tl_uint32 WritableLocked();

  TLWL::WLVector<TLIO::TLOutputStream*> targets_;
  LightMutex lock_;
  tl_int32 lastError_ = 0;
};

}  // namespace TLWLD
