#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A surface look: a colour and named texture offsets ("_MainTex").
class Material {
  public:
    explicit Material(std::string name = "", Color color = {})
        : name(std::move(name)), color(color) {}
    void SetTextureOffset(const std::string& property, Vector2 offset) {
        offsets[property] = offset;
    }
    // The property's offset itself, for a caller that sets it every frame: it lives as long
    // as the material. Taking it sets the offset (to zero if it had none).
    Vector2& TextureOffset(const std::string& property) { return offsets[property]; }
    Vector2 GetTextureOffset(const std::string& property) const {
        auto it = offsets.find(property);
        return it == offsets.end() ? Vector2{} : it->second;
    }
    // A front end draws a visible texture only where an offset was ever set.
    bool HasTextureOffset(const std::string& property) const {
        return offsets.count(property) != 0;
    }

    std::string name;
    Color color;

  private:
    std::map<std::string, Vector2> offsets;
};

using MaterialRef = std::shared_ptr<Material>;

// Shapes in the object's local space, before its scale: Cube 1x1x1 about the origin;
// Quad 1x1 in the XY plane, seen from both sides; Cylinder radius 0.5 and height 2 along Y;
// Note a banknote lying flat, 1 wide (X), 0.5 deep (Z) and 0.04 thick.
enum class MeshShape { Cube, Quad, Cylinder, Note };

// Draws a mesh of the object with one material per slot.
class Renderer : public Component {
  public:
    explicit Renderer(std::vector<MaterialRef> slots = {}, MeshShape shape = MeshShape::Cube)
        : materials(std::move(slots)), shape(shape) {}
    MaterialRef material() const { return materials.empty() ? nullptr : materials[0]; }
    void SetMaterial(MaterialRef m) {
        if (materials.empty())
            materials.push_back(std::move(m));
        else
            materials[0] = std::move(m);
    }

    std::vector<MaterialRef> materials;
    MeshShape shape;
    bool visible = true;
};

// A perspective camera; the active one (its object active) views the scene.
class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1000;
    Color background{0.1f, 0.1f, 0.12f, 1};

    // A ray from the camera through a screen point (pixels, origin bottom left).
    Ray ScreenPointToRay(Vector2 screenPoint) const;
    // Projects a world point to the screen; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    float aspect() const;
};

// A one-shot effect; the front end draws it for a moment after each Play().
class ParticleSystem : public Component {
  public:
    void Play();
    int playCount = 0;
    double lastPlayTime = -1;  // scaled time of the last Play()
};

}  // namespace engine
