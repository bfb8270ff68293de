#include "vehicles/PartType.h"

#include "tests/vehicles/PartTypeTest.h"

#include <string>

namespace {

class PartSlots : public PartTypeTest {
public:
    // A loaded run-time game type record whose native half is native; the
    // record deletes it.
    static Resource* typeRecord(GameType* native) {
        ResourceDescriptor descriptor;
        descriptor.type = UC_TGAME;
        descriptor.id = res_engine.allocRuntimeId();
        Resource* made = res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr);
        static_cast<GameTypeResource*>(made)->data.nativeType = native;
        if (native != nullptr) {
            native->typeRef.bind(made);
        }
        made->setLoaded(1);
        return made;
    }

    static PartSlot* addSlot(PartType* type, int32_t id) {
        auto* slot = new PartSlot;
        slot->id = id;
        type->slots.append(slot);
        ++type->slotCount;
        return slot;
    }

    static void addEntry(T_List& list, const PartType* type, int32_t slotId) {
        auto* entry = new SlotPartEntry;
        entry->partType = static_cast<int32_t>(type->typeRef.id());
        entry->slotId = slotId;
        list.append(entry);
    }
};

struct PlaceRow {
    const char* text;
    Vector3 expected; // where the slot declared at (1, 3, 1) ends up
    bool massless;    // the reference definition is massless afterwards
};

TEST_F(PartSlots, SlotsAreExpressedRelativeToTheReferenceBodysCentre) {
    static const PlaceRow rows[] = {
        // Main body of mass 10, the hull of the cube 0..2 (centre (1, 1, 1)),
        // at (0, 1, 0).
        {"body 0 1 0 0 0 0 10 Meshes\\hull.msh\n", {0, 1, 0}, false},
        // A massless main body: its position is the origin.
        {"body 0 1 0 0 0 0 0 12\n", {1, 2, 1}, true},
        // Only a click area: it is the reference and becomes massless.
        {"click Meshes\\hull.msh 0 1 0 0 0 0\n", {1, 2, 1}, true},
        {"click 12 0 1 0 0 0 0\nbody 0 0 0 0 0 0 1 box 1 1 1\n", {1, 3, 1}, false},
        // No reference definition: nothing moves.
        {"render 40 0 1 0 0 0 0\n", {1, 3, 1}, false},
    };
    for (const PlaceRow& row : rows) {
        SCOPED_TRACE(row.text);
        PartType* type =
            fromText(std::string(row.text) + "slot 1 3 1 0 0 0 1 s\n" + "bolt 5 5 5 0 0 0 0\n");
        PartSlot* slot = type->findSlot(1);
        ASSERT_NE(slot, nullptr);
        EXPECT_NEAR(slot->position.x, row.expected.x, 1e-5f);
        EXPECT_NEAR(slot->position.y, row.expected.y, 1e-5f);
        EXPECT_NEAR(slot->position.z, row.expected.z, 1e-5f);
        EXPECT_EQ(slot->orientation.m[0][0], 1.0f);
        auto* bolt = static_cast<PartBolt*>(slot->bolts.first());
        EXPECT_EQ(bolt->position.x, 5.0f); // bolts never move
        TypeBody& reference = type->mainBody >= 0 ? type->bodies[type->mainBody] : type->clickArea;
        if (BodyDefinition* definition = reference.bodyDefinition()) {
            EXPECT_EQ((definition->flags & BD_MASSLESS) != 0, row.massless);
        }
    }
}

