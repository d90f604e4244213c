#include "coverage/points.hpp"

#include <cmath>

namespace vantor::coverage {

namespace {

constexpr float pi = 3.1415927f;
constexpr float half_pi = 1.5707964f;
constexpr float min_axis_length = 0.000001f;

struct Vec3 {
    float x, y, z;
};

Vec3 operator-(const Point3d& a, const Point3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

bool finite(float v) { return std::isfinite(v); }

// Where the line from the locator through the tilted circle point `q` meets the floor plane.
//
// The straight projection, q + v·(−q.z / v.z), has no value when v.z is 0 (a horizontal ray, or a
// locator standing on the floor so that every circle point is the locator itself), and when the
// ray runs away from the floor it lands behind the locator. JSON carries no infinity or NaN, and
// a point behind the locator bounds nothing, so:
//   - a ray that meets the floor ahead of the locator gives that crossing (a point already on the
//     floor is its own crossing);
//   - any other ray, or a crossing beyond single precision, gives the floor point straight below
//     q, which lies on the ray's own side of the locator's foot; a locator on the floor thus
//     answers its foot point;
//   - inputs so large that even q overflows give the locator's foot (x, y, 0), with 0 for any of
//     its coordinates that is not finite itself.
Point3d project_to_floor(const Point3d& locator, const Point3d& q) {
    const Vec3 v = q - locator;
    // The crossing lies ahead of the locator when its height and v.z have opposite signs.
    const bool ahead = (locator.z > 0 && v.z < 0) || (locator.z < 0 && v.z > 0);
    if (ahead) {
        const float f = -q.z / v.z;
        const Point3d crossing{q.x + v.x * f, q.y + v.y * f, 0};
        if (finite(crossing.x) && finite(crossing.y)) return crossing;
    }
    if (finite(q.x) && finite(q.y)) return {q.x, q.y, 0};
    return {finite(locator.x) ? locator.x : 0, finite(locator.y) ? locator.y : 0, 0};
}

} // namespace

CoveragePoints generate_coverage_points(Point3d locator, Rotate rotate, float available_angle) {
    const float x = locator.x, y = locator.y, z = locator.z;
    const float p = rotate.pitch, q = rotate.roll;

    const float r = std::tan(available_angle) * z;
    const float tilt = std::acos(std::cos(p) * std::cos(q));
    const float heading = std::atan2(std::tan(q), std::tan(p)) + half_pi;

    // The tilt axis runs through the locator towards (cos h + r·x, sin h + r·y, z): the heading
    // vector offset by the position scaled with the cone radius.
    const Point3d a2{std::cos(heading) + r * x, std::sin(heading) + r * y, z};
    const Vec3 axis = a2 - locator;
    const float axis_length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const Vec3 u = axis_length < min_axis_length
                       ? Vec3{0, 0, 1}
                       : Vec3{axis.x / axis_length, axis.y / axis_length, axis.z / axis_length};

    const float c = std::cos(tilt), s = std::sin(tilt), t = 1 - c;
    const float m[3][3] = {
        {c + t * u.x * u.x, t * u.x * u.y - s * u.z, t * u.x * u.z + s * u.y},
        {t * u.x * u.y + s * u.z, c + t * u.y * u.y, t * u.y * u.z - s * u.x},
        {t * u.x * u.z - s * u.y, t * u.y * u.z + s * u.x, c + t * u.z * u.z},
    };

    CoveragePoints points;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const float theta = (static_cast<float>(k) / 32.0f * pi) * 2.0f;
        points[k] = {x + r * std::cos(theta), y + r * std::sin(theta), 0};
    }
    for (auto& point : points) {
        const Vec3 d = point - locator;
        const Point3d rotated{x + m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z,
                              y + m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
                              z + m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
        point = project_to_floor(locator, rotated);
    }
    return points;
}

} // namespace vantor::coverage
