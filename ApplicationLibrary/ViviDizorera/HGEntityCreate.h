// The game thread's create operations. Each takes a handle from the system's entity
// manager, records a create command with its seed and returns the handle; the entity
// comes into being when the graphics thread executes the stream. An operation that puts
// a reference-counted engine object into its seed adds a reference to it first (after
// the handle was had, so a full handle table leaves the object as it was): the seed hands
// that reference to the entity, which gives it back when it dies.
//
// The caller records from one thread at a time, holding the system handle's lock.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLGR {
class TLIndexBuffer;
class TLPixelShader;
class TLSurface;
class TLTexture2D;
class TLTextureCube;
class TLVertexBuffer;
class TLVertexDeclaration;
class TLVertexShader;
}  // namespace TLGR

namespace TLHG {

class HGSystem;
class HGSystemHandle;

// A camera with its default viewpoint.
tl_uint32 HGCreateCameraEntity(HGSystemHandle& hg);
// A scene that offers its entities in the order they were added; stage mask 0, every
// group.
tl_uint32 HGCreateAddOrderSceneEntity(HGSystemHandle& hg);

// A draw plan, empty.
tl_uint32 HGCreateDrawPlanEntity(HGSystemHandle& hg);
// Draw-plan fragments holding one draw-stage / draw-group mask command (mask 0 until
// their update command arrives).
tl_uint32 HGCreateDrawStageMaskEntity(HGSystemHandle& hg);
tl_uint32 HGCreateDrawGroupMaskEntity(HGSystemHandle& hg);

// Shader entities over existing shader objects (null allowed).
tl_uint32 HGCreatePixelShaderEntity(HGSystemHandle& hg, TLGR::TLPixelShader* shader);
tl_uint32 HGCreateVertexShaderEntity(HGSystemHandle& hg, TLGR::TLVertexShader* shader);

// A surface entity over an existing surface (null allowed).
tl_uint32 HGCreateSurfaceEntityFromSurface(HGSystemHandle& hg, TLGR::TLSurface* surface);
tl_uint32 HGCreateSurfaceEntityFromSurface(HGSystem* system, TLGR::TLSurface* surface);
// A surface entity with a new surface of that size and engine surface format, without
// multisampling; its render target is made when asked or when it is bound.
tl_uint32 HGCreateSurfaceEntity(HGSystemHandle& hg, tl_uint32 width, tl_uint32 height, tl_uint32 format);

// Texture entities over existing textures (null allowed).
tl_uint32 HGCreateCubeTextureEntity(HGSystemHandle& hg, TLGR::TLTextureCube* texture);
tl_uint32 HGCreateTextureEntity(HGSystemHandle& hg, TLGR::TLTexture2D* texture);
// A texture entity with a new 2D texture of that size and engine format code, one level.
tl_uint32 HGCreateTexture2DEntity(HGSystemHandle& hg, tl_uint32 width, tl_uint32 height, tl_uint32 format);

// Vertex data: one stream of 20-byte vertices and an index buffer (either may be null).
tl_uint32 HGCreateVertexEntity(HGSystemHandle& hg, TLGR::TLVertexBuffer* buffer, TLGR::TLIndexBuffer* indices);
tl_uint32 HGCreateVertexDeclarationEntity(HGSystemHandle& hg, TLGR::TLVertexDeclaration* declaration);

}  // namespace TLHG
