#include "platform/render/PrimitiveMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include <glm/geometric.hpp>

namespace isle {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;

/// Segment counts of the curved shapes at one level of detail.
struct Segments {
  int around;  ///< cylinder and cone
  int sphereAround;
  int sphereRings;
  int torusAround;
  int torusTube;
  int capsuleAround;
  int capsuleCapRings;
};
// Enough to read as round at phone size, few enough to keep the toy look; far or small parts need fewer.
// Counts round the axis and the torus's tube are multiples of 4 and the sphere's rings even, so that the
// shapes reach the faces of the unit cube they are said to fill.
constexpr Segments HIGH_DETAIL{16, 12, 6, 12, 8, 12, 3};
constexpr Segments LOW_DETAIL{8, 8, 4, 8, 4, 8, 2};
constexpr int N_BEVEL_STEPS = 1;  ///< per half of a rounded edge, so an edge turns in 2 steps

/// Twice the area below which a triangle of the unit shapes counts as none (its real ones are ~1e-3).
constexpr float NO_AREA = 1e-6f;

/// How far curved surfaces lean toward their flat facets: 0 smooth, 1 fully faceted.
constexpr float FACETING = 0.55f;

/// Collects triangles and quads with their smooth normals; Faceted turns them outward and facets them.
class Builder {
 public:
  struct Corner {
    glm::vec3 base;
    glm::vec3 round{0.0f};
    glm::vec3 normal;  ///< the smooth surface normal here, also the reference for "outward"
  };

  void Triangle(const Corner& a, const Corner& b, const Corner& c) { _faces.push_back({{a, b, c, c}, 3}); }
  void Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d) { _faces.push_back({{a, b, c, d}, 4}); }

  /// Normals blended from the smooth ones toward their face's own by `faceting`; a quad has one face normal
  /// (from its diagonals), so its two triangles share their corners. Faces with no area are dropped.
  /// Positions for the facet normal use the rounding factor `k`.
  MeshData Faceted(float faceting, const glm::vec3& k = glm::vec3(0.0f)) const {
    MeshData mesh;
    std::map<std::array<float, 9>, std::uint32_t> known;
    const auto vertex = [&](const Corner& corner, const glm::vec3& face) {
      const glm::vec3 n = glm::normalize(glm::mix(corner.normal, face, faceting));
      const std::array<float, 9> key = {
          corner.base.x, corner.base.y, corner.base.z, corner.round.x, corner.round.y, corner.round.z, n.x, n.y, n.z};
      auto [at, isNew] = known.try_emplace(key, static_cast<std::uint32_t>(mesh.vertices.size()));
      if (isNew) mesh.vertices.push_back({corner.base, corner.round, n});
      return at->second;
    };
    for (const Face& f : _faces) {
      std::array<glm::vec3, 4> p;
      for (std::size_t i = 0; i < 4; ++i) p[i] = f.corners[i].base + f.corners[i].round * k;
      glm::vec3 face = f.count == 4 ? glm::cross(p[2] - p[0], p[3] - p[1]) : glm::cross(p[1] - p[0], p[2] - p[0]);
      const float area = glm::length(face);
      if (area < NO_AREA) continue;
      face /= area;
      glm::vec3 reference(0.0f);
      for (std::size_t i = 0; i < f.count; ++i) reference += f.corners[i].normal;
      const bool flip = glm::dot(face, reference) < 0.0f;
      if (flip) face = -face;
      std::array<std::uint32_t, 4> index{};
      for (std::size_t i = 0; i < f.count; ++i) index[i] = vertex(f.corners[i], face);
      const auto triangle = [&](std::size_t a, std::size_t b, std::size_t c) {
        // A quad with a degenerate half (at a pole) leaves that half out.
        if (glm::length(glm::cross(p[b] - p[a], p[c] - p[a])) < NO_AREA) return;
        if (flip) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {index[a], index[b], index[c]});
      };
      triangle(0, 1, 2);
      if (f.count == 4) triangle(0, 2, 3);
    }
    return mesh;
  }

 private:
  struct Face {
    std::array<Corner, 4> corners;
    std::size_t count;
  };
  std::vector<Face> _faces;
};

glm::vec3 Around(float angle) { return {std::cos(angle), 0.0f, std::sin(angle)}; }
float Step(int i, int n) { return TWO_PI * static_cast<float>(i) / static_cast<float>(n); }

MeshData Box() {
  Builder b;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f);
      n[axis] = side;
      glm::vec3 u(0.0f);
      glm::vec3 v(0.0f);
      u[(axis + 1) % 3] = 0.5f;
      v[(axis + 2) % 3] = 0.5f;
      const glm::vec3 centre = n * 0.5f;
      b.Quad({centre - u - v, {}, n}, {centre + u - v, {}, n}, {centre + u + v, {}, n}, {centre - u + v, {}, n});
    }
  }
  return b.Faceted(1.0f);
}

