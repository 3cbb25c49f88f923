/*
 * Turns seeds into handle-bound entities that own GPU objects, and carries out the entities'
 * ownership rules. A seed's CreateEntity wraps an object it was given or makes one through the
 * draw device's factory, then passes it to MakeEntity. On success the entity's constructor stores
 * the pointer without adding a reference, and its destructor gives that reference back; on failure
 * TakeOrDrop releases it instead. Shader sets differ: they store handles, look up the entities
 * named and add references of their own. Without a draw device the factory paths still ask for an
 * entity, with a null object inside.
 */
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "Platform/Window/Win32Window.h"

namespace TLHG {

// The base in each second line is the direct C++ base from the header, so a class given another
// parent has to be changed in both places.
TL_IMPLEMENT_RUNTIME_CLASS(HGVertexShaderEntity, "HGVertexShaderEntity");
TL_RUNTIME_BASE_CLASS(HGVertexShaderEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGFragmentShaderEntity, "HGFragmentShaderEntity");
TL_RUNTIME_BASE_CLASS(HGFragmentShaderEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGVertexDeclarationEntity, "HGVertexDeclarationEntity");
TL_RUNTIME_BASE_CLASS(HGVertexDeclarationEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGVertexBaseEntity, "HGVertexBaseEntity");
TL_RUNTIME_BASE_CLASS(HGVertexBaseEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGVertexEntity, "HGVertexEntity");
TL_RUNTIME_BASE_CLASS(HGVertexEntity, HGVertexBaseEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGMultiStreamVertexEntity, "HGMultiStreamVertexEntity");
TL_RUNTIME_BASE_CLASS(HGMultiStreamVertexEntity, HGVertexBaseEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGShaderSetEntity, "HGShaderSetEntity");
TL_RUNTIME_BASE_CLASS(HGShaderSetEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGShaderContextEntity, "HGShaderContextEntity");
TL_RUNTIME_BASE_CLASS(HGShaderContextEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGShaderConstantEntity, "HGShaderConstantEntity");
TL_RUNTIME_BASE_CLASS(HGShaderConstantEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntity, "HGTextureEntity");
TL_RUNTIME_BASE_CLASS(HGTextureEntity, HGEntity);

// The seeds follow the same pairing. The Param and Share forms name the plain 2D or cube seed as
// base, and the ShareForward forms name the Share seed.
TL_IMPLEMENT_RUNTIME_CLASS(HGVertexShaderEntitySeed_TLVertexShader, "HGVertexShaderEntitySeed_TLVertexShader");
TL_RUNTIME_BASE_CLASS(HGVertexShaderEntitySeed_TLVertexShader, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGVertexShaderEntitySeed, "HGVertexShaderEntitySeed");
TL_RUNTIME_BASE_CLASS(HGVertexShaderEntitySeed, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGFragmentShaderEntitySeed_TLPixelShader, "HGFragmentShaderEntitySeed_TLPixelShader");
TL_RUNTIME_BASE_CLASS(HGFragmentShaderEntitySeed_TLPixelShader, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGFragmentShaderEntitySeed, "HGFragmentShaderEntitySeed");
TL_RUNTIME_BASE_CLASS(HGFragmentShaderEntitySeed, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGVertexDeclarationEntitySeed, "HGVertexDeclarationEntitySeed");
TL_RUNTIME_BASE_CLASS(HGVertexDeclarationEntitySeed, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGVertexBaseEntitySeed, "HGVertexBaseEntitySeed");
TL_RUNTIME_BASE_CLASS(HGVertexBaseEntitySeed, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGVertexEntitySeed, "HGVertexEntitySeed");
TL_RUNTIME_BASE_CLASS(HGVertexEntitySeed, HGVertexBaseEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGMultiStreamVertexEntitySeed, "HGMultiStreamVertexEntitySeed");
TL_RUNTIME_BASE_CLASS(HGMultiStreamVertexEntitySeed, HGVertexBaseEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGShaderSetEntitySeed, "HGShaderSetEntitySeed");
TL_RUNTIME_BASE_CLASS(HGShaderSetEntitySeed, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGShaderContextEntitySeed, "HGShaderContextEntitySeed");
TL_RUNTIME_BASE_CLASS(HGShaderContextEntitySeed, HGEntitySeed);
// This seed and the shader-constant seed below take no constructor arguments and add no members;
// they are the two classes here given a runtime constructor.
TL_RUNTIME_CONSTRUCTOR(HGShaderContextEntitySeed, "HGShaderContextEntitySeed");
TL_IMPLEMENT_RUNTIME_CLASS(HGShaderConstantEntitySeed, "HGShaderConstantEntitySeed");
TL_RUNTIME_BASE_CLASS(HGShaderConstantEntitySeed, HGEntitySeed);
TL_RUNTIME_CONSTRUCTOR(HGShaderConstantEntitySeed, "HGShaderConstantEntitySeed");
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntitySeed_TLTexture, "HGTextureEntitySeed_TLTexture");
TL_RUNTIME_BASE_CLASS(HGTextureEntitySeed_TLTexture, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntitySeed_TLTexture2D, "HGTextureEntitySeed_TLTexture2D");
TL_RUNTIME_BASE_CLASS(HGTextureEntitySeed_TLTexture2D, HGTextureEntitySeed_TLTexture);
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntitySeed_TLTextureCube, "HGTextureEntitySeed_TLTextureCube");
TL_RUNTIME_BASE_CLASS(HGTextureEntitySeed_TLTextureCube, HGTextureEntitySeed_TLTexture);
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntitySeed_2D, "HGTextureEntitySeed_2D");
TL_RUNTIME_BASE_CLASS(HGTextureEntitySeed_2D, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntitySeed_2DParam, "HGTextureEntitySeed_2DParam");
TL_RUNTIME_BASE_CLASS(HGTextureEntitySeed_2DParam, HGTextureEntitySeed_2D);
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntitySeed_Cube, "HGTextureEntitySeed_Cube");
TL_RUNTIME_BASE_CLASS(HGTextureEntitySeed_Cube, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntitySeed_CubeParam, "HGTextureEntitySeed_CubeParam");
TL_RUNTIME_BASE_CLASS(HGTextureEntitySeed_CubeParam, HGTextureEntitySeed_Cube);
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntitySeed_2D_Share, "HGTextureEntitySeed_2D_Share");
TL_RUNTIME_BASE_CLASS(HGTextureEntitySeed_2D_Share, HGTextureEntitySeed_2D);
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntitySeed_2D_ShareForward, "HGTextureEntitySeed_2D_ShareForward");
TL_RUNTIME_BASE_CLASS(HGTextureEntitySeed_2D_ShareForward, HGTextureEntitySeed_2D_Share);
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntitySeed_Cube_Share, "HGTextureEntitySeed_Cube_Share");
TL_RUNTIME_BASE_CLASS(HGTextureEntitySeed_Cube_Share, HGTextureEntitySeed_Cube);
TL_IMPLEMENT_RUNTIME_CLASS(HGTextureEntitySeed_Cube_ShareForward, "HGTextureEntitySeed_Cube_ShareForward");
TL_RUNTIME_BASE_CLASS(HGTextureEntitySeed_Cube_ShareForward, HGTextureEntitySeed_Cube_Share);

