#pragma once
// Keeps the label and the image on this object shown exactly while the image on its parent is:
// for captions and backings of panel parts whose image the game switches on and off.

#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace td {

class ShowWith : public Behaviour<ShowWith> {
 public:
  TD_COMPONENT(ShowWith)

  void LateUpdate() override {
    Transform* parent = transform().parent();
    Image* image = parent ? parent->gameObject().GetComponent<Image>() : nullptr;
    if (!image) return;
    if (Text* label = GetComponent<Text>()) label->SetEnabled(image->enabled());
    if (Image* own = GetComponent<Image>()) own->SetEnabled(image->enabled());
  }
};

}  // namespace td
