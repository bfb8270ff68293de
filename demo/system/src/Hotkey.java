// A hotkey: Input.createHotkey files the object with a control, and the
// target object's handleEvent receives it when the control is pressed.
public class Hotkey extends Object {
    Hotkey() {}
}
