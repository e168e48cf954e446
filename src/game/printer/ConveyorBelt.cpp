#include "game/printer/ConveyorBelt.h"

#include "engine/GameObject.h"
#include "engine/World.h"

namespace game {

namespace {
constexpr size_t BELT_SLOT = 1;
}

void ConveyorBelt::Start() {
    auto* renderer = GetComponent<engine::Renderer>();
    if (renderer && renderer->materials.size() > BELT_SLOT)
        mat = renderer->materials[BELT_SLOT];
}

void ConveyorBelt::Update() {
    // A belt whose printer never set its speed stands still instead of jumping to infinity.
    if (speed == 0)
        return;
    y += world().time().deltaTime / speed;
    if (!mat)
        return;
    if (offsetOwner != mat) {
        offsetOwner = mat;
        offset = &mat->TextureOffset("_MainTex");
    }
    *offset = {0, y};
}

}  // namespace game
