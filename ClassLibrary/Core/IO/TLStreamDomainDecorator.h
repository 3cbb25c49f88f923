// A bounded view: the byte range [head, end) of a seekable input stream presented as a
// stream of its own, positions counted from head. The view borrows the inner stream
// (Close closes it, destruction does not) and moves it only in Seek: a caller that
// shares the inner stream seeks the view before reading. The view has no status of its
// own: GetLastError is the inner stream's (-1 without one).
#pragma once

#include <typeinfo>

#include "ClassLibrary/Core/IO/TLSharedFileSource.h"
#include "ClassLibrary/Core/Stream/TLStream.h"

namespace TLIO {

// base + offset held inside [0, length] (base itself inside it), without overflowing.
inline tl_int64 TLClampedPosition(tl_int64 base, tl_int64 offset, tl_int64 length) {
  if (offset < -base) return 0;
  if (offset > length - base) return length;
  return base + offset;
}

class TLStreamDomainDecorator final : public TLSeekableInputStream {
 public:
  TLStreamDomainDecorator() {}
  // Panics "Seek Head[%d] Seek End[%d]..." for an empty range. A range whose end is
  // before its head is refused with a trace: the view stays unbound (Open gives false).
  TLStreamDomainDecorator(TLSeekableInputStream* inner, tl_int64 head, tl_int64 end);
  bool Open(TLSeekableInputStream* inner, tl_int64 head, tl_int64 end) {
    if (head >= end) return OpenEmptyOrRefused(inner, head, end);
    Bind(inner, head, end);
    return true;
  }

  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override {
    if (shared_) return shared_->TLSharedFileInputStream::GetLastError();
    return inner_ ? inner_->GetLastError() : -1;
  }
  // At most the bytes left in the range; 0 at its end.
  tl_int32 Read(void* buffer, tl_int32 count) override;
  bool IsReadable() override { return inner_ && inner_->IsReadable(); }
  tl_uint32 GetRemaining() override;
  // Forwarded unchanged: moves the inner stream, not the view's position.
  tl_int64 Skip(tl_int64 count) override { return inner_ ? inner_->Skip(count) : 0; }
  // Closes the inner stream and unbinds the view.
  void Close() override;
  bool IsOpen() override { return inner_ && inner_->IsOpen(); }
  tl_uint32 GetBufferAlignment() override { return inner_ ? inner_->GetBufferAlignment() : 0; }
  tl_uint32 GetSizeAlignment() override { return inner_ ? inner_->GetSizeAlignment() : 0; }
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override {
    return inner_ && inner_->GetAsyncResult(outstanding, transferred);
  }
  bool ReadAsync(void* buffer, tl_int32 count) override { return inner_ && inner_->ReadAsync(buffer, count); }
  // The position stays within [0, length] for every origin.
  bool Seek(tl_int64 offset, tl_int32 origin) override {
    if (!inner_ || origin < 0 || origin > 2) return false;
    const tl_int64 length = Length();
    const tl_int64 base = origin == 2 ? length : (origin == 1 ? position_ : 0);
    position_ = TLClampedPosition(base, offset, length);
    const tl_int64 at = head_ + position_;
    // The shared reader's calls made directly (its class is final).
    if (shared_) return shared_->TLSharedFileInputStream::Tell() == at || shared_->TLSharedFileInputStream::Seek(at, 0);
    return inner_->Tell() == at || inner_->Seek(at, 0);
  }
  tl_int64 Tell() override { return position_; }
  bool IsEof() override { return position_ >= Length(); }
  // Seek(position, 0) and then Read, in one call: -1 when the seek fails.
  tl_int32 ReadAt(tl_int64 position, void* buffer, tl_int32 count) {
    // As Seek(position, 0): the position held inside the range; then as Read, straight
    // into a shared file's reader.
    if (!shared_) return ReadAtInner(position, buffer, count);
    const tl_int64 length = Length();
    position_ = TLClampedPosition(0, position, length);
    tl_int64 n = length - position_;
    if (count < n) n = count;
    if (n < 0) n = 0;
    const tl_int32 result = shared_->ReadFrom(head_ + position_, buffer, static_cast<tl_int32>(n));
    if (result >= 0) position_ += result;
    return result;
  }

  bool IsBound() const { return inner_ != nullptr; }
  tl_int64 GetHead() const { return head_; }
  tl_int64 GetEnd() const { return end_; }
  tl_int64 Length() const { return end_ - head_; }
  TLSeekableInputStream* GetInner() const { return inner_; }

 private:
  void Bind(TLSeekableInputStream* inner, tl_int64 head, tl_int64 end) {
    inner_ = inner;
    // The shared reader's class is final: the same type is that class itself.
    shared_ = inner && typeid(*inner) == typeid(TLSharedFileInputStream) ? static_cast<TLSharedFileInputStream*>(inner)
                                                                          : nullptr;
    head_ = head;
    end_ = end;
    position_ = 0;
  }
  // Open of an empty range (bound, then the panic) or of one that ends before its head
  // (refused).
  bool OpenEmptyOrRefused(TLSeekableInputStream* inner, tl_int64 head, tl_int64 end);
  // True (after the trace, the view unbound) for a range that ends before its head.
  bool Refused(tl_int64 head, tl_int64 end);
  // ReadAt over any other inner stream (or none): the inner stream moved to the
  // position unless it stands there already.
  tl_int32 ReadAtInner(tl_int64 position, void* buffer, tl_int32 count);

  TLSeekableInputStream* inner_ = nullptr;
  // The inner stream when it is a shared file's reader, whose calls ReadAt makes
  // directly; else null.
  TLSharedFileInputStream* shared_ = nullptr;
  tl_int64 head_ = 0;
  tl_int64 end_ = 0;
  tl_int64 position_ = 0;
};

}  // namespace TLIO
