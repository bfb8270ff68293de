// The descriptor keywords of the generic object type.
#include "platform/sys_cfg.h"
#include "resources/PhysicsBodyTypeResource.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/types/ObjectType.h"

#include <fstream>
#include <string>

namespace {

// Reads descriptor texts into object types and checks the elements, body definitions and type-wide
// values that result. A line either adds an element, changes the definition of the last element or
// fills a field of the type, so the order of lines matters. fromText() makes the type and loads
// it, since loading is what parses the text; unloading frees the definitions, and a later load
// parses the text again.
class ObjectKeywords : public WorldTypesTest {
public:
    ObjectType* fromText(const std::string& text) {
        auto* type = madeType<ObjectType>(world_make_object_type, textArguments(text));
        type->load();
        return type;
    }
};

CollisionShape* shape_of(const TypeBody& element) {
    BodyDefinition* definition = element.bodyDefinition();
    // An element without a body definition gives null instead of a shape.
    return definition != nullptr ? definition->collisionShape() : nullptr;
}

// The same descriptor from a file and from a type's text: the same elements.
TEST_F(ObjectKeywords, AFileAndAHeldTextParseAlike) {
    std::ifstream file("props/crate.cfg");
    // These iterators keep spaces and line ends, which the descriptor needs, where reading with >>
    // would skip them. The extra parentheses keep the line from being taken for a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The same file as above, named with a backslash as the engine's paths are here.
    ObjectType* fromFile = madeType<ObjectType>(world_make_object_type, "props\\crate.cfg");
    fromFile->load();
    ObjectType* held = fromText(text);
    for (ObjectType* type : {fromFile, held}) {
        ASSERT_EQ(type->loadCount, 1);
        ASSERT_EQ(type->elementCount, 2);
        EXPECT_EQ(type->firstBody, 0);
        EXPECT_EQ(type->compound, 0);
        EXPECT_EQ(type->maximumHealth, 50.0f);
        EXPECT_EQ(type->initialHealth, 50.0f);
        const TypeBody& body = type->elements[0];
        EXPECT_EQ(body.kind, TYPEBODY_BODY);
        EXPECT_EQ(body.position.y, 0.5f);
        EXPECT_EQ(shape_of(body)->boxHalfExtents.x, 0.5f);
        EXPECT_EQ(body.bodyDefinition()->inverseMass, 0.1f);
        const TypeBody& look = type->elements[1];
        EXPECT_EQ(look.kind, TYPEBODY_RENDER);
        EXPECT_EQ(look.resource.id(), packageId(0x1e));
    }
    // The type keeps naming the held text, for its next load.
    EXPECT_NE(held->descriptor.text, 0);
}

// One descriptor line and what it must give. Which field of the shape is compared with size
// depends on the shape type, and for a hull size is not used at all. The inverse mass is one over
// the mass in the line, except that mass 0 gives 0 and sets the massless flag.
struct ShapeRow {
    const char* line;
    int shapeType;
    float size; // radius, half length or the first half extent
    float inverseMass;
    bool massless;
};

TEST_F(ObjectKeywords, EachShapeWordGivesItsShape) {
    // The shape words match in either case, and a word that is none of them is taken as a mesh
    // file. A "trigger" line has no mass value: its shape follows the six placement numbers, and
    // its inverse mass of 1000 means 0.001 kg.
    static const ShapeRow rows[] = {
        {"body 0 0 0 0 0 0 10 box 0.5 0.5 0.5", SHAPE_BOX, 0.5f, 0.1f, false},
        {"body 0 0 0 0 0 0 0 box 0.5 0.5 0.5", SHAPE_BOX, 0.5f, 0.0f, true},
        {"body 0 0 0 0 0 0 2 ball 0.5", SHAPE_SPHERE, 0.5f, 0.5f, false},
        {"body 0 0 0 0 0 0 2 SPHERE 0.25", SHAPE_SPHERE, 0.25f, 0.5f, false},
        {"body 0 0 0 0 0 0 1 rodx 0.5 0.1", SHAPE_CAPSULE_X, 0.5f, 1.0f, false},
        {"body 0 0 0 0 0 0 1 rody 0.75 0.1", SHAPE_CAPSULE_Y, 0.75f, 1.0f, false},
        {"body 0 0 0 0 0 0 1 rodz 0.25 0.1", SHAPE_CAPSULE_Z, 0.25f, 1.0f, false},
        {"body 0 0 0 0 0 0 5 Meshes\\hull.msh 3 3 3", SHAPE_HULL, 0.0f, 0.2f, false},
        {"trigger 0 0 0 0 0 0 ball 2", SHAPE_SPHERE, 2.0f, 1000.0f, false},
    };
    for (const ShapeRow& row : rows) {
        SCOPED_TRACE(row.line);
        ObjectType* type = fromText(std::string(row.line) + "\n");
        ASSERT_EQ(type->elementCount, 1);
        const TypeBody& element = type->elements[0];
        CollisionShape* shape = shape_of(element);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->type, row.shapeType);
        BodyDefinition* definition = element.bodyDefinition();
        // The tolerance scales with the expected value, so for the massless row it is zero and the
        // match must be exact.
        EXPECT_NEAR(definition->inverseMass, row.inverseMass, row.inverseMass * 1e-4f);
        EXPECT_EQ((definition->flags & BD_MASSLESS) != 0, row.massless);
        // The definitions do not delete themselves; the type gives them back when it is unloaded.
        EXPECT_EQ(definition->flags & BD_AUTODELETE, 0u);
        bool trigger = element.kind == TYPEBODY_AREA;
        EXPECT_EQ((definition->flags & BD_NOTRIANGLES) != 0, trigger);
        // A trigger is an element but not a body, so a type with nothing else has no first body.
        EXPECT_EQ(type->firstBody, trigger ? -1 : 0);
        switch (row.shapeType) {
        case SHAPE_SPHERE:
            EXPECT_EQ(shape->radius, row.size);
            break;
        case SHAPE_BOX:
            // The boxes in the rows have three equal half extents, so any axis will do.
            EXPECT_EQ(shape->boxHalfExtents.z, row.size);
            break;
        case SHAPE_HULL:
            EXPECT_EQ(shape->vertexCount, 8);
            break;
        default:
            EXPECT_EQ(shape->halfLength, row.size);
        }
    }
}

