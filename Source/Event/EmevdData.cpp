/*
 * Builds reference-counted objects over private copies of file bytes. Each Parse copies first and
 * checks the copy, so a file that fails still yields an object, only with an invalid view. A
 * script that passes also gets its event index and a table of null links; the setters later put
 * counted references there, and the destructor gives them back.
 */
#include "Source/Event/EmevdData.h"

#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

namespace {

void CopyFileBytes(std::vector<tl_uint8>& out, const void* bytes, tl_uint32 size) {
  out.assign(size, 0);
  if (bytes && size) std::memcpy(out.data(), bytes, size);
}

}  // namespace

EmedfData* EmedfData::Parse(const void* bytes, tl_uint32 size) {
  EmedfData* data = new EmedfData();
  CopyFileBytes(data->bytes_, bytes, bytes ? size : 0);
  // The view points into bytes_, so that buffer must not be resized or reassigned once the view is
  // set.
  if (EmedfView::Check(data->bytes_.data(), size)) data->view_ = EmedfView(data->bytes_.data(), size);
  return data;
}

EmedfData* EmedfData::Release(EmedfData* data) {
  if (data && --data->refCount_ <= 0) delete data;
  return nullptr;
}

EmeldData* EmeldData::Parse(const void* bytes, tl_uint32 size) {
  EmeldData* data = new EmeldData();
  CopyFileBytes(data->bytes_, bytes, bytes ? size : 0);
  if (EmeldView::Check(data->bytes_.data(), size)) data->view_ = EmeldView(data->bytes_.data(), size);
  return data;
}

EmeldData* EmeldData::Release(EmeldData* data) {
  if (data && --data->refCount_ <= 0) delete data;
  return nullptr;
}

EmevdData* EmevdData::Parse(const void* bytes, tl_uint32 size, const tl_wchar* nameForTrace) {
  EmevdData* data = new EmevdData();
  CopyFileBytes(data->bytes_, bytes, bytes ? size : 0);
  const char* why = "no bytes";
  if (bytes && EmevdView::Check(data->bytes_.data(), size, &why)) {
    data->view_ = EmevdView(data->bytes_.data(), size);
    BuildEmevdIndex(data->view_, &data->index_);
    data->links_.assign(static_cast<size_t>(data->view_.GetLinkedFileCount()), nullptr);
  } else {
    std::u16string name = nameForTrace ? std::u16string(nameForTrace) : std::u16string(u"?");
    TLTrace("EmevdData: %ls: the event file does not hold together (%s); it has no events", name.c_str(), why);
  }
  return data;
}

// The null answer lets a caller clear its pointer in the same statement, as the destructor does.
EmevdData* EmevdData::Release(EmevdData* data) {
  if (data && --data->refCount_ <= 0) delete data;
  return nullptr;
}

EmevdData::~EmevdData() {
  definitions_ = EmedfData::Release(definitions_);
  names_ = EmeldData::Release(names_);
  for (EmevdData*& link : links_) link = Release(link);
}

bool EmevdData::FindEvent(tl_uint32 id, EmevdEvent* event) const {
  // A negative number means the id is not in the index; event is then left unwritten.
  const tl_int32 number = FindEmevdEvent(index_, id);
  return number >= 0 && view_.GetEvent(number, event);
}

void EmevdData::SetLink(tl_int32 i, EmevdData* data) {
  if (i < 0 || i >= GetLinkCount()) return;
  // Adding before releasing matters when the same pointer is set again: a count of 1 goes to 2 and
  // back to 1 instead of reaching 0 and deleting the object.
  if (data) data->AddRef();
  Release(links_[static_cast<size_t>(i)]);
  links_[static_cast<size_t>(i)] = data;
}

void EmevdData::SetDefinitions(EmedfData* data) {
  if (data) data->AddRef();
  EmedfData::Release(definitions_);
  definitions_ = data;
}

void EmevdData::SetNames(EmeldData* data) {
  if (data) data->AddRef();
  EmeldData::Release(names_);
  names_ = data;
}

}  // namespace NS_ZARN
