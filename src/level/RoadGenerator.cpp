/*
 * Fills the track in one pass over the slots, running from z = 0 toward negative z. Start picks a
 * template and an offset by slot index, and Place instantiates it and records it under that index.
 */
#include "level/RoadGenerator.h"

#include "engine/render/MeshRenderer.h"

namespace td {

void RoadGenerator::Start() {
  yollar.assign(static_cast<size_t>(yolSayisi > 0 ? yolSayisi : 0), Ref<GameObject>());
  // Measured before the loop because each later z is a multiple of it; with no template or mesh it
  // stays 0 and the pieces pile up near the origin.
  if (GameObject* plain = yolTemplate.get())
    if (auto* mesh = plain->GetComponent<MeshRenderer>())
      yolUzunluk = mesh->meshBounds().size.z * plain->transform().localScale().z + 1.57f;
  if (yolSayisi == 0) return;
  for (int i = 0; i < yolSayisi; ++i) {
    const float along = static_cast<float>(-i) * yolUzunluk;
    // The first match wins, so a single slot gets the start piece, not the end piece.
    if (i == 0)
      Place(i, yolStartTemplate, -5.0f);
    else if (i == yolSayisi - 1)
      Place(i, yolEndTemplate, along - 3.6f);
    else if (isFallPart && i == fallpart)
      Place(i, yolHalfTemplate, along - 0.72f);
    else if (isFallPart && i == fallpart + 1)
      continue;
    else if (isFallPart2 && i == fallpart2)
      Place(i, yolHalfTemplate, along - 0.72f);
    else if (isFallPart2 && i == fallpart2 + 1)
      continue;
    else
      Place(i, yolTemplate, along - 5.0f);
  }
}

void RoadGenerator::Place(int slot, const Ref<GameObject>& original, float z) {
  GameObject* source = original.get();
  if (!source) return;
  GameObject& piece = world().Instantiate(*source, {0, 0, z}, Quaternion::identity());
  if (GameObject* parent = RoadOrigi.get()) piece.transform().SetParent(&parent->transform(), true);
  yollar[static_cast<size_t>(slot)] = piece;
}

}  // namespace td
