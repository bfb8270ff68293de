/*
 * Drives camera records through real viewports and checks what a CameraView derives from them:
 * matrices, fog, frustum planes, detail requests, the order of a frame's passes, the occlusion
 * start and the link to the world's render instance. A test makes a type, an instance of it and a
 * viewport, activates the view, then runs a whole frame with render() or just a step such as
 * beginFrame() or setupCamera(). Expected values come from glm or from formulas written out here,
 * not from the view's own helpers. The driver's slot list, the call log, world_frame_counter and
 * rnd_statistics are shared state, so a test sets or clears them just before the step it measures.
 */
#include "render/CameraView.h"

#include "platform/sys_token.h"
#include "render/OcclusionBuffer.h"
#include "render/RenderViewport.h"
#include "render/rnd_statistics.h"
#include "resources/GameInstanceResource.h"
#include "tests/fixtures/glm_bridge.h"
#include "tests/render/CameraViewTest.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// glm's right-handed projection with depth 0 to 1, which D3DX's
// PerspectiveFovRH is; its storage G[c][r] is the row-vector matrix's m[c][r].
void expect_projection(const Matrix4& actual, float fov, float aspect, float nearPlane,
                       float farPlane) {
    glm::mat4 expected = glm::perspectiveRH_ZO(fov, aspect, nearPlane, farPlane);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The tolerance grows with the entry, from 1e-5 at zero to 2e-5 at one, because float
            // error grows with magnitude.
            EXPECT_NEAR(actual.m[r][c], expected[r][c], 1e-5f * (1.0f + std::fabs(expected[r][c])))
                << r << "," << c;
        }
    }
}

using CameraViewSetup = CameraViewTest;

TEST_F(CameraViewSetup, TheTypeAndTheViewportMakeTheCamera) {
    // An aspect of 0 takes the viewport's: half of 640 by half of 480 is 320 x 240, so 1.3333.
    // fogEnable is a float cut to an integer, so 1.7 switches fog on and 0.5 leaves it off. The
    // far planes fit 100 times the square root of the cotangent of half the angle of view: about
    // 100 at 90 degrees, and at 60 the cotangent of 30 degrees is 1.732, its root 1.316, giving
    // 131.6.
    static const struct {
        float aov, aspect, fogEnable;
        float far, aspectInUse;
        std::uint32_t enable;
    } rows[] = {
        {90.0f, 0.0f, 1.7f, 100.00231f, 1.3333334f, 1},
        {60.0f, 0.75f, 0.5f, 131.60976f, 0.75f, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.aov);
        Resource* type = cameraType(row.aov, row.aspect);
        typeData(type).fogStart = 10.0f;
        typeData(type).fogEnd = 50.0f;
        typeData(type).fogEnable = row.fogEnable;
        Resource* camera = instanceOf(type, placement(0.3f, 0.1f, 10.0f, 5.0f, -20.0f));
        ResourceRef viewportHandle;
        RenderViewport* target = viewport(0.5f, 0.5f, 0.5f, 0.5f, &viewportHandle);
        CameraView* view = activeView(target, camera);
        ASSERT_NE(view, nullptr);
        // Cleared after the activation, so that the first SetViewport line and the last fog belong
        // to the frame drawn next.
        d3d_record_log_clear();
        driver()->slots.clear();
        target->render();

        EXPECT_EQ(rnd_test_log_lines("SetViewport(")[0], "SetViewport(320, 240, 320, 240, 0, 1)");
        // The fog distances stretch by the same factor as the far plane, which keeps the fog in
        // proportion to the visible depth: at 60 degrees a start of 10 becomes 13.16.
        float s = row.far / 100.0f;
        EXPECT_NEAR(view->farPlane, row.far, 1e-4f);
        EXPECT_NEAR(view->fog.start, 10.0f * s, 1e-5f);
        EXPECT_NEAR(view->fog.end, 50.0f * s, 1e-4f);
        EXPECT_EQ(view->fog.enable, row.enable);
        EXPECT_EQ(driver()->lastFog.enable, row.enable);
        EXPECT_FLOAT_EQ(view->aspect, row.aspectInUse);
        EXPECT_FLOAT_EQ(driver()->aspect(), row.aspectInUse);
        // The view's own projection, and the device's with the far plane 5 %
        // farther.
        expect_projection(view->projection, row.aov * 0.008726646f, row.aspectInUse, 1.0f,
                          view->farPlane);
        // The field of view handed to glm is half the type's angle in radians: 90 times
        // 0.008726646 is 0.785.
        expect_projection(*driver()->getProjectionMatrix(), row.aov * 0.008726646f, row.aspectInUse,
                          1.0f, view->farPlane * 1.05f);
        // The view is the inverse of the camera's placement.
        glm::mat4 inverse = glm::inverse(to_glm(view->cameraMatrix));
        // to_glm stores row r, column c at G[c][r], so the indices are swapped here, while
        // expect_projection compares them unswapped.
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(driver()->getViewMatrix()->m[r][c], inverse[c][r], 1e-4f);
            }
        }
        // Culling volumes are in metres and placements in render units, ten to the metre: the
        // camera at (10, 5, -20) gives (1, 0.5, -2). The radius follows the same scale, so a far
        // plane of 100 units, 10 m, gives a sphere of 15 m.
        Vector3 centre = view->distanceVolume.sphereCenter;
        EXPECT_NEAR(centre.x, 1.0f, 1e-6f);
        EXPECT_NEAR(centre.y, 0.5f, 1e-6f);
        EXPECT_NEAR(centre.z, -2.0f, 1e-6f);
        EXPECT_NEAR(view->distanceVolume.sphereRadius, view->farPlane * 0.15f, 1e-5f);
        EXPECT_EQ(view->frustumVolume.mode, CULL_PLANES);
        EXPECT_EQ(camera->flags & (RIF_INFRUSTUM | RIF_READY), RIF_INFRUSTUM | RIF_READY);
        // The handle was asked for so that this row's viewport can leave rnd_system before the
        // next row makes its own.
        rnd_system.deactivateViewport(viewportHandle);
    }
}

