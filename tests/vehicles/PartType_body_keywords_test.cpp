/*
 * Feeds short descriptor texts to a part type and checks what the body keywords leave behind: body
 * and render records, the click area, the shadow and their physics definitions. Most cases go
 * through fromText, which creates and loads the type in one step, so the keywords run before it
 * counts as loaded; the last test uses parse_line on a type already loaded. Body and render lines
 * append to one array and words such as "flags" act on its latest record, so line order matters.
 * Entry 12, loaded by the fixture, supplies the hull shape that numbered bodies share.
 */
#include "vehicles/part_keywords.h"

#include "physics/CollisionShape.h"
#include "physics/RigidBody.h"
#include "platform/sys_cfg.h"
#include "resources/PhysicsBodyTypeResource.h"
#include "tests/vehicles/PartTypeTest.h"

#include <string>

namespace {

using BodyKeywords = PartTypeTest;

// Gives null for a record without a definition, such as a render record, so a test can assert on
// the result before it reads the shape.
CollisionShape* shape_of(const TypeBody& body) {
    BodyDefinition* definition = body.bodyDefinition();
    return definition != nullptr ? definition->collisionShape() : nullptr;
}

// Runs one descriptor line through the part table, as the parser does.
void parse_line(PartType* type, const std::string& line) {
    // Goes straight to the keyword table and leaves the type's loaded state as it is, which is
    // what lets the last test reach the guards.
    sys_cfg_parse_line(line.c_str(), car_part_keywords, type);
}

// One descriptor line and what it must produce. The seventh number of the line is the mass, so
// mass 4 gives an inverse mass of 0.25 and mass 5 gives 0.2.
struct ShapeRow {
    const char* line;
    int shapeType;
    float size; // radius, half length or the first half extent
    float inverseMass;
};

// The rows mix upper and lower case ("Sphere", "RODY") because the shape words match in either,
// and "ball" and "Sphere" both give a sphere.
TEST_F(BodyKeywords, EachShapeWordGivesItsShape) {
    static const ShapeRow rows[] = {
        {"body 0 0 0 0 0 0 2 ball 0.5", SHAPE_SPHERE, 0.5f, 0.5f},
        {"body 0 0 0 0 0 0 2 Sphere 0.25", SHAPE_SPHERE, 0.25f, 0.5f},
        {"body 0 0 0 0 0 0 4 box 1 2 3", SHAPE_BOX, 1.0f, 0.25f},
        {"body 0 0 0 0 0 0 1 rodx 0.5 0.1", SHAPE_CAPSULE_X, 0.5f, 1.0f},
        {"body 0 0 0 0 0 0 1 RODY 0.75 0.1", SHAPE_CAPSULE_Y, 0.75f, 1.0f},
        {"body 0 0 0 0 0 0 1 rodz 0.25 0.1", SHAPE_CAPSULE_Z, 0.25f, 1.0f},
        {"body 0 0 0 0 0 0 5 Meshes\\hull.msh 3 3 3", SHAPE_HULL, 0.0f, 0.2f},
    };
    for (const ShapeRow& row : rows) {
        SCOPED_TRACE(row.line);
        PartType* type = fromText(std::string(row.line) + "\n");
        ASSERT_EQ(type->bodyCount, 1);
        const TypeBody& body = type->bodies[0];
        CollisionShape* shape = shape_of(body);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->type, row.shapeType);
        EXPECT_EQ(body.bodyDefinition()->inverseMass, row.inverseMass);
        switch (row.shapeType) {
        case SHAPE_SPHERE:
            EXPECT_EQ(shape->radius, row.size);
            break;
        case SHAPE_BOX:
            EXPECT_EQ(shape->boxHalfExtents.x, 1.0f);
            EXPECT_EQ(shape->boxHalfExtents.y, 2.0f);
            EXPECT_EQ(shape->boxHalfExtents.z, 3.0f);
            break;
        case SHAPE_HULL:
            EXPECT_EQ(shape->vertexCount, 8); // sizes play no part
            // The hull's core offset is its centre of mass, 1 on x for a cube from 0 to 2. It is
            // computed from the mesh, hence the tolerance where the other sizes compare exactly.
            EXPECT_NEAR(shape->coreOffset.x, 1.0f, 1e-5f);
            break;
        // The three capsule rows land here: the first number after the word is the half length,
        // the second the swept radius.
        default:
            EXPECT_EQ(shape->halfLength, row.size);
            EXPECT_EQ(shape->sweptRadius, 0.1f);
        }
    }
}

