/*
 * Checks the cursor interface through which a subset's vertices and indices are written and read
 * back one at a time. The section holds one unpacked current vertex and one cursor each for
 * vertices and indices; callers edit the current vertex, and CMS_Nextvertex packs it and steps on.
 * Seeks move a cursor and load the element found there.
 */
#include "tests/render/MeshTestSupport.h"

namespace {

// The mesh must stay declared before the section, since members are initialised in that order and
// the section is made from it.
struct Section {
    Mesh* mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_SKINNED, RND_INDEX_16);
    MeshSection* section = CM_Addsection(mesh, RND_SECTION_FLAGS, rnd_test_material(),
                                         RND_VF_SKINNED, RND_INDEX_16, 0, 0);
    ~Section() { delete mesh; }
};

TEST(CMS_vertex, NextvertexOnTheLastVertexPacksItAndAnswers0) {
    Section s;
    MeshSubset* subset = CMS_Addsubset(s.section, 2, 0, 0);
    ASSERT_EQ(CMS_Firstvertex(subset), 1);
    s.section->current.position[0] = 1.0f;
    // The answer tells whether another vertex follows, not whether the packing worked: the second
    // call still stores its vertex but answers 0.
    EXPECT_EQ(CMS_Nextvertex(subset), 1);
    s.section->current.position[0] = 2.0f;
    s.section->current.weights[1] = 0.25f;
    s.section->current.texture[2][1] = 0.5f;
    s.section->current.diffuse = 0x11223344u;
    EXPECT_EQ(CMS_Nextvertex(subset), 0);
    // Nothing past the end is packed.
    EXPECT_EQ(CMS_Nextvertex(subset), 0);
    // Cleared so that the values below can only come from the packed vertex. Mode 1 with n = 1 is
    // the last vertex, index 2 - 1 = 1.
    s.section->current = {};
    ASSERT_EQ(CMS_Seekvertex(subset, 1, 1), 1);
    EXPECT_EQ(s.section->current.position[0], 2.0f);
    EXPECT_EQ(s.section->current.weights[1], 0.25f);
    EXPECT_EQ(s.section->current.texture[2][1], 0.5f);
    EXPECT_EQ(s.section->current.diffuse, 0x11223344u);
    // A subset without indices has no first one to load.
    EXPECT_EQ(CMS_Firstindex(subset), 0);
}

// Seeks stay inside the subset: mode 1 counts n from the end and needs
// 1 <= n <= count; a failed seek keeps the cursor.
TEST(CMS_vertex, SeeksOutsideTheSubsetFailAndKeepTheCursor) {
    static const struct {
        int mode;
        int n;
        int answer;
        int cursor; // afterwards, starting from 1
    } rows[] = {
        {0, 0, 1, 0},  {0, 2, 1, 2}, {0, 3, 0, 1},  {0, -1, 0, 1}, {1, 1, 1, 2},
        {1, 3, 1, 0},  {1, 0, 0, 1}, {1, 4, 0, 1},  {1, -1, 0, 1}, {2, 1, 1, 2},
        {2, -1, 1, 0}, {2, 2, 0, 1}, {2, -2, 0, 1}, {3, 0, 0, 1},
    };
    Section s;
    MeshSubset* subset = rnd_test_subset(s.section, 3, 3);
    for (const auto& row : rows) {
        // Mode 2 is relative to the cursor, so it is put back to 1 for each row: +1 gives 2, while
        // +2 gives 3, past the last of 3. The subset has as many indices as vertices, so one table
        // serves both seeks.
        s.section->vertexCursor = 1;
        EXPECT_EQ(CMS_Seekvertex(subset, row.mode, row.n), row.answer) << row.mode << " " << row.n;
        EXPECT_EQ(s.section->vertexCursor, row.cursor) << row.mode << " " << row.n;
        s.section->indexCursor = 1;
        EXPECT_EQ(CMS_Seekindex(subset, row.mode, row.n), row.answer) << row.mode << " " << row.n;
        EXPECT_EQ(s.section->indexCursor, row.cursor) << row.mode << " " << row.n;
    }
    ASSERT_EQ(CMS_Seekvertex(subset, 0, 2), 1);
    EXPECT_EQ(s.section->current.position[0], 2.0f);
    ASSERT_EQ(CMS_Seekindex(subset, 1, 1), 1);
    EXPECT_EQ(s.section->currentIndex, 2u);
}

TEST(CMS_vertex, SetcomponentWritesThreeFloatsOfOneComponent) {
    Section s;
    MeshVertex& v = s.section->current;
    v = {};
    CMS_Setcomponent(s.section, 0, 1, 2, 3, 4);
    CMS_Setcomponent(s.section, 1, 5, 6, 7, 8);
    CMS_Setcomponent(s.section, 2, 9, 10, 11, 12);
    CMS_Setcomponent(s.section, 9, 13, 14, 15, 16);
    // Components 2 to 9 are texture sets 0 to 7; 10 lies past them and none of the values checked
    // below takes its 99. The fourth number is dropped, so texture[0][3] stays 0.
    CMS_Setcomponent(s.section, 10, 99, 99, 99, 99);
    EXPECT_EQ(v.position[2], 3.0f);
    EXPECT_EQ(v.normal[0], 5.0f);
    EXPECT_EQ(v.texture[0][0], 9.0f);
    EXPECT_EQ(v.texture[0][2], 11.0f);
    EXPECT_EQ(v.texture[0][3], 0.0f);
    EXPECT_EQ(v.texture[7][1], 14.0f);
    EXPECT_EQ(v.weights[0], 0.0f);
}

} // namespace
