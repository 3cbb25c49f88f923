// Writes the name tree of a binder-4 header image: every entry path becomes a chain of
// directory records ending in a file record that carries the entry's index.
//
// Image (u32 little-endian words): header {0x00010000, element area offset, string area
// offset, 0, 0}; element area, depth first: a directory record (32 bytes: 1, name
// offset, next sibling, first attribute, attribute count, first child, child count, 0),
// its file records (16 bytes: 0, name offset, entry index, following record), then each
// child's subtree; record offsets count from the element area, name offsets from the
// string area, which holds the names in record order as 0-terminated UTF-16 (swapped
// for a byte order other than 1).
//
// The image is sized exactly beforehand (ComputeSize), so the archive's in-memory index
// is one block of the final size. Entry names must lie inside the header block: the
// block's size travels with the image.
#pragma once

#include "ClassLibrary/Core/Stream/TLIOTypes.h"

namespace TLIO {

class TLNameTreeDocument;
class TLNameTreeElement;
class TLNameTreeAttribute;
class TLSeekableOutputStream;
class TLEndianOutputStreamWriter;

class TLBinderNameTreeWriter {
 public:
  static constexpr tl_uint32 kFormat = 0x00010000;
  static constexpr tl_uint32 kHeaderSize = 20;
  static constexpr tl_uint32 kElementRecordSize = 32;
  static constexpr tl_uint32 kAttributeRecordSize = 16;

  // Null: the engine's default heap.
  explicit TLBinderNameTreeWriter(TLKR::TLAllocator* heap = nullptr);

  // The exact size of the image in *size; false (size left alone) when an entry cannot
  // be read, has no name, or makes a file record with an empty name.
  bool ComputeSize(tl_uint32* size, const void* image, tl_uint64 imageSize, bool accept) const;
  // The whole image to the stream, which stands at position 0. The document is checked
  // before anything is written: on false the stream got nothing, unless the stream
  // itself refused a write (also false).
  bool Write(TLSeekableOutputStream* stream, const void* image, tl_uint64 imageSize, bool accept,
             tl_int32 byteOrder) const;
  // Write to a file; the file at the path is replaced only by a complete image.
  bool WriteFile(const tl_wchar* path, const void* image, tl_uint64 imageSize, bool accept,
                 tl_int32 byteOrder) const;
  // Reads a binder header file (the leading part whose length is the u32 at byte 40)
  // and writes its name tree to the output path.
  bool ConvertFile(const tl_wchar* outputPath, const tl_wchar* inputPath) const;

  // Fills the document from the header image. A block that is not a BND4/BHF4 header
  // (or has a status byte set without accept) gives an empty document and true; a
  // header whose parts do not lie inside the block, whose name encoding (byte 48) is
  // neither 0 nor 1, or one of whose entries has no name gives false.
  bool BuildDocument(TLNameTreeDocument& document, const void* image, tl_uint64 imageSize, bool accept) const;

  TLKR::TLAllocator* GetHeap() const { return heap_; }

 private:
  static bool MeasureElement(tl_uint64* size, const TLNameTreeElement& element);
  static bool MeasureAttribute(tl_uint64* size, const TLNameTreeAttribute& attribute);
  struct Output;
  static void WriteElement(Output& out, const TLNameTreeElement& element, bool hasNext);
  static void WriteAttribute(Output& out, const TLNameTreeAttribute& attribute, tl_uint32 next);

  TLKR::TLAllocator* heap_;
};

}  // namespace TLIO
