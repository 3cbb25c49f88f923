// The shader manager: the game thread's registry of what a draw needs to pick shaders.
// It holds references to the loaded vertex and fragment programs, the handles of the
// shader-constant blocks, shader contexts, vertex declarations and shader sets (every
// one an entity on the graphics thread), a stream layout per declaration, and the table
// of material shader names with the base shader-set number each stands for. The
// graphics-thread twin, ShaderManEntity, holds the entity pointers of the sets,
// constants and contexts that graphics-thread code reaches by slot.
//
// The manager records HG commands only; it runs on the main thread. Slot, pass, stream
// and program numbers outside their ranges are ignored with a trace.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/ResCap.h"

namespace TLHG {
class HGCommandWriter;
class HGSystem;
}  // namespace TLHG

namespace NS_ZARN {

// Game command kinds of the shader manager and its contexts.
enum : tl_uint32 {
  kCmdShaderManSetShaderSet = 0x801C,
  kCmdShaderManReleaseShaderSet = 0x801D,
  kCmdShaderManSetConstant = 0x801E,
  kCmdShaderManReleaseConstant = 0x801F,
  kCmdShaderManSetContext = 0x8020,
  kCmdShaderManReleaseContext = 0x8021,
  kCmdShaderContextFrame = 0x8022,
};

constexpr tl_uint32 kShaderManVertexPrograms = 221;
constexpr tl_uint32 kShaderManFragmentPrograms = 1367;
constexpr tl_uint32 kShaderManConstants = 24;
constexpr tl_uint32 kShaderManContexts = 8;
constexpr tl_uint32 kShaderManDeclarations = 49;
constexpr tl_uint32 kShaderManShaderSets = 2864;
constexpr tl_uint32 kShaderManNameBuckets = 127;

// What the manager needs of a loaded program capsule: the handle of its shader entity,
// and giving back the one reference the manager holds (through the capsule's manager,
// which deletes it at zero).
class ShaderProgramCap {
 public:
  virtual ~ShaderProgramCap() {}
  virtual tl_uint32 GetShaderEntityHandle() const = 0;
  virtual void ReleaseProgramReference() = 0;
};

// A material shader name: the base shader-set number it stands for.
class ShaderResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  tl_uint32 base = 0;
};

// Where the position, normal and colour of a declaration live, and the four strides.
struct StreamLayout {
  tl_uint8 positionStream, positionOffset;
  tl_uint8 normalStream, normalOffset;
  tl_uint8 colourStream, colourOffset;
  tl_uint8 stride[4];
};

// One element of a declaration: stream 0..3, offset, type code, usage code (0 position,
// 3 normal, 10 colour ...), usage index.
struct VertexElementDesc {
  tl_uint32 stream;
  tl_uint32 offset;
  tl_uint32 type;
  tl_uint32 usage;
  tl_uint32 usageIndex;
};

// One pass of a shader set: pass 0..31, declaration slot and edge declaration slot
// 0..48, vertex program 0..220, fragment program 0..1366, pass parameter.
struct ShaderPassDesc {
  tl_uint32 pass;
  tl_uint32 declarationSlot;
  tl_uint32 edgeDeclarationSlot;
  tl_uint32 vertexProgram;
  tl_uint32 fragmentProgram;
  tl_float32 parameter;
};

// The byte size a vertex element type code adds to its stream.
tl_uint32 ShaderVertexTypeSize(tl_uint32 type);
// The layout of a declaration's elements (elements naming a stream above 3 are skipped).
StreamLayout ComputeStreamLayout(const VertexElementDesc* elements, tl_uint32 count);

// What material resolution needs of the shader manager: the base shader-set slot of a
// material shader name (0 when the name is not registered) and the handle in a slot,
// marking the slot used.
class MaterialShaderSource {
 public:
  virtual ~MaterialShaderSource() {}
  virtual tl_uint32 FindShaderBase(const tl_wchar* name) const = 0;
  virtual tl_uint32 UseShaderSet(tl_uint32 index) = 0;
};

class ShaderMan : public MaterialShaderSource {
 public:
  // Makes the manager on the default heap, publishes it and hands its entity to slot 1
  // of the draw environment (with a reference of its own). Nothing when it exists.
  static ShaderMan* Create(TLHG::HGSystem* system);
  // Takes slot 1 of the draw environment back, then destroys the manager.
  static void Delete();
  static ShaderMan* GetInstance();

  explicit ShaderMan(TLHG::HGSystem* system);
  // Releases sets, contexts, declarations, constants, then the fragment and vertex
  // programs, then its own entity; deletes the names left in the table.
  ~ShaderMan() override;
  ShaderMan(const ShaderMan&) = delete;
  ShaderMan& operator=(const ShaderMan&) = delete;

  // The first registration of a name keeps its base; every registration adds a
  // reference to the name's capsule.
  void RegisterShaderName(const tl_wchar* name, tl_uint32 base);
  // 0 for a name not registered; letter case of A-Z does not matter.
  tl_uint32 FindShaderBase(const tl_wchar* name) const override;
  ShaderResCap* FindShaderName(const tl_wchar* name) const;

