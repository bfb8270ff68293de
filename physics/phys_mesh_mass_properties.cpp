/*
 * Computes the volume, centre of mass and inverse inertia of a triangle mesh. Each face is
 * integrated over its projection onto a coordinate plane, lifted back to the face, and summed into
 * volume integrals; these are then divided by the volume, shifted to the centre of mass and
 * inverted. The face normals are read from the mesh, so they must be filled in beforehand. The
 * mesh is changed only after every check has passed.
 */
#include "physics/phys_mesh_mass_properties.h"

#include "physics/CollisionShape.h"
#include "physics/MeshTriangle.h"

#include <cmath>

namespace {

// Integrals of 1, a, a², a³, b, b², b³, ab, a²b, ab² over the face's projection
// onto the (a, b) plane, from its boundary.
struct ProjectionIntegrals {
    // The letters after p are the integrated factors, so paab is the integral of a²b. Values are
    // signed: p1 is the area, positive when the corners run anticlockwise in the (a, b) plane.
    double p1, pa, pb, paa, pab, pbb, paaa, paab, pabb, pbbb;
};

ProjectionIntegrals projection_integrals(const CollisionShape& mesh, const MeshTriangle& face,
                                         int a, int b) {
    ProjectionIntegrals p{};
    for (int i = 0; i < 3; ++i) {
        // The coordinates are indexed from x by axis number, which relies on x, y and z lying next
        // to each other in Vector3.
        const float* v0 = &mesh.vertices[face.corners[i]].x;
        const float* v1 = &mesh.vertices[face.corners[(i + 1) % 3]].x;
        double a0 = v0[a], b0 = v0[b], a1 = v1[a], b1 = v1[b];
        double da = a1 - a0, db = b1 - b0;
        double a0_2 = a0 * a0, a0_3 = a0_2 * a0, a0_4 = a0_3 * a0;
        double b0_2 = b0 * b0, b0_3 = b0_2 * b0, b0_4 = b0_3 * b0;
        double a1_2 = a1 * a1, a1_3 = a1_2 * a1;
        double b1_2 = b1 * b1, b1_3 = b1_2 * b1;
        // These are sums of products of the edge's end values, each built from the one before. For
        // a0 = 1 and a1 = 2: c1 = 3, ca = 7, caa = 15, caaa = 31.
        double c1 = a1 + a0;
        double ca = a1 * c1 + a0_2, caa = a1 * ca + a0_3, caaa = a1 * caa + a0_4;
        double cb = b1 * (b1 + b0) + b0_2, cbb = b1 * cb + b0_3, cbbb = b1 * cbb + b0_4;
        double cab = 3 * a1_2 + 2 * a1 * a0 + a0_2, kab = a1_2 + 2 * a1 * a0 + 3 * a0_2;
        double caab = a0 * cab + 4 * a1_3, kaab = a1 * kab + 4 * a0_3;
        double cabb = 4 * b1_3 + 3 * b1_2 * b0 + 2 * b1 * b0_2 + b0_3;
        double kabb = b1_3 + 2 * b1_2 * b0 + 3 * b1 * b0_2 + 4 * b0_3;
        p.p1 += db * c1;
        p.pa += db * ca;
        p.paa += db * caa;
        p.paaa += db * caaa;
        p.pb += da * cb;
        p.pbb += da * cbb;
        p.pbbb += da * cbbb;
        p.pab += db * (b1 * cab + b0 * kab);
        p.paab += db * (b1 * caab + b0 * kaab);
        p.pabb += da * (a1 * cabb + a0 * kabb);
    }
    // Terms summed with da run round the boundary with the opposite sign to those with db, hence
    // the negative divisors. The triangle (0,0), (1,0), (0,1) gives p1 = 1/2 and pa = pb = 1/6.
    p.p1 /= 2;
    p.pa /= 6;
    p.paa /= 12;
    p.paaa /= 20;
    p.pb /= -6;
    p.pbb /= -12;
    p.pbbb /= -20;
    p.pab /= 24;
    p.paab /= 60;
    p.pabb /= -60;
    return p;
}

} // namespace

