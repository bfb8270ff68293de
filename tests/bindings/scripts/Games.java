// Steps of the GameRef and GameType natives. "made" is the GameRef of the
// last object create made, "half" its script half, "parent" the GameRef a
// step was given as parent.
public class Games {
    static GameRef made;
    static GameType half;
    static GameRef parent;
    static GameRef other;
    static Loose loose;

    static GameRef ref(int id) {
        GameRef ref = new GameRef();
        if (id != 0) {
            ref.set(id);
        }
        return ref;
    }

    static GameType create(int parentId, int type, String params, String alias) {
        parent = ref(parentId);
        made = new GameRef();
        half = made.create(parent, type, params, alias);
        return half;
    }

    static void send(int code, String text) {
        made.queueEvent(null, code, text);
    }

    static Vector3 pos() {
        return made.getPos();
    }

    static Ypr ori() {
        return made.getOri();
    }

    static Vector3 vel() {
        return made.getVel();
    }

    static int info(int code, int argument) {
        return made.getInfo(code, argument);
    }

    static int flags() {
        return made.getFlags();
    }

    static void setFlags(int mask) {
        made.setFlags(mask);
    }

    static void clearFlags(int mask) {
        made.clearFlags(mask);
    }

    static void setPosNull() {
        made.setPos(null);
    }

    static void setMatrixNull(float x, float y, float z) {
        made.setMatrix(new Vector3(x, y, z), null);
    }

    static void setMatrix(float x, float y, float z, float yaw, float pitch, float roll) {
        Ypr angles = new Ypr();
        angles.y = yaw;
        angles.p = pitch;
        angles.r = roll;
        Vector3 position = new Vector3();
        position.x = x;
        position.y = y;
        position.z = z;
        made.setMatrix(position, angles);
    }

    static void water(float level, float a, float b) {
        made.setWater(level, a, b);
    }

    static int scripted(int id) {
        return ref(id).isScripted();
    }

    static Object scriptInstance(int id) {
        return ref(id).getScriptInstance();
    }

    static void activeCollision() {
        made.setActiveCollision();
    }

    static void timer(float delay, int value) {
        half.addTimer(delay, value);
    }

    static void removeTimers() {
        half.removeAllTimers();
    }

    static void mask(int set, int clear) {
        half.setEventMask(set);
        half.clearEventMask(clear);
    }

    static void callback(int kind, int on) {
        if (on == 1) {
            half.registerCallback(kind);
        } else {
            half.unregisterCallback(kind);
        }
    }

    // half hears of other's events of the mask, as code with the text.
    static void notify(int otherId, int mask, int code, String text) {
        other = ref(otherId);
        half.addNotification(other, mask, code, text);
    }

    static void unnotify(int mask) {
        half.remNotification(other, mask);
    }

    // A Loose object made around a new Loose under the parent (0: null).
    static Loose makeLoose(int parentId, String alias) {
        loose = new Loose();
        GameRef under = parentId != 0 ? ref(parentId) : null;
        loose.createNativeInstance(under, 0, "loose", alias);
        return loose;
    }

    // What a MouseCursor following made answers.
    static Vector3 picked() {
        MouseCursor mouse = new MouseCursor();
        mouse.cursor = made;
        return mouse.getPickedPos();
    }

    static Vector3 cursor() {
        MouseCursor mouse = new MouseCursor();
        mouse.cursor = made;
        return mouse.getPos();
    }
}
