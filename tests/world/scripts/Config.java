// Settings of the configuration tests. It declares no "shadows".
class Config {
    int acceptBuild = 197;
    String version = "v1.22";
    String name;
    float fog_near = 1.5f;
    float gravity = 9.81f;
    float ground_friction = 1.0f;
    int player_display;
    float player_damage_multiplier;
    float controller_deadzone;
    float camera_int_clipplane = 0.25f;
    float camera_int_viewrange = 300.0f;
    float camera_AOV = 60.0f;
    float camera_torque = 2.0f;
    float camera_force = 3.0f;
    float camera_damping = 1.5f;
    float camera_perpdamping = 0.5f;
    float camera_max_force;
    float camera_ext_clipplane = 0.5f;
    float camera_ext_viewrange = 800.0f;
    int camera_render;
    int camera_nocollision = 1;
    float mouseSensitivity = 0.5f;
}
