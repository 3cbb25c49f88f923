/*
 * Turns the entry names of a binder-4 header image into a tree and writes that tree as one block
 * of linked records followed by their names. BuildDocument parses the image into a
 * TLNameTreeDocument, the Measure methods add up its byte size and reject empty attribute names,
 * and WriteElement then recurses over it depth first. The recursion shares one Output, which
 * counts record and name offsets and queues the names until the records are done. WriteFile
 * renders into memory before it opens a file, and ConvertFile loads the header part of a binder
 * file and hands it on.
 */
#include "ClassLibrary/Core/IO/Binder/TLBinderNameTreeWriter.h"

#include "ClassLibrary/Core/IO/Binder/TLBinder4Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLNameTreeDocument.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLIO {

namespace {

// The deepest path a name may have: the document and the writer walk it recursively.
constexpr tl_size kMostComponents = 256;

// Counts runs of characters between backslashes, so empty components add nothing: \a\\b gives 2.
tl_size CountComponents(const TLWString& path) {
  tl_size count = 0;
  bool inside = false;
  for (tl_wchar c : path) {
    if (c == u'\\') {
      inside = false;
    } else if (!inside) {
      inside = true;
      ++count;
    }
  }
  return count;
}

// Low byte first whatever the order of the host, so the stored words do not depend on the machine.
void StoreU32(tl_uint8* p, tl_uint32 v) {
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
  p[2] = static_cast<tl_uint8>(v >> 16);
  p[3] = static_cast<tl_uint8>(v >> 24);
}

// Gathers the words into one buffer and one write; a short write counts as failure. The words stay
// little-endian because they bypass the endian writer, which handles the names alone.
template <tl_size N>
bool PutWords(TLOutputStream* stream, const tl_uint32 (&words)[N]) {
  tl_uint8 bytes[4 * N];
  for (tl_size i = 0; i < N; ++i) StoreU32(bytes + 4 * i, words[i]);
  return TLOutputStreamWriter(stream).WriteBytes(bytes, static_cast<tl_int32>(sizeof(bytes))) ==
         static_cast<tl_int32>(sizeof(bytes));
}

// The text after the last backslash.
const tl_wchar* FileNameOf(const TLWString& path) {
  // The result points into the string's own buffer and lasts as long as that is unchanged. A path
  // without a backslash comes back whole.
  const tl_size cut = path.rfind(u'\\');
  return path.c_str() + (cut == TLWString::npos ? 0 : cut + 1);
}

}  // namespace

// State of one Write call. The queue holds addresses of names owned by the document, so the
// document has to outlive this object and stay unchanged.
struct TLBinderNameTreeWriter::Output {
  Output(TLSeekableOutputStream* s, tl_int32 byteOrder, TLKR::TLAllocator* heap)
      : stream(s), endian(s, byteOrder), names(TLKR::TLStdAllocator<const TLWString*>(heap)) {}

  // The write stands before the && so that it is still tried after an earlier failure, while a
  // false ok stays false.
  void Words8(const tl_uint32 (&words)[8]) { ok = PutWords(stream, words) && ok; }
  void Words4(const tl_uint32 (&words)[4]) { ok = PutWords(stream, words) && ok; }
  // Offsets in the image are 32 bits wide, so a negative position or one that does not fit clears
  // ok.
  tl_uint32 Position() {
    const tl_int64 at = stream->Tell();
    if (at < 0 || at > 0xFFFFFFFFll) ok = false;
    return static_cast<tl_uint32>(at);
  }
  void SeekTo(tl_uint32 at) { ok = stream->Seek(at, 0) && ok; }

  TLSeekableOutputStream* stream;
  TLEndianOutputStreamWriter endian;
  tessaline2::stdx::xvector<const TLWString*, TLKR::TLStdAllocator<const TLWString*>> names;
  // Bytes of the element area put out so far, counted from its start and not from the start of the
  // stream.
  tl_uint32 offset = 0;
  // Bytes the queued names will take in the string area, terminators included; the next name gets
  // this offset.
  tl_uint32 nameOffset = 0;
  bool ok = true;
};

TLBinderNameTreeWriter::TLBinderNameTreeWriter(TLKR::TLAllocator* heap) : heap_(heap ? heap : TLGetDefaultHeap()) {}