// A reference yawed a quarter turn: the slot is placed in the reference
// body's own axes, R^T (p - o) with o = position + R c, and its orientation
// becomes R^T M.
TEST_F(PartSlots, ARotatedReferencePlacesSlotsInItsOwnAxes) {
    PartType* type = fromText("body 0 1 0 1.5707964 0 0 10 Meshes\\hull.msh\n"
                              "slot 1 3 1 0 0 0 1 plain\n"
                              "slot 1 3 1 1.5707964 0 0 2 turned\n");
    PartSlot* plain = type->findSlot(1);
    PartSlot* turned = type->findSlot(2);
    // o = (0, 1, 0) + R (1, 1, 1) = (1, 2, -1); p - o = (0, 1, 2).
    EXPECT_NEAR(plain->position.x, -2.0f, 1e-5f);
    EXPECT_NEAR(plain->position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(plain->position.z, 0.0f, 1e-5f);
    EXPECT_NEAR(plain->orientation.m[0][2], -1.0f, 1e-6f);
    EXPECT_NEAR(plain->orientation.m[2][0], 1.0f, 1e-6f);
    Matrix3 identity;
    identity.setIdentity();
    EXPECT_NEAR(turned->orientation.distanceSq(identity), 0.0f, 1e-10f);
}

struct FitRow {
    int typeA;
    int32_t a;
    int typeB;
    int32_t b;
    int fits;
};

// Handles: 0 A, 1 B, 2 T, 3 a physics body type, 4 a game type whose native
// half is no part type, 5 a game type without one, 6 an id naming nothing.
TEST_F(PartSlots, SlotsFitByAttachEntriesEitherWayOrThroughCompatibleOnes) {
    auto* a = new PartType;
    auto* b = new PartType;
    auto* t = new PartType;
    typeRecord(a);
    typeRecord(b);
    typeRecord(t);
    Resource* plain = typeRecord(new GameType);
    Resource* bare = typeRecord(nullptr);
    ResourceRef handles[7];
    handles[0].assign(a->typeRef);
    handles[1].assign(b->typeRef);
    handles[2].assign(t->typeRef);
    handles[3].set(packageId(12));
    handles[4].bind(plain);
    handles[5].bind(bare);
    handles[6].setId(packageId(999));

    addEntry(addSlot(a, 4)->attach, a, 4); // attaches to itself
    addEntry(addSlot(a, 5)->attach, t, 3);
    addEntry(addSlot(a, 6)->attach, t, 9);
    addEntry(addSlot(a, 1)->attach, t, 2);
    addEntry(addSlot(b, 1)->compatible, t, 2);
    addSlot(t, 3);
    addSlot(t, 2);

    static const FitRow rows[] = {
        {0, 5, 2, 3, 1},                    // A attaches to T's slot 3, which names nothing
        {2, 3, 0, 5, 1},  {0, 1, 1, 1, 1},  // A attaches where B accepts what connects
        {1, 1, 0, 1, 1},  {0, 4, 0, 4, 0},  // the same slot of the same type
        {0, 6, 2, 3, 0},                    // no entry matches
        {0, 99, 2, 3, 0}, {2, 3, 0, 99, 0}, // a slot the type lacks
        {0, 5, 3, 3, 0},  {3, 3, 0, 5, 0},  // no game type
        {0, 5, 4, 3, 0},  {0, 5, 5, 3, 0},  // no part type
        {0, 5, 6, 3, 0},
    };
    for (const FitRow& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.typeA << "," << row.a << " " << row.typeB << "," << row.b);
        EXPECT_EQ(PartType::slotsFit(handles[row.typeA], row.a, handles[row.typeB], row.b),
                  row.fits);
    }
    EXPECT_EQ(PartType::partTypeOf(handles[0]), a);
    EXPECT_EQ(PartType::partTypeOf(handles[4]), nullptr);
    EXPECT_EQ(a->fittingSlotId(handles[2], 3), 5);
    EXPECT_EQ(t->fittingSlotId(handles[0], 5), 3);
    EXPECT_EQ(a->fittingSlotId(handles[1], 1), 1);
    EXPECT_EQ(a->fittingSlotId(handles[2], 7), 0);
    EXPECT_EQ(b->fittingSlotId(handles[4], 3), 0);
}

} // namespace
