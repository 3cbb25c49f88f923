// Fuzz harness: a path-tree image from outside (a ".bnd3fat" file), walked by lookups
// and listings. Every walk must end and stay inside the image.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClassLibrary/Core/IO/Binder/TLBinderPathTree.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

using namespace TLIO;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x100000) return 0;
  const TLBinderPathTree tree(data, static_cast<tl_uint32>(size));
  static const tl_wchar* const kPaths[] = {u"a\\x.txt", u"\\a\\x.txt", u"a\\\\x.txt", u"a\\c\\z.txt", u"b\\y.txt",
                                           u"A\\C", u"a", u"", u"\\"};
  tl_uint32 node = 0;
  TLWString text = TLMakeWString(TLGetDefaultHeap());
  for (const tl_wchar* path : kPaths) {
    if (tree.FindFile(path, &node) == 0) {
      tree.GetEntryIndex(node);
      tree.BuildNodePath(text, node);
      tree.FindNextFile(path, &node);
    }
    if (tree.FindDirectory(path, &node) == 0) {
      tree.BuildNodePath(text, node);
      tree.FindNextDirectory(path, &node);
      for (tl_uint32 i = 0; i < 4; ++i) tree.GetFileOfDirectory(node, i, &node);
    }
    tree.FindParentDirectory(path, &node, &text);
  }
  // Lists directories breadth-first by path, a bounded number of them.
  std::vector<TLWString> pending(1, TLMakeWString(TLGetDefaultHeap()));
  TLWString name = TLMakeWString(TLGetDefaultHeap());
  for (std::size_t listed = 0; listed < pending.size() && listed < 64; ++listed) {
    tl_uint32 handle = 0;
    if (tree.GetDirectoryHandle(pending[listed].c_str(), &handle) != 0) continue;
    tl_uint32 steps = 0;
    while (tree.GetNextName(&handle, name) == 0) {
      // Every step moves forward through an image of at most 1 MiB.
      if (++steps > size) std::abort();
      if (!name.empty() && name.back() == u'\\') {
        TLWString child = pending[listed];
        child.append(name);
        pending.push_back(child);
      }
    }
  }
  return 0;
}
