// One call of each handle native on objects whose "ptr" the test sets: the
// handles of r, g, t, rr, c, s and v, and the handles behind x's "renderinst"
// (rr) and m's "cursor" (g).
public class NoHandle {
    static ResourceRef r;
    static GameRef g;
    static GameType t;
    static RenderRef rr;
    static Camera c;
    static SfxRef s;
    static Viewport v;
    static Text x;
    static MouseCursor m;

    static void make() {
        r = new ResourceRef();
        g = new GameRef();
        t = new GameType();
        rr = new RenderRef();
        c = new Camera();
        s = new SfxRef();
        v = new Viewport();
        x = new Text();
        x.renderinst = rr;
        m = new MouseCursor();
        m.cursor = g;
    }

    static void refSetId() {
        r.set(5);
    }

    static void refSetRef() {
        r.set(r);
    }

    static void refLoad() {
        r.load();
    }

    static void refUnload() {
        r.unload();
    }

    static void refDestroy() {
        r.destroy();
    }

    static int refId() {
        return r.id();
    }

    static int refParentId() {
        return r.getParentID();
    }

    static Object refFirstChild() {
        return r.getFirstChild();
    }

    static Object refNextChild() {
        return r.getNextChild();
    }

    static void refMakeTexture() {
        r.makeTexture(null, "t.tga");
    }

    static void refCache() {
        r.cache();
    }

    static Object gameCreate() {
        return g.create(null, 0, "", "");
    }

    static void gameSetWater() {
        g.setWater(0.5f, 2.0f, 3.0f);
    }

    static int gameGetFlags() {
        return g.getFlags();
    }

    static void gameSetFlags() {
        g.setFlags(16);
    }

    static void gameClearFlags() {
        g.clearFlags(16);
    }

    static Object gamePos() {
        return g.getPos();
    }

    static Object gameOri() {
        return g.getOri();
    }

    static Object gameVel() {
        return g.getVel();
    }

    static int gameInfo() {
        return g.getInfo(3, 0);
    }

    static void gameQueueEvent() {
        g.queueEvent(null, 16, "x");
    }

    static void gameSetParent() {
        g.setParent(null);
    }

    static void gameSetPos() {
        g.setPos(new Vector3());
    }

    static void gameSetMatrix() {
        g.setMatrix(null, null);
    }

    static int gameIsScripted() {
        return g.isScripted();
    }

    static Object gameScriptInstance() {
        return g.getScriptInstance();
    }

    static void gameActiveCollision() {
        g.setActiveCollision();
    }

    static void typeRemNotification() {
        t.remNotification(null, 16);
    }

    static void typeAddNotification() {
        t.addNotification(null, 16, 0, "x");
    }

    static void typeAddNotificationMethod() {
        t.addNotification(null, 16, 0, "x", "m");
    }

    static void typeAddTimer() {
        t.addTimer(1.0f, 7);
    }

    static void typeRemoveAllTimers() {
        t.removeAllTimers();
    }

    static void typeSetEventMask() {
        t.setEventMask(16);
    }

    static void typeClearEventMask() {
        t.clearEventMask(16);
    }

    static void typeRegisterCallback() {
        t.registerCallback(8);
    }

    static void typeUnregisterCallback() {
        t.unregisterCallback(8);
    }

    static void typeCreateNativeInstance() {
        t.createNativeInstance(null, 0, "", null);
    }

    static void renderCreate() {
        rr.create(null, 0, "x");
    }

    static int renderBoneId() {
        return rr.getBoneId("bone00");
    }

    static void renderSetBone() {
        rr.setMatrix(1, null, null, null);
    }

    static void renderSetMatrix() {
        rr.setMatrix(null, null);
    }

    static void renderMakeTexture() {
        rr.makeTexture(null, "t.tga");
    }

    static void renderChangeTexture() {
        rr.changeTexture(rr, rr);
    }

    static void renderDuplicate() {
        rr.duplicate(rr);
    }

    static void renderSetColor() {
        rr.setColor(-1);
    }

    static int renderAddAnimation() {
        return rr.addAnimation(rr, 1.0f, 1.0f);
    }

    static void cameraCreate() {
        c.create(null, null, -1, 70.0f, 0.1f, 100.0f, 0.0f, 1.0f, 0);
    }

    static void cameraDestroy() {
        c.destroy();
    }

    static float cameraLoadDetail() {
        return c.getLoadDetail();
    }

    static void sfxPlay() {
        s.play();
    }

    static int sfxPlayWith() {
        return s.play(1.0f, 1.0f, 0);
    }

    static void sfxStop() {
        s.stop(0);
    }

    static void viewportCreate() {
        v.create(0, 0.0f, 0.0f, 1.0f, 1.0f);
    }

    static void viewportDestroy() {
        v.destroy();
    }

    static void viewportActivate() {
        v.activate(3);
    }

    static void viewportDeactivate() {
        v.deactivate();
    }

    static float viewportAspect() {
        return v.getAspect();
    }

    static float viewportWidth() {
        return v.getWidth();
    }

    static float viewportHeight() {
        return v.getHeight();
    }

    static Object viewportUnproject() {
        return v.unproject(new Vector3());
    }

    static void textCreate() {
        x.create(0, rr, 0.5f, 0.5f);
    }

    static void textColor() {
        x.changeColor(-1);
    }

    static void textAlign() {
        x.changeAlign(1);
    }

    static void textUpdate() {
        x.update();
    }

    static float textWidth() {
        return Text.getWidthPixels("abc", rr);
    }

    static Object cursorPicked() {
        return m.getPickedPos();
    }

    static Object cursorPos() {
        return m.getPos();
    }
}
