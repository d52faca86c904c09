#pragma once
// Keeps the label on this object shown exactly while the image on its parent is: for captions
// of panel buttons whose image the game switches on and off.

#include "platform/scene/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace td {

class ShowWith : public Behaviour<ShowWith> {
 public:
  TD_COMPONENT(ShowWith)

  void LateUpdate() override {
    Transform* parent = transform().parent();
    Image* image = parent ? parent->gameObject().GetComponent<Image>() : nullptr;
    Text* label = GetComponent<Text>();
    if (image && label) label->SetEnabled(image->enabled());
  }
};

}  // namespace td
