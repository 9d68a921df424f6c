#include "parameter/Parameter.h"

#include <cstring>
#include <iomanip>
#include <sstream>

#include "renderer/Renderer.h"
#include "util/RendixUtil.h"

namespace rendix {

void Program::DecreaseRef()
{
    if (--m_refCount == 0)
        ProgramPool::FromCurrentContext()->ReleaseProgram(shared_from_this());
}

void Program::Release()
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (program != 0 && gl) {
        gl->glDeleteProgram(program);
        program = 0;
    }
}

namespace {
const char* const kAttribNames[19] = {"a_position",
                                      "a_normal",
                                      "a_tangent",
                                      "a_bitangent",
                                      "a_color0",
                                      "a_color1",
                                      "a_color2",
                                      "a_color3",
                                      "a_indices",
                                      "a_weight",
                                      "a_texcoord0",
                                      "a_texcoord1",
                                      "a_texcoord2",
                                      "a_texcoord3",
                                      "a_texcoord4",
                                      "a_texcoord5",
                                      "a_texcoord6",
                                      "a_texcoord7",
                                      ""};
const uint16_t kAttribTypeSize[5][4] = {
    {1, 2, 4, 4}, {4, 4, 4, 4}, {2, 4, 6, 8}, {2, 4, 6, 8}, {4, 8, 12, 16},
};

std::string floats(const float* v, size_t n, const char* separator, bool trailing)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(6);
    for (size_t i = 0; i < n; ++i) {
        out << v[i];
        if (trailing || i + 1 < n)
            out << separator;
    }
    return out.str();
}
}  // namespace

VertexLayout::VertexLayout()
{
    std::memset(offsets, 0, sizeof(offsets));
    for (uint16_t& a : attributes)
        a = 0xFFFF;
}

VertexLayout& VertexLayout::add(Attrib attribute, uint8_t count, AttribType type, bool, bool)
{
    const size_t a = size_t(attribute);
    if (a >= 18 || count < 1 || count > 4)
        return *this;
    attributes[a] = count;
    offsets[a] = stride;
    stride = uint16_t(stride + kAttribTypeSize[size_t(type)][count - 1]);
    return *this;
}

std::string VertexLayout::getAttribName(Attrib attribute)
{
    const size_t a = size_t(attribute);
    return a < 19 ? kAttribNames[a] : "";
}

void Texture2DParameter::Bind(uint32_t program)
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    TGFXUtils::glCheckError();
    const GLint location = gl->glGetUniformLocation(program, name.c_str());
    gl->glActiveTexture(GL_TEXTURE0 + unit);
    gl->glBindTexture(GL_TEXTURE_2D, texture.id);
    gl->glUniform1i(location, GLint(unit));
    TGFXUtils::glCheckError();
}

std::string Texture2DParameter::Param2String() const
{
    return "Texture2D_" + name + "_" + std::to_string(unit) + "_" + std::to_string(texture.id);
}

Vec4Parameter::Vec4Parameter(std::string name_, float x, float y, float z, float w)
    : UniformParameter(std::move(name_)), values{x, y, z, w}, count(1)
{}

Vec4Parameter::Vec4Parameter(std::string name_, const float* values_, uint32_t count_)
    : UniformParameter(std::move(name_)), values(values_, values_ + 4 * count_), count(count_)
{}

void Vec4Parameter::Bind(uint32_t program)
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    gl->glUniform4fv(gl->glGetUniformLocation(program, name.c_str()), GLsizei(count), values.data());
}

void Vec4Parameter::UpdateValue(float x, float y, float z, float w)
{
    count = 1;
    values.assign({x, y, z, w});
}

void Vec4Parameter::UpdateValue(const float* values_, uint32_t count_)
{
    count = count_;
    values.assign(values_, values_ + 4 * count_);
}

std::string Vec4Parameter::Param2String() const
{
    return "Vec4(" + floats(values.data(), values.size(), ",", false) + ")";
}

Mat4Parameter::Mat4Parameter(std::string name_, const float* m) : UniformParameter(std::move(name_)), matrix(m, m + 16)
{}

void Mat4Parameter::Bind(uint32_t program)
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    gl->glUniformMatrix4fv(gl->glGetUniformLocation(program, name.c_str()), 1, GL_FALSE, matrix.data());
}

std::string Mat4Parameter::Param2String() const { return "Mat4:(" + floats(matrix.data(), 16, ",", false) + ")"; }

VertexParameter::VertexParameter(const float* data_, uint32_t size_, const VertexLayout& layout_, bool ownsData_)
    : data(data_), size(size_), layout(layout_), ownsData(ownsData_)
{
    if (const GLFunctions* gl = TGFXUtils::currentGLFunctions()) {
        gl->glGenBuffers(1, &buffer);
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl->glBufferData(GL_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

VertexParameter::~VertexParameter()
{
    if (ownsData)
        delete[] data;
    if (const GLFunctions* gl = TGFXUtils::currentGLFunctions()) {
        if (buffer)
            gl->glDeleteBuffers(1, &buffer);
    }
}

bool VertexParameter::UpdateData(const float* data_, uint32_t size_)
{
    if (!ownsData || size_ != size)
        return false;
    std::memcpy(const_cast<float*>(data), data_, size_);
    return true;
}

void VertexParameter::Bind(uint32_t program)
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl->glBufferData(GL_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
    for (size_t a = 0; a < 18; ++a) {
        if (layout.attributes[a] == 0xFFFF)
            continue;
        const std::string attrib = VertexLayout::getAttribName(Attrib(a));
        TGFXUtils::glCheckError();
        const GLint location = gl->glGetAttribLocation(program, attrib.c_str());
        if (location >= 0) {
            gl->glVertexAttribPointer(GLuint(location), layout.attributes[a], GL_FLOAT, GL_FALSE, layout.stride,
                                      reinterpret_cast<const void*>(uintptr_t(layout.offsets[a])));
            gl->glEnableVertexAttribArray(GLuint(location));
        }
        TGFXUtils::glCheckError();
    }
}

std::string VertexParameter::Param2String() const { return "Vertex[V(" + floats(data, size / 4, ",", true) + ")]"; }

IndexParameter::IndexParameter(const uint16_t* data_, uint32_t size_, bool ownsData_)
    : data(data_), size(size_), ownsData(ownsData_)
{
    if (const GLFunctions* gl = TGFXUtils::currentGLFunctions()) {
        gl->glGenBuffers(1, &buffer);
        if (buffer) {
            gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
            gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
            gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
    }
}

IndexParameter::~IndexParameter()
{
    if (ownsData)
        delete[] data;
    if (const GLFunctions* gl = TGFXUtils::currentGLFunctions())
        if (buffer)
            gl->glDeleteBuffers(1, &buffer);
}

void IndexParameter::Bind(uint32_t)
{
    if (const GLFunctions* gl = TGFXUtils::currentGLFunctions())
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

std::string IndexParameter::Param2String() const
{
    std::string out = "Index:(";
    for (uint32_t i = 0; i < size / 2; ++i)
        out += (i ? "," : "") + std::to_string(data[i]);
    return out + ")";
}

}  // namespace rendix