  // Takes over one reference of the capsule.
  void SetVertexProgram(tl_uint32 index, ShaderProgramCap* capsule);
  void SetFragmentProgram(tl_uint32 index, ShaderProgramCap* capsule);
  void ReleaseVertexProgram(tl_uint32 index);
  void ReleaseFragmentProgram(tl_uint32 index);

  void CreateVertexDeclaration(tl_uint32 slot, const VertexElementDesc* elements, tl_uint32 count);
  const StreamLayout& GetStreamLayout(tl_uint32 slot) const;
  tl_uint32 GetVertexDeclaration(tl_uint32 slot) const { return slot < kShaderManDeclarations ? declarations_[slot] : 0; }
  // The highest slot holding the handle; 0 for a null handle or when none holds it.
  tl_uint32 FindVertexDeclaration(tl_uint32 handle) const;

  void CreateShaderSet(tl_uint32 setIndex, tl_uint32 contextSlot, const ShaderPassDesc* passes, tl_uint32 count);
  // Two passes over the velocity context (slot 7), no copies for passes 30 and 31.
  void CreateVelocityShaderSet(tl_uint32 setIndex, const ShaderPassDesc passes[2]);
  tl_uint32 GetShaderSet(tl_uint32 index) const;
  tl_uint32 UseShaderSet(tl_uint32 index) override;
  bool IsShaderSetUsed(tl_uint32 index) const { return index < kShaderManShaderSets && used_[index] != 0; }
  // False when the set is used; otherwise releases it (when there is one) and answers true.
  bool ReleaseShaderSetIfNotInUse(tl_uint32 index);

  void SetContext(tl_uint32 slot, tl_uint32 handle, bool refresh);
  void SetConstant(tl_uint32 slot, tl_uint32 handle, bool refresh);
  tl_uint32 GetContext(tl_uint32 slot) const { return slot < kShaderManContexts ? contexts_[slot] : 0; }
  tl_uint32 GetConstant(tl_uint32 slot) const { return slot < kShaderManConstants ? constants_[slot] : 0; }
  tl_uint32 GetEntityHandle() const { return entity_; }
  tl_uint32 GetGhostParamConstant() const { return constants_[16]; }

  // Once per frame, last in the graphics step: 0x8023 to every constant block and 0x8022
  // to every context whose slot asks for a refresh. Nothing before the manager exists.
  static void RefreshPerFrame();
  // The refreshes this manager has recorded.
  tl_uint32 GetRefreshCount() const { return refreshes_; }

 private:
  TLHG::HGCommandWriter* Writer() const;
  void RecordRefresh();
  tl_uint32 BuildAndRecordSet(tl_uint32 setIndex, tl_uint32 contextSlot, const ShaderPassDesc* passes,
                              tl_uint32 count, bool copyDefaults);

  TLHG::HGSystem* system_;
  tl_uint32 entity_ = 0;
  tl_uint32 refreshes_ = 0;
  ShaderProgramCap* vertexPrograms_[kShaderManVertexPrograms] = {};
  ShaderProgramCap* fragmentPrograms_[kShaderManFragmentPrograms] = {};
  tl_uint32 constants_[kShaderManConstants] = {};
  tl_uint32 contexts_[kShaderManContexts] = {};
  tl_uint32 declarations_[kShaderManDeclarations] = {};
  tl_uint32 sets_[kShaderManShaderSets] = {};
  tl_uint8 used_[kShaderManShaderSets] = {};
  ResNameHashTable names_;
  tl_uint8 constantRefresh_[kShaderManConstants] = {};
  tl_uint8 contextRefresh_[kShaderManContexts] = {};
  StreamLayout layouts_[kShaderManDeclarations] = {};
  tl_uint8 missingTraced_[kShaderManVertexPrograms] = {};
};

class ShaderManEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGEntity::HGEntity;
  // 0x801C to 0x8021; every other kind is not handled. Slots out of range are ignored
  // with a trace (the payload is read all the same).
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // The set in the slot after switching it to its normal declarations; null when empty.
  TLHG::HGEntity* GetShaderSet(tl_uint32 index);
  TLHG::HGEntity* GetConstant(tl_uint32 slot) const { return slot < kShaderManConstants ? constants_[slot] : nullptr; }
  TLHG::HGEntity* GetContext(tl_uint32 slot) const { return slot < kShaderManContexts ? contexts_[slot] : nullptr; }

 private:
  TLHG::HGEntity* sets_[kShaderManShaderSets] = {};
  TLHG::HGEntity* constants_[kShaderManConstants] = {};
  TLHG::HGEntity* contexts_[kShaderManContexts] = {};
};

class ShaderManEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

// The entity factory's operation for the manager's entity (the seed carries nothing but
// its class), as RecordGameSeed records.
tl_uint32 CreateShaderMan(TLHG::HGSystem* system);

}  // namespace NS_ZARN
