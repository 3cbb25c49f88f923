// Fast sine and cosine beside the C library's sinf and cosf, and the 4x4
// product and inverse, each reported per call.
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Scalar.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

std::vector<float> Angles()
{
    // The count must match the mask 1023 used by the benchmarks below.
    std::vector<float> angles(1024);
    for (size_t i = 0; i < angles.size(); ++i)
    {
        // Even steps of about 0.00614 from -3.14159 to one step short of +3.14159; i = 512 lands
        // at about 0. The angles therefore stay within a single turn, and larger arguments are not
        // timed.
        angles[i] = -3.14159f + 6.28318f * static_cast<float>(i) / static_cast<float>(angles.size());
    }
    return angles;
}

template <float (*Function)(float)>
void BenchAngle(benchmark::State& state)
{
    const std::vector<float> angles = Angles();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Function(angles[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}

float LibSinf(float x)
{
    // The float argument selects the float overload of std::sin, so the comparison with FastSin is
    // float against float.
    return std::sin(x);
}

float LibCosf(float x)
{
    return std::cos(x);
}

BENCHMARK_TEMPLATE(BenchAngle, FastSin)->Name("FastSin");
BENCHMARK_TEMPLATE(BenchAngle, LibSinf)->Name("sinf");
BENCHMARK_TEMPLATE(BenchAngle, FastCos)->Name("FastCos");
BENCHMARK_TEMPLATE(BenchAngle, LibCosf)->Name("cosf");

void FastSinCosBench(benchmark::State& state)
{
    const std::vector<float> angles = Angles();
    size_t i = 0;
    float s = 0;
    float c = 0;
    for (auto _ : state)
    {
        FastSinCos(&s, &c, angles[i]);
        // Both outputs are marked as used, so neither half of the work can be dropped. One item
        // here is a sine and a cosine together, unlike the single-function benchmarks.
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FastSinCosBench)->Name("FastSinCos");

Mtx44 Sample()
{
    const Point3 e = {0.3f, -1.1f, 2.2f};
    const Vec4 t = {1, 2, 3, 1};
    const Point3 s = {1.5f, 0.5f, 2};
    Mtx44 m;
    // The result is copied out through the returned pointer while the local matrix still exists.
    return *Mtx44Compose(&m, &t, &e, &s);
}

void Mtx44MultiplyBench(benchmark::State& state)
{
    const Mtx44 a = Sample();
    Mtx44 b = Sample();
    Mtx44 out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Mtx44Multiply(&out, &a, &b));
        // DoNotOptimize only keeps the returned pointer alive; the clobber makes the compiler
        // treat the matrix in out as read, so its stores happen on every pass.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Mtx44MultiplyBench)->Name("Mtx44Multiply");

void Mtx44InverseBench(benchmark::State& state)
{
    const Mtx44 a = Sample();
    Mtx44 out;
    // The inverse also takes this second output; it is reused between passes and not read here.
    Vec4 det;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Mtx44Inverse(&out, &det, &a));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Mtx44InverseBench)->Name("Mtx44Inverse");

} // namespace
