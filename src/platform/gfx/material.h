#pragma once
// A material: a shader and named values for it (colours, floats, vectors, textures) plus keywords.
// Property names are the shader's uniform names ("_BaseColor", "_Smoothness", ...). A value that the
// shader does not declare is kept and ignored when drawing. Shared (std::shared_ptr); renderers hold
// their material weakly through the object that owns it, so destroying a material means letting it go.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/gfx/gfx_math.h"

namespace velmo::platform::gfx {

class Shader;
class Texture;

class Material {
public:
    // Throws ArgumentNullError("shader") without a shader.
    explicit Material(std::shared_ptr<const Shader> shader);
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    std::string Name;
    // Materials are drawn instanced when true (kept for parity; the renderer batches by material).
    bool EnableInstancing = false;

    const std::shared_ptr<const Shader>& GetShader() const { return shader; }

    void SetColor(const std::string& name, Color value);
    void SetFloat(const std::string& name, float value);
    void SetVector(const std::string& name, Vec4 value);
    void SetTexture(const std::string& name, std::shared_ptr<Texture> value);
    // Zero / none when not set.
    Color GetColor(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    Vec4 GetVector(const std::string& name) const;
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    const std::set<std::string>& Keywords() const { return keywords; }

    // Colours and vectors share one table (a colour is stored as its four channels). Colours are
    // given in sRGB and converted to linear for shading; vectors are used as they are.
    bool IsColor(const std::string& name) const { return colorNames.contains(name); }
    const std::map<std::string, Vec4>& Vectors() const { return vectors; }
    const std::map<std::string, float>& Floats() const { return floats; }
    const std::map<std::string, std::shared_ptr<Texture>>& Textures() const { return textures; }

    // Grows whenever a value, texture or keyword changes (setting the value it already has changes
    // nothing) and is never shared by two materials of one process, so a renderer that keeps a
    // picture of the material can tell whether it still holds.
    std::uint64_t Version() const { return version; }

    // Materials alive in this process (for leak checks).
    static int LiveCount();

private:
    void Changed();

    std::shared_ptr<const Shader> shader;
    std::map<std::string, Vec4> vectors;
    std::map<std::string, float> floats;
    std::map<std::string, std::shared_ptr<Texture>> textures;
    std::set<std::string> keywords;
    std::set<std::string> colorNames;
    std::uint64_t version = 0;
};

}  // namespace velmo::platform::gfx
