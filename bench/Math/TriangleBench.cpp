// Boxes and frusta against triangles per call. The box tests walk a fixed
// triangle soup the way the navigation mesh's box query does: each triangle
// is three indices into a vertex table, built into a Triangle record and
// tested against the query box. CGAL's do_intersect of a Bbox_3 and a
// Triangle_3, built from the same vertex table, runs beside them.
#include "Math/Overlap.h"
#include "Math/Primitives.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

// A rolling terrain of kSide x kSide vertices one unit apart, two triangles
// per grid cell.
constexpr int kSide = 64;

struct Soup
{
    std::vector<Vec4> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle

    Soup()
    {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> bump(-0.3f, 0.3f);
        for (int z = 0; z < kSide; ++z)
        {
            for (int x = 0; x < kSide; ++x)
            {
                const float h = 2.0f * std::sin(x * 0.2f) * std::cos(z * 0.15f) + bump(rng);
                vertices.push_back({float(x), h, float(z), 1.0f});
            }
        }
        for (int z = 0; z + 1 < kSide; ++z)
        {
            for (int x = 0; x + 1 < kSide; ++x)
            {
                const std::uint32_t i = std::uint32_t(z * kSide + x);
                const std::uint32_t cell[6] = {i, i + kSide, i + 1, i + 1, i + kSide, i + kSide + 1};
                indices.insert(indices.end(), cell, cell + 6);
            }
        }
    }

    size_t Count() const { return indices.size() / 3; }

    Triangle At(size_t t) const
    {
        const Vec4& a = vertices[indices[3 * t]];
        const Vec4& b = vertices[indices[3 * t + 1]];
        const Vec4& c = vertices[indices[3 * t + 2]];
        return {a, {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f}, {c.x - a.x, c.y - a.y, c.z - a.z, 0.0f}};
    }

    Kernel::Triangle_3 CgalAt(size_t t) const
    {
        auto point = [this](std::uint32_t i) {
            const Vec4& v = vertices[i];
            return Kernel::Point_3(v.x, v.y, v.z);
        };
        return {point(indices[3 * t]), point(indices[3 * t + 1]), point(indices[3 * t + 2])};
    }
};

const Soup& TheSoup()
{
    static const Soup soup;
    return soup;
}

// The query box: 6 x 4 x 6 around the middle of the terrain.
const Vec4 kCentre = {31.5f, 0.0f, 31.5f, 1.0f};
const Vec4 kHalf = {3.0f, 2.0f, 3.0f, 1.0f};

void ObbTriangle(benchmark::State& state)
{
    const Soup& soup = TheSoup();
    Obb box;
    box.halfExtents = kHalf;
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    box.frame.Row(0) = {c, 0.0f, s, 0.0f};
    box.frame.Row(1) = {0.0f, 1.0f, 0.0f, 0.0f};
    box.frame.Row(2) = {-s, 0.0f, c, 0.0f};
    box.frame.Row(3) = kCentre;
    size_t t = 0;
    for (auto _ : state)
    {
        const Triangle tri = soup.At(t);
        benchmark::DoNotOptimize(OverlapObbTriangle(&box, &tri));
        t = t + 1 == soup.Count() ? 0 : t + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ObbTriangle)->Name("OverlapObbTriangle");

void AabbTriangle(benchmark::State& state)
{
    const Soup& soup = TheSoup();
    const Aabb box = {{kCentre.x - kHalf.x, kCentre.y - kHalf.y, kCentre.z - kHalf.z, 1.0f},
                      {kCentre.x + kHalf.x, kCentre.y + kHalf.y, kCentre.z + kHalf.z, 1.0f}};
    size_t t = 0;
    for (auto _ : state)
    {
        const Triangle tri = soup.At(t);
        benchmark::DoNotOptimize(OverlapAabbTriangle(&box, &tri));
        t = t + 1 == soup.Count() ? 0 : t + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AabbTriangle)->Name("OverlapAabbTriangle");

void CgalBboxTriangle(benchmark::State& state)
{
    const Soup& soup = TheSoup();
    const CGAL::Bbox_3 box(kCentre.x - kHalf.x, kCentre.y - kHalf.y, kCentre.z - kHalf.z, kCentre.x + kHalf.x,
                           kCentre.y + kHalf.y, kCentre.z + kHalf.z);
    size_t t = 0;
    for (auto _ : state)
    {
        const Kernel::Triangle_3 tri = soup.CgalAt(t);
        benchmark::DoNotOptimize(CGAL::do_intersect(box, tri));
        t = t + 1 == soup.Count() ? 0 : t + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CgalBboxTriangle)->Name("CGAL do_intersect(Bbox_3, Triangle_3)");

// A view frustum looking along +z from the origin, 90 degrees wide, near 0.5,
// far 50, and small triangles scattered around it.
void FrustumTriangle(benchmark::State& state)
{
    Frustum f;
    const float planes[6][4] = {{-1, 0, -1, 0}, {1, 0, -1, 0}, {0, -1, -1, 0},
                                {0, 1, -1, 0},  {0, 0, -1, 0.5f}, {0, 0, 1, -50}};
    for (int k = 0; k < 6; ++k)
        f.planes[k] = Plane{{planes[k][0], planes[k][1], planes[k][2], planes[k][3]}};
    constexpr size_t kCount = 1024;
    std::vector<Triangle> triangles;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-40, 40);
    std::uniform_real_distribution<float> depth(-10, 60);
    std::uniform_real_distribution<float> edge(-3, 3);
    for (size_t i = 0; i < kCount; ++i)
    {
        triangles.push_back({{pos(rng), pos(rng), depth(rng), 1.0f},
                             {edge(rng), edge(rng), edge(rng), 0.0f},
                             {edge(rng), edge(rng), edge(rng), 0.0f}});
    }
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(OverlapFrustumTriangle(&f, &triangles[i]));
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FrustumTriangle)->Name("OverlapFrustumTriangle");

}  // namespace
