#pragma once
/// The promo slot sizes; the framework names them when it refreshes the promo widgets.
enum class IASAdSize { Square, Tall };