// No camera is activated, so this also shows that a viewport without a view still sets the
// device's rectangle. A third of 640 is 213.33, which reaches the device as 213.
TEST_F(CameraViewSetup, AThirdOfTheScreenIsTruncated) {
    RenderViewport* target = viewport(0.0f, 0.0f, 1.0f / 3.0f, 0.5f);
    d3d_record_log_clear();
    target->render();
    EXPECT_EQ(rnd_test_log_lines("SetViewport(")[0], "SetViewport(0, 0, 213, 240, 0, 1)");
}

// The planes of a clip matrix C = view x projection (row vectors; in glm,
// whose storage G[c][r] holds C's row r, column c, in double): a
// point v is inside when v C's x, y, z and w satisfy -w <= x, y <= w and
// 0 <= z <= w; in the view's form n.q <= d, normalised, in metres.
std::vector<std::vector<double>> extracted_planes(const glm::dmat4& clip) {
    // With row vectors, component c of v C is the dot product of v with column c of C, and glm's
    // clip[c] is that column.
    auto column = [&](int c) {
        return std::vector<double>{clip[c][0], clip[c][1], clip[c][2], clip[c][3]};
    };
    std::vector<double> x = column(0);
    std::vector<double> y = column(1);
    std::vector<double> z = column(2);
    std::vector<double> w = column(3);
    // Each row: a combination k with k . (q, 1) >= 0 inside.
    std::vector<std::vector<double>> combinations(6, std::vector<double>(4));
    // Each inequality is moved to one side: z <= w becomes w - z >= 0, and -w <= x becomes w + x
    // >= 0. The near plane is z alone because depth starts at 0, not at -w. The order must match
    // the view's plane table, since the test compares by index.
    for (int i = 0; i < 4; ++i) {
        combinations[0][i] = z[i];        // near
        combinations[1][i] = w[i] - z[i]; // far
        combinations[2][i] = w[i] - x[i]; // right (+x)
        combinations[3][i] = w[i] + x[i]; // left
        combinations[4][i] = w[i] - y[i]; // top (+y)
        combinations[5][i] = w[i] + y[i]; // bottom
    }
    std::vector<std::vector<double>> planes;
    for (const std::vector<double>& k : combinations) {
        double length = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
        // k . q + k3 >= 0 turns into -k . q <= k3, so the normal changes sign and points out of
        // the frustum. Dividing by the length makes it a unit normal, and only the distance is
        // scaled to metres. For a camera at the origin looking along -z with its near plane at 1,
        // this gives the normal (0, 0, 1) and the distance -0.1.
        planes.push_back({-k[0] / length, -k[1] / length, -k[2] / length, k[3] / length * 0.1});
    }
    return planes;
}

