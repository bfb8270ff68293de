// Settings of the configuration tests. It declares no "shadows".
class Config {
    int acceptBuild = 197;
    String version = "v1.22";
    String name;
    float fog_near = 1.5f;
    float camera_int_clipplane = 0.25f;
    float camera_int_viewrange = 300.0f;
}