namespace {

// The pointer is taken by reference so that the call works on the member itself, not on a copy.
// Members can be null here, for example a shader entity made while there was no draw device.
template <class T>
void Drop(T*& object) {
  TLGR::TLClearReferenceSlot(object);
}

// The seed's reference goes with its object when no entity takes it.
template <class T>
HGEntity* TakeOrDrop(HGEntity* entity, T* object) {
  // Exactly one side ends up with the reference: a non-null entity has stored the object and
  // releases it in its destructor, while a null entity leaves the release to this line. A null
  // object is passed over, so optional buffers need no check by the caller.
  if (!entity && object) object->ReleaseReference();
  return entity;
}

}  // namespace

// Each of these four gives back the single reference its constructor took over. The constructors
// add none, so an AddReference there would need a second release here.
HGVertexShaderEntity::~HGVertexShaderEntity() { Drop(shader_); }
HGFragmentShaderEntity::~HGFragmentShaderEntity() { Drop(shader_); }
HGVertexDeclarationEntity::~HGVertexDeclarationEntity() { Drop(declaration_); }
HGTextureEntity::~HGTextureEntity() { Drop(texture_); }

bool HGFragmentShaderEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  // The payload is consumed although nothing uses it, so that the reader stands behind it when the
  // next command is read. After aligning to 4, code 65 takes 8 bytes (two words) and code 66 takes
  // 12 (three words). Other codes go to the base class.
  if (code == 65 || code == 66) {
    reader->Align(4);
    reader->ReadBytes(code == 65 ? 8 : 12);
    return true;
  }
  return HGEntity::ExecuteCommand(code, reader);
}

