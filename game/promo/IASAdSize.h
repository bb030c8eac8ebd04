#pragma once
/// The promo slot sizes. The number is also the catalogue's slot number and the record's slotInt.
enum class IASAdSize { Square = 1, Tall = 2 };

/// "Square" or "Tall" (the number as text for any other value).
const char* IASAdSizeName(IASAdSize size);