bool TLBinderNameTreeWriter::BuildDocument(TLNameTreeDocument& document, const void* image, tl_uint64 imageSize,
                                           bool accept) const {
  // Not a binder-4 header at all: an empty tree.
  if (TLBinder4Archive::CheckHead(image, imageSize, accept) != TLBinder4Archive::kOk) return true;
  const TLBinder4Archive archive(image, imageSize, accept);
  // A header whose records or names leave the block.
  if (!archive.IsAttached()) return false;
  const tl_uint8 encoding = archive.GetNameEncoding();
  const tl_uint32 count = archive.GetEntryCount();
  // The encoding matters only when there are names to decode, so a header without entries passes
  // with any value.
  if (count > 0 && encoding > 1) return false;
  TLWString name = TLMakeWString(heap_);
  for (tl_uint32 i = 0; i < count; ++i) {
    TLBinder4Entry entry;
    if (archive.GetEntry(i, &entry) != TLBinder4Archive::kOk) return false;
    if (encoding == 1) {
      const tl_wchar* wide = entry.GetNameW();
      if (!wide) return false;
      name.assign(wide);
    } else {
      const char* narrow = entry.GetNameA();
      if (!narrow) return false;
      name = TLWString(narrow, kTLTextEncodingShiftJis, TLKR::TLStdAllocator<tl_wchar>(heap_));
    }
    // Has to come before AddPath, which already walks the path recursively. A single name with 257
    // components stops the whole build.
    if (CountComponents(name) > kMostComponents) return false;
    if (!document.AddPath(name.c_str(), i)) return false;
  }
  return true;
}

bool TLBinderNameTreeWriter::MeasureAttribute(tl_uint64* size, const TLNameTreeAttribute& attribute) {
  // An empty name makes the whole tree unwritable. Otherwise a name such as ab adds 16 + 2 * 3 =
  // 22 bytes.
  if (attribute.GetNameText().empty()) return false;
  *size += kAttributeRecordSize + 2 * (attribute.GetNameText().size() + 1);
  return true;
}

// Must count exactly what WriteElement puts out, because WriteFile allocates its block from this
// sum. An element with an empty name costs 34 bytes before its attributes and children. A failure
// does not end the walk, it only makes the result false.
bool TLBinderNameTreeWriter::MeasureElement(tl_uint64* size, const TLNameTreeElement& element) {
  bool ok = true;
  *size += kElementRecordSize + 2 * (element.GetNameText().size() + 1);
  for (tl_uint32 i = 0; i < element.GetAttributeCount(); ++i) {
    if (!MeasureAttribute(size, *element.GetAttribute(i))) ok = false;
  }
  for (tl_uint32 i = 0; i < element.GetChildCount(); ++i) {
    if (!MeasureElement(size, *element.GetChild(i))) ok = false;
  }
  return ok;
}

bool TLBinderNameTreeWriter::ComputeSize(tl_uint32* size, const void* image, tl_uint64 imageSize, bool accept) const {
  TLNameTreeDocument document(heap_);
  if (!BuildDocument(document, image, imageSize, accept)) return false;
  tl_uint64 bytes = kHeaderSize;
  // The sum is kept in 64 bits so that an image past the 32-bit range shows up here instead of
  // wrapping.
  if (!MeasureElement(&bytes, document) || bytes > 0xFFFFFFFFu) return false;
  if (size) *size = static_cast<tl_uint32>(bytes);
  return true;
}

// The name offset is stored before nameOffset moves on, and the name is queued at the same moment;
// this is what lets Write put the strings out in one pass.
void TLBinderNameTreeWriter::WriteAttribute(Output& out, const TLNameTreeAttribute& attribute, tl_uint32 next) {
  const TLWString& name = attribute.GetNameText();
  out.Words4({0, out.nameOffset, attribute.GetValue(), next});
  out.offset += kAttributeRecordSize;
  out.names.push_back(&name);
  out.nameOffset += static_cast<tl_uint32>(2 * (name.size() + 1));
}

// Records follow one another without gaps, so links can be computed before their targets exist. An
// element at offset 0 with two attributes gets 32 for its first attribute and 32 + 2 * 16 = 64 for
// its first child.
void TLBinderNameTreeWriter::WriteElement(Output& out, const TLNameTreeElement& element, bool hasNext) {
  const tl_uint32 attributes = element.GetAttributeCount();
  const tl_uint32 children = element.GetChildCount();
  const tl_uint32 recordPosition = out.Position();
  const tl_uint32 firstAttribute = attributes ? out.offset + kElementRecordSize : 0;
  const tl_uint32 firstChild = children ? out.offset + kElementRecordSize + kAttributeRecordSize * attributes : 0;
  const tl_uint32 name = out.nameOffset;
  out.Words8({1, name, 0, firstAttribute, attributes, firstChild, children, 0});
  out.names.push_back(&element.GetNameText());
  out.nameOffset += static_cast<tl_uint32>(2 * (element.GetNameText().size() + 1));
  out.offset += kElementRecordSize;
  for (tl_uint32 k = 0; k < attributes; ++k) {
    // The last attribute links on to the first child, which lies right behind it: with two
    // attributes after an element at 0, the second stands at 48 and links to 64. Without children
    // it gets 0.
    const tl_uint32 next = (k + 1 == attributes && children == 0) ? 0 : out.offset + kAttributeRecordSize;
    WriteAttribute(out, *element.GetAttribute(k), next);
  }
  for (tl_uint32 k = 0; k < children; ++k) WriteElement(out, *element.GetChild(k), k + 1 < children);
  // Where the next sibling starts is known only once this whole subtree is out. The record is then
  // written again with that offset in its third word, and the stream returns to the end so that
  // the sibling is appended there.
  if (hasNext) {
    const tl_uint32 end = out.Position();
    out.SeekTo(recordPosition);
    out.Words8({1, name, out.offset, firstAttribute, attributes, firstChild, children, 0});
    out.SeekTo(end);
  }
}