// The planes are checked twice: against a closed form built from the camera's axes, which pins the
// order and the formula, and against planes taken from the clip matrix, which proves that culling
// agrees with what the projection draws.
TEST_F(CameraViewSetup, FrustumPlanesFollowTheTableAndTheProjection) {
    static const struct {
        float aov, aspect, yaw, pitch, px, py, pz;
    } rows[] = {
        {90.0f, 1.3333334f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {60.0f, 0.75f, 0.7f, -0.3f, 12.0f, 4.0f, -14.0f},
        {120.0f, 2.0f, -2.0f, 0.5f, -8.0f, 16.0f, 4.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.aov);
        Resource* type = cameraType(row.aov, row.aspect, 1.0f, 500.0f);
        Matrix4 place = placement(row.yaw, row.pitch, row.px, row.py, row.pz);
        Resource* camera = instanceOf(type, place);
        RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
        CameraView* view = activeView(target, camera);
        ASSERT_NE(view, nullptr);
        // The rows' types have an aspect of their own, so the 1.0 passed here must not show up in
        // the planes.
        view->setupCamera(1.0f);

        // The table, from the camera's axes.
        const float* x = place.m[0];
        const float* y = place.m[1];
        const float* z = place.m[2];
        const float* p = place.m[3];
        // t is the tangent of a quarter of the angle of view, half the vertical field: at 90
        // degrees tan 22.5 is 0.414. h is the same for the horizontal, 0.552 at an aspect of 4:3.
        double t = std::tan(row.aov * 0.0043631946);
        double h = t * row.aspect;
        double sh = std::sqrt(h * h + 1.0);
        double st = std::sqrt(t * t + 1.0);
        double table[6][3];
        // The camera looks along -z, so the near plane's outward normal is +z and the far plane's
        // is -z. A side normal is perpendicular to its edge: the right edge runs along x = h, z =
        // -1, and (1 * h + h * -1) / sh is 0.
        for (int c = 0; c < 3; ++c) {
            table[0][c] = z[c];
            table[1][c] = -z[c];
            table[2][c] = x[c] / sh + z[c] * h / sh;
            table[3][c] = -x[c] / sh + z[c] * h / sh;
            table[4][c] = z[c] * t / st + y[c] / st;
            table[5][c] = z[c] * t / st - y[c] / st;
        }
        double zp = z[0] * p[0] + z[1] * p[1] + z[2] * p[2];
        double distances[6] = {(zp - 1.0) * 0.1, (-zp + view->farPlane) * 0.1};
        // The four side planes pass through the camera itself, so their distance is just the
        // normal's dot product with its position.
        for (int n = 2; n < 6; ++n) {
            distances[n] = (table[n][0] * p[0] + table[n][1] * p[1] + table[n][2] * p[2]) * 0.1;
        }
        // The row-vector matrices as glm matrices: the view the inverse of
        // the placement, the projection glm's column-vector one transposed.
        glm::dmat4 viewG = glm::inverse(glm::dmat4(to_glm(place)));
        glm::dmat4 projectionG = glm::transpose(glm::perspectiveRH_ZO(
            static_cast<double>(row.aov) * 0.008726646, static_cast<double>(row.aspect), 1.0,
            static_cast<double>(view->farPlane)));
        std::vector<std::vector<double>> extracted = extracted_planes(viewG * projectionG);
        const float(*planes)[4] = rnd_camera_view_frustum(view);
        for (int n = 0; n < 6; ++n) {
            for (int c = 0; c < 3; ++c) {
                // The closed form uses a slightly different degree factor from the glm projection,
                // 0.392688 against 0.392699 radians at 90 degrees, so the extracted planes need
                // the wider tolerance.
                EXPECT_NEAR(planes[n][c], table[n][c], 1e-6) << n;
                EXPECT_NEAR(planes[n][c], extracted[n][c], 1e-4) << n;
            }
            EXPECT_NEAR(planes[n][3], distances[n], 1e-5) << n;
            EXPECT_NEAR(planes[n][3], extracted[n][3], 1e-4) << n;
        }
        // The culling volume holds a copy of the planes, and the two must stay identical after a
        // set-up.
        EXPECT_EQ(std::memcmp(view->frustumVolume.planes, view->planes, sizeof(view->planes)), 0);
    }
}

TEST_F(CameraViewSetup, ProjectedPointsComeBack) {
    Resource* type = cameraType(75.0f, 0.0f, 1.0f, 1000.0f);
    Resource* camera = instanceOf(type, placement(0.4f, 0.2f, 15.0f, -4.0f, 22.0f));
    RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
    CameraView* view = activeView(target, camera);
    ASSERT_NE(view, nullptr);
    // This type's aspect is 0, so the argument is the one that counts.
    view->setupCamera(1.3333334f);
    static const float ahead[][3] = {
        {0.0f, 0.0f, -5.0f}, {3.0f, -2.0f, -40.0f}, {-20.0f, 10.0f, -300.0f}, {1.0f, 1.0f, -2.0f}};
    // Camera space has -z ahead, and these depths of 2 to 300 lie between the near and far planes,
    // so the projected z must fall strictly between 0 and 1. The last point is outside the
    // picture, its slope of 0.5 exceeding tan 18.75, about 0.34; it still has to come back, so
    // neither direction may clamp to the screen.
    for (const auto& local : ahead) {
        // A point in front of the camera, in the world.
        Vector3 world;
        view->cameraMatrix.transformPoint(Vector3{local[0], local[1], local[2]}, world);
        Vector3 screen;
        Vector3 back;
        EXPECT_EQ(RenderSystem::worldToScreen(view, &screen, world), &screen);
        EXPECT_GT(screen.z, 0.0f);
        EXPECT_LT(screen.z, 1.0f);
        RenderSystem::screenToWorld(view, &back, screen);
        EXPECT_NEAR(back.x, world.x, 1e-3f * (1.0f + std::fabs(world.x)));
        EXPECT_NEAR(back.y, world.y, 1e-3f * (1.0f + std::fabs(world.y)));
        EXPECT_NEAR(back.z, world.z, 1e-3f * (1.0f + std::fabs(world.z)));
    }
    // A null view writes nothing.
    Vector3 untouched = {7.0f, 8.0f, 9.0f};
    RenderSystem::worldToScreen(nullptr, &untouched, Vector3{1.0f, 2.0f, 3.0f});
    RenderSystem::screenToWorld(nullptr, &untouched, Vector3{1.0f, 2.0f, 3.0f});
    EXPECT_EQ(untouched.x, 7.0f);
    EXPECT_EQ(untouched.y, 8.0f);
    EXPECT_EQ(untouched.z, 9.0f);
    EXPECT_EQ(rnd_camera_view_frustum(nullptr), nullptr);
}

// The bytes of what a set-up may change.
template <typename T>
void append_bytes(std::vector<unsigned char>& out, const T& value) {
    // Comparing bytes demands exact equality: a NaN equals itself here, and 0 differs from -0. T
    // has to be a plain value without padding, or the comparison would read undetermined bytes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Fields are added by name instead of copying the whole view, so entry lists and handles stay out
// of the comparison. A new field that a set-up writes has to be added here, or the test will not
// notice it changing.
std::vector<unsigned char> state_of(const CameraView& view) {
    std::vector<unsigned char> out;
    append_bytes(out, view.cameraMatrix);
    append_bytes(out, view.viewMatrix);
    append_bytes(out, view.projection);
    append_bytes(out, view.inverseProjection);
    append_bytes(out, view.planes);
    append_bytes(out, view.frustumVolume.planes);
    append_bytes(out, view.frustumVolume.mode);
    append_bytes(out, view.distanceVolume.sphereCenter);
    append_bytes(out, view.distanceVolume.sphereRadius);
    for (float number : {view.aov, view.nearPlane, view.farPlane, view.aspect, view.lodBias,
                         view.lodAmp, view.fog.start, view.fog.end}) {
        append_bytes(out, number);
    }
    append_bytes(out, view.fog.enable);
    return out;
}

TEST_F(CameraViewSetup, ACameraThatDoesNotResolveChangesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Angles of view a camera cannot have, and a type or instance that is
    // gone or not loaded.
    static const struct {
        const char* name;
        float aov;
        int dropType;
        int dropInstance;
    } rows[] = {
        {"aov 0", 0.0f, 0, 0},        {"aov -90", -90.0f, 0, 0}, {"aov 180", 180.0f, 0, 0},
        {"aov 200", 200.0f, 0, 0},    {"aov NaN", nan, 0, 0},    {"no type", 90.0f, 1, 0},
        {"no instance", 90.0f, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Resource* type = cameraType(60.0f, 0.0f);
        Resource* camera = instanceOf(type, placement(0.2f, 0.0f, 1.0f, 2.0f, 3.0f));
        RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
        CameraView* view = activeView(target, camera);
        ASSERT_NE(view, nullptr);
        view->setupCamera(1.0f);
        std::vector<unsigned char> before = state_of(*view);

        // The angle and the placement both change after the snapshot, and beginFrame gets an
        // aspect of 0.5 where the set-up had 1.0. A set-up that gave up only halfway would
        // therefore leave a visible difference.
        typeData(type).aov = row.aov;
        instanceData(camera).firstBone()->world = placement(1.0f, 0.5f, 9.0f, 9.0f, 9.0f);
        if (row.dropType != 0) {
            instanceData(camera).renderType.release();
        }
        if (row.dropInstance != 0) {
            // Only the view's own handle is dropped; the instance still exists and would resolve,
            // which is why this row skips the findOrCreateView check below.
            view->camera.release();
        }
        view->beginFrame(0.5f);
        EXPECT_EQ(state_of(*view), before);
        // And such a camera gets no view.
        if (row.dropInstance == 0) {
            RenderViewport* other = viewport(0.0f, 0.0f, 1.0f, 1.0f);
            ResourceRef handle;
            handle.bind(camera);
            EXPECT_EQ(other->findOrCreateView(handle), nullptr);
        }
    }
}

TEST_F(CameraViewSetup, OnlyCameraRenderInstancesGetAView) {
    Resource* objectType = res_create_camera_type(root, 1.0f, 90.0f, 1.0f, 10.0f, 0.2f, 2.0f, 0);
    objectType->type = UC_TROBJECT; // a record of another render type
    Resource* object = instanceOf(cameraType(90.0f, 0.0f), Matrix4{});
    ResourceRef objectTypeHandle;
    objectTypeHandle.bind(objectType);
    // The instance starts with a camera type and is then pointed at the record marked UC_TROBJECT,
    // so the instance itself is fine and only its type can cause the refusal.
    instanceData(object).renderType.assign(objectTypeHandle);
    Resource* gameObject = res_create_camera_type(root, 1.0f, 90.0f, 1.0f, 10.0f, 0.2f, 2.0f, 0);
    gameObject->type = UC_IGAME;
    RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
    for (Resource* record : {object, gameObject}) {
        ResourceRef handle;
        handle.bind(record);
        EXPECT_EQ(target->findOrCreateView(handle), nullptr);
    }
    ResourceRef empty;
    EXPECT_EQ(target->findOrCreateView(empty), nullptr);
    // Both records were created as camera types, so they become that again before the test ends.
    objectType->type = UC_TRCAMERA;
    gameObject->type = UC_TRCAMERA;
}

using CameraViewDetail = CameraViewTest;

// A record that counts its detail requests.
class DetailProbe : public InstanceResource {
public:
    DetailProbe(std::uint32_t type, int mode, Vector3 centre, Vector3 extent)
        : InstanceResource(&descriptor(type), nullptr) {
        bound.mode = mode;
        bound.center = centre;
        bound.extent = extent;
    }
    void requestDetail(float value) override {
        requests.push_back(value);
        // The base still gets the request, so the probe acts like an ordinary record and merely
        // keeps a log as well.
        Resource::requestDetail(value);
    }
    static const ResourceDescriptor& descriptor(std::uint32_t type) {
        // Static because the base constructor is given its address. All probes share it, and
        // making another probe rewrites it.
        static ResourceDescriptor made;
        made = ResourceDescriptor();
        made.type = type;
        return made;
    }
    std::vector<float> requests;
};

TEST_F(CameraViewDetail, DistanceAndSizeGiveTheDetail) {
    Resource* type = cameraType(90.0f, 0.0f);
    typeData(type).lodAmp = 2.0f;
    typeData(type).lodBias = 0.2f;
    Resource* camera = instanceOf(type, placement(0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
    CameraView* view = activeView(target, camera);
    ASSERT_NE(view, nullptr);
    view->beginFrame(1.0f);
    // The cotangent of 45 degrees is 1, so the sizes in the table need no factor for the angle of
    // view.
    ASSERT_NEAR(view->halfCotangent, 1.0f, 1e-6f);

    // The details fit lodBias + lodAmp * radius / distance, held to 0 to 1. A sphere of 1 m at 10
    // m gives 0.2 + 2 * 0.1 = 0.4; at 2 m the sum is 1.2 and becomes 1; with a bias of -0.5 it is
    // -0.3 and becomes 0. A box's radius is the length of its extent: 0.6 and 0.8 give 1.
    static const struct {
        const char* name;
        std::uint32_t type;
        int mode;
        Vector3 centre, extent;
        float lodBias;
        int forceZero;
        float detail;
    } rows[] = {
        {"#INF", UC_IRENDER, BOUND_INF, {50, 0, 0}, {0, 0, 0}, 0.2f, 0, 1.0f},
        {"within 1 cm", UC_IRENDER, BOUND_SPHERE, {0.005f, 0, 0}, {1, 0, 0}, 0.2f, 0, 1.0f},
        {"1 m at 10 m", UC_IRENDER, BOUND_SPHERE, {0, 0, -10}, {1, 0, 0}, 0.2f, 0, 0.4f},
        {"a box", UC_IRENDER, BOUND_AABB, {0, 0, -10}, {0.6f, 0.8f, 0}, 0.2f, 0, 0.4f},
        {"other modes have no radius",
         UC_IRENDER,
         BOUND_PLANES,
         {0, 0, -10},
         {5, 0, 0},
         0.2f,
         0,
         0.2f},
        {"below 0", UC_IRENDER, BOUND_SPHERE, {0, 0, -10}, {1, 0, 0}, -0.5f, 0, 0.0f},
        {"above 1", UC_IRENDER, BOUND_SPHERE, {0, 0, -2}, {1, 0, 0}, 0.2f, 0, 1.0f},
    };
    for (const auto& row : rows) {
        view->lodBias = row.lodBias;
        DetailProbe probe(row.type, row.mode, row.centre, row.extent);
        view->requestInstanceDetail(&probe, row.forceZero);
        if (row.detail > 0.0f) {
            ASSERT_EQ(probe.requests.size(), 1u) << row.name;
            EXPECT_NEAR(probe.requests[0], row.detail, 1e-5f) << row.name;
        } else {
            // A detail of 0 is not passed on as a request, yet the record is still stamped with
            // the frame.
            EXPECT_TRUE(probe.requests.empty()) << row.name;
        }
        EXPECT_EQ(probe.requestFrame, world_frame_counter) << row.name;
    }

    // Forced to zero: nothing is asked, and a game object's request is
    // dropped to 0.
    DetailProbe game(UC_IGAME, BOUND_INF, {}, {});
    // The stamp is the current frame's, so the drop to 0 must come from the forced call and not
    // from a new frame starting.
    game.requestedDetail = 0.7f;
    game.requestFrame = world_frame_counter;
    view->requestInstanceDetail(&game, 1);
    EXPECT_TRUE(game.requests.empty());
    EXPECT_EQ(game.requestedDetail, 0.0f);
}

TEST_F(CameraViewDetail, TheLargestRequestOfAFrameStands) {
    Resource* type = cameraType(90.0f, 0.0f);
    // Placements are in render units and the probe's centre in metres: -50 is 5 m towards the
    // probe.
    Resource* near = instanceOf(type, placement(0.0f, 0.0f, 0.0f, 0.0f, -50.0f));
    Resource* far = instanceOf(type, placement(0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
    CameraView* nearView = activeView(target, near, 1);
    CameraView* farView = activeView(target, far, 2);
    ASSERT_NE(nearView, nullptr);
    ASSERT_NE(farView, nullptr);
    nearView->beginFrame(1.0f);
    farView->beginFrame(1.0f);

    // 1 m at 10 m: 5 m from the near camera gives 0.6, from the far one 0.4.
    DetailProbe probe(UC_IRENDER, BOUND_SPHERE, {0, 0, -10}, {1, 0, 0});
    // The larger request comes first, so the far view's 0.4 must be swallowed: a second entry in
    // requests would mean that it lowered the detail.
    nearView->requestInstanceDetail(&probe, 0);
    farView->requestInstanceDetail(&probe, 0);
    ASSERT_EQ(probe.requests.size(), 1u);
    EXPECT_NEAR(probe.requests[0], 0.6f, 1e-5f);
    // The next frame starts from 0.
    ++world_frame_counter;
    farView->requestInstanceDetail(&probe, 0);
    ASSERT_EQ(probe.requests.size(), 2u);
    EXPECT_NEAR(probe.requests[1], 0.4f, 1e-5f);
}

using CameraViewRender = CameraViewTest;

TEST_F(CameraViewRender, AViewWithoutEntriesRunsItsPassesInOrder) {
    // The view's clear bit and the viewport's: a clear only with both.
    static const struct {
        bool viewportMayClear;
        bool viewMayClear;
        bool clears;
    } rows[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& row : rows) {
        Resource* type = cameraType(90.0f, 0.0f);
        Resource* camera = instanceOf(type, placement(0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
        // Starts at 1 so that the 0 expected after the frame shows that rendering reset it.
        camera->detail = 1.0f;
        RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
        CameraView* view = activeView(target, camera);
        ASSERT_NE(view, nullptr);
        if (!row.viewportMayClear) {
            // Without this bit the viewport still renders; only the clear drops out of the
            // expected sequence.
            target->flags &= ~RND_VIEWPORT_ACTIVE;
        }
        if (!row.viewMayClear) {
            view->clearFlags = 0;
        }
        // The view has no entries and so adds nothing: 5 must survive the frame, which it would
        // not if the view's counters replaced the total.
        rnd_statistics.visibleObjects = 5;
        driver()->slots.clear();
        d3d_record_log_clear();
        target->render();
        // setPerspective builds its projection through slot 44.
        std::vector<std::string> expected = {
            "setViewport",    "buildPerspective", "setViewMatrix", "setFarPlane",    "setNearPlane",
            "setPerspective", "buildPerspective", "setFog",        "beginBackground"};
        // The clear belongs inside the background pass, after beginBackground and before
        // endBackground. The two blend pairs after it run even though there is nothing to draw.
        if (row.clears) {
            expected.push_back("clear");
        }
        for (const char* slot : {"endBackground", "enableAlphaBlend", "disableAlphaBlend",
                                 "enableAlphaBlend", "disableAlphaBlend"}) {
            expected.push_back(slot);
        }
        EXPECT_EQ(driver()->slots, expected);
        std::vector<std::string> clears = rnd_test_log_lines("Clear(");
        if (row.clears) {
            EXPECT_EQ(clears, std::vector<std::string>{"Clear(ZBUFFER, 0xFF0000FF, 0.99999, 0)"});
        } else {
            EXPECT_TRUE(clears.empty());
        }
        EXPECT_EQ(camera->detail, 0.0f);
        // The view's counters are added to the frame's.
        EXPECT_EQ(rnd_statistics.visibleObjects.load(), 5u);
        EXPECT_TRUE(view->objectEntries.isEmpty());
        target->deactivateView(view->camera);
    }
}

TEST_F(CameraViewRender, OcclusionStartsFromTheCamera) {
    Resource* type = cameraType(90.0f, 0.0f);
    typeData(type).occlusion = 1;
    // Turned a quarter to the left, at x 30, z -40 (render units).
    Resource* camera = instanceOf(type, placement(1.5707964f, 0.0f, 30.0f, 5.0f, -40.0f));
    RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_NE(activeView(target, camera), nullptr);
    ASSERT_NE(rnd_occlusion_buffer, nullptr);
    // The buffer first gets a start at the origin, so the position and angles found after the
    // frame can only come from the camera.
    rnd_occlusion_buffer->reset(0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 0);
    target->render();
    // A fresh start leaves one open range, stored as two ends, and the second end is half the
    // camera's angle of view: 0.785 for 90 degrees.
    EXPECT_EQ(rnd_occlusion_buffer->visibleCount(), 2);
    EXPECT_NEAR(rnd_occlusion_buffer->visibleEnds()[1], 90.0f * 0.008726646f, 1e-6f);
    // Looking along -x from (3, -4): a point at (0, -4) is straight ahead, one
    // at (3, -10) to the right.
    EXPECT_NEAR(rnd_occlusion_buffer->angleOf(0.0f, -4.0f), 0.0f, 1e-5f);
    // The camera looks along -x and this point lies 6 m along -z, a quarter turn away. Only the
    // size of the angle is checked, not which side counts as positive.
    EXPECT_NEAR(std::fabs(rnd_occlusion_buffer->angleOf(3.0f, -10.0f)), 1.5707964f, 1e-5f);
}

} // namespace

namespace {

using CameraViewWorld = CameraViewTest;

// The getInfo answers of the world root's owner: code 23 binds the handle
// the token names to the world's render instance when the owner answers.
struct InfoRecord {
    int calls = 0;
    int code = 0;
    int answer = 0;
    Resource* world = nullptr;
};
// The callback is a plain function with no context argument, so it reports and takes its answer
// through this global, which the test resets for each row.
InfoRecord info_record;

int recorded_info(ResourceRef& /*object*/, int code, int argument) {
    ++info_record.calls;
    info_record.code = code;
    // The argument is an int, so the caller passes its handle as a token. It is filled only on a
    // non-zero answer, as the caller is expected to ignore it otherwise.
    auto* handle = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE));
    if (info_record.answer != 0 && handle != nullptr) {
        handle->bind(info_record.world);
    }
    return info_record.answer;
}

TEST_F(CameraViewWorld, TheWorldRootsOwnerNamesTheWorldsRenderInstance) {
    static const struct {
        const char* name;
        bool native;
        int answer;
        bool bound;
    } rows[] = {
        {"no native instance", false, 23, false},
        {"getInfo fails", true, 0, false},
        {"getInfo answers", true, 1, true},
    };
    res_services.gameInfo = recorded_info;
    Resource* type = cameraType(90.0f, 0.0f);
    // The world has a type of its own, so finding its id in worldType cannot be mistaken for the
    // camera's type.
    Resource* world = instanceOf(cameraType(60.0f, 0.0f), placement(0, 0, 0, 0, 0));
    Resource* before = instanceOf(type, placement(0, 0, 0, 0, 0));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResourceDescriptor descriptor;
        descriptor.type = UC_IGAME;
        descriptor.flags = RIF_INSTANCE | RIF_WORLDTREEROOT;
        descriptor.id = res_engine.allocRuntimeId();
        auto* owner = static_cast<GameInstanceResource*>(
            res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr));
        descriptor.id = res_engine.allocRuntimeId();
        auto* rootRecord = static_cast<GameInstanceResource*>(
            res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr));
        owner->markLoaded();
        rootRecord->markLoaded();
        // The lookup runs along this chain: the camera's parent is the root record, the root's
        // data names the owner, and the owner's native instance decides whether getInfo is called
        // at all.
        rootRecord->data.owner.bind(owner);
        // Only a non-null address is needed, since recorded_info never looks at the instance. It
        // is taken out again at the end of the row, because it does not point to a NativeInstance.
        NativeInstance* stand = reinterpret_cast<NativeInstance*>(&info_record);
        owner->data.nativeInstance = row.native ? stand : nullptr;
        ResourceRef rootHandle;
        rootHandle.bind(rootRecord);
        ResourceRef typeHandle;
        typeHandle.bind(type);
        std::uint32_t ids[1] = {0};
        Resource* camera = res_create_render_instance(rootHandle, typeHandle, nullptr, 1, ids);
        ASSERT_EQ(camera->parentRecord(), rootRecord);
        RenderViewport* target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
        CameraView* view = activeView(target, camera);
        ASSERT_NE(view, nullptr);
        ResourceRef earlier;
        earlier.bind(before);
        // An earlier instance is put in place so that a failed lookup can be told from one that
        // clears the handle: on failure it has to stay.
        view->worldInstance.assign(earlier);

        // Reset after the view is activated, so that calls counts only the set-up below.
        info_record = InfoRecord();
        info_record.answer = row.answer;
        info_record.world = world;
        view->setupCamera(1.0f);
        EXPECT_EQ(view->worldRoot.id(), rootRecord->id);
        EXPECT_EQ(info_record.calls, row.native ? 1 : 0);
        if (row.native) {
            EXPECT_EQ(info_record.code, 23);
        }
        if (row.bound) {
            EXPECT_EQ(view->worldInstance.id(), world->id);
            EXPECT_EQ(view->worldType.id(), instanceData(world).renderType.id());
            EXPECT_TRUE(view->worldType.target()->isLoaded());
        } else {
            EXPECT_EQ(view->worldInstance.id(), before->id);
            EXPECT_EQ(view->worldType.id(), 0u);
        }
        owner->data.nativeInstance = nullptr;
    }
}

} // namespace
