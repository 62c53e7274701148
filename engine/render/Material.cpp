/*
 * Holds a fixed table of shaders and builds materials from it. The constructor copies a shader's
 * defaults into three maps, one per property type, and from then on the map keys decide what can
 * be read or set: setters change existing entries and refuse other names. Loading goes from file
 * text to JSON to a default material, whose values are then overwritten key by key, with each
 * property checked against the table first. Successful setter calls raise the version counter.
 */
#include "engine/render/Material.h"

#include <sstream>

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {

namespace {

using P = MaterialPropertyType;

struct ShaderDecl {
    std::string name;
    BlendMode blend;
    std::vector<MaterialProperty> props;
};

// Built on the first call and never changed after, so pointers into it, such as those from
// FindShader and ShaderProperties, stay valid while the program runs. Texture entries carry no
// default image; their slots start out null.
const std::vector<ShaderDecl>& Shaders() {
    static const std::vector<ShaderDecl> shaders = {
        {"Standard",
         BlendMode::Opaque,
         {{"_Color", P::Color, Color::white()},
          {"_MainTex", P::Texture, {}},
          {"_BumpMap", P::Texture, {}},
          {"_BumpScale", P::Float, {}, 1.0f},
          {"_Glossiness", P::Float, {}, 0.5f},
          {"_EmissionColor", P::Color, Color::black()},
          {"_RimColor", P::Color, Color::clear()},
          {"_RimPower", P::Float, {}, 3.0f}}},
        {"Unlit", BlendMode::Opaque, {{"_Color", P::Color, Color::white()}, {"_MainTex", P::Texture, {}}}},
        {"Particles",
         BlendMode::Additive,
         {{"_TintColor", P::Color, Color(0.5f, 0.5f, 0.5f, 0.5f)}, {"_MainTex", P::Texture, {}}}},
    };
    return shaders;
}

// Exact, case-sensitive match; nullptr for an unknown name, which the constructor, FromJson and
// ShaderProperties each handle in their own way.
const ShaderDecl* FindShader(const std::string& name) {
    for (auto& s : Shaders())
        if (s.name == name) return &s;
    return nullptr;
}

const char* TypeWord(P t) {
    switch (t) {
        case P::Color:
            return "colour";
        case P::Texture:
            return "texture";
        case P::Float:
            return "float";
    }
    return "?";
}

}  // namespace

Material::Material(const std::string& shader) {
    const ShaderDecl* s = FindShader(shader);
    if (!s) {
        Debug::LogWarning("Material: unknown shader '" + shader + "', using Standard");
        s = FindShader("Standard");
    }
    // Stores the name of the shader found, not the one asked for. After a fallback this is
    // "Standard", so later lookups of shader_ cannot return null, and Declared and HasProperty use
    // the result unchecked.
    shader_ = s->name;
    blend = s->blend;
    renderQueue = blend == BlendMode::Opaque ? 2000 : 3000;
    // Every declared property gets a map entry here, even a texture with no image, because the
    // setters treat a missing key as undeclared.
    for (auto& p : s->props) {
        if (p.type == P::Color)
            colors_[p.name] = p.colorDefault;
        else if (p.type == P::Float)
            floats_[p.name] = p.floatDefault;
        else
            textures_[p.name] = TexSlot{};
    }
}

// The constructor first fills in the shader's defaults, then everything is overwritten from the
// source. The maps are copied, so later changes to one material do not show on the other, but the
// textures themselves stay shared. The version is not carried over: the copy starts at 1.
std::shared_ptr<Material> Material::Instantiate(const Material& source) {
    auto m = std::make_shared<Material>(source.shader_);
    m->blend = source.blend;
    m->renderQueue = source.renderQueue;
    m->doubleSided = source.doubleSided;
    m->colors_ = source.colors_;
    m->textures_ = source.textures_;
    m->floats_ = source.floats_;
    m->path = source.path;
    m->SetName(source.name() + " (Instance)");
    return m;
}

const std::vector<MaterialProperty>* Material::ShaderProperties(const std::string& shader) {
    const ShaderDecl* s = FindShader(shader);
    return s ? &s->props : nullptr;
}

std::vector<std::string> Material::ShaderNames() {
    std::vector<std::string> out;
    for (auto& s : Shaders()) out.push_back(s.name);
    return out;
}

// Both name and type must match, so asking for "_Color" as a float gives nullptr. FromJson pairs
// this with HasProperty to tell a wrong type from an unknown name.
const MaterialProperty* Material::Declared(const std::string& name, MaterialPropertyType type) const {
    const ShaderDecl* s = FindShader(shader_);
    for (auto& p : s->props)
        if (p.name == name && p.type == type) return &p;
    return nullptr;
}

bool Material::HasProperty(const std::string& name) const {
    for (auto& p : FindShader(shader_)->props)
        if (p.name == name) return true;
    return false;
}

Color Material::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::white() : it->second;
}

void Material::SetColor(const std::string& name, Color c) {
    auto it = colors_.find(name);
    if (it == colors_.end()) {
        Debug::LogWarning("Material '" + this->name() + "' (" + shader_ + ") has no colour '" + name + "'");
        return;
    }
    // The version goes up even when the new value equals the old one.
    it->second = c;
    ++version_;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> t) {
    auto it = textures_.find(name);
    if (it == textures_.end()) {
        Debug::LogWarning("Material '" + this->name() + "' (" + shader_ + ") has no texture '" + name + "'");
        return;
    }
    it->second.texture = std::move(t);
    ++version_;
}

Vector2 Material::GetTextureScale(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vector2{1, 1} : it->second.scale;
}

Vector2 Material::GetTextureOffset(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vector2{} : it->second.offset;
}

