/*
 * Stores a material's values in maps by name and gives the material a new version number whenever
 * a setter or keyword call really changes something. Setters compare with the stored entry first,
 * so repeating a value leaves the version alone and cached pictures of the material stay valid.
 * Colours and vectors share one map, with a separate name set recording which entries were given
 * as colours. The live count and version counter are atomics shared by the whole process.
 */
#include "platform/gfx/material.h"

#include <atomic>

#include "common/errors.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace velmo::platform::gfx {

namespace {
std::atomic<int> liveMaterials{0};
std::atomic<std::uint64_t> nextMaterialVersion{0};
}  // namespace

Material::Material(std::shared_ptr<const Shader> shader) : shader(std::move(shader)) {
    // The parameter has been moved from, so the member is what gets tested. Throwing before the
    // increment keeps the live count balanced, since no destructor runs for a failed constructor.
    if (!this->shader) throw ArgumentNullError("shader");
    ++liveMaterials;
    Changed();
}
Material::~Material() {
    --liveMaterials;
}
int Material::LiveCount() {
    return liveMaterials.load();
}

void Material::Changed() {
    // fetch_add returns the old value, so the first material built gets version 1 and the next
    // change to any material gets 2.
    version = nextMaterialVersion.fetch_add(1) + 1;
}

void Material::SetColor(const std::string& name, Color value) {
    auto it = vectors.find(name);
    // The name must already be tagged as a colour too: the same four numbers set earlier through
    // SetVector would shade differently, so retagging counts as a change.
    if (it != vectors.end() && it->second == value && colorNames.contains(name)) return;
    vectors[name] = value;
    colorNames.insert(name);
    Changed();
}
void Material::SetFloat(const std::string& name, float value) {
    auto it = floats.find(name);
    if (it != floats.end() && it->second == value) return;
    floats[name] = value;
    Changed();
}
void Material::SetVector(const std::string& name, Vec4 value) {
    auto it = vectors.find(name);
    if (it != vectors.end() && it->second == value && !colorNames.contains(name)) return;
    vectors[name] = value;
    colorNames.erase(name);
    Changed();
}
void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> value) {
    auto it = textures.find(name);
    // Setting null on an absent name still stores an entry, after which HasProperty answers true.
    if (it != textures.end() && it->second == value) return;
    textures[name] = std::move(value);
    Changed();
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
    if (keywords.insert(keyword).second) Changed();
}
void Material::DisableKeyword(const std::string& keyword) {
    if (keywords.erase(keyword) > 0) Changed();
}
bool Material::IsKeywordEnabled(const std::string& keyword) const {
    return keywords.contains(keyword);
}

}  // namespace velmo::platform::gfx
