// The main menu: a column of buttons (button objects of "frontend.rpk"
// entry 43) hanging in front of the menu camera, each with its label drawn
// in the game's font (entry 35). Only what works is offered: "Drive" tours
// the city with a free camera until the cars arrive, "Quit" ends the game.
public class Menu {
    static int BUTTON = 43;
    static int FONT = 35;
    static int WHITE = 0xFFFFFFFF;
    static int YELLOW = 0xFFFFD040;
    static int CENTRED = 1;
    // The entries' indices.
    static int DRIVE = 0;
    static int QUIT = 1;

    String[] names;
    GameRef[] buttons;
    Text[] labels;
    int selected;

    // The menu's entries as buttons under the parent; the first is selected.
    Menu(GameRef parent, int frontend) {
        names = new String[2];
        names[DRIVE] = "Drive";
        names[QUIT] = "Quit";
        buttons = new GameRef[names.length];
        labels = new Text[names.length];
        ResourceRef font = new ResourceRef();
        font.set((frontend << 16) | FONT);
        for (int i = 0; i < names.length; i++) {
            int y = 7 - i;
            buttons[i] = new GameRef();
            buttons[i].create(parent, (frontend << 16) | BUTTON, "50," + y + ",-0.2,0,0,0", names[i]);
            Text label = new Text();
            label.renderinst = new RenderRef();
            label.create(parent.id(), font, 50.0f, y);
            label.changeAlign(CENTRED);
            label.text = names[i];
            label.update();
            labels[i] = label;
        }
        select(0);
    }

    // Moves the highlight by step, wrapping round.
    void move(int step) {
        select((selected + step + names.length) % names.length);
    }

    void select(int index) {
        selected = index;
        for (int i = 0; i < labels.length; i++) {
            labels[i].changeColor(i == selected ? YELLOW : WHITE);
        }
    }

    int choice() {
        return selected;
    }

    // Takes the buttons and labels off the screen.
    void close() {
        for (int i = 0; i < labels.length; i++) {
            labels[i].renderinst.destroy();
            buttons[i].destroy();
        }
    }
}
