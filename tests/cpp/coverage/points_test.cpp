// The ground outline of a locator's cone, in single precision.
#include "coverage/points.hpp"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vantor::coverage {
namespace {

constexpr double pi = 3.14159265358979323846;

bool finite(const Point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

TEST(CoveragePoints, WithoutTiltTheOutlineIsTheGroundCircle) {
    const Point3d locator{2.5f, -4.0f, 3.0f};
    const float angle = 0.6f;
    const double r = std::tan(0.6) * 3.0;
    auto points = generate_coverage_points(locator, {0.7f, 0, 0}, angle);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const double theta = 2 * pi * static_cast<double>(k) / 32;
        EXPECT_NEAR(points[k].x, 2.5 + r * std::cos(theta), 1e-5) << k;
        EXPECT_NEAR(points[k].y, -4.0 + r * std::sin(theta), 1e-5) << k;
        EXPECT_EQ(points[k].z, 0.0f) << k;
    }
    // Starts at (x + r, y) and turns towards +y.
    EXPECT_NEAR(points[0].x, 2.5 + r, 1e-5);
    EXPECT_FLOAT_EQ(points[0].y, -4.0f);
    EXPECT_GT(points[1].y, points[0].y);
    EXPECT_NEAR(points[8].x, 2.5, 1e-5);
    EXPECT_NEAR(points[8].y, -4.0 + r, 1e-5);
}

TEST(CoveragePoints, ZeroAngleCollapsesOntoTheFootPoint) {
    for (auto p : generate_coverage_points({1.25f, 7.5f, 2.8f}, {0, 0, 0}, 0.0f)) {
        EXPECT_EQ(p.x, 1.25f);
        EXPECT_EQ(p.y, 7.5f);
        EXPECT_EQ(p.z, 0.0f);
    }
}

// The written algorithm again, in double precision and by other means (a cross product form of
// Rodrigues' rotation), to check the single-precision result against.
struct Reference {
    double x, y;   // where the ray from the locator through the tilted point meets the floor
    double ahead;  // how far along the ray that is: > 0 when the ray meets the floor ahead
    double qx, qy; // the tilted circle point
};

std::array<Reference, 32> reference(double x, double y, double z, double pitch, double roll,
                                    double angle) {
    const double r = std::tan(angle) * z;
    const double tilt = std::acos(std::cos(pitch) * std::cos(roll));
    const double h = std::atan2(std::tan(roll), std::tan(pitch)) + pi / 2;
    double u[3] = {std::cos(h) + r * x - x, std::sin(h) + r * y - y, 0};
    const double len = std::hypot(u[0], u[1]);
    for (auto& c : u) c /= len;
    std::array<Reference, 32> out{};
    for (int k = 0; k < 32; ++k) {
        const double theta = 2 * pi * k / 32;
        const double d[3] = {r * std::cos(theta), r * std::sin(theta), -z};
        const double cross[3] = {u[1] * d[2] - u[2] * d[1], u[2] * d[0] - u[0] * d[2],
                                 u[0] * d[1] - u[1] * d[0]};
        const double dot = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
        double v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = d[i] * std::cos(tilt) + cross[i] * std::sin(tilt) +
                   u[i] * dot * (1 - std::cos(tilt));
        const double g = -z / v[2];
        out[k] = {x + v[0] * g, y + v[1] * g, g, x + v[0], y + v[1]};
    }
    return out;
}

struct Tilted {
    float x, y, z, pitch, roll, angle;
    friend void PrintTo(const Tilted& t, std::ostream* os) {
        *os << "at (" << t.x << ", " << t.y << ", " << t.z << ") pitch " << t.pitch << " roll "
            << t.roll << " angle " << t.angle;
    }
};

class TiltedLocator : public testing::TestWithParam<Tilted> {};

TEST_P(TiltedLocator, MatchesADoublePrecisionComputation) {
    const auto c = GetParam();
    auto points = generate_coverage_points({c.x, c.y, c.z}, {1.0f, c.pitch, c.roll}, c.angle);
    auto expected = reference(c.x, c.y, c.z, c.pitch, c.roll, c.angle);
    for (std::size_t k = 0; k < 32; ++k) {
        const double scale = 1 + std::hypot(expected[k].x - c.x, expected[k].y - c.y);
        EXPECT_NEAR(points[k].x, expected[k].x, 2e-5 * scale) << k;
        EXPECT_NEAR(points[k].y, expected[k].y, 2e-5 * scale) << k;
        EXPECT_EQ(points[k].z, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, TiltedLocator,
                         testing::Values(Tilted{0, 0, 3, 0.3f, 0, 0.5f},
                                         Tilted{0, 0, 3, 0, 0.25f, 0.5f},
                                         Tilted{4, -2, 2.5f, 0.2f, -0.15f, 0.6f},
                                         Tilted{-10, 6, 5, -0.35f, 0.1f, 0.7f}));

TEST(CoveragePoints, DependsOnPositionThroughTheAxis) {
    // The axis runs towards the heading offset by r times the position, so moving a tilted
    // locator changes the outline's shape, not only its place.
    auto at_origin = generate_coverage_points({0, 0, 3}, {0, 0.3f, 0}, 0.5f);
    auto moved = generate_coverage_points({5, 5, 3}, {0, 0.3f, 0}, 0.5f);
    EXPECT_GT(std::abs((moved[3].x - 5) - at_origin[3].x) +
                  std::abs((moved[3].y - 5) - at_origin[3].y),
              1e-3);
}

// A locator on the floor (z = 0) makes every circle point the locator itself: the projection
// would divide 0 by 0. The answer is the locator's foot point, 32 times.
TEST(CoveragePoints, LocatorOnTheFloorGivesItsFootPoint) {
    for (Rotate rotate : {Rotate{0, 0, 0}, Rotate{0, 0.4f, -0.2f}})
        for (auto p : generate_coverage_points({3, -1, 0}, rotate, 0.8f)) {
            EXPECT_EQ(p.x, 3.0f);
            EXPECT_EQ(p.y, -1.0f);
            EXPECT_EQ(p.z, 0.0f);
        }
}

// Tilted so far that part of the cone looks above the horizon: those rays never reach the floor
// ahead of the locator, and the straight projection would land behind it. They answer the floor
// point below the tilted circle point instead; rays that do reach the floor keep their crossing.
TEST(CoveragePoints, RaysThatMissTheFloorAnswerThePointBelowTheTiltedCircle) {
    const float pitch = 1.2f, angle = 0.7f;
    auto points = generate_coverage_points({1, 2, 3}, {0, pitch, 0}, angle);
    auto expected = reference(1, 2, 3, pitch, 0, angle);
    int missing = 0;
    for (std::size_t k = 0; k < 32; ++k) {
        ASSERT_TRUE(finite(points[k])) << k;
        EXPECT_EQ(points[k].z, 0.0f);
        const auto& e = expected[k];
        const bool meets_floor = e.ahead > 0;
        missing += !meets_floor;
        const double want_x = meets_floor ? e.x : e.qx, want_y = meets_floor ? e.y : e.qy;
        const double scale = 1 + std::hypot(want_x - 1, want_y - 2);
        EXPECT_NEAR(points[k].x, want_x, 2e-5 * scale) << k;
        EXPECT_NEAR(points[k].y, want_y, 2e-5 * scale) << k;
    }
    EXPECT_GT(missing, 0);
    EXPECT_LT(missing, 32);
}

TEST(CoveragePoints, NearHorizontalRaysAnswerFinitePoints) {
    // A rim at the horizon (tan near π/2) and a tilt of π/2 with no cone at all.
    for (auto p : generate_coverage_points({0, 0, 2}, {0, 0, 0}, 1.5707964f))
        EXPECT_TRUE(finite(p));
    for (auto p : generate_coverage_points({0, 0, 2}, {0, 1.5707964f, 0}, 0))
        EXPECT_TRUE(finite(p));
}

TEST(CoveragePoints, OutOfRangeInputsStillAnswerFiniteNumbers) {
    const float inf = std::numeric_limits<float>::infinity();
    for (Point3d locator : {Point3d{1e30f, 1e30f, 1e30f}, Point3d{inf, 0, 1}, Point3d{0, 0, inf}})
        for (auto p : generate_coverage_points(locator, {0, 0.3f, 0.2f}, 0.5f))
            EXPECT_TRUE(finite(p)) << locator.x << " " << locator.z;
}

} // namespace
} // namespace vantor::coverage
