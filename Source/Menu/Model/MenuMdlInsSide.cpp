// The menu renderer makes its model instances through these, installed before the
// program entry.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/Menu/Model/MenuMdlIns.h"
#include "Source/Menu/System/ZarnMenuDc.h"

namespace NS_ZARN {

namespace {

// The 16 is the alignment handed to placement new, and the memory comes from the draw command
// buffer's heap, so each pointer made here must go back through the matching TLDelete function
// below.
MenuPlayerMdlIns* MakePlayer() { return new (16, ZarnDrawCommandBuffer::GetHeap()) MenuPlayerMdlIns(); }
MenuFaceMdlIns* MakeFace() { return new (16, ZarnDrawCommandBuffer::GetHeap()) MenuFaceMdlIns(); }
MenuProfMdlIns* MakeProfile(tl_int32 index) { return new (16, ZarnDrawCommandBuffer::GetHeap()) MenuProfMdlIns(index); }
void DestroyPlayer(MenuPlayerMdlIns* model) { TLDelete(model); }
void DestroyFace(MenuFaceMdlIns* model) { TLDelete(model); }
void DestroyProfile(MenuProfMdlIns* model) { TLDelete(model); }

// Filled by position: three makers, then three destroyers.
const MenuRend::ModelMaker kModelMaker = {&MakePlayer, &MakeFace, &MakeProfile, &DestroyPlayer, &DestroyFace, &DestroyProfile};
// The comma expression installs the table during static initialisation and then yields true.
[[maybe_unused]] const bool g_modelMakerInstalled = (MenuRend::SetModelMaker(&kModelMaker), true);

}  // namespace

}  // namespace NS_ZARN
