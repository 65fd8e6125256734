/*
 * Answers questions about a scene by walking its active nodes from the root: which light is the
 * main one, and which box colliders a ray meets. An inactive node ends the walk for its subtree,
 * so nothing below it is found. Global shader values live in maps by name, and reading an absent
 * name gives zero or null without adding an entry.
 */
#include "platform/gfx/scene.h"

#include <algorithm>

#include "platform/gfx/texture.h"

namespace velmo::platform::gfx {

Scene::Scene(std::shared_ptr<const ShaderLibrary> shaders) : shaders(std::move(shaders)) {
    // A null library is replaced by a default one, so Shaders() can dereference the pointer
    // without a check.
    if (!this->shaders) this->shaders = std::make_shared<ShaderLibrary>();
    // Node's constructor is private and open to Scene as a friend; std::make_unique could not
    // reach it.
    root.reset(new Node(*this, nullptr, "Scene"));
}

Scene::~Scene() = default;

void Scene::SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> value) {
    globalTextures[name] = std::move(value);
}

float Scene::GetGlobalFloat(const std::string& name) const {
    auto it = globalFloats.find(name);
    return it == globalFloats.end() ? 0.0f : it->second;
}

Vec4 Scene::GetGlobalVector(const std::string& name) const {
    auto it = globalVectors.find(name);
    return it == globalVectors.end() ? Vec4{0} : it->second;
}

std::shared_ptr<Texture> Scene::GetGlobalTexture(const std::string& name) const {
    auto it = globalTextures.find(name);
    return it == globalTextures.end() ? nullptr : it->second;
}

DirectionalLight* Scene::MainLight() const {
    DirectionalLight* found = nullptr;
    ForEachActive([&](const Node& node) {
        // The walk has no early exit, so once a light is found the remaining visits return at once
        // and the first one in parent-first order wins.
        if (found) return;
        if (auto* light = node.GetComponent<DirectionalLight>(); light && light->Enabled) found = light;
    });
    return found;
}

std::vector<RaycastHit> Scene::RaycastAll(const Ray& ray, float maxDistance) const {
    std::vector<RaycastHit> hits;
    ForEachActive([&](const Node& node) {
        for (const auto& component : node.Components()) {
            auto* box = dynamic_cast<BoxCollider*>(component.get());
            if (!box || !box->Enabled) continue;
            if (auto distance = box->Intersect(ray); distance && *distance <= maxDistance)
                hits.push_back({box, *distance, ray.At(*distance)});
        }
    });
    // The stable sort keeps walk order for equal distances, so two boxes both hit at 4.0 come back
    // in the same order each time and Raycast's pick is repeatable.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.Distance < b.Distance; });
    return hits;
}

std::optional<RaycastHit> Scene::Raycast(const Ray& ray, float maxDistance) const {
    auto hits = RaycastAll(ray, maxDistance);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

}  // namespace velmo::platform::gfx
