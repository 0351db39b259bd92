/*
 * Reads the extension names of the current OpenGL context into one blank-separated wide string and
 * answers whether a given name is in it. Both ways of reading produce the same form, so the search
 * need not know which was used.
 */
#include "GPUService/OGL/ExtensionsOGL.h"

#include "GPUService/OGL/GLHeaders.h"
#include "System/StringService.h"

namespace GPU
{

ExtensionsOGL::ExtensionsOGL(bool indexed)
{
    std::string narrow;
    if (indexed)
    {
        // Starting at 0 means that a failed query leaves the list empty.
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i)
        {
            const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            if (!name)
                continue;
            if (!narrow.empty())
                narrow += ' ';
            narrow += reinterpret_cast<const char*>(name);
        }
    }
    else if (const GLubyte* list = glGetString(GL_EXTENSIONS))
    {
        narrow = reinterpret_cast<const char*>(list);
    }
    list_ = StringService::Convert(narrow);
}

ExtensionsOGL::ExtensionsOGL(const std::wstring& list, const std::wstring& second)
    : list_(list), second_(second)
{
}

bool ExtensionsOGL::HasName(const std::wstring& list, const std::wstring& name)
{
    // A plain substring test would take "GL_ARB_texture" for present whenever any longer name
    // beginning with it is listed.
    size_t position = 0;
    // Searching for "GL_ARB_texture" in "GL_ARB_texture_float GL_ARB_texture" first hits position
    // 0, where '_' follows, and is rejected; the next hit at 21 ends the list and counts.
    while ((position = list.find(name, position)) != std::wstring::npos)
    {
        size_t end = position + name.size();
        bool startsName = position == 0 || list[position - 1] == L' ';
        bool endsName = end == list.size() || list[end] == L' ';
        if (startsName && endsName)
            return true;
        position = end;
    }
    return false;
}

bool ExtensionsOGL::IsExtensionAvailable(const std::wstring& name) const
{
    // Without this test an empty name would match at the same position again and again, and the
    // search would not advance.
    if (name.empty())
        return false;
    return HasName(list_, name) || HasName(second_, name);
}

} // namespace GPU
