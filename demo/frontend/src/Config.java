// The game's settings: the engine reads them by name, one field each, so
// every key it reads is declared here with its type.
public class Config extends GameType {
    // The data belongs to this executable build and distribution.
    int acceptBuild = 197;
    String version = "v1.22";

    // Video mode: sizes of 0 give a 640 x 480 window.
    int video_x = 0;
    int video_y = 0;
    int video_depth = 32;
    int video_windowed = 1;

    // Fog: a packed colour (a pale sky blue, 0xA8C8E8), start and end in
    // metres.
    int fog_color = 11061480;
    float fog_near = 300.0f;
    float fog_far = 3000.0f;

    // Renderer settings.
    int shadows = 0;
    int shadow_size = 512;
    float shadow_detail = 1.0f;
    float texture_detail = 1.0f;
    int texture_size = 1024;
    float object_detail = 1.0f;
    int texture_format = 0;

    // The internal camera's near plane and view range, in metres.
    float camera_int_clipplane = 0.1f;
    float camera_int_viewrange = 500.0f;

    // The external (object) camera: angle of view in degrees, the gains of
    // its turning and following, its damping along and across the follow
    // direction, the largest following force, its near plane and view range
    // in metres, whether it shows its own mesh, and one switch it keeps.
    float camera_AOV = 70.0f;
    float camera_torque = 4.0f;
    float camera_force = 4.0f;
    float camera_damping = 0.6f;
    float camera_perpdamping = 0.3f;
    float camera_max_force = 5.0f;
    float camera_ext_clipplane = 0.3f;
    float camera_ext_viewrange = 1000.0f;
    int camera_render = 0;
    int camera_nocollision = 0;

    // The pointer's speed.
    float mouseSensitivity = 1.0f;

    // Vehicle damage factors.
    float external_damage = 1.0f;
    float internal_damage = 1.0f;
    float deformation = 1.0f;

    // Physics: the world's gravity (m/s^2, downwards) once a ground is made,
    // and the friction factor of the ground's surfaces.
    float gravity = 9.81f;
    float ground_friction = 1.0f;

    // Resource budgets: vertices, bytes of textures, game objects.
    int mem_vertex_max = 131072;
    int mem_vertex_min = 32768;
    int mem_texture_max = 134217728;
    int mem_texture_min = 8388608;
    int mem_instance_max = 2048;
    int mem_instance_min = 1024;
    // Whether loading a game object through a script handle loads its
    // children with it.
    int ground_precache = 0;

    // Players: the debug overlay's line selectors (one per byte, line 1 the
    // lowest), the damage factor of what a player drives, and the dead zone
    // of the pads' default bindings.
    int player_display = 0;
    float player_damage_multiplier = 1.0f;
    float controller_deadzone = 0.1f;

    Config(int id) {
        super(id);
    }
}
