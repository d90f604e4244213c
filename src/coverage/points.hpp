// Outline on the floor plane of a locator's usable cone, in single precision.
#pragma once

#include <array>

namespace vantor::coverage {

struct Point3d {
    float x = 0, y = 0, z = 0;
};

// Orientation in radians. `yaw` is read but does not enter the computation.
struct Rotate {
    float yaw = 0, pitch = 0, roll = 0;
};

using CoveragePoints = std::array<Point3d, 32>;

CoveragePoints generate_coverage_points(Point3d locator, Rotate rotate, float available_angle);

} // namespace vantor::coverage
