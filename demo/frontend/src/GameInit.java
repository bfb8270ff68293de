// The first game object of a run. It joins the control and animate passes
// and tells the script log about each pass it gets.
public class GameInit extends GameType {
    int frames = 0;

    GameInit(int id) {
        super(id);
        System.log("GameInit: started");
    }

    int getInfo(int code) {
        if (code == 8 || code == 28) {
            return 1;
        }
        return 0;
    }

    void control(float dt) {
        System.log("GameInit: control");
    }

    void animate() {
        frames++;
        System.log("GameInit: animate " + frames);
    }
}
