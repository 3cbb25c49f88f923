// For the shader tests: the draw fixture with a shader context that attaches a list of
// constant blocks when a draw context binds it, a shader set over that context with
// real vertex and pixel shaders in pass 0, and the device's constant uploads read back.
#pragma once

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace shadertest {

using namespace TLHG;

class ListContext : public HGShaderContextEntity {
 public:
  ListContext(HGSystem* s, tl_uint32 h, std::vector<tl_uint32> constants, std::vector<std::string>* log)
      : HGShaderContextEntity(s, h), constants_(std::move(constants)), log_(log) {}
  void Apply(HGShaderConstantSet*) override {
    for (tl_uint32 c : constants_) {
      drawContext->AttachConstants(
          static_cast<HGShaderConstantEntity*>(GetOwner()->GetEntityManager()->FindLiveEntity(c)));
    }
  }
  void OnUnbind() override {
    if (log_) log_->push_back("context unbind");
  }

 private:
  std::vector<tl_uint32> constants_;
  std::vector<std::string>* log_;
};

// Seeds are never destroyed in the stream: the list is a plain array.
class ListContextSeed : public HGEntitySeed {
 public:
  ListContextSeed(const std::vector<tl_uint32>& constants, std::vector<std::string>* log) : log_(log) {
    for (tl_uint32 c : constants) constants_[count_++] = c;
  }
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override {
    return MakeEntity<ListContext>(s, h, std::vector<tl_uint32>(constants_, constants_ + count_), log_);
  }

 private:
  tl_uint32 constants_[24] = {};
  tl_uint32 count_ = 0;
  std::vector<std::string>* log_;
};

class ShaderFixture : public drawtest::DrawFixture {
 protected:
  tl_uint32 Vs() { return Make<HGVertexShaderEntitySeed_TLVertexShader>(NewVertexShader()); }
  tl_uint32 Ps() { return Make<HGFragmentShaderEntitySeed_TLPixelShader>(NewPixelShader()); }
  tl_uint32 Decl() { return Make<HGVertexDeclarationEntitySeed>(NewDeclaration()); }

  // A context over the constants and a set whose pass 0 uses it with both shaders.
  tl_uint32 SetOver(const std::vector<tl_uint32>& constants) {
    const tl_uint32 context = Make<ListContextSeed>(constants, &log_);
    const tl_uint32 vs = Vs(), ps = Ps();
    const tl_uint32 h = M()->AllocHandle();
    HGShaderSetEntitySeed* s = W()->CreateSeed<HGShaderSetEntitySeed>(h, context);
    s->SetPass(0, 0, vs, ps, 1.0f);
    Replay();
    handles_.push_back(h);
    return h;
  }
  std::vector<std::string> Uploads() {
    std::vector<std::string> out;
    for (const std::string& c : D3D9LocalCalls(D3D())) {
      if (c.find("ShaderConstantF(") != std::string::npos) out.push_back(c);
    }
    return out;
  }
  template <class E>
  E* Entity(tl_uint32 handle) {
    return Get<E>(handle);
  }
  // Register r of a bank of the store as four floats.
  static std::vector<float> Reg(const HGShaderConstantBank& bank, tl_uint32 r) {
    return std::vector<float>(bank.registers[r], bank.registers[r] + 4);
  }
  // The dirty registers of a bank, in order.
  static std::vector<tl_uint32> Dirty(const HGShaderConstantBank& bank) {
    std::vector<tl_uint32> out;
    for (tl_uint32 r = 0; r < kHGConstantRegisters; ++r) {
      if (HGTestBit(bank.dirty, r)) out.push_back(r);
    }
    return out;
  }
  static void Clean(HGShaderConstantSet* s) {
    std::memset(s->vertex.dirty, 0, sizeof s->vertex.dirty);
    std::memset(s->pixel.dirty, 0, sizeof s->pixel.dirty);
  }

  std::vector<std::string> log_;
};

inline std::vector<tl_uint32> Range(tl_uint32 first, tl_uint32 last) {
  std::vector<tl_uint32> out;
  for (tl_uint32 r = first; r <= last; ++r) out.push_back(r);
  return out;
}

}  // namespace shadertest