// A number names a physics body type of the type's package, whose shape the
// definition shares; mass 0 is massless. A number naming no physics body
// type, and a 33rd record, leave no record.
TEST_F(BodyKeywords, ANumberSharesABodyTypesShapeAndTheRecordsAreOwnedByTheType) {
    // Entry 999 does not exist and entry 1 is the holder, not a physics body type, so the two
    // middle lines add nothing and the box becomes record 1.
    PartType* type = fromText("body 1 2 3 0 0 0 0 12\n"
                              "body 0 0 0 0 0 0 1 999\n"
                              "body 0 0 0 0 0 0 1 1\n"
                              "body 0 0 0 0 0 0 3 box 1 1 1\n");
    ASSERT_EQ(type->bodyCount, 2);
    Resource* hullType = record(packageId(12));
    CollisionShape* hull = static_cast<PhysicsBodyTypeResource*>(hullType)->data.shape;
    ASSERT_NE(hull, nullptr);
    const TypeBody& shared = type->bodies[0];
    EXPECT_EQ(shared.kind, TYPEBODY_BODY);
    EXPECT_EQ(shape_of(shared), hull);
    EXPECT_EQ(shared.position.y, 2.0f);
    unsigned flags = shared.bodyDefinition()->flags;
    EXPECT_NE(flags & BD_MASSLESS, 0u);
    // The definition must outlive any body built from it, so it does not carry the flag that would
    // delete it along with the body.
    EXPECT_EQ(flags & BD_AUTODELETE, 0u);
    EXPECT_EQ(type->bodies[1].bodyDefinition()->flags & (BD_AUTODELETE | BD_MASSLESS), 0u);
    EXPECT_EQ(type->mainBody, 0);
    // A refused line does not advance the current element: it is the index of the box, not of the
    // fourth line.
    EXPECT_EQ(type->currentElement, 1);

    // The type keeps its definitions when the bodies made from them die.
    RigidBody* made = phys_world->createBody(type->bodies[1].bodyDefinition(), Vector3{}, nullptr);
    phys_world->destroyBody(made);
    EXPECT_NE(type->bodies[1].bodyDefinition(), nullptr);

    std::string full;
    // The bound is inclusive on purpose, giving one line more than the array holds. Each x is the
    // line's index, so 31 in the last record shows that the extra line was dropped and did not
    // overwrite it.
    for (int i = 0; i <= CAR_PART_BODY_COUNT; ++i) {
        full += "body " + std::to_string(i) + " 0 0 0 0 0 1 ball 0.1\n";
    }
    PartType* limited = fromText(full);
    EXPECT_EQ(limited->bodyCount, CAR_PART_BODY_COUNT);
    EXPECT_EQ(limited->bodies[CAR_PART_BODY_COUNT - 1].position.x, 31.0f);
}

// The first body is the main body unless "bone" names another; the keywords
// of the last body act on the last record, whatever it is.
TEST_F(BodyKeywords, TheLastBodysKeywordsSetItsFlagsAndItsDefinitionsFlags) {
    // "flags 5" comes before the second body and so belongs to the first. The words after the
    // second body add up in its flags, and "bone" also moves the main body from 0 to 1.
    PartType* type = fromText("body 0 0 0 0 0 0 1 ball 1\n"
                              "flags 5\n"
                              "body 0 0 0 0 0 0 1 ball 1\n"
                              "bone\n"
                              "noclick\n"
                              "nocollision\n"
                              "buoy\n");
    ASSERT_EQ(type->bodyCount, 2);
    EXPECT_EQ(type->bodies[0].flags, 5);
    EXPECT_EQ(type->bodies[1].flags, PART_BODY_BONE | PART_BODY_NOCLICK | PART_BODY_NOCOLLISION);
    EXPECT_EQ(type->mainBody, 1);
    BodyDefinition* definition = type->bodies[1].bodyDefinition();
    EXPECT_NE(definition->flags & BD_EFFECT, 0u);
    EXPECT_NE(definition->flags & PART_DEFINITION_BUOY, 0u);
    // "buoy" sets a part-level bit on the definition, distinct from the physics engine's own
    // buoyancy flag, which must stay clear.
    EXPECT_EQ(definition->flags & BD_BUOYANT, 0u);
    RigidBody* made = phys_world->createBody(definition, Vector3{}, nullptr);
    EXPECT_NE(made->flags & RB_EFFECT, 0u);
    phys_world->destroyBody(made);

    // With no body there is no record to act on: the words must pass without indexing the array,
    // and the main body stays at -1.
    PartType* bare = fromText("bone\nnoclick\nnocollision\nbuoy\nflags 3\n");
    EXPECT_EQ(bare->bodyCount, 0);
    EXPECT_EQ(bare->mainBody, -1);
}

