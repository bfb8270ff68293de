// A handle to a camera: a render instance of a camera type made at run time.
public class Camera extends ResourceRef {
    native void create(ResourceRef target, Viewport viewport, int order, float aov, float near,
                       float far, float lodBias, float lodAmplitude, int occlusion);
    native void destroy();
    native float getLoadDetail();
}