// A box whose edges and corners are rounded: every vertex sits on one of the 8 corners of an inner box,
// pushed out along its normal. With base = corner × 0.5 and round = normal − corner, the factor k = bevel
// / scale puts the inner box at 0.5 − k and the surface a bevel's width outside it.
MeshData RoundedBox() {
  MeshData mesh;
  constexpr int N = 2 * N_BEVEL_STEPS + 2;  // grid points along one side of a face
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f);
      n[axis] = side;
      const int ua = (axis + 1) % 3;
      const int va = (axis + 2) % 3;
      // Grid coordinate i → (which side of the face, how far toward its edge 0..1).
      const auto coordinate = [](int i, float& sign, float& t) {
        if (i <= N_BEVEL_STEPS) {
          sign = -1.0f;
          t = static_cast<float>(N_BEVEL_STEPS - i) / static_cast<float>(N_BEVEL_STEPS);
        } else {
          sign = 1.0f;
          t = static_cast<float>(i - N_BEVEL_STEPS - 1) / static_cast<float>(N_BEVEL_STEPS);
        }
      };
      const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
      for (int j = 0; j < N; ++j) {
        for (int i = 0; i < N; ++i) {
          float su = 0.0f, tu = 0.0f, sv = 0.0f, tv = 0.0f;
          coordinate(i, su, tu);
          coordinate(j, sv, tv);
          glm::vec3 corner = n;
          corner[ua] = su;
          corner[va] = sv;
          // Toward the face's edge the normal turns until it bisects this face and its neighbour.
          glm::vec3 direction = n;
          direction[ua] = su * tu;
          direction[va] = sv * tv;
          const glm::vec3 normal = glm::normalize(direction);
          mesh.vertices.push_back({corner * 0.5f, normal - corner, normal});
        }
      }
      // The grid runs along u then v; whether that is counter-clockwise from outside depends on the face.
      const bool flip =
          glm::dot(glm::cross(glm::vec3(ua == 0, ua == 1, ua == 2), glm::vec3(va == 0, va == 1, va == 2)), n) < 0.0f;
      for (int j = 0; j + 1 < N; ++j) {
        for (int i = 0; i + 1 < N; ++i) {
          const std::uint32_t a = first + static_cast<std::uint32_t>(j * N + i);
          const std::uint32_t bIndex = a + 1;
          const std::uint32_t c = a + static_cast<std::uint32_t>(N) + 1;
          const std::uint32_t d = a + static_cast<std::uint32_t>(N);
          if (flip) {
            mesh.indices.insert(mesh.indices.end(), {a, c, bIndex, a, d, c});
          } else {
            mesh.indices.insert(mesh.indices.end(), {a, bIndex, c, a, c, d});
          }
        }
      }
    }
  }
  return mesh;
}

MeshData Cylinder(int nAround) {
  Builder b;
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  for (int i = 0; i < nAround; ++i) {
    const glm::vec3 r0 = Around(Step(i, nAround));
    const glm::vec3 r1 = Around(Step(i + 1, nAround));
    const glm::vec3 lo0 = r0 * 0.5f - up * 0.5f, lo1 = r1 * 0.5f - up * 0.5f;
    const glm::vec3 hi0 = r0 * 0.5f + up * 0.5f, hi1 = r1 * 0.5f + up * 0.5f;
    b.Quad({lo0, {}, r0}, {lo1, {}, r1}, {hi1, {}, r1}, {hi0, {}, r0});
    b.Triangle({up * 0.5f, {}, up}, {hi0, {}, up}, {hi1, {}, up});
    b.Triangle({-up * 0.5f, {}, -up}, {lo1, {}, -up}, {lo0, {}, -up});
  }
  return b.Faceted(FACETING);
}

MeshData Cone(int nAround) {
  Builder b;
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  const glm::vec3 apex = up * 0.5f;
  for (int i = 0; i < nAround; ++i) {
    const float a0 = Step(i, nAround), a1 = Step(i + 1, nAround), mid = 0.5f * (a0 + a1);
    const glm::vec3 lo0 = Around(a0) * 0.5f - up * 0.5f, lo1 = Around(a1) * 0.5f - up * 0.5f;
    // Height 1 over radius 0.5: the side's normal rises by half a unit per unit outward.
    const auto slope = [&](float a) { return glm::normalize(Around(a) + up * 0.5f); };
    b.Triangle({lo0, {}, slope(a0)}, {lo1, {}, slope(a1)}, {apex, {}, slope(mid)});
    b.Triangle({-up * 0.5f, {}, -up}, {lo1, {}, -up}, {lo0, {}, -up});
  }
  return b.Faceted(FACETING);
}

