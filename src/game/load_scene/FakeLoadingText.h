#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class Text;
}

namespace game {

// The loading scene's counting text: "Loading..." + the count so far + "/" + the total,
// both whole numbers with thousands separators, counting up to `totalMB` over `duration`
// seconds of real time and then staying at the total. Woken without its text it says so
// and does not count.
class FakeLoadingText : public engine::Component {
  public:
    engine::Text* _tmp = nullptr;
    float totalMB = 0;
    float duration = 0;

    void Awake() override;
    void Start() override;
    static std::string LoadingText(float shown, float total);

  private:
    engine::Routine Count();

    bool wired = true;
};

}  // namespace game