HGVertexEntity::~HGVertexEntity() {
  Drop(buffer_);
  Drop(indices_);
}

TLGR::TLVertexBuffer* HGVertexEntity::GetStream(tl_uint32 stream, tl_uint32* stride) {
  // The stride is written on both paths, so a caller may pass an unset variable, as
  // GetVertexBuffer in the base class does.
  if (stream != 0) {
    *stride = 0;
    return nullptr;
  }
  *stride = stride_;
  return buffer_;
}

// Both arrays must have four elements, since all four are read whatever number of streams is in
// use. The elements are copied, so the arrays need not outlive the call, and the buffers'
// references pass to this entity.
HGMultiStreamVertexEntity::HGMultiStreamVertexEntity(HGSystem* owner, tl_uint32 handle,
                                                     TLGR::TLVertexBuffer* const buffers[4],
                                                     const tl_uint32 strides[4], TLGR::TLIndexBuffer* indices)
    : HGVertexBaseEntity(owner, handle), indices_(indices) {
  for (int i = 0; i < 4; ++i) {
    buffers_[i] = buffers[i];
    strides_[i] = strides[i];
  }
}

HGMultiStreamVertexEntity::~HGMultiStreamVertexEntity() {
  for (TLGR::TLVertexBuffer*& b : buffers_) Drop(b);
  Drop(indices_);
}

TLGR::TLVertexBuffer* HGMultiStreamVertexEntity::GetStream(tl_uint32 stream, tl_uint32* stride) {
  // The stream number is unsigned, so this one comparison covers every value outside 0..3.
  if (stream >= 4) {
    *stride = 0;
    return nullptr;
  }
  *stride = strides_[stream];
  return buffers_[stream];
}

// The passes are copied with their handles unchanged, including handles whose entity is not found;
// only the references depend on the lookup. The entities therefore have to be alive when the set
// is made in order to be held by it.
HGShaderSetEntity::HGShaderSetEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 context,
                                     const HGShaderPass passes[kHGShaderPasses])
    : HGEntity(owner, handle), context_(context) {
  // The context takes at most one slot of held_ and each of the 32 passes at most three, so the
  // array's 1 + 3 x 32 = 97 slots are enough. A new handle in the pass record needs a larger
  // array.
  Hold(context);
  for (tl_uint32 i = 0; i < kHGShaderPasses; ++i) {
    passes_[i] = passes[i];
    Hold(passes[i].declaration);
    Hold(passes[i].vertexShader);
    Hold(passes[i].fragmentShader);
  }
}

// Handle 0 means none and is skipped, as is a handle without a live entity. Duplicates are not
// merged: a vertex shader named by five passes gets five references and five slots, which the
// destructor matches with five releases.
void HGShaderSetEntity::Hold(tl_uint32 handle) {
  if (!handle) return;
  HGEntity* entity = GetOwner()->GetEntityManager()->FindLiveEntity(handle);
  if (!entity) return;
  entity->AddReference();
  // The pointer is kept rather than looked up again by handle, so the destructor releases the very
  // entity that was referenced.
  held_[heldCount_++] = entity;
}

HGShaderSetEntity::~HGShaderSetEntity() {
  for (tl_uint32 i = 0; i < heldCount_; ++i) held_[i]->Release();
}

// The context belongs to the whole set and is returned for any pass number. Pass 32, for example,
// gives context_ together with zero for the two shaders and the declaration.
void HGShaderSetEntity::GetPass(tl_uint32 pass, tl_uint32* context, tl_uint32* vertexShader,
                                tl_uint32* fragmentShader, tl_uint32* declaration) {
  *context = context_;
  *vertexShader = Pass(pass).vertexShader;
  *fragmentShader = Pass(pass).fragmentShader;
  *declaration = Pass(pass).declaration;
}

void HGTextureEntity::GetViewportRect(RECT* out) {
  // The size comes through the virtual GetTexture, so a subclass that answers with another texture
  // changes the rectangle too. No texture gives (0, 0, 1, 1), and a width of 256 with a height of
  // 0 gives (0, 0, 256, 1), so the rectangle is not empty.
  TLGR::TLTextureBase* t = GetTexture();
  const tl_uint32 w = t ? t->GetWidth() : 0, h = t ? t->GetHeight() : 0;
  *out = {0, 0, static_cast<LONG>(w ? w : 1), static_cast<LONG>(h ? h : 1)};
}