glm::vec3 SpherePoint(int ring, int nRings, int around, int nAround) {
  // The poles exactly, so the triangles that meet there have no sliver beside them.
  if (ring == 0) return {0.0f, 1.0f, 0.0f};
  if (ring == nRings) return {0.0f, -1.0f, 0.0f};
  const float theta = PI * static_cast<float>(ring) / static_cast<float>(nRings);
  const float phi = Step(around, nAround);
  return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

MeshData Sphere(int nAround, int nRings) {
  Builder b;
  for (int ring = 0; ring < nRings; ++ring) {
    for (int i = 0; i < nAround; ++i) {
      const glm::vec3 a = SpherePoint(ring, nRings, i, nAround);
      const glm::vec3 bp = SpherePoint(ring, nRings, i + 1, nAround);
      const glm::vec3 c = SpherePoint(ring + 1, nRings, i + 1, nAround);
      const glm::vec3 d = SpherePoint(ring + 1, nRings, i, nAround);
      b.Quad({a * 0.5f, {}, a}, {bp * 0.5f, {}, bp}, {c * 0.5f, {}, c}, {d * 0.5f, {}, d});
    }
  }
  return b.Faceted(FACETING);
}

// Two hemispheres on the ends of a tube. base = (x, cap side × 0.5, z) and round = (0, n.y − cap side, 0):
// with k.y = half the width over the height, each cap is a true half sphere and the tube takes the rest.
MeshData Capsule(int nAround, int nCapRings) {
  Builder b;
  std::vector<std::pair<float, float>> rings;  // (theta, cap side)
  for (int i = 0; i <= nCapRings; ++i) {
    rings.emplace_back(0.5f * PI * static_cast<float>(i) / static_cast<float>(nCapRings), 1.0f);
  }
  for (int i = 0; i <= nCapRings; ++i) {
    rings.emplace_back(0.5f * PI + 0.5f * PI * static_cast<float>(i) / static_cast<float>(nCapRings), -1.0f);
  }
  const auto corner = [nAround](float theta, float side, int around) -> Builder::Corner {
    const float phi = Step(around, nAround);
    const glm::vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
    return {{n.x * 0.5f, side * 0.5f, n.z * 0.5f}, {0.0f, n.y - side, 0.0f}, n};
  };
  for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
    for (int i = 0; i < nAround; ++i) {
      b.Quad(corner(rings[r].first, rings[r].second, i), corner(rings[r].first, rings[r].second, i + 1),
             corner(rings[r + 1].first, rings[r + 1].second, i + 1),
             corner(rings[r + 1].first, rings[r + 1].second, i));
    }
  }
  // Facet normals from a capsule twice as tall as wide, the usual proportion; the caps stay smooth.
  return b.Faceted(0.0f, {0.0f, 0.25f, 0.0f});
}

// Outer diameter 1, hole 0.5: the tube's centre circle has radius 0.375 and the tube is 0.125 across in
// the plane and 0.5 tall, an ellipse in section that scaling then shapes.
MeshData Torus(int nAround, int nTube) {
  constexpr float RING = 0.375f;
  constexpr float TUBE_WIDTH = 0.125f;
  constexpr float TUBE_HEIGHT = 0.5f;
  Builder b;
  const auto corner = [&](int around, int tube) -> Builder::Corner {
    const float phi = Step(around, nAround);
    const float theta = Step(tube, nTube);
    const glm::vec3 radial = Around(phi);
    const glm::vec3 p =
        radial * (RING + TUBE_WIDTH * std::cos(theta)) + glm::vec3(0.0f, TUBE_HEIGHT * std::sin(theta), 0.0f);
    const glm::vec3 n =
        glm::normalize(radial * (TUBE_HEIGHT * std::cos(theta)) + glm::vec3(0.0f, TUBE_WIDTH * std::sin(theta), 0.0f));
    return {p, {}, n};
  };
  for (int i = 0; i < nAround; ++i) {
    for (int j = 0; j < nTube; ++j) {
      b.Quad(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1));
    }
  }
  return b.Faceted(FACETING);
}