TEST_F(BodyKeywords, AClickAreaIsAMasslessDefinitionAtItsPose) {
    PartType* numbered = fromText("click 12 0 1 0 0 0 0\n");
    const TypeBody& area = numbered->clickArea;
    EXPECT_EQ(area.kind, TYPEBODY_AREA);
    EXPECT_EQ(area.position.y, 1.0f);
    EXPECT_EQ(area.flags, 0);
    BodyDefinition* definition = area.bodyDefinition();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->inverseMass, 0.0f);
    EXPECT_NE(definition->flags & BD_NOTRIANGLES, 0u);
    EXPECT_EQ(definition->flags & BD_AUTODELETE, 0u);
    CollisionShape* hull = static_cast<PhysicsBodyTypeResource*>(record(packageId(12)))->data.shape;
    EXPECT_EQ(definition->collisionShape(), hull);

    // A word names the mesh file of a triangle mesh; a second line replaces
    // the first without leaving its definition behind.
    int before = phys_world->definitionCount;
    // Both lines create a definition, yet the count may grow by one only, so the second line has
    // to release the first one's. The same file that gives a hull under "body" gives a triangle
    // mesh here.
    PartType* word = fromText("click Meshes\\hull.msh\nclick Meshes\\hull.msh 0 0 2\n");
    EXPECT_EQ(phys_world->definitionCount, before + 1);
    EXPECT_EQ(shape_of(word->clickArea)->type, SHAPE_MESH);
    EXPECT_EQ(word->clickArea.position.z, 2.0f);

    PartType* none = fromText("click 999 0 1 0 0 0 0\n");
    EXPECT_EQ(none->clickArea.kind, TYPEBODY_NONE);
    EXPECT_EQ(none->clickArea.bodyDefinition(), nullptr);
}

TEST_F(BodyKeywords, RenderRecordsShareTheBodyRecordsWithinTheirLimits) {
    PartType* type = fromText("body 0 0 0 0 0 0 1 ball 1\n"
                              "render 40 1 0 0 0 0 0\n"
                              "deformable 41 2 0 0 0 0 0\n"
                              "shadow 43 0 -1 0 0 0 0\n");
    // One body and two looks make three records; the shadow has a field of its own and takes no
    // place in the array.
    ASSERT_EQ(type->bodyCount, 3);
    EXPECT_EQ(type->renderCount, 2);
    const TypeBody& second = type->bodies[2];
    EXPECT_EQ(second.kind, TYPEBODY_RENDER);
    EXPECT_EQ(second.resource.id(), packageId(41));
    EXPECT_EQ(second.position.x, 2.0f);
    EXPECT_EQ(second.bodyDefinition(), nullptr);
    // The render object comes from the first render record, so the later "deformable 41" does not
    // replace it.
    EXPECT_EQ(type->renderObject.id(), packageId(40));
    EXPECT_EQ(type->currentElement, 0); // render records are no bodies
    EXPECT_EQ(type->shadow.kind, TYPEBODY_RENDER);
    EXPECT_EQ(type->shadow.resource.id(), packageId(43));
    EXPECT_EQ(type->shadow.position.y, -1.0f);

    std::string many;
    for (int i = 0; i <= CAR_PART_RENDER_COUNT; ++i) {
        many += "render " + std::to_string(50 + i) + "\n";
    }
    EXPECT_EQ(fromText(many)->renderCount, CAR_PART_RENDER_COUNT);
    std::string full;
    // Bodies fill all but one record. "render 50" takes the last, and "render 51" is dropped for
    // want of a record although the render limit is not yet reached.
    for (int i = 0; i < CAR_PART_BODY_COUNT - 1; ++i) {
        full += "body 0 0 0 0 0 0 1 ball 1\n";
    }
    PartType* crowded = fromText(full + "render 50\nrender 51\n");
    EXPECT_EQ(crowded->bodyCount, CAR_PART_BODY_COUNT);
    EXPECT_EQ(crowded->renderCount, 1);
}

// While the type is loaded the guarded keywords change nothing; "body",
// "render", "deformable" and "shadow" are not guarded.
TEST_F(BodyKeywords, GuardedKeywordsDoNothingWhileTheTypeIsLoaded) {
    PartType* type = fromText("body 0 0 0 0 0 0 1 ball 1\n");
    // The guards depend on this state; without it the lines below would prove nothing.
    ASSERT_EQ(type->loaded, 1);
    int before = phys_world->definitionCount;
    for (const char* line : {"click 12", "bone", "noclick", "nocollision", "buoy", "flags 7"}) {
        parse_line(type, line);
    }
    EXPECT_EQ(type->bodies[0].flags, 0);
    EXPECT_EQ(type->bodies[0].bodyDefinition()->flags & (BD_EFFECT | PART_DEFINITION_BUOY), 0u);
    EXPECT_EQ(type->clickArea.kind, TYPEBODY_NONE);
    EXPECT_EQ(phys_world->definitionCount, before);
    parse_line(type, "body 0 0 0 0 0 0 1 ball 1");
    parse_line(type, "render 40");
    parse_line(type, "shadow 43");
    // The original body plus the new body and render record make three; the shadow again adds
    // none.
    EXPECT_EQ(type->bodyCount, 3);
    EXPECT_EQ(type->renderCount, 1);
    EXPECT_EQ(type->shadow.resource.id(), packageId(43));
}

} // namespace
