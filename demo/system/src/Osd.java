// An on-screen display: the hotkeys created for it are polled only while
// Input.checkHotkeys is given it.
public class Osd extends Object {
    Osd() {}
}