// A triangle (-0.5, -0.5), (0.5, -0.5), (0, 0.5) in x and y, drawn out along z.
MeshData Wedge() {
  Builder b;
  const glm::vec3 left(-0.5f, -0.5f, 0.0f), right(0.5f, -0.5f, 0.0f), top(0.0f, 0.5f, 0.0f);
  const glm::vec3 front(0.0f, 0.0f, -0.5f), back(0.0f, 0.0f, 0.5f);
  const glm::vec3 nFront(0.0f, 0.0f, -1.0f), nBack(0.0f, 0.0f, 1.0f), nDown(0.0f, -1.0f, 0.0f);
  const glm::vec3 nLeft = glm::normalize(glm::vec3(-1.0f, 0.5f, 0.0f));
  const glm::vec3 nRight = glm::normalize(glm::vec3(1.0f, 0.5f, 0.0f));
  b.Triangle({left + front, {}, nFront}, {right + front, {}, nFront}, {top + front, {}, nFront});
  b.Triangle({left + back, {}, nBack}, {right + back, {}, nBack}, {top + back, {}, nBack});
  b.Quad({left + front, {}, nDown}, {right + front, {}, nDown}, {right + back, {}, nDown}, {left + back, {}, nDown});
  b.Quad({left + front, {}, nLeft}, {top + front, {}, nLeft}, {top + back, {}, nLeft}, {left + back, {}, nLeft});
  b.Quad({right + front, {}, nRight}, {top + front, {}, nRight}, {top + back, {}, nRight}, {right + back, {}, nRight});
  return b.Faceted(1.0f);
}

}  // namespace

MeshData PrimitiveMeshes::Build(Primitive primitive, Detail detail) {
  const Segments& n = detail == Detail::HIGH ? HIGH_DETAIL : LOW_DETAIL;
  switch (primitive) {
    case Primitive::BOX:
      return Box();
    // Far off, a bevel is less than a pixel wide: the plain box looks the same at a ninth of the triangles.
    case Primitive::ROUNDED_BOX:
      return detail == Detail::HIGH ? RoundedBox() : Box();
    case Primitive::CYLINDER:
      return Cylinder(n.around);
    case Primitive::CONE:
      return Cone(n.around);
    case Primitive::SPHERE:
      return Sphere(n.sphereAround, n.sphereRings);
    case Primitive::CAPSULE:
      return Capsule(n.capsuleAround, n.capsuleCapRings);
    case Primitive::TORUS:
      return Torus(n.torusAround, n.torusTube);
    case Primitive::WEDGE:
      return Wedge();
  }
  return Box();
}

MeshData PrimitiveMeshes::SurfaceGrid() {
  constexpr int N = 24;  // quads along a side
  // Grid line t in [-1, 1] goes to 0.5 t (0.2 + 0.8 t²): lines five times closer at the middle than a plain
  // grid's, and far apart at the edges, which the fog covers.
  const auto place = [](int i) {
    const float t = 2.0f * static_cast<float>(i) / static_cast<float>(N) - 1.0f;
    return 0.5f * t * (0.2f + 0.8f * t * t);
  };
  MeshData mesh;
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  for (int j = 0; j <= N; ++j) {
    for (int i = 0; i <= N; ++i) mesh.vertices.push_back({{place(i), 0.5f, place(j)}, glm::vec3(0.0f), up});
  }
  for (int j = 0; j < N; ++j) {
    for (int i = 0; i < N; ++i) {
      const auto a = static_cast<std::uint32_t>(j * (N + 1) + i);
      const auto b = a + 1;
      const auto c = a + static_cast<std::uint32_t>(N + 1) + 1;
      const auto d = a + static_cast<std::uint32_t>(N + 1);
      // x along i, z along j: (a, d, c) turns counter-clockwise seen from above.
      mesh.indices.insert(mesh.indices.end(), {a, d, c, a, c, b});
    }
  }
  return mesh;
}

glm::vec3 PrimitiveMeshes::RoundingFactor(Primitive primitive, const glm::vec3& scale) {
  constexpr float TINY = 1e-6f;
  if (primitive == Primitive::ROUNDED_BOX) {
    // A thin part (a frond, a slab) gets a bevel in proportion, so it never rounds away to nothing.
    const float smallest = std::min({scale.x, scale.y, scale.z});
    const float bevel = std::min(BEVEL, 0.22f * smallest);
    if (bevel <= TINY) return glm::vec3(0.0f);
    return glm::min(glm::vec3(bevel) / glm::max(scale, glm::vec3(TINY)), glm::vec3(0.5f));
  }
  if (primitive == Primitive::CAPSULE) {
    if (scale.y <= TINY) return glm::vec3(0.0f);
    const float halfWidth = 0.25f * (scale.x + scale.z);
    return {0.0f, std::min(halfWidth / scale.y, 0.5f), 0.0f};
  }
  return glm::vec3(0.0f);
}

bool PrimitiveMeshes::HasScaleFreeNormals(Primitive primitive) {
  return primitive == Primitive::ROUNDED_BOX || primitive == Primitive::CAPSULE;
}

}  // namespace isle
