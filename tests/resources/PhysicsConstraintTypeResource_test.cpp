/*
 * Checks that constraint types load to full detail from text and from a package.
 */
#include "resources/PhysicsConstraintTypeResource.h"

#include "tests/resources/SimpleTypeTestEngine.h"

TEST_F(SimpleTypeTest, ConstraintTypeSourceFileChangesNothing) {
    Resource* record = nullptr;
    PhysicsConstraintTypeData* data = loaded<PhysicsConstraintTypeData>(
        UC_TPHYSICSCONSTRAINT, "sourcefile joint.cfg\r\n", &record);
    ASSERT_NE(data, nullptr);
    // The sourcefile key is accepted but leaves the data at zero; full detail does not depend on
    // the named file being present.
    EXPECT_EQ(data->reserved, 0u);
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_EQ(record->unload(0), 0);
    EXPECT_FALSE(record->isLoaded());
}

TEST_F(SimpleTypeTest, PackageConstraintTypeLoads) {
    Resource* record = packaged(8);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(record->detail, 1.0f);
}
