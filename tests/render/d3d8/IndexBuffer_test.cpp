/*
 * Creates index buffers on a recording device and checks their size, creation flags and locking.
 * The constructor takes a triangle count, and a failed creation shows as a null buffer with no
 * indices.
 */
#include "render/d3d8/IndexBuffer.h"

#include "host/d3d8/Direct3DBuffer8.h"
#include "render/d3d8/RenderDriver.h"
#include "tests/render/RenderTestSupport.h"

namespace {

TEST(IndexBuffer, SixteenBitIndicesManagedAndNeverDynamic) {
    rnd_test_use_record();
    RenderDriver driver;
    ASSERT_TRUE(driver.createDevice(640, 480, 16, true));
    d3d_record_log_clear();
    // 333 triangles make 999 indices of two bytes, 1998 bytes. The dynamic flag is dropped on the
    // way to the managed pool.
    IndexBuffer buffer(333, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    EXPECT_EQ(buffer.indexCount, 999);
    EXPECT_EQ(buffer.d3dBuffer->length(), 1998u);
    EXPECT_EQ(rnd_test_log_lines("CreateIndexBuffer(")[0],
              "CreateIndexBuffer(1998, WRITEONLY, INDEX16, MANAGED)");
    void* data = nullptr;
    // Offset 1996 plus 2 bytes ends exactly at 1998; 4 bytes would reach 2000.
    ASSERT_TRUE(buffer.lock(1996, 2, &data, 0));
    EXPECT_TRUE(buffer.unlock());
    // A range past the end is refused.
    EXPECT_FALSE(buffer.lock(1996, 4, &data, 0));
}

TEST(IndexBuffer, AFailedCreationHasNoIndicesAndLocksNothing) {
    rnd_test_use_record();
    RenderDriver driver;
    ASSERT_TRUE(driver.createDevice(640, 480, 16, true));
    d3d_record_log_clear();
    // Asks for 300000000 bytes, which the recording device refuses.
    IndexBuffer refused(50000000, 0);
    EXPECT_EQ(rnd_test_log_lines("CreateIndexBuffer(").size(), 1u);
    EXPECT_EQ(refused.d3dBuffer, nullptr);
    EXPECT_EQ(refused.indexCount, 0);
    void* data = nullptr;
    EXPECT_FALSE(refused.lock(0, 0, &data, 0));
    EXPECT_FALSE(refused.unlock());
    refused.release();
    IndexBuffer withoutDevice;
    EXPECT_EQ(withoutDevice.indexCount, 0);
}

} // namespace
