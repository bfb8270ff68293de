// The demo city: three by three crossings 50 m apart (from (0, 0, 0) to
// (100, 0, -100)), the streets between them, a house or a tower in each of
// the four blocks, traffic lights at two crossings, a pond to the east, the
// sky and the sun. The looks and types are entries of "city.rpk"
// (demo/city/city.manifest); its road network is "city.rnet"
// (demo/city/roads.txt).
public class City {
    // Object types of "city.rpk".
    static int SKYDOME = 30;
    static int SUN = 31;
    static int WATER = 32;
    static int STREET = 33;
    static int CROSSING = 34;
    static int TOWER = 35;
    static int HOUSE = 36;
    static int TRAFFIC_LIGHT = 37;
    static int STREET_X = 38;

    static int SPACING = 50;

    static GameRef root;
    // The index of "city.rpk" in the package table.
    static int city;

    // Loads the city's root and makes its objects below it; 0 when
    // "city.rpk" cannot be opened, else 1. Positions are whole metres.
    static int build() {
        city = System.openLib("city.rpk");
        if (city < 0) {
            return 0;
        }
        root = new GameRef();
        root.set(id(1));
        root.load();

        place(SKYDOME, "sky", 50, 0, -50);
        place(SUN, "sun", 600, 900, -1200);
        new GameRef().create(root, id(WATER), "0x0,160,0.2,-50,0,0,0", "pond");
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
                int x = i * SPACING;
                int z = -j * SPACING;
                place(CROSSING, "crossing", x, 0, z);
                if (j < 2) {
                    place(STREET, "street", x, 0, z - SPACING / 2);
                }
                if (i < 2) {
                    place(STREET_X, "street", x + SPACING / 2, 0, z);
                }
            }
        }
        place(TOWER, "tower", 25, 0, -25);
        place(HOUSE, "house", 75, 0, -25);
        place(HOUSE, "house", 25, 0, -75);
        place(TOWER, "tower", 75, 0, -75);
        lights(50, -50);
        lights(50, 0);
        System.log("GameInit: city built");
        return 1;
    }

    // The id of an entry of "city.rpk".
    static int id(int entry) {
        return (city << 16) | entry;
    }

    // An object of the type at (x, y, z), unturned. Each object gets a
    // handle of its own: create binds the handle it is called on.
    static void place(int type, String alias, int x, int y, int z) {
        new GameRef().create(root, id(type), "" + x + "," + y + "," + z + ",0,0,0", alias);
    }

    // A light post at each corner of a crossing.
    static void lights(int x, int z) {
        place(TRAFFIC_LIGHT, "light", x - 6, 0, z - 6);
        place(TRAFFIC_LIGHT, "light", x + 6, 0, z - 6);
        place(TRAFFIC_LIGHT, "light", x - 6, 0, z + 6);
        place(TRAFFIC_LIGHT, "light", x + 6, 0, z + 6);
    }
}
