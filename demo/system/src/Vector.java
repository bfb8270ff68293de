// A growable list of objects: the first elementCount slots of elementData.
public class Vector extends Object {
    Object[] elementData;
    int elementCount;

    Vector() {
        elementData = new Object[8];
        elementCount = 0;
    }

    int size() {
        return elementCount;
    }

    Object elementAt(int index) {
        return elementData[index];
    }

    void addElement(Object element) {
        if (elementCount == elementData.length) {
            Object[] larger = new Object[elementCount * 2];
            System.arraycopy(elementData, 0, larger, 0, elementCount);
            elementData = larger;
        }
        elementData[elementCount] = element;
        elementCount++;
    }

    void removeAllElements() {
        for (int i = 0; i < elementCount; i++) {
            elementData[i] = null;
        }
        elementCount = 0;
    }
}
