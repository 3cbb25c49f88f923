/*
 * Handles the view's unusual ranges, its reads and its closing. A refused range leaves the view
 * unbound, and the reads then return -1. Both reads cap the count to what is left of the range and
 * advance position_ by what the inner stream reports.
 */
#include "ClassLibrary/Core/IO/TLStreamDomainDecorator.h"

#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLIO {

namespace {
const char kDomainDecoratorSource[] = "ClassLibrary/Core/IO/Source/TLStreamDomainDecorator";
}

TLStreamDomainDecorator::TLStreamDomainDecorator(TLSeekableInputStream* inner, tl_int64 head, tl_int64 end) {
  if (!Refused(head, end)) Bind(inner, head, end);
  if (head == end) {
    TLPanic(kDomainDecoratorSource, 64, "Seek Head[%d] Seek End[%d]...", static_cast<tl_int32>(head), static_cast<tl_int32>(end));
  }
}

bool TLStreamDomainDecorator::OpenEmptyOrRefused(TLSeekableInputStream* inner, tl_int64 head, tl_int64 end) {
  if (Refused(head, end)) return false;
  Bind(inner, head, end);
  if (head == end) {
    TLPanic(kDomainDecoratorSource, 198, "Seek Head[%d] Seek End[%d]...", static_cast<tl_int32>(head), static_cast<tl_int32>(end));
  }
  return true;
}

bool TLStreamDomainDecorator::Refused(tl_int64 head, tl_int64 end) {
  if (end >= head) return false;
  TLTrace("TLStreamDomainDecorator: the range [%lld, %lld) ends before its head; refused", head, end);
  // Drops any earlier binding too, so a view opened again cannot go on reading its old range.
  Bind(nullptr, 0, 0);
  return true;
}

tl_int32 TLStreamDomainDecorator::Read(void* buffer, tl_int32 count) {
  if (!inner_) return -1;
  const tl_int64 length = Length();
  tl_int64 n = length - position_;
  if (length < n) n = length;
  if (count < n) n = count;
  if (n < 0) n = 0;
  // Reads from wherever the inner stream stands; a negative result leaves position_ unchanged.
  const tl_int32 result = inner_->Read(buffer, static_cast<tl_int32>(n));
  if (result >= 0) position_ += result;
  return result;
}

tl_int32 TLStreamDomainDecorator::ReadAtInner(tl_int64 position, void* buffer, tl_int32 count) {
  if (!inner_) return -1;
  const tl_int64 length = Length();
  // position_ is stored before the seek, so it keeps the new value even when the seek fails. With
  // head 100, end 150, position 40 and count 20, at is 140 and n is 10.
  position_ = TLClampedPosition(0, position, length);
  const tl_int64 at = head_ + position_;
  tl_int64 n = length - position_;
  if (count < n) n = count;
  if (n < 0) n = 0;
  if (inner_->Tell() != at && !inner_->Seek(at, 0)) return -1;
  const tl_int32 result = inner_->Read(buffer, static_cast<tl_int32>(n));
  if (result >= 0) position_ += result;
  return result;
}

tl_uint32 TLStreamDomainDecorator::GetRemaining() {
  if (!inner_) return 0;
  return static_cast<tl_uint32>(Length() - position_);
}

void TLStreamDomainDecorator::Close() {
  if (inner_) inner_->Close();
  inner_ = nullptr;
  shared_ = nullptr;
  // Zeroing the range makes Length() 0, so IsEof() holds after closing.
  head_ = end_ = position_ = 0;
}

}  // namespace TLIO
