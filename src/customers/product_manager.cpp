/*
 * Visits a product's price and ingredient list as fields, checks the count against the list, and
 * reads the record or the name from a template.
 */
#include "customers/product_manager.h"

#include "platform/core/scene_loader.h"
#include "platform/engine/engine.h"

namespace sh {

void ProductManager::fields(FieldVisitor& f) {
    f("price", price);
    f("totalIngredients", totalIngredients);
    f("ingredientsIDs", ingredientsIDs);
}

void ProductManager::validate(Validation& v) {
    // A count below the list's size passes: 3 with 5 ids is accepted, 4 with 3 ids is not.
    if (totalIngredients < 0 || totalIngredients > static_cast<int>(ingredientsIDs.size()))
        v.fail("totalIngredients", "is " + std::to_string(totalIngredients) + " but ingredientsIDs holds " +
                                       std::to_string(ingredientsIDs.size()) + " ids");
}

bool ProductManager::readTemplate(Engine& e, const Template& t, ProductManager& out) {
    return SceneLoader::readTemplateComponent(e, t, out);
}

// A name found in the root object is returned as a view into the template's JSON, so it must not
// outlive t.
std::string_view ProductManager::productName(const Template& t) {
    if (t.root.is_object())
        if (auto it = t.root.find("name"); it != t.root.end() && it->is_string())
            return it->get_ref<const std::string&>();
    return t.name;
}

SH_REGISTER_COMPONENT(ProductManager);

}  // namespace sh