// A number names a physics body type of the type's package, whose shape the
// definition shares; one naming no physics body type adds nothing, and so do
// element lines past the sixteenth.
TEST_F(ObjectKeywords, ANumberSharesABodyTypesShapeAndTheElementsAreCounted) {
    ObjectType* type = fromText("body 1 2 3 0 0 0 4 12\n"
                                "body 0 0 0 0 0 0 1 999\n"
                                "body 0 0 0 0 0 0 1 1\n"
                                "trigger 0 0 0 0 0 0 box 1 1 1\n");
    // Of the four lines only the first and the last count: 999 and 1 name no physics body type,
    // and they leave no gap between the elements.
    ASSERT_EQ(type->elementCount, 2);
    CollisionShape* hull = static_cast<PhysicsBodyTypeResource*>(entry(packageId(12)))->data.shape;
    ASSERT_NE(hull, nullptr);
    // The same pointer, so the shape is shared and not copied.
    EXPECT_EQ(shape_of(type->elements[0]), hull);
    EXPECT_EQ(type->elements[0].position.z, 3.0f);
    // A body and a trigger together make a compound, while the single body of the crate above does
    // not.
    EXPECT_EQ(type->compound, 1);

    std::string full;
    // The loop runs once more than there is room, from 0 to 16. Even numbers are looks and odd
    // ones bodies, so the first body is element 1, the last element kept is the body at x = 15,
    // and the look at 16 is dropped.
    for (int i = 0; i <= WORLD_OBJECT_ELEMENT_COUNT; ++i) {
        full += i % 2 == 0 ? "render 0x1e " + std::to_string(i) + " 0 0 0 0 0\n"
                           : "body " + std::to_string(i) + " 0 0 0 0 0 1 ball 0.1\n";
    }
    ObjectType* limited = fromText(full);
    EXPECT_EQ(limited->elementCount, WORLD_OBJECT_ELEMENT_COUNT);
    EXPECT_EQ(limited->elements[WORLD_OBJECT_ELEMENT_COUNT - 1].position.x, 15.0f);
    EXPECT_EQ(limited->firstBody, 1);
}

