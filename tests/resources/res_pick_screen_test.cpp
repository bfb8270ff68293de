#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"
#include "resources/ResourceServices.h"
#include "resources/res_pick.h"
#include "tests/resources/ResourceTestEngine.h"

#include <cmath>
#include <vector>

namespace {

// Stand-in viewports and views: a viewport is its rectangle and its active
// views in drawing order; a view hits or misses with the answer it holds.
// screenToWorld gives (x, y, depth) x 10 plus the view's offset, so each
// cast's segment tells which view made it.
struct FakeView {
    Vector3 offset = {};
    int hits = 0;
    ResourceRayHit hit;
    ResourceRef root;
};

struct FakeViewport {
    float rect[4];
    std::vector<FakeView*> views;
};

struct Cast {
    Vector3 start;
    Vector3 end;
    uint32_t root;
};

std::vector<FakeViewport*> fake_viewports; // active, drawing order
std::vector<Cast> casts;
FakeView* casting = nullptr; // the view whose points were unprojected last

FakeViewport* as_fake(RenderViewport* viewport) {
    return reinterpret_cast<FakeViewport*>(viewport);
}

RenderViewport* next_top_down(RenderViewport* viewport) {
    std::size_t at = fake_viewports.size();
    for (std::size_t i = 0; viewport != nullptr && i < fake_viewports.size(); ++i) {
        if (fake_viewports[i] == as_fake(viewport)) {
            at = i;
        }
    }
    return at == 0 ? nullptr : reinterpret_cast<RenderViewport*>(fake_viewports[at - 1]);
}

void rect_of(RenderViewport* viewport, float rect[4]) {
    for (int i = 0; i < 4; ++i) {
        rect[i] = as_fake(viewport)->rect[i];
    }
}

CameraView* view_before(FakeViewport* viewport, FakeView* view) {
    std::vector<FakeView*>& views = viewport->views;
    std::size_t at = views.size();
    for (std::size_t i = 0; view != nullptr && i < views.size(); ++i) {
        if (views[i] == view) {
            at = i;
        }
    }
    return at == 0 ? nullptr : reinterpret_cast<CameraView*>(views[at - 1]);
}

CameraView* last_view(RenderViewport* viewport) {
    return view_before(as_fake(viewport), nullptr);
}

CameraView* prev_view(CameraView* view) {
    for (FakeViewport* viewport : fake_viewports) {
        for (FakeView* candidate : viewport->views) {
            if (reinterpret_cast<CameraView*>(candidate) == view) {
                return view_before(viewport, candidate);
            }
        }
    }
    return nullptr;
}

void to_world(CameraView* view, Vector3* out, const Vector3& screen) {
    casting = reinterpret_cast<FakeView*>(view);
    out->set(screen.x * 10.0f + casting->offset.x, screen.y * 10.0f + casting->offset.y,
             screen.z * 10.0f + casting->offset.z);
}

ResourceRef* root_of(CameraView* view) {
    return &reinterpret_cast<FakeView*>(view)->root;
}

int ray_cast(const Vector3& start, const Vector3& end, ResourceRef& root, ResourceRayHit* hit) {
    casts.push_back({start, end, root.id()});
    if (casting->hits == 0) {
        return 0;
    }
    *hit = casting->hit;
    return 1;
}

class ResPickScreen : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        fake_viewports.clear();
        casts.clear();
        res_services.nextViewportTopDown = next_top_down;
        res_services.viewportRect = rect_of;
        res_services.lastCameraView = last_view;
        res_services.prevCameraView = prev_view;
        res_services.screenToWorld = to_world;
        res_services.cameraViewWorldRoot = root_of;
        res_services.rayCast = ray_cast;
        stale = make(UC_IGAME, 0x00010001);
        hitObject = make(UC_IGAME, 0x00010002);
        worldRoot = make(UC_IGAME, 0x00010003);
    }
    void TearDown() override {
        res_services = ResourceServices{};
        fake_viewports.clear();
        handle.release();
        body.release();
        ResourceTest::TearDown();
    }

    // Every output set to something a reset must clear.
    void spoilOutputs() {
        handle.bind(stale);
        body.moveTo(&oldBody);
        point = {7, 7, 7};
        normal = {7, 7, 7};
        triangle = 7;
        fraction = 7.0f;
    }
    int pick(float x, float y) {
        return res_pick_screen(Vector3{x, y, 0.0f}, &handle, &body, &point, &normal, &triangle,
                               &fraction, &farPoint, &nearPoint);
    }
    void expectReset() const {
        EXPECT_EQ(handle.id(), 0u);
        EXPECT_EQ(body.target(), nullptr);
        EXPECT_EQ(oldBody.referrerCount(), 0);
        EXPECT_EQ(point.x, 0.0f);
        EXPECT_EQ(point.z, 0.0f);
        EXPECT_EQ(normal.y, 0.0f);
        EXPECT_EQ(triangle, -1);
        EXPECT_EQ(fraction, 0.0f);
    }
    // A view that hits the test's object on the given body.
    void hitting(FakeView& view, TrackedTarget* hitBody) {
        view.hits = 1;
        view.hit.fraction = 0.25f;
        view.hit.point = {1, 2, 3};
        view.hit.normal = {0, 0, 1};
        view.hit.triangle = 5;
        view.hit.body = hitBody;
        view.hit.resource = hitObject;
        view.root.bind(worldRoot);
    }

    Resource* stale = nullptr;
    Resource* hitObject = nullptr;
    Resource* worldRoot = nullptr;
    TrackedTarget oldBody;
    TrackedTarget newBody;
    ResourceRef handle;
    TrackedPtr body;
    Vector3 point = {};
    Vector3 normal = {};
    int triangle = 0;
    float fraction = 0.0f;
    Vector3 farPoint = {};
    Vector3 nearPoint = {};
};

