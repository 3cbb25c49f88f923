/*
 * Creates a draw context through the factory entity and checks its class, alignment, start state
 * and links to device and system.
 */
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"

namespace hg_draw_context_factory_test {

using namespace hgdrawtest;

class HGDrawContextFactoryTest : public HGDrawFixture {};

TEST_F(HGDrawContextFactoryTest, TheFactoryMakesAContextOverTheDevice) {
  const tl_uint32 handle = Make<HGDrawContextFactoryEntitySeed>();
  auto* factory = Get<HGDrawContextFactoryEntity>(handle);
  ASSERT_NE(nullptr, factory);
  HGDrawContext* context = factory->CreateDrawContext(device_);
  ASSERT_NE(nullptr, context);
  EXPECT_EQ(HGDrawContext::GetRuntimeClassStatic(), context->GetRuntimeClass());
  // The context must start on a 128-byte boundary.
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(context) % 128);
  // No stage is selected until a caller sets one.
  EXPECT_EQ(-1, context->stageIndex);
  EXPECT_EQ(device_, context->GetDrawDevice());
  EXPECT_EQ(&system_, context->GetSystem());
  // The caller owns the context and returns it to the system's heap.
  TLDeleteToHeap(context, system_.GetHeap());
}

}  // namespace hg_draw_context_factory_test