TEST_F(ObjectKeywords, FrictionAndNocollisionActOnTheLastElementsDefinitionOnly) {
    // Both words come before any element, so they have nothing to act on, and the body keeps the
    // default friction of 0.6.
    ObjectType* early = fromText("friction 0.1\nnocollision\nbody 0 0 0 0 0 0 1 ball 1\n");
    EXPECT_EQ(shape_of(early->elements[0])->friction, 0.6f);
    EXPECT_EQ(early->elements[0].bodyDefinition()->flags & BD_EFFECT, 0u);

    // The second pair follows a look, which has no definition. It is ignored and does not reach
    // back to the body, so 0.25 stands.
    ObjectType* type = fromText("body 0 0 0 0 0 0 1 ball 1\nfriction 0.25\nnocollision\n"
                                "render 0x1e 0 0 0 0 0 0\nfriction 0.9\nnocollision\n");
    EXPECT_EQ(shape_of(type->elements[0])->friction, 0.25f);
    EXPECT_NE(type->elements[0].bodyDefinition()->flags & BD_EFFECT, 0u);
}

TEST_F(ObjectKeywords, DamageMaterialPowerupAndInitFillTheType) {
    ObjectType* plain = fromText("body 0 0 0 0 0 0 1 ball 1\n");
    EXPECT_EQ(plain->maximumHealth, -1.0f);
    EXPECT_EQ(plain->initialHealth, -1.0f);
    EXPECT_EQ(plain->init, 1);
    EXPECT_EQ(plain->pickup, 0);
    EXPECT_EQ(plain->material.impactEffect.id(), 0u);
    EXPECT_EQ(plain->pickupSound.id(), res_engine.idInPackage("frontend.rpk", 44));

    ObjectType* type = fromText("damage 80 20\nmaterial 7 8 9\npowerup coin 5\ninit 0\n"
                                "bone head\nbasetexture 3\n");
    EXPECT_EQ(type->maximumHealth, 80.0f);
    EXPECT_EQ(type->initialHealth, 20.0f);
    EXPECT_EQ(type->material.impactEffect.id(), 7u);
    EXPECT_EQ(type->material.hitSound.id(), 8u);
    EXPECT_EQ(type->material.collisionSound.id(), 9u);
    EXPECT_EQ(type->pickup, 1);
    EXPECT_STREQ(type->pickupName, "coin");
    EXPECT_EQ(type->pickupAmount, 5);
    // This "powerup" line names no sound, so the default stays.
    EXPECT_EQ(type->pickupSound.id(), res_engine.idInPackage("frontend.rpk", 44));
    EXPECT_EQ(type->init, 0);
    // None of these words adds an element, and that includes "bone" and "basetexture".
    EXPECT_EQ(type->elementCount, 0);

    // A material line without values takes the system splash; a pickup line
    // naming a sound takes it; a name is cut to 32 characters.
    ObjectType* named = fromText("material\npowerup coin 2 77\n");
    EXPECT_EQ(named->material.impactEffect.id(), res_engine.idInPackage("system.rpk", 3));
    // Only the splash has a default; the sounds stay empty.
    EXPECT_EQ(named->material.hitSound.id(), 0u);
    EXPECT_EQ(named->pickupSound.id(), 77u);
    ObjectType* longName = fromText("powerup " + std::string(40, 'n') + "\n");
    // Building a string from the name also shows that it is terminated right after the 32nd
    // character.
    EXPECT_EQ(std::string(longName->pickupName), std::string(32, 'n'));
}

// Unload gives every definition back; a second load while loaded keeps the
// elements as they are.
TEST_F(ObjectKeywords, UnloadFreesTheDefinitionsASecondLoadChangesNothingAndAReloadReadsAgain) {
    // The world may hold other definitions already, so the test counts from here.
    int before = phys_world->definitionCount;
    ObjectType* type = fromText("body 0 0 0 0 0 0 1 ball 1\nbody 0 0 0 0 0 0 1 box 1 1 1\n");
    EXPECT_EQ(phys_world->definitionCount, before + 2);
    // Parsing again here would double the elements and definitions, or leak the first two.
    type->load();
    EXPECT_EQ(type->elementCount, 2);
    EXPECT_EQ(type->loadCount, 1);
    EXPECT_EQ(phys_world->definitionCount, before + 2);
    // One unload is enough after two loads, because the second load did not raise the count.
    type->unload();
    EXPECT_EQ(type->loadCount, 0);
    EXPECT_EQ(type->elementCount, 0);
    EXPECT_EQ(phys_world->definitionCount, before);
    // Loaded again, it reads its held text again.
    type->load();
    EXPECT_EQ(type->loadCount, 1);
    EXPECT_EQ(type->elementCount, 2);
    EXPECT_EQ(phys_world->definitionCount, before + 2);
}

} // namespace
