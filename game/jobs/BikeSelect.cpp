/*
 * Draws the garage card from the vehicle manager's roster, the player's cash and the job record.
 * Showing the screen redraws everything, and Update redraws when the active vehicle's id changes.
 * UpdateScreen writes the totals, then UpdateCard fills the figures and bars and ends in
 * ShowStatus, which picks between the play label and a requirement text. Roster lookups go through
 * RosterEntry, so an unknown id yields zeros on the card's figures instead of a bad index.
 */
#include "game/jobs/BikeSelect.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/formats/NumberFormat.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIWidget.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/ExtraTimeHandler.h"
#include "game/vehicles/VehicleHandler.h"
#include "game/vehicles/VehicleManager.h"

engine::Ref<BikeSelect> BikeSelect::self;

namespace {
using engine::Mathf;

// --- The roster, as the vehicle manager keeps it --------------------------------------------
VehicleHandler* RosterEntry(int id) {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  // The id is checked before the cast: -1 as size_t would become a huge index.
  if (!vehicles || id < 0 || id >= static_cast<int>(vehicles->sourceVehicles.size())) return nullptr;
  return vehicles->sourceVehicles[static_cast<std::size_t>(id)].get();
}

// The pointer refers into the roster entry itself, so it must not outlive that entry.
const VehicleData* RosterData(int id) {
  const VehicleHandler* entry = RosterEntry(id);
  return entry ? &entry->data : nullptr;
}

// The controller's top speed, m/s; 0 without one.
float RosterMaxSpeed(int id) {
  VehicleHandler* entry = RosterEntry(id);
  return entry ? entry->GetMaxSpeed() : 0.0f;
}

void Show(engine::SceneObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

// An empty text leaves the label's own wording alone, which is how the play label is shown without
// passing one.
void ShowLabel(engine::UILabel* label, bool shown, const std::string& text = {}) {
  if (!label) return;
  label->sceneObject()->SetActive(shown);
  if (shown && !text.empty()) label->SetText(text);
}

// A fill past its track's end would draw off the card (the fire truck carries three tanks).
void SetBar(engine::UIWidget* bar, float fraction) {
  if (!bar) return;
  bar->rightAnchor.relative = Mathf::Clamp01(fraction);
  bar->UpdateAnchors();
}
}  // namespace

void BikeSelect::Awake() {
  if (!self) self = this;
}

void BikeSelect::OnEnable() {
  GameManager* game = gm();
  // The extra-time offer is cleaned up before the screen is drawn.
  if (ExtraTimeHandler* offer = game ? game->extraTimeHandler.get() : nullptr) offer->Cleanup();
  UpdateScreen();
  if (game) game->SetIngameBikeSelectFlashState(false);
}

void BikeSelect::Update() {
  VehicleManager* vehicles = vehMan();
  // Only a new id triggers a redraw here; cash or miles that change while the same vehicle stays
  // selected appear at the next UpdateScreen.
  if (!vehicles || vehicles->ActiveVehicleId == lastCarId) return;
  lastCarId = vehicles->ActiveVehicleId;
  UpdateScreen();
}

void BikeSelect::UpdateScreen() {
  VehicleManager* vehicles = vehMan();
  if (!vehicles) return;
  if (engine::UILabel* label = MilesDrivenLabel.get()) {
    AnalyticsStore* record = settings();
    label->SetText("[FFEE00][b]" + std::to_string(CashManager::playerCash()) + "[/b][-] Cash Earned\n[sm1][FFEE00]" +
                   engine::FormatFixed(vehicles->TotalDriveDistance, 2) + "[-] miles driven[/sm1]\n[sm2][FFBB00]" +
                   std::to_string(record ? record->missionsCompleted : 0) + "[-] total jobs completed[/sm2]");
  }
  UpdateCard(vehicles->ActiveVehicleId);
}

// For bikes the bonus depends on the roster index: entry 3 gets 12 - 2 = 10 mph and entry 4 gets
// 16. At 40 m/s, entry 3 reads 89.48 + 10 = 99.48, shown as 99 MPH. An entry that is not a bike
// shows the plain converted speed.
float BikeSelect::CardTopSpeed(int i) {
  float s = RosterMaxSpeed(i) * kMph;
  const VehicleData* data = RosterData(i);
  // Motorbikes share one controller tuning; later ones read faster.
  if (data && data->isBike) s += static_cast<float>(4 * i - 2 * (i % 2));
  return s;
}

void BikeSelect::UpdateCard(int id) {
  const VehicleData* data = RosterData(id);
  BikeSelection& card = singleSelection;
  const float speed = CardTopSpeed(id);
  if (card.TopSpeedValue) card.TopSpeedValue->SetText(std::to_string(Mathf::RoundToInt(speed)) + " MPH");
  // The bar takes the unrounded speed: 99.48 / 150 fills about 66 percent.
  SetBar(card.TopSpeedInnerBar.get(), speed / kTopSpeedBarMax);
  // Capacity is a fraction for the bar, so 0.5 reads 379BHP and fills half. Above 1 the text keeps
  // growing while the bar stays full: 3 reads 2274BHP.
  const float water = data ? data->WaterCapacity : 0.0f;
  if (card.WaterCapacityValue) card.WaterCapacityValue->SetText(std::to_string(Mathf::RoundToInt(water * 758)) + "BHP");
  SetBar(card.WaterCapacityInnerBar.get(), water);
  if (card.MileageValue) card.MileageValue->SetText(engine::FormatFixed(data ? data->Mileage() : 0.0f, 2) + " mi");
  ShowStatus(id);
}

void BikeSelect::ShowStatus(int id) {
  VehicleManager* vehicles = vehMan();
  if (!vehicles) return;
  BikeSelection& card = singleSelection;
  const std::string price = std::to_string(vehicles->CashNeededVehicle(id));
  const VehicleData* data = RosterData(id);
  // Each case that reaches the shared code below must fill this, since ShowLabel skips an empty
  // text and the previous vehicle's requirement would remain.
  std::string requirement;
  const VStatus status = vehicles->GetCarStatus(id);
  switch (status) {
    case VStatus::usable:
      Show(card.UnlockOverlay.get(), true);
      Show(card.lockContainer_AllVehicles.get(), false);
      Show(card.lockContainer_Cars.get(), false);
      ShowLabel(card.priceLabel.get(), false);
      ShowLabel(card.playLabel.get(), true);
      // A usable vehicle needs no requirement text, so it leaves before the shared code that shows
      // the price label and hides the play label.
      return;
    case VStatus::canAfford:
      requirement = "[sm1]x[/sm1][33FF33]" + price + "[-]\n[b]Buy me![/b]";
      break;
    case VStatus::cannotAfford:
      requirement = "[sm1]x[/sm1][FFEE00]" + price + "[-]";
      break;
    // The card says what this vehicle still needs, so nothing of the one shown before stays.
    case VStatus::needsMiles:
      requirement = "[FFEE00]" + engine::FormatFixed(data ? data->MilageNeededToUse : 0.0f, 0) + "[-] miles needed";
      break;
    case VStatus::needsJobs:
      requirement = "[FFEE00]" + std::to_string(data ? data->JobsNeededToUse : 0) + "[-] jobs needed";
      break;
  }
  // An affordable vehicle shows its price without the lock; too little cash, miles or jobs keeps
  // the lock on.
  const bool locked = status != VStatus::canAfford;
  Show(card.UnlockOverlay.get(), true);
  Show(card.lockContainer_AllVehicles.get(), locked);
  Show(card.lockContainer_Cars.get(), false);
  ShowLabel(card.priceLabel.get(), true, requirement);
  ShowLabel(card.playLabel.get(), false);
}

bool BikeSelect::notBoughtButCanBuy(int i) {
  VehicleManager* vehicles = VehicleManager::Instance.get();
  if (!vehicles) return false;
  const int price = vehicles->CashNeededVehicle(i);
  // A price of zero or less is not an offer, so it answers false however much cash there is. Cash
  // equal to the price is enough.
  return price > 0 && CashManager::playerCash() >= price && !vehicles->GetBoughtWithInGameCash(i);
}
