// The demo game: it builds the city, opens the main menu over it and runs
// what the menu picks. Keys: Up and Down move the menu's highlight, Return
// takes it, Escape goes back to the menu (and quits from it), F12 saves the
// screen as "shot.tga". Left alone on the menu for menuFrames frames, the
// game takes the highlighted entry itself, so a run without a player shows
// the city too. Progress goes to the script log: the mode started, the
// crossings passed, every hundredth frame drawn.
public class Demo extends GameType {
    // Keyboard controls of the hotkeys.
    static int KEY_ESCAPE = 1;
    static int KEY_RETURN = 28;
    static int KEY_F12 = 88;
    static int KEY_UP = 200;
    static int KEY_DOWN = 208;

    // Settings a variant may change in its constructor: how many frames the
    // menu waits for a player, and the frame to save as "shot.tga" (0 for
    // none).
    int menuFrames = 180;
    int shotFrame = 0;

    int frontend;
    int frames = 0;
    float modeStart = 0.0f;
    int menuOpened = 0;
    Menu menu;
    Tour tour;
    Viewport viewport;
    Camera camera;
    RenderRef eye;
    Hotkey up;
    Hotkey down;
    Hotkey enter;
    Hotkey back;
    Hotkey shot;
    GameRef self;
    Osd anyDisplay;

    Demo(int id) {
        super(id);
        System.log("GameInit: started");
        frontend = System.openLib("frontend.rpk");
        if (City.build() == 0) {
            System.log("GameInit: no city.rpk");
            System.exit();
            return;
        }
        viewport = new Viewport();
        viewport.create(0, 0.0f, 0.0f, 1.0f, 1.0f);
        viewport.activate(0);
        // The camera's render instance, below the city's root; eye moves it.
        ResourceRef under = new ResourceRef();
        under.set(City.root.id());
        camera = new Camera();
        camera.create(under, viewport, 0, 70.0f, 1.0f, 4000.0f, 0.0f, 1.0f, 0);
        eye = new RenderRef();
        eye.set(camera.id());
        self = new GameRef();
        self.set(id());
        up = hotkey(KEY_UP);
        down = hotkey(KEY_DOWN);
        enter = hotkey(KEY_RETURN);
        back = hotkey(KEY_ESCAPE);
        shot = hotkey(KEY_F12);
        openMenu();
    }

    // A hotkey of a keyboard control (flags 2), sent to this object on any
    // display.
    Hotkey hotkey(int control) {
        Hotkey key = new Hotkey();
        Input.createHotkey(control, 2, key, self, anyDisplay);
        return key;
    }

    int getInfo(int code) {
        if (code == 28) {
            return 1;
        }
        return 0;
    }

    void openMenu() {
        tour = null;
        menu = new Menu(City.root, frontend);
        // Over the menu, the city seen from the south.
        eye.setMatrix(new Vector3(50.0f, 8.0f, 12.0f), new Ypr(new Vector3(0.0f, -0.15f, -1.0f)));
        modeStart = System.simTime();
        menuOpened = frames;
        System.log("GameInit: menu");
    }

    // Runs the menu entry of that index (Menu.DRIVE or Menu.QUIT).
    void take(int choice) {
        menu.close();
        menu = null;
        modeStart = System.simTime();
        if (choice == Menu.QUIT) {
            System.log("GameInit: Quit");
            System.exit();
            return;
        }
        System.log("GameInit: Drive started");
        tour = new Tour();
    }

    void handleEvent(Hotkey key) {
        if (key == shot) {
            System.printScreen("shot.tga");
        } else if (menu != null) {
            if (key == up) {
                menu.move(-1);
            } else if (key == down) {
                menu.move(1);
            } else if (key == enter) {
                take(menu.choice());
            } else if (key == back) {
                take(Menu.QUIT);
            }
        } else if (key == back) {
            openMenu();
        }
    }

    void animate() {
        frames++;
        Input.checkHotkeys(self, anyDisplay);
        float now = System.simTime() - modeStart;
        if (menu != null && frames - menuOpened >= menuFrames) {
            take(menu.choice());
        } else if (tour != null) {
            tour.move(eye, now);
        }
        if (frames == shotFrame) {
            System.printScreen("shot.tga");
            System.log("GameInit: shot.tga at frame " + frames);
        }
        if (frames % 100 == 0) {
            System.log("GameInit: frames drawn " + frames);
        }
    }
}