// The qualified name bypasses virtual dispatch: a subclass that overrides only GetViewportRect
// keeps this scissor box, which still follows its GetTexture.
void HGTextureEntity::GetScissorBox(RECT* out) { HGTextureEntity::GetViewportRect(out); }

void HGTextureEntity::ReplaceTexture(TLGR::TLTextureBase* texture) {
  TLGR::TLTextureBase* old = texture_;
  texture_ = texture;
  // The old reference goes last, after the member has been switched. If the same texture is passed
  // again with a fresh reference, its count drops from two to one and the member stays valid.
  if (old) old->ReleaseReference();
}

bool HGIsTextureEntity(HGSystem* system, tl_uint32 handle) {
  // A dynamic_cast of null gives null, so a handle without a live entity answers false like one of
  // another kind; subclasses of the texture entity answer true.
  return dynamic_cast<HGTextureEntity*>(system->GetEntityManager()->FindLiveEntity(handle)) != nullptr;
}

// Seeds.

HGEntity* HGVertexShaderEntitySeed_TLVertexShader::CreateEntity(HGSystem* system, tl_uint32 handle) {
  // The seed keeps its pointer after the reference has gone to the entity or been dropped, so a
  // seed holding a ready object is good for one CreateEntity call.
  return TakeOrDrop(MakeEntity<HGVertexShaderEntity>(system, handle, shader_), shader_);
}

HGEntity* HGVertexShaderEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  TLGR::TLDrawDevice* device = system->GetDrawDevice();
  TLGR::TLVertexShader* shader = device ? device->GetFactory()->CreateVertexShader(device) : nullptr;
  // The entity is requested whatever comes of the byte code, so having an entity does not prove
  // that its shader was built.
  if (shader) shader->CreateFromByteCode(byteCode_);
  return TakeOrDrop(MakeEntity<HGVertexShaderEntity>(system, handle, shader), shader);
}

HGEntity* HGFragmentShaderEntitySeed_TLPixelShader::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return TakeOrDrop(MakeEntity<HGFragmentShaderEntity>(system, handle, shader_), shader_);
}

HGEntity* HGFragmentShaderEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  TLGR::TLDrawDevice* device = system->GetDrawDevice();
  TLGR::TLPixelShader* shader = device ? device->GetFactory()->CreatePixelShader(device) : nullptr;
  if (shader) shader->CreateFromByteCode(byteCode_);
  return TakeOrDrop(MakeEntity<HGFragmentShaderEntity>(system, handle, shader), shader);
}

HGEntity* HGVertexDeclarationEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return TakeOrDrop(MakeEntity<HGVertexDeclarationEntity>(system, handle, declaration_), declaration_);
}

HGEntity* HGVertexEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  HGEntity* e = MakeEntity<HGVertexEntity>(system, handle, buffer_, stride_, indices_);
  // Two objects are at stake, so each is dropped on its own; a null index buffer is skipped by
  // TakeOrDrop.
  if (!e) {
    TakeOrDrop(e, buffer_);
    TakeOrDrop(e, indices_);
  }
  return e;
}

HGMultiStreamVertexEntitySeed::HGMultiStreamVertexEntitySeed(TLGR::TLVertexBuffer* const buffers[4],
                                                             const tl_uint32 strides[4], TLGR::TLIndexBuffer* indices)
    : indices_(indices) {
  for (int i = 0; i < 4; ++i) {
    buffers_[i] = buffers[i];
    strides_[i] = strides[i];
  }
}

HGEntity* HGMultiStreamVertexEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  // The member arrays become plain pointers here, the form in which the entity's constructor takes
  // them.
  TLGR::TLVertexBuffer* const* buffers = buffers_;
  const tl_uint32* strides = strides_;
  HGEntity* e = MakeEntity<HGMultiStreamVertexEntity>(system, handle, buffers, strides, indices_);
  if (!e) {
    for (TLGR::TLVertexBuffer* b : buffers_) TakeOrDrop(e, b);
    TakeOrDrop(e, indices_);
  }
  return e;
}

