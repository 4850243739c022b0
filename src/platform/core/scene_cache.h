#pragma once
// A lookup over the scene's objects kept between calls (which camera is main). The scene
// manager drops every cache registered with it once the old scene's objects are gone, before
// the new scene's are built, so no cache ever names an object of a scene that went.
namespace sh {

class SceneCache {
public:
    virtual void invalidate() = 0;

protected:
    ~SceneCache() = default;
};

}  // namespace sh
