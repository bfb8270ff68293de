// A handle to a car part: its slots, wear, tear and looks.
public class Part extends GameRef {
    native int getSlots();
    native int getSlotID(int index);
    native int getSlotIndex(int id);
    native Part partOnSlot(int id);
    native int slotIDOnSlot(int id);
    native String getSlotDamage(int index);
    native void setSlotDamage(int index, String pose);
    native Part getCar();
    native float getWear();
    native float setWear(float wear);
    native float getTear();
    native float setTear(float tear);
    native void disableSlot(int id, int mode);
    native int getTexture();
    native int setTexture(int id);
    native int getMesh();
    native int setMesh(int id);
    native int getLogo();
}
