#include "movie/CMovieTex.h"

CMovieTex::CMovieTex(CBaseInst* inst) : CBaseObject(inst), texLock(inst) { SetObjectName("CMovieTex"); }

CMovieTex::~CMovieTex()
{
    Reset();
    CAutoLock lock(&texLock);
    while (qmaMovieTex* t = freeTex.RemoveHead()) {
        glDeleteTextures(1, &t->texture);
        delete t;
    }
}

GLuint CMovieTex::GetTex(int width, int height, int format, int rowLength)
{
    CAutoLock lock(&texLock);
    for (QMA_POSITION pos = freeTex.GetHeadPosition(); pos != nullptr;) {
        QMA_POSITION here = pos;
        qmaMovieTex* t = freeTex.GetNext(pos);
        if (t->width == width && t->height == height && t->format == format && t->rowLength == rowLength) {
            freeTex.Remove(here);
            usedTex.AddTail(t);
            return t->texture;
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    usedTex.AddTail(new qmaMovieTex{name, format, rowLength, width, height});
    return name;
}

int CMovieTex::Reset()
{
    CAutoLock lock(&texLock);
    while (qmaMovieTex* t = usedTex.RemoveHead())
        freeTex.AddTail(t);
    return 0;
}

int CMovieTex::UsedCount()
{
    CAutoLock lock(&texLock);
    return usedTex.GetCount();
}

int CMovieTex::FreeCount()
{
    CAutoLock lock(&texLock);
    return freeTex.GetCount();
}
