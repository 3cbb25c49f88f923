// Header capsules of split archives: a small BND3 header file loaded like any other
// file, and a large data file beside it. When the header arrives the capsule mounts the
// archive as a file device under its mount name, so that further requests reach the
// entries by "<mount>:/<entry>".
//
//   BhdFileCap              data "<path without extension>.bdt", mount: the base name
//   BhdMultiMountFileCap    data "<path without extension>.<ext>", mount "<group>@<base>",
//                           and the archive joins the group mounted as "tpfbnd"/"hkxbnd"
//   TpfbhdMultiMountFileCap ext "tpfbdt", group "tpfbnd"; an "m10_" archive hides its
//                           entry "\m15_floor_top_01.tpf.dcx"
//   HkxbhdMultiMountFileCap ext "hkxbdt", group "hkxbnd"
//   ChrtpfbhdFileCap        data "<path without extension>.chrtpfbdt", mount "<base>tpf";
//                           loads every texture pack of the archive and completes (and
//                           unmounts) once all are complete
//
// A header the BND3 reader refuses mounts nothing; the capsule completes empty.
#pragma once

#include "Source/Res/File/FileMan.h"
#include "Source/Res/File/MountDevice.h"

namespace NS_ZARN {

class BhdFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  BhdFileCap() {}
  // Releases the mount capsule and anything opened ahead.
  ~BhdFileCap() override;

  // Opens the data file ahead on the pipeline's thread.
  TLResourceLoaderCallback GetReadCallback() override;
  void OnLoaded() override;
  void OnLoadFromMemory(const void* data, tl_uint32 size) override;

  // An empty hook.
  virtual void OnOpenedAhead() {}
  // The data file's path (not yet normalised).
  virtual void GetDataFilePath(TLString& out) const;
  virtual void GetMountName(TLString& out) const;
  virtual const tl_wchar* GetDataExtension() const { return u"bdt"; }

  MountDeviceCap* GetMountCap() const { return mount_; }
  // Whether the data file was opened ahead and is still held here.
  bool HoldsOpenedDataFile() const { return file_ != nullptr; }

 protected:
  // Mounts an archive over a copy of the header bytes (with the file opened ahead when
  // asked and present); nothing for a header the reader refuses.
  void MountHeader(const void* bytes, tl_uint32 size, bool useOpened);
  void DestroyOpened();
  void ReleaseMount();

  MountDeviceCap* mount_ = nullptr;

 private:
  static void OpenAhead(void* capsule);

  TLIO::TLFileHandle* file_ = nullptr;
  TLIO::TLFileInputStream* stream_ = nullptr;
};

class BhdMultiMountFileCap : public BhdFileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Joins (or makes and registers) the group capsule of that mount name.
  explicit BhdMultiMountFileCap(const tl_wchar* groupName = u"bdtbnd");
  ~BhdMultiMountFileCap() override;

  void OnLoaded() override;
  void OnLoadFromMemory(const void* data, tl_uint32 size) override;
  void GetDataFilePath(TLString& out) const override;
  void GetMountName(TLString& out) const override;

  BndMultiMountDeviceCap* GetGroup() const { return group_; }

 private:
  void JoinGroup();

  BndMultiMountDeviceCap* group_ = nullptr;
  bool joined_ = false;
};

class TpfbhdMultiMountFileCap : public BhdMultiMountFileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TpfbhdMultiMountFileCap() : BhdMultiMountFileCap(u"tpfbnd") {}
  void OnLoaded() override;
  const tl_wchar* GetDataExtension() const override { return u"tpfbdt"; }
  // For a capsule whose base name begins with "m10_": renames the entry
  // "\m15_floor_top_01.tpf.dcx" inside the header bytes so that it is never found.
  static void HideFloorEntry(const tl_wchar* capsuleName, void* bytes, tl_uint32 size);
};

class HkxbhdMultiMountFileCap : public BhdMultiMountFileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HkxbhdMultiMountFileCap() : BhdMultiMountFileCap(u"hkxbnd") {}
  const tl_wchar* GetDataExtension() const override { return u"hkxbdt"; }
};

class ChrtpfbhdFileCap : public BhdFileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ChrtpfbhdFileCap() {}
  // Releases every texture-pack capsule and unhooks its own link.
  ~ChrtpfbhdFileCap() override;

  void OnLoaded() override;
  void OnLoadFromMemory(const void* data, tl_uint32 size) override;
  // False while a texture pack is incomplete; then drops the mount and answers true.
  bool IsReadyToComplete() override;
  void GetDataFilePath(TLString& out) const override;
  void GetMountName(TLString& out) const override;

  tl_uint32 GetTextureCount() const { return count_; }
  FileCap* GetTexture(tl_uint32 index) const { return index < count_ ? textures_[index] : nullptr; }
  // True once every texture pack it requested is complete (its own link is free).
  bool AreTexturesComplete() const { return link_.IsFree(); }

 private:
  void RequestTextures(const void* bytes, tl_uint32 size);

  tl_uint32 count_ = 0;
  FileCap** textures_ = nullptr;
  FileCapWaitLink link_;
};

}  // namespace NS_ZARN
