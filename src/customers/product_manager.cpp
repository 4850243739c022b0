#include "customers/product_manager.h"

namespace sh {

void ProductManager::fields(FieldVisitor& f) {
    f("price", price);
    f("totalIngredients", totalIngredients);
    f("ingredientsIDs", ingredientsIDs);
}

void ProductManager::validate(Validation& v) {
    if (totalIngredients < 0 || totalIngredients > static_cast<int>(ingredientsIDs.size()))
        v.fail("totalIngredients", "is " + std::to_string(totalIngredients) + " but ingredientsIDs holds " +
                                       std::to_string(ingredientsIDs.size()) + " ids");
}

bool ProductManager::readTemplate(const Template& t, ProductManager& out) {
    // The loader has already checked the template's field types when it first read it.
    const nlohmann::json& root = t.root;
    if (!root.contains("components") || !root["components"].is_array()) return false;
    for (const nlohmann::json& c : root["components"]) {
        if (c.value("type", std::string()) != kTypeName) continue;
        if (c.contains("fields")) {
            const nlohmann::json& fl = c["fields"];
            out.price = fl.value("price", out.price);
            out.totalIngredients = fl.value("totalIngredients", out.totalIngredients);
            if (fl.contains("ingredientsIDs")) out.ingredientsIDs = fl["ingredientsIDs"].get<std::vector<int>>();
        }
        return true;
    }
    return false;
}

std::string ProductManager::productName(const Template& t) {
    return t.root.is_object() ? t.root.value("name", t.name) : t.name;
}

SH_REGISTER_COMPONENT(ProductManager);

}  // namespace sh
