/*
 * Switches menu panels through references that Start copies from the MainMenu on /Canvas; until
 * Start has filled them, the other methods have nothing to switch.
 */
#include "menu/wifiCheck.h"

#include "menu/MainMenu.h"

namespace td {

namespace {
// Null references are skipped, so a panel that was not found is left out without stopping the
// others.
void SetActive(const Ref<GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}
}  // namespace

void wifiCheck::Start() {
  if (GameObject* canvas = world().Find("/Canvas")) menux = canvas->GetComponent<MainMenu>();
  if (menux) {
    StartThings = menux->StartThings;
    Giftprep = menux->Giftprep;
    GiftConnect = menux->GiftConnect;
    NoConnect = menux->NoConnect;
    FinishedP = menux->Finishedp;
  }
  SetActive(FinishedP, false);
  SetActive(NoConnect, true);
}

void wifiCheck::GiftPrepM() {
  SetActive(StartThings, false);
  SetActive(Giftprep, true);
}

void wifiCheck::GiftConM() {
  SetActive(StartThings, false);
  SetActive(GiftConnect, true);
}

void wifiCheck::CloseConnectM() {
  SetActive(GiftConnect, false);
  SetActive(Giftprep, false);
  SetActive(StartThings, true);
}

}  // namespace td