// An undeclared name is ignored without a log line, unlike in SetTexture.
void Material::SetTextureScale(const std::string& name, Vector2 scale) {
    auto it = textures_.find(name);
    if (it == textures_.end()) return;
    it->second.scale = scale;
    ++version_;
}

void Material::SetTextureOffset(const std::string& name, Vector2 offset) {
    auto it = textures_.find(name);
    if (it == textures_.end()) return;
    it->second.offset = offset;
    ++version_;
}

float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(const std::string& name, float v) {
    auto it = floats_.find(name);
    if (it == floats_.end()) {
        Debug::LogWarning("Material '" + this->name() + "' (" + shader_ + ") has no float '" + name + "'");
        return;
    }
    it->second = v;
    ++version_;
}

std::shared_ptr<Material> Material::FromJson(const Json& j) {
    if (!j.is_object()) throw LoadError("expected a material object {\"shader\": ..., ...}");
    std::string shader = "Standard";
    // The shader is settled before the main loop, wherever its key stands in the file, since it
    // decides the defaults and which properties are allowed. An unknown name throws here, so the
    // constructor's fallback to Standard is not reached.
    if (auto it = j.find("shader"); it != j.end()) {
        if (!it->is_string()) throw LoadError("field 'shader': expected a string");
        shader = it->get<std::string>();
        if (!FindShader(shader)) {
            std::string names;
            for (auto& n : ShaderNames()) names += (names.empty() ? "" : ", ") + n;
            throw LoadError("field 'shader': unknown shader '" + shader + "' (known: " + names + ")");
        }
    }
    auto m = std::make_shared<Material>(shader);
    bool queueGiven = false;
    LoadContext ctx;
    // Must run before each colors_[...], floats_[...] or textures_[...] below: operator[] would
    // add an undeclared key, and the getters and setters would then accept it.
    auto check = [&](const std::string& prop, P type, const char* field) {
        const MaterialProperty* d = m->Declared(prop, type);
        if (d) return;
        std::string msg = std::string("field '") + field + "': ";
        if (m->HasProperty(prop))
            msg += "'" + prop + "' is not a " + TypeWord(type) + " property of shader " + shader;
        else
            msg += "unknown property '" + prop + "' for shader " + shader;
        throw LoadError(msg);
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        try {
            if (key == "shader") {
                continue;
            } else if (key == "blend") {
                if (!v.is_string()) throw LoadError("expected \"Opaque\", \"Transparent\" or \"Additive\"");
                std::string b = v.get<std::string>();
                if (b == "Opaque")
                    m->blend = BlendMode::Opaque;
                else if (b == "Transparent")
                    m->blend = BlendMode::Transparent;
                else if (b == "Additive")
                    m->blend = BlendMode::Additive;
                else
                    throw LoadError("expected \"Opaque\", \"Transparent\" or \"Additive\", not \"" + b +
                                    "\"");
            } else if (key == "renderQueue") {
                FieldCodec<int>::Read(v, m->renderQueue, ctx);
                queueGiven = true;
            } else if (key == "doubleSided") {
                FieldCodec<bool>::Read(v, m->doubleSided, ctx);
            } else if (key == "color") {
                check("_Color", P::Color, "color");
                // Writes the same entry as "_Color" inside "colors"; if a file gives both, the one
                // visited last wins.
                FieldCodec<Color>::Read(v, m->colors_["_Color"], ctx);
            } else if (key == "colors" || key == "textures" || key == "floats") {
                if (!v.is_object()) throw LoadError("expected an object of properties by name");
                for (auto p = v.begin(); p != v.end(); ++p) {
                    const std::string& prop = p.key();
                    try {
                        if (key == "colors") {
                            check(prop, P::Color, "colors");
                            FieldCodec<Color>::Read(p.value(), m->colors_[prop], ctx);
                        } else if (key == "floats") {
                            check(prop, P::Float, "floats");
                            FieldCodec<float>::Read(p.value(), m->floats_[prop], ctx);
                        } else {
                            check(prop, P::Texture, "textures");
                            // Sets only the image; scale and offset keep their defaults of 1 and
                            // 0.
                            FieldCodec<std::shared_ptr<Texture>>::Read(p.value(), m->textures_[prop].texture,
                                                                       ctx);
                        }
                    } catch (const LoadError& e) {
                        std::string what = e.what();
                        // Messages from check already name the field and pass through unchanged.
                        // Others gain the property here and the field in the outer handler, giving
                        // "field 'floats': property '_BumpScale': ..." for a bad number.
                        if (what.rfind("field '", 0) == 0) throw;
                        throw LoadError("property '" + prop + "': " + what);
                    }
                }
            } else {
                throw LoadError("unknown field '" + key + "'");
            }
        } catch (const LoadError& e) {
            std::string what = e.what();
            if (what.rfind("field '", 0) == 0 || what.rfind("unknown field", 0) == 0) throw;
            throw LoadError("field '" + key + "': " + what);
        }
    }
    // Waits until the loop is done because "blend" may have changed the mode. A Standard material
    // starts at 2000; with "blend": "Transparent" and no "renderQueue" it ends at 3000, while a
    // queue given in the file is kept.
    if (!queueGiven) m->renderQueue = m->blend == BlendMode::Opaque ? 2000 : 3000;
    return m;
}

std::shared_ptr<Material> Material::LoadFile(const std::string& file, std::string& error) {
    std::optional<std::string> text = files::ReadAll(file, error);
    Json j;
    // The order matters: text is dereferenced only once the read has succeeded. Either failure
    // returns nullptr, with error passed to both calls for the reason.
    if (!text || !ParseJson(*text, j, error)) return nullptr;
    try {
        // Turns the exception into the nullptr-and-error result; only LoadError is caught, so
        // other exceptions reach the caller.
        return FromJson(j);
    } catch (const LoadError& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace engine