TEST_F(ResPickScreen, APointOutsideEveryViewportResetsTheOutputs) {
    FakeView view;
    hitting(view, &newBody);
    FakeViewport quarter = {{0.0f, 0.0f, 0.5f, 0.5f}, {&view}};
    fake_viewports = {&quarter};
    // The quarter covers x and y from -1 to 0 of the screen.
    static const float outside[][2] = {{0.5f, -0.5f}, {-0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const auto& at : outside) {
        spoilOutputs();
        EXPECT_EQ(pick(at[0], at[1]), 0);
        expectReset();
    }
    EXPECT_TRUE(casts.empty());
    // With no viewport at all, and with every output left out, the same.
    fake_viewports.clear();
    spoilOutputs();
    EXPECT_EQ(pick(0.0f, 0.0f), 0);
    expectReset();
    EXPECT_EQ(res_pick_screen(Vector3{0, 0, 0}, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              0);
}

TEST_F(ResPickScreen, TheTopViewportsLastViewThatHitsAnswers) {
    FakeView under;
    hitting(under, &oldBody);
    FakeView missing;
    missing.offset = {0, 0, 100};
    FakeView hit;
    hit.offset = {0, 0, 200};
    hitting(hit, &newBody);
    FakeView last;
    last.offset = {0, 0, 300};
    // The right half, lower in the list, would hit first if it were asked.
    FakeViewport below = {{0.0f, 0.0f, 1.0f, 1.0f}, {&under}};
    FakeViewport top = {{0.5f, 0.25f, 0.5f, 0.5f}, {&missing, &hit, &last}};
    fake_viewports = {&below, &top};
    spoilOutputs();
    // (0.75, 0.25) of the screen is (0.5, 0.5) of the top viewport.
    ASSERT_EQ(pick(0.75f, 0.25f), 1);
    // Views from the last back: the last misses, the one before hits.
    ASSERT_EQ(casts.size(), 2u);
    EXPECT_FLOAT_EQ(casts[0].start.z, 31.0f);
    EXPECT_FLOAT_EQ(casts[1].start.z, 21.0f);
    // From the far point (depth 1) to the near one (depth 0), y turned over,
    // in metres.
    EXPECT_FLOAT_EQ(casts[1].start.x, 0.5f);
    EXPECT_FLOAT_EQ(casts[1].start.y, -0.5f);
    EXPECT_FLOAT_EQ(casts[1].end.z, 20.0f);
    EXPECT_EQ(casts[1].root, worldRoot->id);
    EXPECT_FLOAT_EQ(farPoint.z, casts[1].start.z);
    EXPECT_FLOAT_EQ(nearPoint.z, casts[1].end.z);
    EXPECT_EQ(handle.getResource(), hitObject);
    EXPECT_EQ(body.target(), &newBody);
    EXPECT_EQ(oldBody.referrerCount(), 0);
    EXPECT_FLOAT_EQ(point.y, 2.0f);
    EXPECT_FLOAT_EQ(normal.z, 1.0f);
    EXPECT_EQ(triangle, 5);
    EXPECT_FLOAT_EQ(fraction, 0.25f);

    // Static geometry has no body: the link is released.
    hit.hit.body = nullptr;
    casts.clear();
    ASSERT_EQ(pick(0.75f, 0.25f), 1);
    EXPECT_EQ(body.target(), nullptr);
    EXPECT_EQ(newBody.referrerCount(), 0);
}

// A viewport of width or height 0 turns the point on its edge into 0 / 0:
// it is passed over as if outside, and the one below answers.
TEST_F(ResPickScreen, AViewportWithoutWidthOrHeightIsPassedOver) {
    FakeView under;
    hitting(under, &newBody);
    FakeView flat;
    flat.offset = {0, 0, 100};
    hitting(flat, &oldBody);
    FakeViewport below = {{0.0f, 0.0f, 1.0f, 1.0f}, {&under}};
    static const struct {
        float rect[4];
        float x;
        float y;
    } rows[] = {
        {{0.25f, 0.0f, 0.0f, 1.0f}, -0.5f, 0.0f}, // on its left edge: 0 / 0
        {{0.25f, 0.0f, 0.0f, 1.0f}, 0.5f, 0.0f},  // beside it: infinite
        {{0.0f, 0.75f, 1.0f, 0.0f}, 0.0f, 0.5f},  // on its top edge
    };
    for (const auto& row : rows) {
        FakeViewport empty = {{row.rect[0], row.rect[1], row.rect[2], row.rect[3]}, {&flat}};
        fake_viewports = {&below, &empty};
        casts.clear();
        ASSERT_EQ(pick(row.x, row.y), 1);
        ASSERT_EQ(casts.size(), 1u);
        EXPECT_LT(casts[0].start.z, 2.0f); // the full viewport's view cast it
        EXPECT_EQ(body.target(), &newBody);
        EXPECT_TRUE(std::isfinite(farPoint.x) && std::isfinite(farPoint.y));
    }
}

} // namespace