HGShaderSetEntitySeed::HGShaderSetEntitySeed(tl_uint32 context) : context_(context) {
  // A pass that is never set keeps 0.5, whereas one set without a fragment shader gets 1.0.
  for (HGShaderPass& p : passes_) p = {0, 0, 0, 0.5f};
}

void HGShaderSetEntitySeed::SetPass(tl_uint32 pass, tl_uint32 declaration, tl_uint32 vertexShader,
                                    tl_uint32 fragmentShader, tl_float32 parameter) {
  if (pass >= kHGShaderPasses) return;
  // With a fragment shader of 0 and a parameter of 0.25, 1.0 is stored and the 0.25 is lost. The
  // whole record is replaced, so earlier single-field settings of this pass do not survive.
  passes_[pass] = {declaration, vertexShader, fragmentShader, fragmentShader ? parameter : 1.0f};
}

HGEntity* HGShaderSetEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  const HGShaderPass* passes = passes_;
  // There is nothing to drop on failure: the seed holds only handles, and references are first
  // taken in the entity's constructor.
  return MakeEntity<HGShaderSetEntity>(system, handle, context_, passes);
}

HGEntity* HGShaderContextEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGShaderContextEntity>(system, handle);
}

HGEntity* HGShaderConstantEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGShaderConstantEntity>(system, handle);
}

HGEntity* HGTextureEntitySeed_TLTexture::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return TakeOrDrop(MakeEntity<HGTextureEntity>(system, handle, texture_), texture_);
}

HGEntity* HGTextureEntitySeed_2D::Make(HGSystem* system, tl_uint32 handle, const TLGR::TLTextureCreateParam* param,
                                       bool create) {
  TLGR::TLDrawDevice* device = system->GetDrawDevice();
  TLGR::TLTexture2D* texture = device ? device->GetFactory()->CreateTexture2D(device) : nullptr;
  // With create false the texture object stays without storage from this call, and the seed's
  // size, format and levels go unused.
  if (texture && create) texture->CreateTexture(width_, height_, format_, levels_, nullptr, param);
  // A NewTextureEntity override that returns null must leave the texture's reference alone,
  // because it is released here.
  return TakeOrDrop(NewTextureEntity(system, handle, texture), texture);
}

HGTextureEntity* HGTextureEntitySeed_2D::NewTextureEntity(HGSystem* system, tl_uint32 handle,
                                                          TLGR::TLTextureBase* texture) {
  return MakeEntity<HGTextureEntity>(system, handle, texture);
}

HGEntity* HGTextureEntitySeed_2D::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return Make(system, handle, nullptr, true);
}

HGEntity* HGTextureEntitySeed_2DParam::CreateEntity(HGSystem* system, tl_uint32 handle) {
  // The record is the seed's own copy, so the caller's original may be gone by the time this runs.
  return Make(system, handle, &param_, true);
}

HGEntity* HGTextureEntitySeed_2D_Share::CreateEntity(HGSystem* system, tl_uint32 handle) {
  HGIsTextureEntity(system, source_);  // the source is only looked at
  return Make(system, handle, nullptr, false);
}

HGEntity* HGTextureEntitySeed_Cube::Make(HGSystem* system, tl_uint32 handle,
                                         const TLGR::TLTextureCreateParam* param, bool create) {
  TLGR::TLDrawDevice* device = system->GetDrawDevice();
  TLGR::TLTextureCube* texture = device ? device->GetFactory()->CreateTextureCube(device) : nullptr;
  // A cube has one edge length in place of width and height; ownership and the create flag work as
  // in the 2D form.
  if (texture && create) texture->CreateTexture(edge_, format_, levels_, nullptr, param);
  return TakeOrDrop(NewTextureEntity(system, handle, texture), texture);
}

HGTextureEntity* HGTextureEntitySeed_Cube::NewTextureEntity(HGSystem* system, tl_uint32 handle,
                                                            TLGR::TLTextureBase* texture) {
  return MakeEntity<HGTextureEntity>(system, handle, texture);
}

HGEntity* HGTextureEntitySeed_Cube::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return Make(system, handle, nullptr, true);
}

HGEntity* HGTextureEntitySeed_CubeParam::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return Make(system, handle, &param_, true);
}

HGEntity* HGTextureEntitySeed_Cube_Share::CreateEntity(HGSystem* system, tl_uint32 handle) {
  HGIsTextureEntity(system, source_);
  return Make(system, handle, nullptr, false);
}

}  // namespace TLHG
