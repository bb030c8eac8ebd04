/*
 * Expresses a source position in a reference space and copies local angles each frame; either half
 * is skipped while its references are empty.
 */
#include "game/vehicles/WheelMimic.h"

#include "engine/core/Transform.h"

void WheelMimic::Update() {
  engine::Transform* self = transform();
  if (engine::Transform* source = posSourceTransform.get(); source && posSourceRelative)
    self->SetLocalPosition(posSourceRelative->InverseTransformPoint(source->position()));
  if (engine::Transform* rotation = rotationSourceTransform.get())
    self->SetLocalEulerAngles(rotation->localEulerAngles());
}
