// A handle to a game object.
public class GameRef extends ResourceRef {
    // A game object of the type under the parent, made from the parameters
    // (for most types "x,y,z,yaw,pitch,roll") and named alias; this handle
    // is bound to it, and its script half (or null) is the result.
    native GameType create(GameRef parent, int type, String params, String alias);
    native void setWater(float level, float density, float drag);
    native int getFlags();
    native void setFlags(int flags);
    native void clearFlags(int flags);
    native Vector3 getPos();
    native Ypr getOri();
    native Vector3 getVel();
    native int getInfo(int code, int argument);
    native void queueEvent(ResourceRef sender, int code, String text);
    native void setParent(ResourceRef parent);
    native void setPos(Vector3 position);
    native void setMatrix(Vector3 position, Ypr orientation);
    native int isScripted();
    native Object getScriptInstance();
    native int addTrafficCar(GameRef type, Vector3 position);
    native void remTrafficCar(int car);
    native int addTrafficN(GameRef type, int count, float near, float far, float speed);
    native void delTraffic();
    native void setTrafficCarBehaviour(int car, int behaviour);
    native void haltTraffic(Vector3 position, float radius);
    native Vector3 getNearestCross(Vector3 position, float radius);
    native Vector3 getStartDirection(Vector3 position, Vector3 direction);
    native void setPedestrianDensityN(float density);
    native void addPedestrianType(GameRef type);
    native void removePedestrianType(GameRef type);
    native float pedestrianDistance(Vector3 position, int kind);
    native void setActiveCollision();
}
