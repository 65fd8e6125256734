#include "platform/gfx/material.h"

#include <atomic>

#include "common/errors.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace velmo::platform::gfx {

namespace {
std::atomic<int> liveMaterials{0};
}

Material::Material(std::shared_ptr<const Shader> shader) : shader(std::move(shader)) {
    if (!this->shader) throw ArgumentNullError("shader");
    ++liveMaterials;
}
Material::~Material() {
    --liveMaterials;
}
int Material::LiveCount() {
    return liveMaterials.load();
}

void Material::SetColor(const std::string& name, Color value) {
    vectors[name] = value;
    colorNames.insert(name);
}
void Material::SetFloat(const std::string& name, float value) {
    floats[name] = value;
}
void Material::SetVector(const std::string& name, Vec4 value) {
    vectors[name] = value;
    colorNames.erase(name);
}
void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> value) {
    textures[name] = std::move(value);
}

Color Material::GetColor(const std::string& name) const {
    return GetVector(name);
}

float Material::GetFloat(const std::string& name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

Vec4 Material::GetVector(const std::string& name) const {
    auto it = vectors.find(name);
    return it == vectors.end() ? Vec4{0} : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = textures.find(name);
    return it == textures.end() ? nullptr : it->second;
}

bool Material::HasProperty(const std::string& name) const {
    return vectors.contains(name) || floats.contains(name) || textures.contains(name);
}

void Material::EnableKeyword(const std::string& keyword) {
    keywords.insert(keyword);
}
void Material::DisableKeyword(const std::string& keyword) {
    keywords.erase(keyword);
}
bool Material::IsKeywordEnabled(const std::string& keyword) const {
    return keywords.contains(keyword);
}

}  // namespace velmo::platform::gfx