void phys_mesh_integrals(const CollisionShape& mesh, MeshIntegrals& out) {
    out = MeshIntegrals{};
    for (int f = 0; f < mesh.triangleCount; ++f) {
        const MeshTriangle& face = mesh.triangles[f];
        double n[3] = {face.normal.x, face.normal.y, face.normal.z};
        double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        // Project along the normal's largest component (ties go to z, then y).
        int c = ax > ay && ax > az ? 0 : (ay > az ? 1 : 2);
        // If the largest component is zero the whole normal is, and 1 / n[c] below would divide by
        // zero.
        if (n[c] == 0) {
            continue;
        }
        // The axes follow c cyclically, which keeps (a, b, c) right-handed: c = 1 gives a = 2 and
        // b = 0.
        int a = (c + 1) % 3;
        int b = (a + 1) % 3;
        const Vector3& first = mesh.vertices[face.corners[0]];
        // The constant of the face's plane, n·x + w = 0. It lets the c coordinate be written as
        // -(na a + nb b + w) / n[c], which the integrals with c in them substitute.
        double w = -(n[0] * first.x + n[1] * first.y + n[2] * first.z);
        ProjectionIntegrals p = projection_integrals(mesh, face, a, b);
        // The sign of n[c] must stay in k1: a face looking down the c axis projects with reversed
        // winding, and the two signs cancel.
        double k1 = 1 / n[c], k2 = k1 * k1, k3 = k2 * k1, k4 = k3 * k1;
        double na = n[a], nb = n[b];
        double fa = k1 * p.pa;
        double fb = k1 * p.pb;
        double fc = -k2 * (na * p.pa + nb * p.pb + w * p.p1);
        double faa = k1 * p.paa;
        double fbb = k1 * p.pbb;
        double fcc = k3 * (na * na * p.paa + 2 * na * nb * p.pab + nb * nb * p.pbb +
                           w * (2 * (na * p.pa + nb * p.pb) + w * p.p1));
        double faaa = k1 * p.paaa;
        double fbbb = k1 * p.pbbb;
        double fccc = -k4 * (na * na * na * p.paaa + 3 * na * na * nb * p.paab +
                             3 * na * nb * nb * p.pabb + nb * nb * nb * p.pbbb +
                             3 * w * (na * na * p.paa + 2 * na * nb * p.pab + nb * nb * p.pbb) +
                             w * w * (3 * (na * p.pa + nb * p.pb) + w * p.p1));
        double faab = k1 * p.paab;
        double fbbc = -k2 * (na * p.pabb + nb * p.pbbb + w * p.pbb);
        double fcca = k3 * (na * na * p.paaa + 2 * na * nb * p.paab + nb * nb * p.pabb +
                            w * (2 * (na * p.paa + nb * p.pab) + w * p.pa));
        // The volume is taken from the x direction alone, so this picks the face integral of
        // whichever of a, b and c is axis 0.
        out.volume += n[0] * (a == 0 ? fa : (b == 0 ? fb : fc));
        out.first[a] += na * faa;
        out.first[b] += nb * fbb;
        out.first[c] += n[c] * fcc;
        out.second[a] += na * faaa;
        out.second[b] += nb * fbbb;
        out.second[c] += n[c] * fccc;
        // Slot i pairs axis i with the next one, which gives the order xy, yz, zx whatever the
        // projection axis was.
        out.products[a] += na * faab;
        out.products[b] += nb * fbbc;
        out.products[c] += n[c] * fcca;
    }
    // The divisors come from integrating x to x²/2 and x² to x³/3; the volume needs none.
    for (int i = 0; i < 3; ++i) {
        out.first[i] /= 2;
        out.second[i] /= 3;
        out.products[i] /= 2;
    }
}

int phys_mesh_unit_inertia(const MeshIntegrals& integrals, Vector3& centre, Matrix3& inertia) {
    double t0 = integrals.volume;
    // The size is tested without its sign, so an inward-wound mesh passes; its negated integrals
    // cancel in the divisions by t0.
    if (!std::isfinite(t0) || std::fabs(t0) < 1e-9) {
        return PHYS_MASS_DEGENERATE;
    }
    const double* t1 = integrals.first;
    const double* t2 = integrals.second;
    const double* tp = integrals.products;
    double r[3] = {t1[0] / t0, t1[1] / t0, t1[2] / t0};
    double j[3][3];
    // The second moments give the inertia about the origin, and the r terms move it to the centre
    // of mass. A cube from 0 to 2 has volume 8 and second moments 32/3, so this is 8/3 - 2 = 2/3.
    j[0][0] = (t2[1] + t2[2]) / t0 - (r[1] * r[1] + r[2] * r[2]);
    j[1][1] = (t2[2] + t2[0]) / t0 - (r[2] * r[2] + r[0] * r[0]);
    j[2][2] = (t2[0] + t2[1]) / t0 - (r[0] * r[0] + r[1] * r[1]);
    j[0][1] = j[1][0] = -tp[0] / t0 + r[0] * r[1];
    j[1][2] = j[2][1] = -tp[1] / t0 + r[1] * r[2];
    j[2][0] = j[0][2] = -tp[2] / t0 + r[2] * r[0];
    for (int row = 0; row < 3; ++row) {
        if (!std::isfinite(r[row])) {
            return PHYS_MASS_DEGENERATE;
        }
        for (int col = 0; col < 3; ++col) {
            if (!std::isfinite(j[row][col])) {
                return PHYS_MASS_DEGENERATE;
            }
        }
    }
    centre = Vector3{float(r[0]), float(r[1]), float(r[2])};
    inertia.setZero();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            inertia.m[row][col] = float(j[row][col]);
        }
    }
    return 0;
}

int phys_mesh_mass_properties(CollisionShape& mesh, Matrix3& inverseInertia, Vector3* centre) {
    MeshIntegrals integrals;
    phys_mesh_integrals(mesh, integrals);
    Vector3 r;
    Matrix3 inertia;
    if (phys_mesh_unit_inertia(integrals, r, inertia) != 0) {
        return PHYS_MASS_DEGENERATE;
    }
    Matrix3 inverse;
    inverse.setInverse(inertia);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (!std::isfinite(inverse.m[row][col])) {
                return PHYS_MASS_DEGENERATE;
            }
        }
    }
    // Nothing can fail from here on, so the outputs and the mesh change together.
    inverseInertia = inverse;
    // Normals survive the shift, but the bounding radius does not, and fill_hull measures it again
    // afterwards.
    for (int i = 0; i < mesh.vertexCount; ++i) {
        mesh.vertices[i].addScaled(r, -1.0f);
    }
    if (centre != nullptr) {
        *centre = r;
    }
    // The shift does not alter the volume, which keeps its sign: negative for an inward-wound
    // mesh.
    mesh.volume = float(integrals.volume);
    return 0;
}
