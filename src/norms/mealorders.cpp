#include "norms/mealorders.h"

#include "app/session.h"

namespace norms {

std::unique_ptr<MealOrders> openMealOrders(app::Session&) {
    // The readers come with the dBase reader and the database reader.
    return nullptr;
}

} // namespace norms
