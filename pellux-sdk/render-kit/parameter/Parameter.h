// Shader programs and the parameters a renderer binds before each draw:
// uniforms, the vertex buffer with its layout, the index buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framebuffer/FrameBuffer.h"

namespace rendix {

// A linked program and the shader names it was built from; pooled per
// context and handed back when its count reaches 0.
class Program : public Ref, public std::enable_shared_from_this<Program> {
public:
    Program(std::string vertex, std::string fragment, uint32_t program_)
        : Ref(false), vertexShader(std::move(vertex)), fragmentShader(std::move(fragment)), program(program_)
    {}
    void DecreaseRef() override;
    void Release();

    std::string vertexShader;
    std::string fragmentShader;
    uint32_t program;  // 0 when the shaders failed to load, compile or link
};

enum class Attrib : uint16_t {
    Position = 0,
    Normal,
    Tangent,
    Bitangent,
    Color0,
    Color1,
    Color2,
    Color3,
    Indices,
    Weight,
    TexCoord0,
    TexCoord1,
    TexCoord2,
    TexCoord3,
    TexCoord4,
    TexCoord5,
    TexCoord6,
    TexCoord7,
    Count
};
enum class AttribType : uint8_t { Uint8, Uint10, Int16, Half, Float };

struct VertexLayout {
    VertexLayout();
    VertexLayout& add(Attrib attribute, uint8_t count, AttribType type, bool normalized = false, bool asInt = false);
    static std::string getAttribName(Attrib attribute);

    uint16_t stride = 0;
    uint16_t offsets[18];
    uint16_t attributes[18];  // component count, 0xFFFF when unused
};

class Parameter {
public:
    virtual ~Parameter() = default;
    virtual void Bind(uint32_t program) = 0;
    virtual void Release() {}
    virtual std::string getParameterType() const = 0;
    virtual std::string Param2String() const { return {}; }
};

class UniformParameter : public Parameter {
public:
    explicit UniformParameter(std::string name_) : name(std::move(name_)) {}
    std::string getParameterType() const override { return "UniformParameter"; }
    std::string Param2String() const override { return "Uniform " + name; }
    std::string name;
};

class Texture2DParameter : public UniformParameter {
public:
    Texture2DParameter(std::string name_, const Texture& texture_, uint32_t unit_)
        : UniformParameter(std::move(name_)), texture(texture_), unit(unit_)
    {}
    void Bind(uint32_t program) override;
    void UpdateValue(const Texture& t) { texture = t; }
    std::string getParameterType() const override { return "Texture2DParameter"; }
    std::string Param2String() const override;
    Texture texture;
    uint32_t unit;
};

class Vec4Parameter : public UniformParameter {
public:
    Vec4Parameter(std::string name_, float x, float y, float z, float w);
    Vec4Parameter(std::string name_, const float* values_, uint32_t count_);
    void Bind(uint32_t program) override;
    void UpdateValue(float x, float y, float z, float w);
    void UpdateValue(const float* values_, uint32_t count_);
    std::string getParameterType() const override { return "Vec4Parameter"; }
    std::string Param2String() const override;
    std::vector<float> values;
    uint32_t count;
};

class Mat4Parameter : public UniformParameter {
public:
    Mat4Parameter(std::string name_, const float* m);
    void Bind(uint32_t program) override;
    std::string getParameterType() const override { return "Mat4Parameter"; }
    std::string Param2String() const override;
    std::vector<float> matrix;
};

class VertexParameter : public Parameter {
public:
    // The data are kept (owned or not) and uploaded again on every Bind.
    VertexParameter(const float* data_, uint32_t size_, const VertexLayout& layout_, bool ownsData_);
    ~VertexParameter() override;
    void Bind(uint32_t program) override;
    std::string getParameterType() const override { return "VertexParameter"; }
    std::string Param2String() const override;
    // Replaces the data of an owned parameter of the same size in place.
    bool UpdateData(const float* data_, uint32_t size_);
    const float* data;
    uint32_t size;
    VertexLayout layout;
    bool ownsData;
    uint32_t buffer = 0;
};

class IndexParameter : public Parameter {
public:
    IndexParameter(const uint16_t* data_, uint32_t size_, bool ownsData_);
    ~IndexParameter() override;
    void Bind(uint32_t program) override;
    std::string getParameterType() const override { return "IndexParameter"; }
    std::string Param2String() const override;
    const uint16_t* data;
    uint32_t size;
    bool ownsData;
    uint32_t buffer = 0;
};

}  // namespace rendix
