// Frustum culling per call: the library's box, oriented-box and sphere
// classifications beside a plain-float centre-and-extent box test written
// here, over the same boxes and the same view frustum.
#include "Math/OverlapTest.h"
#include "Math/Primitives.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Must stay a power of two, because the benchmarks wrap their index with a mask: (1023 + 1) & 1023
// is 0.
constexpr size_t kCount = 1024;

// A view frustum looking along +z from the origin, 90 degrees wide, near 0.5,
// far 50; outward planes, not normalised.
Frustum View()
{
    Frustum f;
    // A point is inside when all six values x*X + y*Y + z*Z + w are at most 0. For (0, 0, 10) the
    // rows give -10 four times, then -9.5 for the near plane and -40 for the far one.
    const float planes[6][4] = {{-1, 0, -1, 0}, {1, 0, -1, 0}, {0, -1, -1, 0},
                                {0, 1, -1, 0},  {0, 0, -1, 0.5f}, {0, 0, 1, -50}};
    for (int k = 0; k < 6; ++k)
    {
        f.planes[k].x = planes[k][0];
        f.planes[k].y = planes[k][1];
        f.planes[k].z = planes[k][2];
        f.planes[k].w = planes[k][3];
    }
    return f;
}

// The three vectors run in parallel: index i has the same centre in each, and the two boxes share
// their half extents too. The fixed seed repeats the same shapes on each run of a given build, so
// timings can be compared between runs.
struct Scene
{
    std::vector<Aabb> boxes;
    std::vector<Obb> oriented;
    std::vector<Sphere> spheres;

    Scene()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-40, 40);
        std::uniform_real_distribution<float> depth(-10, 60);
        std::uniform_real_distribution<float> size(0.2f, 4);
        std::uniform_real_distribution<float> angle(0, 6.2831853f);
        for (size_t i = 0; i < kCount; ++i)
        {
            // Braced initialisers are evaluated left to right, which fixes the order of the random
            // draws. Adding or moving a draw changes the shapes that follow.
            const Vec4 c = {pos(rng), pos(rng), depth(rng), 1};
            const Vec4 h = {size(rng), size(rng), size(rng), 1};
            boxes.push_back({{c.x - h.x, c.y - h.y, c.z - h.z, 1}, {c.x + h.x, c.y + h.y, c.z + h.z, 1}});
            Obb b;
            b.halfExtents = h;
            const float a = angle(rng);
            // Rows 0 to 2 hold the box's axes, turned by a about z, and row 3 holds its centre.
            // With a = 0 the oriented box would cover the same space as the Aabb of the same
            // index.
            b.frame.Row(0) = {std::cos(a), std::sin(a), 0, 0};
            b.frame.Row(1) = {-std::sin(a), std::cos(a), 0, 0};
            b.frame.Row(2) = {0, 0, 1, 0};
            b.frame.Row(3) = c;
            oriented.push_back(b);
            Sphere s;
            s.x = c.x;
            s.y = c.y;
            s.z = c.z;
            // The radius is the x half extent alone, so the sphere neither encloses the box nor
            // fits inside it in general.
            s.w = h.x;
            spheres.push_back(s);
        }
    }
};

const Scene& TheScene()
{
    // Built on the first call. Callers fetch it before their timed loop, so building the shapes is
    // not measured.
    static const Scene scene;
    return scene;
}

// The plain test: per plane the centre's value against the box's projected
// radius, all in float.
int PlainFrustumBox(const Frustum& f, const Vec4& centre, const Vec4& half)
{
    // Result codes: 0 is outside, 1 crosses at least one plane, 2 is inside all of them. With half
    // extents of 1 on the z axis, centre z = 10 gives 2, z = 50 gives 1 (far plane d = 0, r = 1)
    // and z = 52 gives 0 (d = 2, r = 1).
    int result = 2;
    for (const Plane& p : f.planes)
    {
        const float d = p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w;
        // The most the plane's value can rise or fall between the centre and any point of the box.
        // It scales with the normal's length just as d does, so the planes need not be normalised.
        const float r = std::fabs(p.x) * half.x + std::fabs(p.y) * half.y + std::fabs(p.z) * half.z;
        // One plane with the whole box in front of it settles the answer. A crossing does not,
        // since a later plane may still reject the box, so the loop goes on. A box that only
        // touches a plane from outside (d - r = 0) is not rejected.
        if (d - r > 0)
            return 0;
        if (d + r > 0)
            result = 1;
    }
    return result;
}

// One library classification per call, cycling through the scene's shapes.
template <typename Shape, TestResult (*Test)(const Frustum*, const Shape*), const std::vector<Shape> Scene::*Shapes>
void LibraryBench(benchmark::State& state)
{
    const Frustum f = View();
    // The member pointer picks the vector that matches Shape, and Test is a template argument too,
    // so no run-time function pointer has to be loaded for each call.
    const std::vector<Shape>& shapes = TheScene().*Shapes;
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Test(&f, &shapes[i]));
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(LibraryBench, Aabb, TestFrustumAabb, &Scene::boxes)->Name("TestFrustumAabb");
BENCHMARK_TEMPLATE(LibraryBench, Obb, TestFrustumObb, &Scene::oriented)->Name("TestFrustumObb");
BENCHMARK_TEMPLATE(LibraryBench, Sphere, TestFrustumSphere, &Scene::spheres)->Name("TestFrustumSphere");

void PlainCentreExtentBench(benchmark::State& state)
{
    const Frustum f = View();
    const Scene& s = TheScene();
    std::vector<Vec4> centres;
    std::vector<Vec4> halves;
    for (const Aabb& b : s.boxes)
    {
        // Centres and half extents are worked out from the corners ahead of the timed loop, so
        // only the test itself is measured. A side from -1 to 3 becomes centre 1 and half 2.
        centres.push_back({(b.minimum.x + b.maximum.x) * 0.5f, (b.minimum.y + b.maximum.y) * 0.5f,
                           (b.minimum.z + b.maximum.z) * 0.5f, 1});
        halves.push_back({(b.maximum.x - b.minimum.x) * 0.5f, (b.maximum.y - b.minimum.y) * 0.5f,
                          (b.maximum.z - b.minimum.z) * 0.5f, 0});
    }
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(PlainFrustumBox(f, centres[i], halves[i]));
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlainCentreExtentBench)->Name("PlainCentreExtent");

}  // namespace