bool TLBinderNameTreeWriter::Write(TLSeekableOutputStream* stream, const void* image, tl_uint64 imageSize,
                                   bool accept, tl_int32 byteOrder) const {
  if (!stream) return false;
  TLNameTreeDocument document(heap_);
  if (!BuildDocument(document, image, imageSize, accept)) return false;
  // Everything that could stop the writing half-way is found before the first byte.
  tl_uint64 bytes = kHeaderSize;
  if (!MeasureElement(&bytes, document) || bytes > 0xFFFFFFFFu) return false;

  Output out(stream, byteOrder, heap_);
  // Holds the 20 bytes of the header until both area offsets are known.
  out.ok = PutWords(stream, {kFormat, 0, 0, 0, 0});
  const tl_uint32 elementStart = out.Position();
  WriteElement(out, document, false);
  const tl_uint32 stringStart = out.Position();
  // The names must go out in queue order, since the offsets in the records were counted up in it.
  for (const TLWString* name : out.names) {
    const tl_int32 units = static_cast<tl_int32>(name->size());
    if (out.endian.WriteWChars(name->data(), units) != 2 * units) out.ok = false;
    if (out.endian.WriteWChar(0) != 2) out.ok = false;
  }
  const tl_uint32 end = out.Position();
  // Back to the start to fill in the header, then to the end again: WriteFile compares the final
  // position with the computed size.
  out.SeekTo(0);
  out.ok = PutWords(stream, {kFormat, elementStart, stringStart, 0, 0}) && out.ok;
  out.SeekTo(end);
  return out.ok;
}

bool TLBinderNameTreeWriter::WriteFile(const tl_wchar* path, const void* image, tl_uint64 imageSize, bool accept,
                                       tl_int32 byteOrder) const {
  if (!path || !*path) return false;
  // The whole image first, in memory: nothing touches the file system unless it is
  // complete.
  tl_uint32 size = 0;
  if (!ComputeSize(&size, image, imageSize, accept)) return false;
  void* block = TLAllocate(size, 4, heap_);
  if (!block) return false;
  bool ok;
  {
    TLMemoryOutputStream memory(block, size);
    // ComputeSize and Write each build the tree from the image; the position check confirms that
    // both came to the same number of bytes.
    ok = Write(&memory, image, imageSize, accept, byteOrder) && memory.Tell() == static_cast<tl_int64>(size);
  }
  // Then into a file beside the target, which replaces the target once it is whole.
  const TLWString target = TLMakeWString(path, TLGetDefaultHeap());
  TLWString partPath = target;
  partPath.append(u".part");
  if (ok) {
    TLFileHandle part(partPath.c_str(), TLGetDefaultHeap(), 0, false);
    {
      TLFileOutputStream out(&part, false, false);
      ok = out.IsOpen() && out.Write(block, static_cast<tl_int32>(size)) == static_cast<tl_int32>(size);
      // Closed before the rename below, which works on the same file.
      out.Close();
    }
    TLFileOperator* partFile = part.GetActiveOperator();
    if (ok && partFile) {
      TLFileHandle old(target.c_str(), TLGetDefaultHeap(), 0, false);
      TLFileOperator* oldFile = old.GetActiveOperator();
      if (oldFile && oldFile->Exists()) ok = oldFile->Delete();
      ok = ok && partFile->Rename(FileNameOf(target));
    } else {
      ok = false;
    }
    if (!ok && partFile && partFile->Exists()) partFile->Delete();
  }
  TLDeallocateToHeap(block, heap_);
  return ok;
}

bool TLBinderNameTreeWriter::ConvertFile(const tl_wchar* outputPath, const tl_wchar* inputPath) const {
  if (!inputPath) return false;
  TLFileHandle file(inputPath, TLGetDefaultHeap(), 0, false);
  TLFileInputStream in(&file, false);
  if (!in.IsOpen()) return false;
  const tl_int64 fileSize = file.GetSize();
  tl_uint8 head[64];
  // A file shorter than 64 bytes ends here. The seek goes back to the start because the head is
  // read again as part of the whole block.
  if (TLReadFully(in, head, sizeof(head)) != sizeof(head) || !in.Seek(0, 0)) return false;
  const tl_uint32 length = LoadU32(head + 40);
  // The header part cannot be longer than the file that holds it.
  if (length < sizeof(head) || fileSize < 0 || static_cast<tl_uint64>(length) > static_cast<tl_uint64>(fileSize)) {
    return false;
  }
  void* block = TLAllocate(length, 8, heap_);
  if (!block) return false;
  // From here on the result is carried in ok, so that the block is freed whichever step fails.
  bool ok = TLReadFully(in, block, length) == length;
  in.Close();
  ok = ok && WriteFile(outputPath, block, length, false, 1);
  TLDeallocateToHeap(block, heap_);
  return ok;
}

}  // namespace TLIO
